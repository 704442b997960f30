/*
 * Sets up and reads the line frames of the adjustment tests. SetUp() gives the emulated server an
 * empty table of lines, which AddAdjLine() fills. New frames get an amount column and, if
 * editable, an editable field; InitFrame() then starts them for an estimate. The readers find a
 * line by its key in the frame's data store or list what its data set shows. Frames are kept in
 * FAdjFrames and freed by Release() or, newest first, by TearDown().
 */
#include "AdjustmentFixture.h"

#include "Brondal/Dbutils.h"
#include "Brondal/GridUtils.h"
#include "Quarn2Veskar/Budget_dm.h"

#include <algorithm>

using namespace AdjustmentFixtureData;

void AdjustmentFixture::SetUp()
{
    // The base set-up runs first, and the table is added to the server after it.
    LineFrameFixture::SetUp();
    Server().AddTable(AdjLinesProvider, {QStringLiteral("ID"), QStringLiteral("ESTIMATE_ID"), QStringLiteral("RECIPIENT_ID"),
                                      QStringLiteral("KFSR_CODE"), QStringLiteral("KVR_CODE"),
                                      QStringLiteral("LINEGROUP_CODE"), AmountField});
}

void AdjustmentFixture::TearDown()
{
    // The newest frames first: a follower goes before the frame it follows.
    for (auto it = FAdjFrames.rbegin(); it != FAdjFrames.rend(); ++it)
        TComponent::Free(*it);
    // Emptied before the base class cleans up, so no freed pointer stays in the list.
    FAdjFrames.clear();
    LineFrameFixture::TearDown();
}

int AdjustmentFixture::AddAdjLine(qint64 id, const TKey& key, const QString& amount, qint64 estimate)
{
    return Server().Table(AdjLinesProvider)->AddRecord({{QStringLiteral("ID"), QString::number(id)},
                                                     {QStringLiteral("ESTIMATE_ID"), QString::number(estimate)},
                                                     {QStringLiteral("RECIPIENT_ID"), QString::number(key.Recipient)},
                                                     {QStringLiteral("KFSR_CODE"), key.Kfsr},
                                                     {QStringLiteral("KVR_CODE"), key.Kvr},
                                                     {AmountField, amount}});
}

// The order matters: the store gets the field definition, the data set the field, and the grid a
// column for that field. The profile is applied after that. A plain lines frame fails the cast and
// skips the editing part.
void AdjustmentFixture::Prepare(TfrExpBudgetLines* frame, bool editable)
{
    Dbutils::AddCurrencyFieldDef(frame->LinesDataStore, AmountField, false);
    TField* field = Dbutils::AddCurrencyField(frame->cdsLines, AmountField, QStringLiteral("Лимиты"));
    Dbutils::AddColumn(frame->Grid, field, fvtSum);
    frame->ApplyProfile();
    if (auto* edit = dynamic_cast<TfrEditableExpBudgetLines*>(frame); edit && editable) {
        edit->AddEditableField(field);
        edit->SetEditClientObjectName(QStringLiteral("LINE"));
    }
}

void AdjustmentFixture::Release(TfrExpBudgetLines* frame)
{
    // Taken off the list before it is freed, or TearDown() would free it a second time.
    FAdjFrames.erase(std::remove(FAdjFrames.begin(), FAdjFrames.end(), frame), FAdjFrames.end());
    TComponent::Free(frame);
}

TfrExpBudgetLines* AdjustmentFixture::NewLines(const QString& name) { return Make<TfrExpBudgetLines>(name, false); }

TfrEditableExpBudgetLines* AdjustmentFixture::NewEditable(const QString& name)
{
    return Make<TfrEditableExpBudgetLines>(name, true);
}

void AdjustmentFixture::InitFrame(TfrExpBudgetLines* frame, IClientObject* obj, qint64 estimate)
{
    frame->Init(nullptr, obj, QStringLiteral("ESTIMATE_ID=%1").arg(estimate));
}

IXMLDOMElement AdjustmentFixture::LineXML(const TKey& key, const QString& amount, const QString& tag)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement line = doc.appendChild(doc.createElement(tag));
    line.setAttribute(QStringLiteral("RECIPIENT_ID"), QString::number(key.Recipient));
    line.setAttribute(QStringLiteral("KFSR_CODE"), key.Kfsr);
    line.setAttribute(QStringLiteral("KVR_CODE"), key.Kvr);
    // A null amount leaves the attribute out, while an empty but non-null string writes an empty
    // attribute.
    if (!amount.isNull())
        line.setAttribute(AmountField, amount);
    return line;
}

// Gives "11/0102/851", the same form as the entries of Shown(), so the two can be compared.
QString AdjustmentFixture::KeyText(const TKey& key)
{
    return QStringLiteral("%1/%2/%3").arg(key.Recipient).arg(key.Kfsr, key.Kvr);
}

// Compares the key as text and returns the first matching record of the store, or -1 when there is
// none.
int AdjustmentFixture::Record(TfrExpBudgetLines* frame, const TKey& key)
{
    TNDataStore* store = frame->LinesDataStore;
    const int r = store->GetFieldIndex(QStringLiteral("RECIPIENT_ID"));
    const int f = store->GetFieldIndex(QStringLiteral("KFSR_CODE"));
    const int v = store->GetFieldIndex(QStringLiteral("KVR_CODE"));
    for (int i = 0; i < store->GetRecordCount(); ++i)
        if (store->GetAsString(r, i) == QString::number(key.Recipient) && store->GetAsString(f, i) == key.Kfsr &&
            store->GetAsString(v, i) == key.Kvr)
            return i;
    return -1;
}

QString AdjustmentFixture::CellOf(TfrExpBudgetLines* frame, const TKey& key, const QString& field)
{
    const int record = Record(frame, key);
    EXPECT_GE(record, 0) << KeyText(key).toStdString();
    return record < 0 ? QStringLiteral("<none>") : Cell(frame->LinesDataStore, record, field);
}

QString AdjustmentFixture::AmountOf(TfrExpBudgetLines* frame, const TKey& key) { return CellOf(frame, key, AmountField); }

bool AdjustmentFixture::Go(TfrExpBudgetLines* frame, const TKey& key)
{
    const int record = Record(frame, key);
    // The store's record number isn't used as a row of the data set; the row ID links the two. An
    // unknown key gives false and leaves the current row alone.
    return record >= 0 && frame->cdsLines->LocateByRowID(frame->LinesDataStore->GetRowID(record));
}

QStringList AdjustmentFixture::Shown(TfrExpBudgetLines* frame)
{
    QStringList keys;
    TNDataSet* lines = frame->cdsLines;
    // Reads by row number without calling First() or Next(), and keeps the data set's own order.
    for (int row = 0; row < lines->RecordCount(); ++row) {
        auto text = [&](const char* name) { return lines->RowText(row, lines->FieldByName(QString::fromLatin1(name))); };
        keys += QStringLiteral("%1/%2/%3").arg(text("RECIPIENT_ID"), text("KFSR_CODE"), text("KVR_CODE"));
    }
    return keys;
}
