#pragma once
// The data grid's columns: TNColumn (one column bound to a field by name) and
// TNColumns, the grid's ordered collection. Plain C++: the grid's Qt model
// reads them, tests set and read them without a widget.

#include "Brondal/GridTypes.h"
#include "rtl/Color.h"
#include "Brondal/Fields.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TField;
class TImageList;
class TNColumns;
class TNDBGrid;

struct TColumnTitle
{
    QString Caption;
    QString Hint;
    TSortMarker SortMarker = smNoneEh;
    int SortIndex = 0;   // 1 the first sort key, 2 the second; 0 none
};

struct TColumnFooter
{
    TFooterValueType ValueType = fvtNon;
    // The static text; for a count footer the text written before the count.
    QString Value;
};

class TNColumn
{
public:
    explicit TNColumn(TNColumns* collection);
    TNColumn(const TNColumn&) = delete;
    TNColumn& operator=(const TNColumn&) = delete;

    TNColumns* Collection() const { return FCollection; }
    TNDBGrid* Grid() const;

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);
    // The field of the grid's data set named FieldName; nullptr when none.
    TField* Field() const;
    void SetField(TField* field);

    // Title and footer are edited in place; call Changed() after a batch of
    // edits made outside the collection's setters.
    TColumnTitle& Title() { return FTitle; }
    const TColumnTitle& Title() const { return FTitle; }
    TColumnFooter& Footer() { return FFooter; }
    const TColumnFooter& Footer() const { return FFooter; }
    void SetTitleCaption(const QString& caption);
    void SetFooterValueType(TFooterValueType type);

    int Width() const { return FWidth; }
    void SetWidth(int width);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    // The column's own shown flag, kept apart from Visible: the set-up lists
    // read it; nothing in the grid changes with it.
    bool OwnShown() const { return FOwnShown; }
    void SetOwnShown(bool shown) { FOwnShown = shown; }

    int Index() const;
    void SetIndex(int index);

    // clWindow until set.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // Taken from the field until set on the column.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);

    // With an image list the cell shows an image: image N for the value in
    // entry N of the key list, or the value itself as the index without one.
    TImageList* ImageList() const { return FImageList; }
    void SetImageList(TImageList* images);
    QStringList& KeyList() { return FKeyList; }
    const QStringList& KeyList() const { return FKeyList; }
    void SetKeyList(const QStringList& keys);
    // The image index for a cell text; -1 for none.
    int ImageIndexFor(const QString& value) const;

    // Fixes the column's place and size as the user left them (a layout mark
    // the set-up keeps); nothing is drawn differently.
    void StickState() { FStuck = true; }
    bool Stuck() const { return FStuck; }

    // The ellipsis button in the cell editor and what its click does.
    bool ButtonVisible() const { return FButtonVisible; }
    void SetButtonVisible(bool visible) { FButtonVisible = visible; }
    std::function<void(TNColumn* column, bool& handled)> OnEditButtonClick;
    // Runs OnEditButtonClick (through the editor's button, or tests).
    void ClickEditButton();

    // The postings marker of the documents of a line: a plain integer.
    int PostingsMarker() const { return FPostingsMarker; }
    void SetPostingsMarker(int marker) { FPostingsMarker = marker; }

    // Tells the collection (and so the grid) that the column changed.
    void Changed(bool layout = false);

private:
    TNColumns* FCollection;
    QString FFieldName;
    TField* FField = nullptr;
    TColumnTitle FTitle;
    TColumnFooter FFooter;
    int FWidth = 64;
    bool FVisible = true;
    bool FOwnShown = true;
    TColor FColor = clWindow;
    bool FAlignmentSet = false;
    TAlignment FAlignment = taLeftJustify;
    TImageList* FImageList = nullptr;
    QStringList FKeyList;
    bool FStuck = false;
    bool FButtonVisible = false;
    int FPostingsMarker = 0;
};

class TNColumns
{
public:
    explicit TNColumns(TNDBGrid* grid = nullptr);
    ~TNColumns();
    TNColumns(const TNColumns&) = delete;
    TNColumns& operator=(const TNColumns&) = delete;

    TNDBGrid* Grid() const { return FGrid; }

    TNColumn* Add();
    int Count() const { return int(FItems.size()); }
    TNColumn* Items(int index) const;
    TNColumn* operator[](int index) const { return Items(index); }
    void Delete(int index);
    void Clear();
    // Moves a column to another index; OnColumnMoved is the grid's (user) move.
    void Move(int fromIndex, int toIndex);
    int IndexOf(const TNColumn* column) const;
    // Case-insensitive; nullptr when no column has that field name.
    TNColumn* ColumnByName(const QString& fieldName) const;

    // The visible columns, in collection order: what the grid shows.
    int VisibleCount() const;
    TNColumn* VisibleColumn(int visibleIndex) const;   // nullptr out of range
    int VisibleIndexOf(const TNColumn* column) const;   // -1 when hidden

    // Nested and exception-safe through TUpdate; one change notice at the end.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    class TUpdate
    {
    public:
        explicit TUpdate(TNColumns& columns) : FColumns(columns) { FColumns.BeginUpdate(); }
        ~TUpdate() { FColumns.EndUpdate(); }
        TUpdate(const TUpdate&) = delete;
        TUpdate& operator=(const TUpdate&) = delete;

    private:
        TNColumns& FColumns;
    };

    // Called by the columns; held back while updating. layout: the set,
    // order, widths or visibility changed (not only how cells look).
    void Changed(bool layout);
    // The grid's listener; the grid installs it. A removal is told at once,
    // also inside an update, so that no view keeps a freed column.
    std::function<void(bool layout)> OnChanged;

private:
    TNDBGrid* FGrid;
    void Removed();

    std::vector<std::unique_ptr<TNColumn>> FItems;
    int FUpdateCount = 0;
    bool FPending = false;
    bool FPendingLayout = false;
};
