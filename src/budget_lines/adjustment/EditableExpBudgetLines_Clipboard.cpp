// Copy and paste of editable adjustment lines. The caller owns the document
// around the lines: InternalCopy fills the element it is given with one LINE
// element per line, InternalPaste reads the lines that are children of its
// element. A pasted line is matched to a shown line by the key fields: it then
// changes that line's editable amounts (replacing or adding), otherwise it
// becomes a new line when new lines may be made.

#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"

#include "Brondal/NLookupIndex.h"
#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "rtl/Bcd.h"
#include "rtl/SysUtils.h"
#include "services/StepTrace.h"

namespace {

const QString kForbiddenStatus = QStringLiteral(
    "Нельзя изменить строку документа, т.к. документ находится на статусе, на котором редактирование документа "
    "запрещено.");

// An amount attribute as an exact decimal; empty or absent is 0 (the text was checked before).
TBcd AmountAttr(const IXMLDOMElement& xml, const QString& name)
{
    TBcd value;
    const QString text = Utils::GetAttrValue(xml, name).trimmed();
    if (text.isEmpty() || !TryStrToBcd(text, value))
        return TBcd();
    return value;
}

// The document status of a line element; -1 when missing or not a number.
qint64 StatusOf(const IXMLDOMElement& xml)
{
    return StrToInt64Def(Utils::GetAttrValue(xml, QStringLiteral("DISPSTATUS_ID")), -1);
}

bool IsAmount(const TField* field)
{
    const TFieldType type = field->DataType();
    return type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

} // namespace

// ---- copy --------------------------------------------------------------------------------

IXMLDOMElement TfrEditableExpBudgetLines::InternalCopyLine(int RecordIndex)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement line = doc.createElement(QStringLiteral("LINE"));
    LinesDataStore->GetXMLRowLocal(RecordIndex, line);
    return line;
}

void TfrEditableExpBudgetLines::InternalCopy(IXMLDOMElement& Target)
{
    const bool selection = Grid->HasSelection();
    std::vector<qint64> rows;
    if (selection)
        rows = Grid->SelectedRows().Bookmarks();
    else if (const qint64 current = cdsLines->Active() ? cdsLines->GetRowID() : 0)
        rows.push_back(current);
    for (qint64 rowID : rows) {
        int record = -1;
        // The grid's rows always exist: a missing one is an internal fault.
        if (!LinesDataStore->GetByRowID(rowID, record))
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        Target.appendChild(InternalCopyLine(record));
    }
    if (selection)
        Grid->SelectedRows().UnselectAll();
}

// ---- paste --------------------------------------------------------------------------------

QStringList TfrEditableExpBudgetLines::EditableAmountFields() const
{
    if (FPasteLookupsKept)
        return FPasteAmountFields;
    QStringList names;
    for (int i = 0; i < cdsLines->FieldCount(); ++i) {
        TField* field = cdsLines->Fields(i);
        if (GetEditableField(field) && IsAmount(field))
            names += field->FieldName();
    }
    return names;
}

void TfrEditableExpBudgetLines::PasteAmounts(const IXMLDOMElement& Line, IXMLDOMElement& Stored, int)
{
    for (const QString& name : EditableAmountFields()) {
        // Exact decimals: a currency amount and a BCD amount alike.
        const TBcd pasted = AmountAttr(Line, name);
        const TBcd value = FOverExistedMode == oemAdd ? BcdAdd(AmountAttr(Stored, name), pasted) : pasted;
        Stored.setAttribute(name, BcdToStr(value));
    }
}

IXMLDOMElement TfrEditableExpBudgetLines::StoredLine(const IXMLDOMElement& Line, int RecordIndex) const
{
    IXMLDOMElement stored = Line.ownerDocument().createElement(QStringLiteral("TEMP_LINE"));
    LinesDataStore->GetXMLRowLocal(RecordIndex, stored);
    return stored;
}

Variant TfrEditableExpBudgetLines::GetKeyValues(const IXMLDOMElement& xml) const
{
    std::vector<Variant> values;
    const QStringList names =
        FPasteLookupsKept ? FPasteKeyFieldNames : KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& name : names)
        values.push_back(xml.getAttribute(name));
    return Variant::Array(std::move(values));
}

namespace {
QStringList KeyTexts(const Variant& keys)
{
    QStringList texts;
    for (int i = 0; i < keys.ArrayCount(); ++i)
        texts += keys[i].IsNull() ? QString() : keys[i].ToString();
    return texts;
}

// The keys of a paste's new lines, to tell a line whose key no new line before
// it had: nothing the paste wrote has that key, so the check's search holds.
// Kept by the finding rule's keys, which over integer and text fields never
// part two values the store takes as equal; a value with no such key ends the
// telling for the rest of the paste.
class TNewLineKeys
{
public:
    explicit TNewLineKeys(bool Usable) : FUsable(Usable) {}
    // False when a line before may have had the key.
    bool First(const Variant& Keys)
    {
        if (!FUsable)
            return false;
        QString key;
        for (int i = 0; i < Keys.ArrayCount(); ++i)
            if (!TNLookupIndex::AppendKey(Keys[i], key)) {
                FUsable = false;
                return false;
            }
        const qsizetype before = FKeys.size();
        FKeys.insert(key);
        return FKeys.size() > before;
    }

private:
    bool FUsable;
    QSet<QString> FKeys;
};
} // namespace

void TfrEditableExpBudgetLines::InternalPaste(const IXMLDOMElement& Source)
{
    // The fields and indexes of the key searches resolve once for the whole paste.
    FPasteIndexFields = GetIndexFields();
    FPasteIndexFieldNames = FPasteIndexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    FPasteLineKey = nullptr;
    FPasteKeyFields = KeyFields();
    FPasteKeyFieldNames = FPasteKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    FPasteAmountFields = EditableAmountFields();
    FPasteKeyLookups.clear();
    FPasteLookupsKept = true;
    auto forget = [this] {
        FPasteLookupsKept = false;
        FPasteKeyLookups.clear();
        FPasteLineKey = nullptr;
        FPasteFoundRecord = -1;
    };
    try {
        PasteLines(Source);
    } catch (...) {
        forget();
        throw;
    }
    forget();
}

void TfrEditableExpBudgetLines::PasteLines(const IXMLDOMElement& Source)
{
    // The whole paste is checked before its first change.
    const QString keyFields = FPasteKeyFields;
    // Under a unique key a line found now is the one found then: the paste
    // changes amounts, no key and no deleted mark of a shown line.
    const TNIndexDef* key = LinesDataStore->IndexDefs().FindKey(keyFields, true, false);
    const bool keepFound = key && key->Unique();
    const TKeyLookup lookup = KeyLookup(keyFields);
    bool plainKey = keepFound && !lookup.FieldIndexes.empty();
    for (int field : lookup.FieldIndexes) {
        const TNDataType type = LinesDataStore->FieldData().Items(field).DataType();
        plainKey = plainKey && (type == dtLong || type == dtString);
    }
    TNewLineKeys newKeys(plainKey);
    // The deleted twin is found by the same key.
    const bool twinByKey = FPasteIndexFields == keyFields;
    std::vector<IXMLDOMElement> lines;
    std::vector<int> found;
    std::vector<int> keyRows;   // kPasteSearch, or a new line's row of its key
    std::vector<IXMLDOMElement> storedLines;
    Services::MarkStep("check");
    for (IXMLDOMNode node = Source.firstChild(); node; node = node.nextSibling()) {
        IXMLDOMElement line(node);
        if (!line)
            throw ENError(QStringLiteral("Вставляемые данные содержат не строку бюджета."), -1);
        CheckRowXML(line, true);
        const Variant keys = GetKeyValues(line);
        const int row = FindKeyRecord(keyFields, KeyTexts(keys), !keepFound);
        const int record = row >= 0 && (!keepFound || cdsLines->RowOfRecord(row) >= 0) ? row : -1;
        keyRows.push_back(record < 0 && newKeys.First(keys) ? row : kPasteSearch);
        IXMLDOMElement stored;
        if (record >= 0) {
            stored = StoredLine(line, record);
            if (StatusOf(stored) > 1)
                throw Exception(kForbiddenStatus);
            // The amounts the line would get, so that a sum the field cannot hold is refused now.
            PasteAmounts(line, stored, record);
            CheckRowXML(stored, false);
        }
        lines.push_back(line);
        found.push_back(record);
        storedLines.push_back(stored);
    }
    const TBookmark bookmark = cdsLines->Active() ? cdsLines->Bookmark() : 0;
    FIsPaste = true;
    FPastedNewRecords.clear();
    cdsLines->DisableControls();
    auto done = [this] {
        FIsPaste = false;
        FPastedNewRecords.clear();
        FPasteStoredLine = {};
        FPasteCheckedLine = {};
        FPasteKeyRow = kPasteSearch;
        Services::MarkStep("display");
        cdsLines->EnableControls();
        Services::MarkStep("done");
    };
    // A record's stored line as checked holds while no line before has changed
    // the record: the first line onto each record writes it as it is.
    std::vector<bool> changed(keepFound ? size_t(LinesDataStore->GetRecordCount()) : 0, false);
    Services::MarkStep("write");
    try {
        for (size_t i = 0; i < lines.size(); ++i) {
            const int record = keepFound ? found[i] : -1;
            FPasteFoundRecord = record;
            FPasteKeyRow = kPasteSearch;
            if (record < 0 && keyRows[i] != kPasteSearch) {
                // A new line whose key no line before had: no line to find yet.
                FPasteFoundRecord = kPasteNoLine;
                if (twinByKey)
                    FPasteKeyRow = keyRows[i];
            }
            FPasteStoredLine = {};
            if (record >= 0 && size_t(record) < changed.size() && !changed[size_t(record)]) {
                FPasteStoredLine = storedLines[i];
                changed[size_t(record)] = true;
            }
            // Checked above: a new line is inserted as it is.
            FPasteCheckedLine = lines[i];
            InternalPasteLine(lines[i]);
            FPasteCheckedLine = {};
            FPasteKeyRow = kPasteSearch;
        }
        FPasteFoundRecord = -1;
        FPasteStoredLine = {};
        if (bookmark && cdsLines->BookmarkValid(bookmark))
            cdsLines->GotoBookmark(bookmark);
        ClearInvalidLinks();
        if (LinkedFrame())
            LocateFirstLinkedRow();
    } catch (...) {
        done();
        throw;
    }
    done();
}

int TfrEditableExpBudgetLines::InternalPasteLine(IXMLDOMElement Line)
{
    Line.removeAttribute(QStringLiteral("ID"));
    const int known = std::exchange(FPasteFoundRecord, -1);
    int record = known;
    if (known == kPasteNoLine)
        record = -1;
    else if (known < 0)
        record = FindKeyRecord(FPasteLookupsKept ? FPasteKeyFields : KeyFields(), KeyTexts(GetKeyValues(Line)), true);
    if (record < 0) {
        NewAction->Update();
        if (!NewAction->Enabled())
            return -1;
        const int inserted = InsertRow(Line);
        if (FIsPaste)
            FPastedNewRecords.insert(inserted);
        return inserted;
    }
    GotoRecord(record);
    IXMLDOMElement stored = std::exchange(FPasteStoredLine, {});
    if (stored && record == known) {
        // Built and checked by the paste's check, and the record is as it was then.
        FPasteCheckedLine = stored;
    } else {
        FPasteCheckedLine = {};
        stored = StoredLine(Line, record);
        // The paste was checked against the lines there were; one it made itself
        // refused here would leave it half done.
        if (StatusOf(stored) > 1 && !FPastedNewRecords.contains(record))
            throw Exception(kForbiddenStatus);
        PasteAmounts(Line, stored, record);
    }
    UpdateRow(stored);
    FPasteCheckedLine = {};
    return record;
}
