/*
 * Holds a grid's columns and turns edits to them into change notices. The setters that affect the
 * view report to the owning collection, which calls its one listener at once or, while an update
 * is open, keeps a single pending notice for the last EndUpdate. A notice says whether the layout
 * changed or only the look of the cells. Deletions go past that hold, so a listener must cope with
 * notices in the middle of an update.
 */
#include "Brondal/NColumn.h"

#include "Brondal/NDBGrid.h"
#include "rtl/SysUtils.h"

#include <algorithm>

TNColumn::TNColumn(TNColumns* collection) : FCollection(collection) {}

TNDBGrid* TNColumn::Grid() const
{
    return FCollection ? FCollection->Grid() : nullptr;
}

void TNColumn::Changed(bool layout)
{
    if (FCollection)
        FCollection->Changed(layout);
}

void TNColumn::SetFieldName(const QString& name)
{
    if (FFieldName == name)
        return;
    FFieldName = name;
    FField = nullptr;
    Changed(true);
}

TField* TNColumn::Field() const
{
    if (FField)
        return FField;
    TNDBGrid* grid = Grid();
    return grid ? grid->FindField(FFieldName) : nullptr;
}

void TNColumn::SetField(TField* field)
{
    FFieldName = field ? field->FieldName() : QString();
    // A field of the grid's data set is found by name, so no pointer outlives it.
    TNDBGrid* grid = Grid();
    // Only a field that the grid's data set doesn't find under this name is kept by pointer. It
    // then wins over the lookup in Field() and must live as long as it is set here.
    FField = grid && grid->FindField(FFieldName) == field ? nullptr : field;
    Changed(true);
}

void TNColumn::SetTitleCaption(const QString& caption)
{
    FTitle.Caption = caption;
    Changed(false);
}

void TNColumn::SetFooterValueType(TFooterValueType type)
{
    FFooter.ValueType = type;
    Changed(false);
}

void TNColumn::SetWidth(int width)
{
    width = std::max(0, width);
    if (FWidth == width)
        return;
    FWidth = width;
    Changed(true);
}

void TNColumn::SetVisible(bool visible)
{
    if (FVisible == visible)
        return;
    FVisible = visible;
    Changed(true);
}

int TNColumn::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TNColumn::SetIndex(int index)
{
    if (FCollection)
        FCollection->Move(Index(), index);
}

void TNColumn::SetColor(TColor color)
{
    FColor = color;
    Changed(false);
}

TAlignment TNColumn::Alignment() const
{
    if (FAlignmentSet)
        return FAlignment;
    const TField* field = Field();
    return field ? field->Alignment() : taLeftJustify;
}

void TNColumn::SetAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    FAlignmentSet = true;
    Changed(false);
}

void TNColumn::SetImageList(TImageList* images)
{
    FImageList = images;
    Changed(false);
}

void TNColumn::SetKeyList(const QStringList& keys)
{
    FKeyList = keys;
    Changed(false);
}

int TNColumn::ImageIndexFor(const QString& value) const
{
    if (!FImageList)
        return -1;
    // With keys A and B, the value B gives 1 and an unlisted value -1. Without keys the text 3
    // gives 3, and text that is no number gives -1.
    if (!FKeyList.isEmpty())
        return int(FKeyList.indexOf(value));
    return StrToIntDef(value, -1);
}

void TNColumn::ClickEditButton()
{
    bool handled = false;
    if (OnEditButtonClick)
        OnEditButtonClick(this, handled);
}

// -- TNColumns ---------------------------------------------------------------

TNColumns::TNColumns(TNDBGrid* grid) : FGrid(grid) {}

TNColumns::~TNColumns()
{
    OnChanged = nullptr;
}

TNColumn* TNColumns::Add()
{
    // Each column has its own allocation, so the returned pointer stays valid while the list grows
    // or is reordered, until Delete or Clear. Outside an update the listener runs before the
    // caller has set a field.
    FItems.push_back(std::make_unique<TNColumn>(this));
    Changed(true);
    return FItems.back().get();
}

TNColumn* TNColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EInvalidArgument(QStringLiteral("Индекс колонки вне диапазона (%1)").arg(index));
    return FItems[size_t(index)].get();
}

void TNColumns::Delete(int index)
{
    Items(index);   // range check
    FItems.erase(FItems.begin() + index);
    Removed();
}

void TNColumns::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Removed();
}

void TNColumns::Removed()
{
    // The removal is also left pending, so deleting two columns inside one update gives three
    // notices: one for each and one at the end.
    if (FUpdateCount > 0)
        FPending = FPendingLayout = true;
    if (OnChanged)
        OnChanged(true);
}

void TNColumns::Move(int fromIndex, int toIndex)
{
    Items(fromIndex);
    toIndex = std::clamp(toIndex, 0, Count() - 1);
    if (fromIndex == toIndex)
        return;
    auto moved = std::move(FItems[size_t(fromIndex)]);
    // toIndex is the place after the move: in A B C D, moving 0 to 2 erases A, then inserts it at
    // 2, which gives B C A D.
    FItems.erase(FItems.begin() + fromIndex);
    FItems.insert(FItems.begin() + toIndex, std::move(moved));
    Changed(true);
}

int TNColumns::IndexOf(const TNColumn* column) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == column)
            return int(i);
    return -1;
}

TNColumn* TNColumns::ColumnByName(const QString& fieldName) const
{
    for (const auto& column : FItems)
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.get();
    return nullptr;
}

int TNColumns::VisibleCount() const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [](const auto& c) { return c->Visible(); }));
}

TNColumn* TNColumns::VisibleColumn(int visibleIndex) const
{
    if (visibleIndex < 0)
        return nullptr;
    // The countdown runs only on visible columns: with A, hidden B and C, index 1 drops to 0 at A,
    // skips B and returns C.
    for (const auto& column : FItems)
        if (column->Visible() && visibleIndex-- == 0)
            return column.get();
    return nullptr;
}

int TNColumns::VisibleIndexOf(const TNColumn* column) const
{
    int visible = 0;
    for (const auto& c : FItems) {
        if (c.get() == column)
            return c->Visible() ? visible : -1;
        if (c->Visible())
            ++visible;
    }
    return -1;
}

void TNColumns::EndUpdate()
{
    if (FUpdateCount == 0 || --FUpdateCount > 0 || !FPending)
        return;
    const bool layout = FPendingLayout;
    // Cleared before the call, so a listener that opens its own update starts with nothing
    // pending.
    FPending = FPendingLayout = false;
    if (OnChanged)
        OnChanged(layout);
}

void TNColumns::Changed(bool layout)
{
    if (FUpdateCount > 0) {
        FPending = true;
        FPendingLayout = FPendingLayout || layout;
        return;
    }
    if (OnChanged)
        OnChanged(layout);
}
