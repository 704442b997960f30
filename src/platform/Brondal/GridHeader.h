#pragma once
// The grid's title row. A caption wider than its column wraps at blanks onto
// up to three lines and the row grows to its tallest title, so a narrow column
// (a flag, an amount of a term) still shows its whole caption; what still does
// not fit ends in an ellipsis. The row header is the indicator column.

#include <QHeaderView>

class TNDBGridHeader final : public QHeaderView
{
public:
    static constexpr int MaxTitleLines = 3;

    explicit TNDBGridHeader(QWidget* parent);

    // The lines the section's title takes at the section's width.
    int TitleLines(int logicalIndex) const;
    QSize sizeHint() const override;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// The indicator column: one section per row. A move of the current row
// repaints it when it is next drawn rather than finding the two rows' places
// at once, which after every row inserted would sum all rows' heights again.
class TNDBGridRowHeader final : public QHeaderView
{
public:
    explicit TNDBGridRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& old) override;
};
