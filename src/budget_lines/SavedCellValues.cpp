/*
 * Each lookup, save and removal goes through PageOf, which turns a row ID into a page and
 * remembers the last answer, found or not. Pages are made only by Save, and Remove empties a slot
 * but keeps its page, so the remembered pointer stays valid.
 */
#include "budget_lines/SavedCellValues.h"

#include <utility>

TSavedCellValues::TField::TPage* TSavedCellValues::TField::PageOf(qint64 RowID) const
{
    // Row 2050 gives page 2, slot 2; row -1 gives page -1, slot 1023. The initial FLastPage of -1
    // with a null FLast is correct while no page exists.
    const qint64 page = RowID >> PageBits;
    if (page != FLastPage) {
        const auto it = FPages.constFind(page);
        FLast = it == FPages.constEnd() ? nullptr : it.value().get();
        FLastPage = page;
    }
    return FLast;
}

const QString* TSavedCellValues::TField::Find(qint64 RowID) const
{
    const TPage* page = PageOf(RowID);
    if (!page)
        return nullptr;
    const QString& text = (*page)[size_t(RowID & ((qint64(1) << PageBits) - 1))];
    return text.isNull() ? nullptr : &text;
}

bool TSavedCellValues::TField::Save(qint64 RowID, const QString& Text)
{
    TPage* page = PageOf(RowID);
    if (!page) {
        auto made = std::make_shared<TPage>();
        page = made.get();
        FPages.insert(RowID >> PageBits, std::move(made));
        // PageOf has just remembered this page as absent; without this update the next Save here
        // would replace the page and lose its values.
        FLastPage = RowID >> PageBits;
        FLast = page;
    }
    QString& slot = (*page)[size_t(RowID & ((qint64(1) << PageBits) - 1))];
    if (!slot.isNull())
        return false;
    // A saved text is never null: the empty text is kept as an empty one.
    slot = Text.isNull() ? QString(QLatin1String("")) : Text;
    ++FCount;
    return true;
}

void TSavedCellValues::TField::Remove(qint64 RowID)
{
    TPage* page = PageOf(RowID);
    if (!page)
        return;
    QString& slot = (*page)[size_t(RowID & ((qint64(1) << PageBits) - 1))];
    if (slot.isNull())
        return;
    slot = QString();
    --FCount;
}

const TSavedCellValues::TField* TSavedCellValues::Find(const QString& FieldName) const
{
    const auto it = FFields.find(FieldName);
    return it == FFields.end() ? nullptr : &it->second;
}

TSavedCellValues::TField* TSavedCellValues::Find(const QString& FieldName)
{
    // The cast is sound because this overload runs on a non-const object.
    return const_cast<TField*>(std::as_const(*this).Find(FieldName));
}

TSavedCellValues::TField& TSavedCellValues::Get(const QString& FieldName)
{
    return FFields[FieldName];
}
