// Rows of the editable adjustment lines: insert, update, soft delete and
// undelete from line XML, each mirrored into the partner frame, and the host's
// editor windows that create and change lines.

#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"

#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "rtl/Bcd.h"

#include <QSet>
#include <utility>
#include <vector>

namespace {

// InsertRow overwrites this attribute with a generated ID, and NewCopyActionExecute removes it so
// that a copied line does not carry its source's ID.
const QString kIDAttribute = QStringLiteral("ID");

// Why the store does not take the text: no date, no number, or a number the field cannot hold.
QString RefusedValueMessage(const TNFieldDataItem& Field, const QString& Value)
{
    // Called after AcceptsText has refused the value, so this just picks the wording. The field's
    // type decides first: for a date field it does not matter whether the text reads as a number.
    if (Field.DataType() == dtDateTime)
        return QStringLiteral("Значение \"%1\" поля %2 не является датой.").arg(Value, Field.Name());
    // The text parses as a number and was still refused, so the cause is the field's range and not
    // the spelling.
    if (TBcd number; TryStrToBcd(Value, number))
        return QStringLiteral("Значение \"%1\" поля %2 вне допустимого диапазона.").arg(Value, Field.Name());
    return QStringLiteral("Значение \"%1\" поля %2 не является числом.").arg(Value, Field.Name());
}

} // namespace

// ---- checks and lookups -------------------------------------------------------------------

void TfrEditableExpBudgetLines::CheckRowXML(const IXMLDOMElement& xml, bool RequireKey) const
{
    if (!xml)
        throw ENError(QStringLiteral("Не передана строка бюджета."), -1);
    // Renames are collected here and applied after the loop, so the attribute list is not changed
    // while it is being walked.
    std::vector<std::pair<QString, QString>> respelled;   // an attribute's name, its field's own
    // Full lines and stored lines keep separate name caches, because the cache works by attribute
    // position and the two kinds of line may list their attributes differently.
    TAttributeNames& names = RequireKey ? FLineNames : FStoredLineNames;
    // The cached entries hold field indexes, so a changed field count drops them and the names are
    // resolved again.
    if (names.FieldCount != LinesDataStore->FieldCount()) {
        names.Seen.clear();
        names.FieldCount = LinesDataStore->FieldCount();
    }
    size_t place = 0;
    for (const XmlAttribute& attribute : xml.attributes()) {
        // The position advances for foreign attributes too, which keeps the following attributes
        // in the same slots from line to line.
        const TAttributeNames::TSeen& seen = names.At(place++, attribute.nameUtf8(), LinesDataStore->FieldData());
        // A name the store does not know passes if SetAttributes recorded it while filling an
        // editor. That set holds upper-case names, hence toUpper before the lookup.
        if (seen.Field < 0) {
            const QString name = attribute.name();
            if (!FForeignAttributes.contains(name.toUpper()))
                throw ENError(QStringLiteral("В строке бюджета указано неизвестное поле %1.").arg(name), -1);
            continue;
        }
        const TNFieldDataItem& item = LinesDataStore->FieldData().Items(seen.Field);
        // The store names a field in any letter case; the keys and the amounts
        // are read by the field's own spelling.
        if (!seen.OwnSpelling)
            respelled.emplace_back(attribute.name(), item.Name());
        // The store's own reader of the field, so what passes here the store takes.
        const QString value = attribute.value();
        if (!LinesDataStore->AcceptsText(seen.Field, value))
            throw ENError(RefusedValueMessage(item, value), -1);
    }
    // This second handle refers to the same element, so the renames below reach the caller's row
    // although the parameter is const.
    IXMLDOMElement line = xml;
    for (const auto& [name, own] : respelled) {
        // Two spellings of one field are refused, so that neither value silently replaces the
        // other. With "Amount" and "amount" for a field AMOUNT, the first is renamed to AMOUNT and
        // the second then finds it taken.
        if (line.hasAttribute(own))
            throw ENError(QStringLiteral("В строке бюджета поле %1 указано дважды.").arg(own), -1);
        const QString value = line.attribute(name);
        line.removeAttribute(name);
        line.setAttribute(own, value);
    }
    // An insert needs the whole key, while an update may carry just some of the fields. The test
    // comes after the renaming because it looks for the fields' own spelling, and it gathers the
    // missing names so that one message lists them together.
    if (RequireKey) {
        QStringList missing;
        for (const QString& name : IndexFieldNames())
            if (!line.hasAttribute(name))
                missing += name;
        if (!missing.isEmpty())
            throw ENError(QStringLiteral("В строке бюджета не заданы поля классификации: %1.")
                              .arg(missing.join(QStringLiteral(", "))), -1);
    }
}

// Remembers, by attribute position, which field a name resolved to. When a thousand lines list the
// same attributes in the same order, the field lookup is done for the first line and the rest are
// answered by a byte comparison. The returned reference holds until the next call, which may
// resize the vector or overwrite the slot.
const TfrEditableExpBudgetLines::TAttributeNames::TSeen&
TfrEditableExpBudgetLines::TAttributeNames::At(size_t Place, QByteArrayView Name, const TNFieldData& Fields)
{
    if (Place < Seen.size() && QByteArrayView(Seen[Place].Name) == Name)
        return Seen[Place];
    if (Place >= Seen.size())
        Seen.resize(Place + 1);
    // A different name at a known position takes over the slot, so a change in attribute order
    // costs new lookups but cannot return the wrong field.
    TSeen& seen = Seen[Place];
    seen.Name = Name.toByteArray();
    const QString name = QString::fromUtf8(Name);
    seen.Field = Fields.IndexOf(name);
    // IndexOf also matches a name in another letter case; this exact comparison tells CheckRowXML
    // whether the attribute has to be renamed.
    seen.OwnSpelling = seen.Field >= 0 && Fields.Items(seen.Field).Name() == name;
    return seen;
}

// Returns one value per listed field, in order. An unknown field gives a null string instead of
// being skipped, so values and names stay aligned for FindKeyRecord, which compares their counts.
QStringList TfrEditableExpBudgetLines::RowKeyValues(int RecordIndex, const QString& Fields) const
{
    QStringList values;
    for (const QString& name : Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int index = LinesDataStore->GetFieldIndex(name);
        values += index < 0 ? QString() : LinesDataStore->GetItem(index, RecordIndex);
    }
    return values;
}

QStringList TfrEditableExpBudgetLines::IndexFieldNames() const
{
    if (FPasteLookupsKept)
        return FPasteIndexFieldNames;
    return GetIndexFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Resolves a key's field list to field indexes and, if there is one, a store index. During a paste
// the result is kept, failed lookups included, so the store's fields and indexes must stay as they
// are for as long as FPasteLookupsKept is set.
TfrEditableExpBudgetLines::TKeyLookup TfrEditableExpBudgetLines::KeyLookup(const QString& Fields)
{
    if (FPasteLookupsKept)
        for (const TKeyLookup& kept : FPasteKeyLookups)
            if (kept.Fields == Fields)
                return kept;
    TKeyLookup lookup;
    lookup.Fields = Fields;
    const QStringList names = Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const int index = LinesDataStore->GetFieldIndex(name);
        if (index < 0) {
            // One unknown field voids the whole key: matching on the remaining fields could pick
            // an unrelated row. FindKeyRecord reads the empty list as "not found".
            lookup.FieldIndexes.clear();
            break;
        }
        lookup.FieldIndexes.push_back(index);
    }
    // The names are joined again from the split list, so a text such as "A;;B" is looked up as
    // "A;B".
    if (!lookup.FieldIndexes.empty())
        lookup.Index = LinesDataStore->IndexDefs().FindKey(names.join(QLatin1Char(';')));
    if (FPasteLookupsKept)
        FPasteKeyLookups.push_back(lookup);
    return lookup;
}

// Returns the store record whose key fields equal Values, or -1. With ShownOnly the record must
// also have a row in cdsLines. A key without a store index gives -1 as well, since there is no
// scan over the records.
int TfrEditableExpBudgetLines::FindKeyRecord(const QString& Fields, const QStringList& Values, bool ShownOnly)
{
    const TKeyLookup lookup = KeyLookup(Fields);
    const std::vector<int>& fieldIndexes = lookup.FieldIndexes;
    if (fieldIndexes.empty() || fieldIndexes.size() != size_t(Values.size()))
        return -1;
    TNIndexDef* index = lookup.Index;
    // Checks an index hit against the cells themselves; in the loop below it also detects where
    // the run of equal keys ends.
    auto sameKey = [&](int record) {
        for (size_t k = 0; k < fieldIndexes.size(); ++k)
            if (LinesDataStore->CompareCellWithText(fieldIndexes[k], record, Values[int(k)]) != 0)
                return false;
        return true;
    };
    // A unique key names one row at most: found without reading positions, so
    // the lines a paste adds are not merged into the index line by line.
    if (index && index->Unique()) {
        const int record = index->FindRecord(Values);
        return record >= 0 && sameKey(record) && (!ShownOnly || cdsLines->RowOfRecord(record) >= 0) ? record : -1;
    }
    // FindExact gives a position in index order, not a record number; Get translates it.
    int position = index ? index->FindExact(Values) : -1;
    if (position < 0)
        return -1;
    // Rows with equal keys follow one another; the first one shown.
    for (; position < index->Count(); ++position) {
        const int record = index->Get(position);
        // The first different key ends the search. If positions 4 to 6 share the key and the
        // record at 4 is hidden, the one at 5 is returned when shown; if all three are hidden,
        // position 7 fails here and the result is -1.
        if (!sameKey(record))
            return -1;
        if (!ShownOnly || cdsLines->RowOfRecord(record) >= 0)
            return record;
    }
    return -1;
}

// Finds the partner's shown row with the same key values as this row. It reads the values as they
// are now, so callers that change the row must ask beforehand.
int TfrEditableExpBudgetLines::PartnerRecordOf(int RecordIndex) const
{
    if (!FEditLinkFrame || RecordIndex < 0)
        return -1;
    const QString fields = KeyFields();
    return FEditLinkFrame->FindKeyRecord(fields, RowKeyValues(RecordIndex, fields), true);
}

// Makes a store record the data set's current row. Record indexes belong to the store, so the move
// goes through the row ID. False means the row could not be made current, and callers about to act
// on the current row must check it.
bool TfrEditableExpBudgetLines::GotoRecord(int RecordIndex)
{
    if (RecordIndex < 0 || RecordIndex >= LinesDataStore->GetRecordCount() || !cdsLines->Active())
        return false;
    if (cdsLines->RecordIndex() == RecordIndex)
        return true;
    return cdsLines->LocateByRowID(LinesDataStore->GetRowID(RecordIndex));
}

void TfrEditableExpBudgetLines::WriteCell(int RecordIndex, int FieldIndex, const QString& Text)
{
    if (FieldIndex < 0)
        return;
    // A null QString writes Null, while an empty but non-null one is written as text. UnDeleteRow
    // relies on this to clear the deleted flag.
    LinesDataStore->SetValue(FieldIndex, RecordIndex, Text.isNull() ? Variant::Null() : Variant(Text));
}

int TfrEditableExpBudgetLines::FindRowInDeleted(const IXMLDOMElement& xml)
{
    // The paste may have looked up the key already and left the answer in FPasteKeyRow. exchange
    // uses it up, so the next call searches again unless a new answer is set. Any other negative
    // value means that no row has the key; a record number still counts as a twin only while its
    // deleted flag is "1".
    if (const int known = std::exchange(FPasteKeyRow, kPasteSearch); known != kPasteSearch)
        return known >= 0 && FDeletedFieldIndex >= 0
                    && LinesDataStore->GetItem(FDeletedFieldIndex, known) == QLatin1String("1")
                 ? known
                 : -1;
    const QString fields = FPasteLookupsKept ? FPasteIndexFields : GetIndexFields();
    QStringList values;
    for (const QString& name : IndexFieldNames())
        values += Utils::GetAttrValue(xml, name);
    // Without key fields or a deleted column no twin can be identified, and the line goes on to a
    // normal insert.
    if (values.isEmpty() || FDeletedFieldIndex < 0)
        return -1;
    // The line key is unique over every row, deleted ones included, so the row
    // with the key is the twin when it is deleted.
    TNIndexDef* key = FPasteLookupsKept ? FPasteLineKey : nullptr;
    if (!key) {
        key = LinesDataStore->IndexDefs().FindKey(fields, true, false);
        if (FPasteLookupsKept)
            FPasteLineKey = key;
    }
    if (key && key->Unique()) {
        // Hidden rows must be searched too, hence false. If the row found is not deleted the
        // result is -1.
        const int record = FindKeyRecord(fields, values, false);
        return record >= 0 && LinesDataStore->GetItem(FDeletedFieldIndex, record) == QLatin1String("1") ? record
                                                                                                        : -1;
    }
    // Without a unique key, live and deleted rows may share the same values, so the flag becomes
    // the last part of the key: "A;B" with x, y is searched as "A;B;DELETED" with x, y, 1.
    values += QStringLiteral("1");
    return FindKeyRecord(fields + QStringLiteral(";DELETED"), values, false);
}

// ---- insert ----------------------------------------------------------------------------------------

int TfrEditableExpBudgetLines::InsertRow(IXMLDOMElement xml)
{
    // A pasted line was checked with the whole paste.
    if (!FPasteCheckedLine || !(xml == FPasteCheckedLine))
        CheckRowXML(xml, true);
    // The mark vouches for a single line and is cleared at once, so that later lines are checked
    // again.
    FPasteCheckedLine = {};
    // A deleted row with the same key is revived instead of adding a second row. RestoreRow also
    // takes care of the partner, so this path returns before the mirroring below.
    const int deleted = FindRowInDeleted(xml);
    if (deleted >= 0) {
        RestoreRow(deleted, xml);
        return deleted;
    }
    // Cloned before the ID and the handler's changes go in: the partner's InsertRow generates its
    // own ID and calls its own handler.
    const IXMLDOMElement copy = xml.cloneNode(true);
    xml.setAttribute(kIDAttribute, QString::number(Utils::Gen_ID()));
    BeforeInsertRow(xml);
    const int index = LinesDataStore->AddXMLRow(xml, true);
    AfterInsertRow(index);
    SetModified(true);
    // A locked partner means that this insert is itself the mirrored one. Sending it back would
    // make the two frames insert in turn without end.
    if (FEditLinkFrame && !FEditLinkFrame->GetEditLinkLocked())
        Mirror([&] { FEditLinkFrame->InsertRow(copy); });
    return index;
}

void TfrEditableExpBudgetLines::RestoreRow(int RecordIndex, const IXMLDOMElement& xml)
{
    // A mirrored insert restores without asking: the originating frame asked.
    const bool mirrored = FEditLinkFrame && FEditLinkFrame->GetEditLinkLocked();
    // Asked before anything is touched, so a refusal leaves both frames as they were; Abort then
    // ends the insert by exception.
    if (!mirrored && Utils::ShowMessage(QStringLiteral("Добавляемая строка есть среди удаленных. Восстановить строку?"),
                                        0x33) != IDYES)
        Abort();
    // Taken before UpdateRecord, whose handler may alter the element, so the partner receives the
    // values as entered.
    const IXMLDOMElement copy = xml.cloneNode(true);
    UnDeleteRow(RecordIndex);
    // The entered values go to the restored row also when the filtered view
    // cannot show it.
    GotoRecord(RecordIndex);
    // Mirroring is switched off here because the partner's twin is still deleted and has to be
    // undeleted first, which the block below does.
    UpdateRecord(RecordIndex, xml, false);
    // The delete was mirrored, so the partner holds the twin deleted too: it is
    // restored there and given the same values, without a question.
    if (FEditLinkFrame && !mirrored)
        Mirror([&] {
            const int twin = FEditLinkFrame->FindRowInDeleted(copy);
            if (twin < 0)
                return;
            FEditLinkFrame->UnDeleteRow(twin);
            FEditLinkFrame->GotoRecord(twin);
            FEditLinkFrame->UpdateRecord(twin, copy, false);
        });
}

void TfrEditableExpBudgetLines::BeforeInsertRow(IXMLDOMElement& xml)
{
    // Runs after CheckRowXML and after the partner's copy was cloned, so what the handler changes
    // goes into this frame's store and not to the partner.
    if (OnBeforeInsertRow)
        OnBeforeInsertRow(xml);
}

void TfrEditableExpBudgetLines::AfterInsertRow(int RecordIndex)
{
    // Stale link lists are dropped and the new row is made current, where the view can show it,
    // before the handler runs, so the handler sees the finished state.
    ClearInvalidLinks();
    GotoRecord(RecordIndex);
    if (OnAfterInsertRow)
        OnAfterInsertRow(RecordIndex);
}

// ---- update -----------------------------------------------------------------------------------------

void TfrEditableExpBudgetLines::UpdateRow(IXMLDOMElement xml)
{
    const int index = CurrentRecord();
    if (index < 0)
        throw ENError(QStringLiteral("Нет текущей строки для изменения."), -1);
    UpdateRecord(index, std::move(xml), true);
}

// Updates a given store record, which need not be the current row. RestoreRow passes
// MirrorToPartner as false because it updates the partner itself.
void TfrEditableExpBudgetLines::UpdateRecord(int RecordIndex, IXMLDOMElement xml, bool MirrorToPartner)
{
    // A paste's stored line was checked with the whole paste.
    if (!FPasteCheckedLine || !(xml == FPasteCheckedLine))
        CheckRowXML(xml, false);
    FPasteCheckedLine = {};
    // Cloned before the handler runs, so the partner applies its own handler to the values as
    // entered.
    const IXMLDOMElement copy = xml.cloneNode(true);
    // The partner's row is the one with this row's key as it was before the update.
    const int partnerRecord = MirrorToPartner && FEditLinkFrame && !FEditLinkFrame->GetEditLinkLocked()
                                  ? PartnerRecordOf(RecordIndex)
                                  : -1;
    BeforeUpdateRow(xml, RecordIndex);
    LinesDataStore->UpdateXMLRow(RecordIndex, xml, true);
    AfterUpdateRow(RecordIndex);
    SetModified(true);
    if (partnerRecord >= 0)
        Mirror([&] {
            // The partner's UpdateRow writes to its current row, so a failed move must skip the
            // update; otherwise another line would be overwritten.
            if (FEditLinkFrame->GotoRecord(partnerRecord))
                FEditLinkFrame->UpdateRow(copy);
        });
}

void TfrEditableExpBudgetLines::BeforeUpdateRow(IXMLDOMElement& xml, int)
{
    if (OnBeforeUpdateRow)
        OnBeforeUpdateRow(xml);
}

void TfrEditableExpBudgetLines::AfterUpdateRow(int RecordIndex)
{
    // An update can change key fields, so link lists built on the old values are checked before
    // the handler runs.
    ClearInvalidLinks();
    if (OnAfterUpdateRow)
        OnAfterUpdateRow(RecordIndex);
}

// ---- delete and undelete ----------------------------------------------------------------------------

bool TfrEditableExpBudgetLines::DeleteRow()
{
    // A pending edit is settled before the current record is read and flagged as deleted.
    if (cdsLines->Active() && cdsLines->State() != dsBrowse)
        cdsLines->CheckBrowseMode();
    const int index = CurrentRecord();
    if (index < 0)
        return false;
    // The partner's row is looked up and deleted first, while this row is still unchanged and its
    // key can be read.
    if (FEditLinkFrame && !FEditLinkFrame->GetEditLinkLocked()) {
        const int partnerRecord = PartnerRecordOf(index);
        if (partnerRecord >= 0)
            Mirror([&] {
                if (FEditLinkFrame->GotoRecord(partnerRecord))
                    FEditLinkFrame->DeleteRow();
            });
    }
    // The link caches are keyed by row ID, so the row is taken out of them before it is flagged.
    ForgetLinkedRow(LinesDataStore->GetRowID(index));
    BeforeDeleteRow(index);
    // The row stays in the store with the flag "1", which lets FindRowInDeleted find it when the
    // same key is entered again.
    WriteCell(index, FDeletedFieldIndex, QStringLiteral("1"));
    AfterDeleteRow(index);
    return true;
}

void TfrEditableExpBudgetLines::AfterDeleteRow(int RecordIndex)
{
    if (OnAfterDeleteRow)
        OnAfterDeleteRow(RecordIndex);
}

// Clears the flag in this frame alone; RestoreRow calls it on the partner separately.
void TfrEditableExpBudgetLines::UnDeleteRow(int RecordIndex)
{
    BeforeUndeleteRow(RecordIndex);
    WriteCell(RecordIndex, FDeletedFieldIndex, QString());
    AfterUndeleteRow(RecordIndex);
}

// ---- the host's editor windows ------------------------------------------------------------------------

QString TfrEditableExpBudgetLines::GetNewEditorName() const
{
    // One name serves to find the window, to create it and to recognise its answer in HandleEvent.
    // A frame "Lines" with the object "Editor" gives "Lines.Editor_New"; the edit window differs
    // in its suffix, and that suffix decides between insert and update.
    return Name() + QLatin1Char('.') + FEditClientObjectName + QStringLiteral("_New");
}

QString TfrEditableExpBudgetLines::GetEditorName() const
{
    return Name() + QLatin1Char('.') + FEditClientObjectName + QStringLiteral("_Edit");
}

void TfrEditableExpBudgetLines::GetNewLineAttributes(TStrings* Attributes)
{
    if (OnGetNewLineAttributes)
        OnGetNewLineAttributes(this, Attributes);
}

void TfrEditableExpBudgetLines::GetEditLineAttributes(TStrings* Attributes)
{
    if (OnGetEditLineAttributes)
        OnGetEditLineAttributes(this, Attributes);
}

// Copies NAME=VALUE lines onto the element, replacing attributes already there. Names that are no
// store field are remembered, because the editor may send them back and CheckRowXML would
// otherwise refuse the line.
void TfrEditableExpBudgetLines::SetAttributes(IXMLDOMElement& xml, const TStrings& Attributes)
{
    for (int i = 0; i < Attributes.Count(); ++i) {
        const QString name = Attributes.Names(i);
        // A list line without a name part has no attribute to set.
        if (name.isEmpty())
            continue;
        xml.setAttribute(name, Attributes.ValueFromIndex(i));
        // What the frame hands its editors may come back with their answer.
        if (!LinesDataStore->FieldData().Find(name))
            FForeignAttributes.insert(name.toUpper());
    }
}

void TfrEditableExpBudgetLines::GetNewXMLData(IXMLDOMElement& xml)
{
    TStringList attributes;
    GetNewLineAttributes(&attributes);
    SetAttributes(xml, attributes);
}

void TfrEditableExpBudgetLines::GetEditXMLData(IXMLDOMElement& xml)
{
    // The row's own values go in first, so the attributes supplied by the owner win where both
    // name the same field.
    if (const int record = CurrentRecord(); record >= 0)
        LinesDataStore->GetXMLRowLocal(record, xml);
    TStringList attributes;
    GetEditLineAttributes(&attributes);
    SetAttributes(xml, attributes);
}

IXMLDOMElement TfrEditableExpBudgetLines::NewEditorElement() const
{
    IXMLDOMDocument doc = NewDocument();
    return doc.appendChild(doc.createElement(FEditClientObjectName));
}

IClientObject* TfrEditableExpBudgetLines::FindEditor(const QString& Name) const
{
    return GetObj() ? GetObj()->FindChild(Name) : nullptr;
}

void TfrEditableExpBudgetLines::CloseEditor(const QString& Name)
{
    IClientObject* editor = FindEditor(Name);
    if (!editor)
        return;
    // The document is closed before its host object is removed; an editor without a document is
    // simply removed.
    if (IDocument* document = editor->QueryDocument())
        document->Close();
    GetObj()->RemoveChild(Name);
}

// Callers must have checked GetObj(), which is used here without a test. The line travels as XML
// text and is set before Show, so the window opens already filled.
IDocument* TfrEditableExpBudgetLines::OpenEditor(const QString& Name, const IXMLDOMElement& xml)
{
    TClientObjectCreate args;
    args.Kind = FEditClientObjectName;
    args.Name = Name;
    args.Params = FEditClientObjectParams;
    IClientObject* editor = GetObj()->CreateChild(args);
    IDocument* document = editor ? editor->QueryDocument() : nullptr;
    if (!document)
        throw ENError(QStringLiteral("Окно редактирования строки \"%1\" не является документом.").arg(Name), -1);
    document->SetXML(xml.xml());
    document->Show();
    return document;
}

void TfrEditableExpBudgetLines::NewActionExecute(TComponent*)
{
    if (!GetObj())
        return;
    if (IClientObject* editor = FindEditor(GetNewEditorName())) {
        // An open new-line window is brought forward as it is, keeping what has been typed into
        // it.
        editor->Show();
        return;
    }
    IXMLDOMElement xml = NewEditorElement();
    GetNewXMLData(xml);
    OpenEditor(GetNewEditorName(), xml);
}

void TfrEditableExpBudgetLines::EditActionExecute(TComponent*)
{
    if (!GetObj())
        return;
    if (IClientObject* editor = FindEditor(GetEditorName())) {
        IDocument* document = editor->QueryDocument();
        // A window that refuses to close stays open and the action ends. Otherwise it is closed
        // and reopened, since it may have been filled from a different row.
        if (document && !document->CanClose())
            return;
        CloseEditor(GetEditorName());
    }
    IXMLDOMElement xml = NewEditorElement();
    GetEditXMLData(xml);
    OpenEditor(GetEditorName(), xml);
}

void TfrEditableExpBudgetLines::NewCopyActionExecute(TComponent*)
{
    if (!GetObj())
        return;
    // A copy is entered through the new-line window, so its answer arrives as an insert. Both uses
    // share one name, so a window already open has to go first.
    CloseEditor(GetNewEditorName());
    IXMLDOMElement xml = NewEditorElement();
    if (const int record = CurrentRecord(); record >= 0)
        LinesDataStore->GetXMLRowLocal(record, xml);
    xml.removeAttribute(kIDAttribute);
    // Applied over the copied row, so new-line attributes replace the copied values, with the
    // recipient put back below.
    GetNewXMLData(xml);
    // The copy keeps the current line's recipient whatever the new-line attributes say.
    if (TField* recipient = cdsLines->FindField(QStringLiteral("RECIPIENT_ID")); recipient && !recipient->AsString().isEmpty())
        xml.setAttribute(QStringLiteral("RECIPIENT_ID"), recipient->AsString());
    OpenEditor(GetNewEditorName(), xml);
}

void TfrEditableExpBudgetLines::DestroyEditForms()
{
    IClientObject* obj = GetObj();
    if (!obj)
        return;
    for (const QString& name : {GetNewEditorName(), GetEditorName()})
        if (obj->FindChild(name))
            obj->RemoveChild(name);
}

namespace {
// Turns an editor's answer into an element for InsertRow or UpdateRow. A missing document, text
// that does not parse and a document without a root each end in ENError, before a row is touched.
IXMLDOMElement DocumentRoot(IDocument* Doc)
{
    if (!Doc)
        throw ENError(QStringLiteral("Окно редактирования строки не вернуло документ."), -1);
    IXMLDOMDocument xml = NewDocument();
    if (!xml.loadXML(Doc->GetXML()) || !xml.documentElement())
        throw ENError(QStringLiteral("Окно редактирования строки вернуло некорректные данные."), -1);
    return xml.documentElement();
}
} // namespace

void TfrEditableExpBudgetLines::InsertRowFromDoc(IDocument* Doc) { InsertRow(DocumentRoot(Doc)); }
void TfrEditableExpBudgetLines::UpdateRowFromDoc(IDocument* Doc) { UpdateRow(DocumentRoot(Doc)); }

void TfrEditableExpBudgetLines::HandleEvent(IClientObject* Sender, uint32_t EventCode, const Variant&,
                                            uint16_t& Processed)
{
    // Other events leave Processed unchanged.
    if (EventCode != NE_CHILD_RESULT || !Sender)
        return;
    const QString name = Sender->GetName();
    if (name == GetNewEditorName()) {
        InsertRowFromDoc(Sender->QueryDocument());
        // Set after the insert has succeeded; an exception from the checks leaves the event
        // unprocessed.
        Processed = kProcessed;
    } else if (name == GetEditorName()) {
        // The answer goes to the row that is current when it arrives; with no current row,
        // UpdateRow throws.
        UpdateRowFromDoc(Sender->QueryDocument());
        Processed = kProcessed;
    }
}
