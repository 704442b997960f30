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
#include "services/Clipboard.h"
#include "xml/XmlDom.h"
#include "xml/XmlWriter.h"

#include <QHash>
#include <unordered_set>

namespace {

const QString kNotDocument = QStringLiteral("Буфер обмена не содержит корректный документ");
const QString CRLF = QStringLiteral("\r\n");

[[noreturn]] void RaiseBadText(const QString& Detail)
{
    throw ENError(kNotDocument + QStringLiteral(": ") + Detail, -1);
}

const QStringList& LineKeyList()
{
    static const QStringList list{QStringLiteral("#EXPENSE_LINE")};
    return list;
}

// The attributes a pasted line loses or gets anew.
bool IsReplacedAttribute(const QString& Name)
{
    return Name.compare(u"ID", Qt::CaseInsensitive) == 0 || Name.compare(u"ESTIMATE_ID", Qt::CaseInsensitive) == 0;
}

// The grid does not follow the cursor while the paste walks the lines.
class TControlsOff
{
public:
    explicit TControlsOff(TNDataSet* dataSet) : FDataSet(dataSet) { FDataSet->DisableControls(); }
    ~TControlsOff() { FDataSet->EnableControls(); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

private:
    TNDataSet* FDataSet;
};

} // namespace

// One pasted line: its element and the grid's line with its key (-1: a new line).
struct TLineFrame::TPastedLine
{
    IXMLDOMElement Element;
    int Record = -1;
    bool Replace = false;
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
    CopyTableAction->SetEnabled(cdsB->Active());
}

void TLineFrame::N2Click(TComponent* Sender)
{
    CopyActionExecute(Sender);
}

void TLineFrame::N3Click(TComponent* Sender)
{
    PasteActionExecute(Sender);
}

// ---- paste ----------------------------------------------------------------------------

void TLineFrame::PasteActionExecute(TComponent*)
{
    IClipboard* clipboard = Services::Clipboard();
    if (!clipboard->hasFormat(CF_TEXT))
        return;
    IXMLDOMDocument doc = CoDOMDocument::Create();
    if (!doc.loadXML(clipboard->asText()) || !doc.documentElement())
        throw ENError(kNotDocument, -1);
    Paste(doc.documentElement());
}

void TLineFrame::PasteActionUpdate(TComponent*)
{
    const IClipboard* clipboard = Services::Clipboard();
    const QString text = clipboard->hasFormat(CF_TEXT) ? clipboard->asText() : QString();
    PasteAction->SetEnabled(!text.trimmed().isEmpty() && text != u"AsText" && FCanEdit);
}

std::vector<TLineFrame::TPastedLine> TLineFrame::ReadPastedLines(const IXMLDOMElement& Root)
{
    const QStringList keyFields = Budget_dm::ExpandFieldList(QStringLiteral("#EXPENSE_LINE"));
    TLineKeyIndex& keys = TLineKeyIndex::Instance();
    // The grid's lines that share their key with another line: one lookup per line.
    std::unordered_set<int> ambiguous;
    std::vector<int> keyColumns;
    for (const QString& field : keyFields)
        keyColumns.push_back(EditingStore->GetFieldIndex(field));
    for (int record = 0; record < EditingStore->GetRecordCount(); ++record)
        if (const int first = keys.FindRow(EditingStore, keyFields, EditingStore, keyColumns, record); first != record) {
            ambiguous.insert(record);
            ambiguous.insert(first);
        }
    std::vector<TPastedLine> lines;
    QHash<QString, int> seen;   // the normalised key of each pasted line, with its number
    TStringList pairs;
    std::vector<std::pair<QString, QString>> respelled;   // an attribute's name, its field's own
    int number = 0;
    for (const IXMLDOMElement& element : Root.childElements()) {
        ++number;
        if (element.tagName() != u"LINE")
            RaiseBadText(QStringLiteral("элемент <%1> не является строкой (LINE)").arg(element.tagName()));
        respelled.clear();
        for (const XmlAttribute attribute : element.attributes()) {
            const QString name = attribute.name();
            const int column = EditingStore->GetFieldIndex(name);
            // A line copied from a grid of another mode carries that grid's own
            // fields (its change twins, client-only fields): they are not ours.
            if (column < 0)
                continue;
            // The store names a field in any letter case; the key lookup and the
            // amounts read the field's own spelling.
            if (const QString& own = EditingStore->FieldData().Items(column).Name(); name != own)
                respelled.emplace_back(name, own);
            if (IsReplacedAttribute(name))
                continue;
            if (!EditingStore->AcceptsText(column, attribute.value()))
                RaiseBadText(QStringLiteral("в строке %1 значение \"%2\" поля %3 не является числом")
                                 .arg(number)
                                 .arg(attribute.value(), name));
        }
        for (const auto& [name, own] : respelled) {
            IXMLDOMElement line = element;
            if (line.hasAttribute(own))
                RaiseBadText(QStringLiteral("в строке %1 поле %2 задано дважды").arg(number).arg(own));
            const QString value = line.attribute(name);
            line.removeAttribute(name);
            line.setAttribute(own, value);
        }
        const QString key = Budget_dm::GetProfileKey(LineKeyList(), element, &pairs);
        QStringList values;
        QString normalized;
        for (const QString& field : keyFields) {
            values += pairs.Values(field);
            LineKey::AppendNormalized(values.last(), normalized);
            normalized += u'\x1f';
        }
        if (const auto twin = seen.constFind(normalized); twin != seen.constEnd())
            RaiseBadText(QStringLiteral("строка %1 повторяет строку %2 (%3)").arg(number).arg(twin.value()).arg(key));
        seen.insert(normalized, number);
        TPastedLine line{element, keys.Find(EditingStore, keyFields, values), false};
        if (line.Record >= 0 && ambiguous.count(line.Record))
            RaiseBadText(QStringLiteral("строке %1 (%2) соответствуют несколько строк таблицы").arg(number).arg(key));
        if (line.Record >= 0 && cdsB->RowOfRecord(line.Record) < 0)
            RaiseBadText(QStringLiteral("строка %1 (%2) скрыта фильтром таблицы").arg(number).arg(key));
        lines.push_back(line);
    }
    // Another program's XML: nothing in it is a line.
    if (lines.empty())
        RaiseBadText(QStringLiteral("в нём нет строк (LINE)"));
    return lines;
}

void TLineFrame::Paste(const IXMLDOMElement& Root)
{
    if (!FCanEdit)
        return;
    std::vector<TPastedLine> lines = ReadPastedLines(Root);

    const qint64 current = cdsB->GetRowID();
    TControlsOff controls(cdsB);
    // The user decides on each known line before anything changes.
    for (TPastedLine& line : lines) {
        if (line.Record < 0)
            continue;
        cdsB->LocateByRowID(EditingStore->GetRowID(line.Record));
        const QString description = Budget_dm::GetProfileKeyDescription(QStringLiteral("EXPENSE_LINE"), cdsB,
                                                                        QStringLiteral("; "), QStringLiteral(": "));
        line.Replace = Utils::ShowMessage(QStringLiteral("Строка уже существует: ") + CRLF + description + CRLF
                                              + QStringLiteral(" Заменить значения?"),
                                          0x34)
                       == 6;
    }

    std::vector<std::pair<QString, int>> editable;   // field name, column of EditingStore
    for (int i = 0; i < cdsB->FieldCount(); ++i) {
        const QString name = cdsB->Fields(i)->FieldName();
        const int column = EditingStore->GetFieldIndex(name);
        if (column >= 0 && IsCanColEdit(name))
            editable.emplace_back(name, column);
    }
    const QString estimate = QString::number(GetEstimateId());
    {
        TNDataStore::TUpdateLock update(EditingStore);
        for (TPastedLine& line : lines) {
            IXMLDOMElement& element = line.Element;
            if (line.Record < 0) {
                element.removeAttribute(QStringLiteral("ID"));
                element.setAttribute(QStringLiteral("ESTIMATE_ID"), estimate);
                const int record = AddRow(element);
                for (const auto& [name, column] : editable)
                    SaveOriginalValue(name, Variant(element.attribute(name)), record);
                continue;
            }
            if (!line.Replace)
                continue;
            // The line keeps its row; only the editable amounts are the pasted ones.
            for (const auto& [name, column] : editable) {
                SaveOriginalValue(name, EditingStore->GetValue(column, line.Record), line.Record);
                EditingStore->SetValue(column, line.Record, Variant(Utils::GetCurAttr(element, name)));
            }
            // The posting rules (sums, the lines-changed flag) run on the line.
            cdsB->LocateByRowID(EditingStore->GetRowID(line.Record));
            cdsB->Edit();
            cdsB->Post();
        }
    }
    cdsB->LocateByRowID(current);
}
