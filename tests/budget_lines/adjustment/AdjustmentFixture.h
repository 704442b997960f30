#pragma once
// The adjustment frames' test bench: the shared budget client with the line key
// RECIPIENT_ID, KFSR_CODE, KVR_CODE, the provider "EXPBUDGLINES" of the lines
// frames, and frames created with an amount column ASSIGN_AMT (editable in the
// editable frames) and initialised as an owner does it.

#include "budget_lines/LineFrameFixture.h"
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"
#include "budget_lines/adjustment/ExpBudgetLines_Frame.h"

#include <functional>
#include <memory>
#include <vector>

namespace AdjustmentFixtureData {
inline const QString AdjLinesProvider = QStringLiteral("EXPBUDGLINES");
inline const QString AmountField = QStringLiteral("ASSIGN_AMT");
inline const QString KeyFields = QStringLiteral("RECIPIENT_ID;KFSR_CODE;KVR_CODE");
}

class AdjustmentFixture : public LineFrameFixture
{
protected:
    using TKey = LineFixture::TKey;

    void SetUp() override;
    void TearDown() override;

    // A row of "EXPBUDGLINES" for the fixture's estimate.
    int AddAdjLine(qint64 id, const TKey& key, const QString& amount, qint64 estimate = LineFixture::EstimateID);

    // Frames freed by TearDown (followers before the frames they follow).
    template <class T>
    T* Make(const QString& name, bool editable)
    {
        T* frame = Create<T>(nullptr);
        frame->SetName(name);
        Prepare(frame, editable);
        FAdjFrames.push_back(frame);
        return frame;
    }
    // Frees a frame before the end of the test.
    void Release(TfrExpBudgetLines* frame);
    TfrExpBudgetLines* NewLines(const QString& name = QStringLiteral("frLines"));
    TfrEditableExpBudgetLines* NewEditable(const QString& name = QStringLiteral("frEditable"));
    // Init with the estimate's parameter text.
    static void InitFrame(TfrExpBudgetLines* frame, IClientObject* obj = nullptr,
                          qint64 estimate = LineFixture::EstimateID);

    // A LINE element with the key and the amount (null amount: no attribute).
    static IXMLDOMElement LineXML(const TKey& key, const QString& amount = QString(),
                                  const QString& tag = QStringLiteral("LINE"));
    // The store record with the key; -1 when none.
    static int Record(TfrExpBudgetLines* frame, const TKey& key);
    static QString AmountOf(TfrExpBudgetLines* frame, const TKey& key);
    static QString CellOf(TfrExpBudgetLines* frame, const TKey& key, const QString& field);
    // Moves cdsLines to the line; false when it is not shown.
    static bool Go(TfrExpBudgetLines* frame, const TKey& key);
    // The line keys of the shown rows, in view order ("11/0102/851").
    static QStringList Shown(TfrExpBudgetLines* frame);
    static QString KeyText(const TKey& key);

private:
    void Prepare(TfrExpBudgetLines* frame, bool editable);
    std::vector<TfrExpBudgetLines*> FAdjFrames;
};
