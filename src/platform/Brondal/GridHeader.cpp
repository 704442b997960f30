#include "Brondal/GridHeader.h"

#include "Brondal/GridDraw.h"

#include <QStyleOptionHeader>

#include <algorithm>

TNDBGridHeader::TNDBGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void TNDBGridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Broken into lines here, so a word wider than the column ends in an
    // ellipsis instead of being cut on both sides around the centre.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    option->text = fittedTitle(option->text, option->fontMetrics, std::max(1, sectionSize(logicalIndex) - 2 * margin),
                               MaxTitleLines);
}

int TNDBGridHeader::TitleLines(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    if (option.text.isEmpty())
        return 1;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    const int width = std::max(1, sectionSize(logicalIndex) - 2 * margin);
    const QFontMetrics& metrics = option.fontMetrics;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 16), Qt::AlignHCenter | Qt::AlignTop, option.text);
    // The first line is the font's height, each further one a line spacing.
    const int spacing = std::max(1, metrics.lineSpacing());
    const int lines = 1 + std::max(0, bounds.height() - metrics.height() + spacing / 2) / spacing;
    return std::clamp(lines, 1, MaxTitleLines);
}

QSize TNDBGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return size;
    // The base size already has room for one line, so just the further ones are added.
    const int extra = TitleLines(logicalIndex) - 1;
    if (extra > 0)
        size.rheight() += extra * fontMetrics().lineSpacing();
    return size;
}

QSize TNDBGridHeader::sizeHint() const
{
    // Not the cached hint: the tallest title changes as the columns are resized.
    QSize hint = QHeaderView::sizeHint();
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section))
            hint.setHeight(std::max(hint.height(), sectionSizeFromContents(section).height()));
    return hint;
}

void TNDBGridRowHeader::currentChanged(const QModelIndex& current, const QModelIndex& old)
{
    if (current.row() != old.row())
        viewport()->update();
}
