// Budget lines through the clipboard: copied as XML, one LINE element per line
// with the line's row, and pasted into this or another lines grid. A pasted
// line the grid holds (the same "#EXPENSE_LINE" key) has its editable amounts
// replaced once the user agrees; any other becomes a new line. Attributes that
// are no fields of the editing store are left out. The whole text is read and
// checked before the first change, so a bad text changes nothing.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/LineKeyIndex.h"
#include "Veskar/Listformutils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "services/Clipboard.h"
#include "services/StepTrace.h"
#include "xml/XmlDom.h"
#include "xml/XmlWriter.h"

#include <algorithm>
#include <cstring>

namespace {

const QString kNotDocument = QStringLiteral("Буфер обмена не содержит корректный документ");

// Never returns, so the checks in ReadPastedLines need no else branch: after the test for a
// negative column, for example, the next check can rely on a valid one.
[[noreturn]] void RaiseBadText(const QString& Detail)
{
    throw ENError(kNotDocument + QStringLiteral(": ") + Detail, -1);
}

// ReadPastedLines expands the same "#EXPENSE_LINE" name into keyFields. The two names must stay
// equal, because the values gathered through this list are looked up by those fields.
const QStringList& LineKeyList()
{
    static const QStringList list{QStringLiteral("#EXPENSE_LINE")};
    return list;
}

// The attributes a pasted line loses or gets anew.
bool IsReplacedAttribute(const QString& Name)
{
    // Such an attribute skips both the unknown-field check and the value check, so a line copied
    // from another estimate is not refused because of it.
    return Name.compare(u"ID", Qt::CaseInsensitive) == 0 || Name.compare(u"ESTIMATE_ID", Qt::CaseInsensitive) == 0;
}

// The grid does not follow the cursor while the paste walks the lines.
class TControlsOff
{
public:
    // The destructor makes the matching EnableControls call, so an exception in the middle of a
    // paste does not leave the grid frozen.
    explicit TControlsOff(TNDataSet* dataSet) : FDataSet(dataSet) { FDataSet->DisableControls(); }
    ~TControlsOff() { FDataSet->EnableControls(); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

private:
    TNDataSet* FDataSet;
};

} // namespace

// One pasted line: its element, the grid's line with its key (-1: a new line)
// and where its texts of the editable amounts begin.
struct TLineFrame::TPastedLine
{
    IXMLDOMElement Element;
    int Record = -1;
    bool Replace = false;
    size_t FirstAmount = 0;
};

// The pasted lines and their amounts' texts, a line's after another's.
struct TLineFrame::TPastedLines
{
    std::vector<TPastedLine> Lines;
    std::vector<QString> Amounts;
};

void TLineFrame::BindClipboard()
{
    CopyAction->OnExecute = [this](TComponent* s) { CopyActionExecute(s); };
    CopyAction->OnUpdate = [this](TComponent* s) { CopyActionUpdate(s); };
    PasteAction->OnExecute = [this](TComponent* s) { PasteActionExecute(s); };
    PasteAction->OnUpdate = [this](TComponent* s) { PasteActionUpdate(s); };
    CopyTableAction->OnExecute = [this](TComponent* s) { CopyTableActionExecute(s); };
    CopyTableAction->OnUpdate = [this](TComponent* s) { CopyTableActionUpdate(s); };
}

// ---- copy -----------------------------------------------------------------------------

QString TLineFrame::GetXmlLinesData()
{
    if (!cdsB->Active() || cdsB->IsEmpty())
        return QString();
    std::vector<int> records;
    auto addLine = [&](qint64 rowID) {
        int record = -1;
        if (EditingStore->GetByRowID(rowID, record))
            records.push_back(record);
    };
    const TBMListEh& selection = LineGrid->SelectedRows();
    if (selection.HasSelection()) {
        records.reserve(size_t(selection.Bookmarks().size()));
        for (TBookmark bookmark : selection.Bookmarks())
            addLine(cdsB->BookmarkToRowID(bookmark));
    } else {
        addLine(cdsB->GetRowID());
    }
    // Written straight from the store's columns, in the DOM's own text form:
    // a tree of every selected line would cost more than the text.
    const QByteArray root = TXmlWriter::Name(FEditorName.isEmpty() ? QStringLiteral("LINE") : FEditorName);
    const TNXMLRowWriter rows(*EditingStore, QStringLiteral("LINE"));
    TXmlWriter text;
    text.Reserve(2 * root.size() + 8 + rows.RowSizeHint() * qsizetype(records.size()));
    text.StartElement(root);
    for (const int record : records)
        rows.Write(text, record);
    text.EndElement();
    return QString::fromUtf8(text.TakeUtf8());
}

void TLineFrame::CopyActionExecute(TComponent*)
{
    Services::Clipboard()->setAsText(GetXmlLinesData());
}

void TLineFrame::CopyActionUpdate(TComponent*)
{
    CopyAction->SetEnabled(cdsB->Active() && !cdsB->IsEmpty());
}

void TLineFrame::CopyTableActionExecute(TComponent*)
{
    Listformutils::NDBGrid_DoCopyAction(LineGrid, true);
}

void TLineFrame::CopyTableActionUpdate(TComponent*)
{
    // An open but empty table can still be copied, unlike the lines of CopyAction.
    CopyTableAction->SetEnabled(cdsB->Active());
}

void TLineFrame::N2Click(TComponent* Sender)
{
    CopyActionExecute(Sender);
}

void TLineFrame::N3Click(TComponent* Sender)
{
    // This goes past the enabled state of PasteAction, so PasteActionExecute and Paste have to
    // test the clipboard format and FCanEdit themselves.
    PasteActionExecute(Sender);
}

// ---- paste ----------------------------------------------------------------------------

void TLineFrame::PasteActionExecute(TComponent*)
{
    IClipboard* clipboard = Services::Clipboard();
    if (!clipboard->hasFormat(CF_TEXT))
        return;
    Services::MarkStep("parse");
    IXMLDOMDocument doc = CoDOMDocument::Create();
    if (!doc.loadXML(clipboard->asText()) || !doc.documentElement()) {
        Services::MarkStep("done");
        throw ENError(kNotDocument, -1);
    }
    Paste(doc.documentElement());
}

void TLineFrame::PasteActionUpdate(TComponent*)
{
    const IClipboard* clipboard = Services::Clipboard();
    const QString text = clipboard->hasFormat(CF_TEXT) ? clipboard->asText() : QString();
    // The text is not parsed here, so the action can be enabled for a text that PasteActionExecute
    // then refuses.
    PasteAction->SetEnabled(!text.trimmed().isEmpty() && text != u"AsText" && FCanEdit);
}

namespace {

// What a field of the store is to a pasted line.
struct TFieldRole
{
    int KeyPart = -1;        // its place in the line key
    int Amount = -1;         // its place among the editable amounts
    bool Replaced = false;   // the attribute a pasted line loses or gets anew
};

// The store's field of each attribute name, looked up once per name: the
// lines of one paste carry the same names in the same order.
class TAttributeFields
{
public:
    struct TField
    {
        QByteArray Name;
        int Column = -1;            // of the store; -1 for none
        bool OwnSpelling = true;    // the name is spelled as the store's field
    };

    explicit TAttributeFields(const TNDataStore* Store) : FStore(Store) {}

    // The field of the attribute named Name (zero-terminated) at position
    // Position of its element.
    const TField& Of(qsizetype Position, const char* Name)
    {
        if (Position >= qsizetype(FByPosition.size()))
            FByPosition.resize(size_t(Position) + 1);
        TField& field = FByPosition[size_t(Position)];
        if (!IsName(field.Name, Name)) {
            const QString name = QString::fromUtf8(Name);
            field.Name = Name;
            field.Column = FStore->GetFieldIndex(name);
            field.OwnSpelling = field.Column < 0 || FStore->FieldData().Items(field.Column).Name() == name;
        }
        return field;
    }

private:
    // Known is Name, read up to Name's end only.
    static bool IsName(const QByteArray& Known, const char* Name)
    {
        if (Known.isEmpty())
            return false;
        const char* known = Known.constData();
        qsizetype i = 0;
        for (; i < Known.size(); ++i)
            if (known[i] != Name[i])
                return false;
        return Name[i] == 0;
    }

    const TNDataStore* FStore;
    std::vector<TField> FByPosition;
};

using TKeyPart = TLineKeyIndex::TPart;
using TKey = TLineKeyIndex::TKey;

// The keys of the new lines pasted so far, each with its line's number: a key
// pasted twice is found by its hash and typed form, with no text per line.
class TNewLineKeys
{
public:
    TNewLineKeys(size_t Width, size_t Lines) : FWidth(Width)
    {
        FFirst.Reset(Lines);
        FHashes.reserve(Lines);
        FNumbers.reserve(Lines);
        FParts.reserve(Lines * Width);
    }

    // The number of the earlier new line of Key; 0 when none, and Key is then
    // filed under Number.
    int Add(const TKey& Key, size_t Hash, int Number)
    {
        const int count = int(FHashes.size());
        for (int entry = FFirst.Find(Hash, FHashes); entry >= 0 && entry < count; ++entry)
            if (FHashes[size_t(entry)] == Hash && IsKey(entry, Key))
                return FNumbers[size_t(entry)];
        for (const TKeyPart& part : Key) {
            if (part.IsInt) {
                FParts.push_back({part.Int, -1});
            } else {
                FParts.push_back({0, qint32(FTexts.size())});
                FTexts.push_back(part.Text.toString());
            }
        }
        FHashes.push_back(Hash);
        FNumbers.push_back(Number);
        FFirst.Add(count, FHashes);
        return 0;
    }

    void Prefetch(size_t Hash) const { FFirst.Prefetch(Hash); }

private:
    struct TFiledPart
    {
        qint64 Int;
        qint32 Text;   // in FTexts; -1 for a number
    };

    bool IsKey(int Entry, const TKey& Key) const
    {
        const TFiledPart* filed = FParts.data() + size_t(Entry) * FWidth;
        for (size_t k = 0; k < FWidth; ++k) {
            const TFiledPart& part = filed[k];
            if ((part.Text < 0) != Key[k].IsInt
                || (part.Text < 0 ? part.Int != Key[k].Int : QStringView(FTexts[size_t(part.Text)]) != Key[k].Text))
                return false;
        }
        return true;
    }

    size_t FWidth;
    TLineKeyIndex::TFirstRecords FFirst;
    std::vector<size_t> FHashes;
    std::vector<int> FNumbers;
    std::vector<TFiledPart> FParts;   // FWidth a key
    std::vector<QString> FTexts;
};

} // namespace

TLineFrame::TPastedLines TLineFrame::ReadPastedLines(const IXMLDOMElement& Root, const std::vector<int>& AmountColumns)
{
    const QStringList keyFields = Budget_dm::ExpandFieldList(QStringLiteral("#EXPENSE_LINE"));
    TLineKeyIndex& keys = TLineKeyIndex::Instance();
    std::vector<int> keyColumns;
    for (const QString& field : keyFields)
        keyColumns.push_back(EditingStore->GetFieldIndex(field));
    const int records = EditingStore->GetRecordCount();
    // The grid's lines that share their key with another line, found for all
    // of them at once when the first pasted line meets a line of the grid,
    // and only when the key index holds a key twice.
    std::vector<bool> ambiguous;
    bool ambiguityKnown = false;
    auto isAmbiguous = [&](int record) {
        if (!ambiguityKnown) {
            ambiguityKnown = true;
            if (!keys.HasRepeatedKeys(EditingStore, keyFields))
                return false;
            ambiguous.assign(size_t(records), false);
            std::vector<int> first;
            keys.FindRows(EditingStore, keyFields, EditingStore, keyColumns, first);
            for (int r = 0; r < records; ++r)
                if (const int f = first[size_t(r)]; f != r && f >= 0)
                    ambiguous[size_t(r)] = ambiguous[size_t(f)] = true;
        }
        return !ambiguous.empty() && bool(ambiguous[size_t(record)]);
    };
    const int fieldCount = EditingStore->FieldCount();
    std::vector<TFieldRole> roles(static_cast<size_t>(fieldCount));
    for (int column = 0; column < fieldCount; ++column)
        roles[size_t(column)].Replaced = IsReplacedAttribute(EditingStore->FieldData().Items(column).Name());
    for (size_t k = 0; k < keyColumns.size(); ++k)
        if (keyColumns[k] >= 0)
            roles[size_t(keyColumns[k])].KeyPart = int(k);
    for (size_t a = 0; a < AmountColumns.size(); ++a)
        roles[size_t(AmountColumns[a])].Amount = int(a);

    const size_t elementCount = size_t(Root.childElements().count());
    TPastedLines pasted;
    std::vector<TPastedLine>& lines = pasted.Lines;
    lines.reserve(elementCount);
    pasted.Amounts.reserve(elementCount * AmountColumns.size());
    // The pasted line of each of the grid's lines, and the key of each new
    // one, by number: a key pasted twice is refused.
    std::vector<int> pastedOnto(size_t(records), 0);
    TNewLineKeys newKeys(size_t(keyFields.size()), elementCount);
    TAttributeFields fields(EditingStore);
    std::vector<std::pair<QString, QString>> respelled;   // an attribute's name, its field's own
    std::vector<IXMLDOMElement::AttributeText> attributes;
    // The key text of a message, built only when one is raised.
    auto keyText = [](const IXMLDOMElement& element) { return Budget_dm::GetProfileKey(LineKeyList(), element); };

    // One line read from its element; the fault of its text, empty for none.
    struct TRead
    {
        TPastedLine Line;
        TKey Key;
        size_t Hash = 0;
        int Number = 0;
    };
    auto read = [&](const IXMLDOMElement& element, TRead& into) -> QString {
        if (element.tagName() != u"LINE")
            return QStringLiteral("элемент <%1> не является строкой (LINE)").arg(element.tagName());
        into.Line = TPastedLine{element, -1, false, pasted.Amounts.size()};
        pasted.Amounts.resize(pasted.Amounts.size() + AmountColumns.size());
        into.Key.resize(size_t(keyFields.size()));
        for (TKeyPart& part : into.Key) {   // an absent key attribute is an empty value
            part.IsInt = true;
            part.Int = 0;
        }
        respelled.clear();
        element.attributeTexts(attributes);
        qsizetype position = 0;
        for (const IXMLDOMElement::AttributeText& attribute : attributes) {
            const TAttributeFields::TField& known = fields.Of(position++, attribute.Name);
            const int column = known.Column;
            // A line copied from a grid of another mode carries that grid's own
            // fields (its change twins, client-only fields): they are not ours.
            if (column < 0)
                continue;
            const TFieldRole& role = roles[size_t(column)];
            // The store names a field in any letter case; the key lookup and the
            // amounts read the field's own spelling.
            if (!known.OwnSpelling)
                respelled.emplace_back(QString::fromUtf8(attribute.Name), EditingStore->FieldData().Items(column).Name());
            const char* text = attribute.Value;
            if (role.KeyPart >= 0)
                TLineKeyIndex::PartOfUtf8(text, into.Key[size_t(role.KeyPart)]);
            // The line's new ID and estimate are not checked: they are replaced.
            const bool accepted = role.Replaced || EditingStore->AcceptsUtf8(column, text);
            if (role.Amount < 0 && accepted)
                continue;
            const QString value = QString::fromUtf8(text, qsizetype(std::strlen(text)));
            if (role.Amount >= 0)
                pasted.Amounts[into.Line.FirstAmount + size_t(role.Amount)] = value;
            if (!accepted)
                return QStringLiteral("в строке %1 значение \"%2\" поля %3 не является числом")
                    .arg(into.Number)
                    .arg(value, QString::fromUtf8(attribute.Name));
        }
        for (const auto& [name, own] : respelled) {
            IXMLDOMElement renamed = element;
            if (renamed.hasAttribute(own))
                return QStringLiteral("в строке %1 поле %2 задано дважды").arg(into.Number).arg(own);
            const QString value = renamed.attribute(name);
            renamed.removeAttribute(name);
            renamed.setAttribute(own, value);
        }
        into.Hash = TLineKeyIndex::HashOf(into.Key);
        return QString();
    };
    // The line's place: the grid's line of its key, or a new line; a key met
    // before, a key of several lines and a line the filter hides are refused.
    auto place = [&](TRead& line) {
        const int number = line.Number;
        const IXMLDOMElement& element = line.Line.Element;
        auto raiseTwin = [&](int twin) {
            RaiseBadText(QStringLiteral("строка %1 повторяет строку %2 (%3)").arg(number).arg(twin).arg(keyText(element)));
        };
        const int record = keys.Find(EditingStore, keyFields, line.Key, line.Hash);
        line.Line.Record = record;
        if (record < 0) {
            if (const int twin = newKeys.Add(line.Key, line.Hash, number))
                raiseTwin(twin);
        } else if (const int twin = pastedOnto[size_t(record)]) {
            raiseTwin(twin);
        } else {
            pastedOnto[size_t(record)] = number;
        }
        if (record >= 0 && isAmbiguous(record))
            RaiseBadText(QStringLiteral("строке %1 (%2) соответствуют несколько строк таблицы")
                             .arg(number)
                             .arg(keyText(element)));
        if (record >= 0 && cdsB->RowOfRecord(record) < 0)
            RaiseBadText(QStringLiteral("строка %1 (%2) скрыта фильтром таблицы").arg(number).arg(keyText(element)));
        lines.push_back(std::move(line.Line));
    };

    // Each line is placed one line late: its slot of the key index is asked of
    // memory while the next line is read. A fault of a line's text is raised
    // after the line before is placed, as the text's first fault.
    TRead current, previous;
    bool placing = false;
    int number = 0;
    for (const IXMLDOMElement& element : Root.childElements()) {
        current.Number = ++number;
        if (const QString fault = read(element, current); !fault.isEmpty()) {
            if (placing)
                place(previous);
            RaiseBadText(fault);
        }
        keys.Prefetch(EditingStore, keyFields, current.Hash);
        newKeys.Prefetch(current.Hash);
        if (placing)
            place(previous);
        std::swap(current, previous);
        placing = true;
    }
    if (placing)
        place(previous);
    // Another program's XML: nothing in it is a line.
    if (lines.empty())
        RaiseBadText(QStringLiteral("в нём нет строк (LINE)"));
    return pasted;
}

void TLineFrame::Paste(const IXMLDOMElement& Root)
{
    if (!FCanEdit)
        return;
    struct TEditable
    {
        QString Name;
        int Column;   // of EditingStore
        TSavedCellValues::TField* Saved = nullptr;
    };
    std::vector<TEditable> editable;
    std::vector<int> editableColumns;
    for (int i = 0; i < cdsB->FieldCount(); ++i) {
        const QString name = cdsB->Fields(i)->FieldName();
        const int column = EditingStore->GetFieldIndex(name);
        if (column >= 0 && IsCanColEdit(name)) {
            editable.push_back({name, column});
            editableColumns.push_back(column);
        }
    }
    Services::MarkStep("read");
    TPastedLines pasted = ReadPastedLines(Root, editableColumns);
    std::vector<TPastedLine>& lines = pasted.Lines;

    const qint64 current = cdsB->GetRowID();
    TControlsOff controls(cdsB);
    Services::MarkStep("ask");
    // The user decides on each known line before anything changes.
    const Budget_dm::TProfileKeyDescription describe(QStringLiteral("EXPENSE_LINE"), cdsB, QStringLiteral("; "),
                                                     QStringLiteral(": "));
    const QString asked = QStringLiteral("Строка уже существует: ") + CRLF;
    const QString replace = CRLF + QStringLiteral(" Заменить значения?");
    QString description;   // reused: its room stays from line to line
    for (TPastedLine& line : lines) {
        if (line.Record < 0)
            continue;
        cdsB->LocateByRowID(EditingStore->GetRowID(line.Record));
        description.resize(0);
        describe.AppendText(description);
        // Written into one string of its own size: a question per line.
        QString question;
        question.reserve(asked.size() + description.size() + replace.size());
        question += asked;
        question += description;
        question += replace;
        line.Replace = Utils::ShowMessage(question, 0x34) == 6;
    }

    const bool replaces = std::any_of(lines.begin(), lines.end(), [](const TPastedLine& l) { return l.Replace; });
    const qsizetype added = std::count_if(lines.begin(), lines.end(), [](const TPastedLine& l) { return l.Record < 0; });
    // A replaced line gets the totals a post of it would write; a total the
    // mode needs and the grid lacks fails the paste before anything changes.
    const std::vector<TPostSum> sums = replaces ? PostSums() : std::vector<TPostSum>();
    // The buffers come with the first line that changes (none when every line is declined).
    if (replaces || added > 0)
        for (TEditable& field : editable)
            field.Saved = &ob_GetFieldBuffer(field.Name);
    // A new line has no ID of its own yet, and the host's estimate whatever the text says.
    std::vector<TNDataStore::TNFixedCell> fixed{
        {EditingStore->GetFieldIndex(QStringLiteral("ESTIMATE_ID")), QString::number(GetEstimateId())}};
    if (const int id = EditingStore->GetFieldIndex(QStringLiteral("ID"));
        id >= 0 && EditingStore->FieldData().Items(id).Name() == u"ID")
        fixed.push_back({id, QString()});
    Services::MarkStep("write");
    {
        TNDataStore::TUpdateLock update(EditingStore);
        // Only for new lines: a reserve un-shares every column the store shares.
        if (added > 0)
            EditingStore->ReserveRows(EditingStore->GetRecordCount() + int(added));
        // New lines go in by runs between the replaced ones, each run in one
        // store call, so the changes keep the order of the text.
        std::vector<IXMLDOMElement> run;
        std::vector<const TPastedLine*> runLines;
        auto addRun = [&] {
            const std::vector<int> records = AddRows(run, fixed);
            // The pasted amounts are the new lines' saved values.
            for (size_t f = 0; f < editable.size(); ++f)
                for (size_t i = 0; i < records.size(); ++i)
                    if (records[i] >= 0)
                        SaveOriginalText(*editable[f].Saved, pasted.Amounts[runLines[i]->FirstAmount + f], records[i]);
            run.clear();
            runLines.clear();
        };
        for (TPastedLine& line : lines) {
            if (line.Record < 0) {
                run.push_back(line.Element);
                runLines.push_back(&line);
                continue;
            }
            if (!line.Replace)
                continue;
            addRun();
            // The line keeps its row; only the editable amounts are the pasted ones,
            // written into its cells with what a post of it would add (the
            // totals, the lines-changed flag).
            const qint64 rowID = EditingStore->GetRowID(line.Record);
            for (size_t f = 0; f < editable.size(); ++f) {
                const TEditable& field = editable[f];
                // The value before the first change stays: none is read for a line saved before.
                if (!field.Saved->Contains(rowID))
                    SaveOriginalValue(*field.Saved, EditingStore->GetValue(field.Column, line.Record), line.Record);
                // Read as Utils::GetCurAttr reads an attribute.
                EditingStore->SetAsCurrency(field.Column, line.Record,
                                            StrToCurrDef(pasted.Amounts[line.FirstAmount + f].trimmed(), Currency()));
            }
            WritePostSums(line.Record, sums);
            SetBudgetLinesChanged(true);
        }
        addRun();
        Services::MarkStep("display");
    }
    cdsB->LocateByRowID(current);
    Services::MarkStep("done");
}
