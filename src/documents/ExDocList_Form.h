#pragma once
// The list of limit and allocation notices: one row per document line from the
// provider "EXDOC" (key ID and LINE_NUMBER). Over the expense-document list it
// filters by obligation and estimate kind, shows each row's obligation as one
// text and spawns the documents that follow from the selected rows: the upper
// spawn as one TASK over the distinct documents, the per-document spawns as
// one request per selected row (two lines of one document give two requests),
// an error answer stopping the rest.

#include "Quarn2Veskar/ExpDocListForm.h"

class QToolButton;
class TCustomReferenceEdit;
class TNIndexDef;

class TExDocListForm : public TExpDocListForm
{
    Q_OBJECT
public:
    explicit TExDocListForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TExDocListForm"); }

    void SetDataStoreParams(TNDataStore* Store) override;
    void cdsCalcFields(TNDataSet* DataSet) override;
    void GridGetSortField(TNDBGrid* Sender, TField*& Field) override;
    void mnu_popupPopup(TComponent* Sender) override;
    TNIndexDef* ExDocStoreGetPrimaryIndex(TNDataStore* Store);
    void edtDirectionRefToEdit(TCustomReferenceEdit* Sender, Variant& Value, bool ToReference);

    // Spawning.
    void SpawnDocument(const QString& Tag, const QString& Action, int SpawnClass);
    void actSpawnUpperExecute();
    void actSpawnUpperUpdate(TComponent* Sender);
    void actSpawn_BudgDistribUpdate(TComponent* Sender);

    TNDataStore* ExDocStore = nullptr;
    TNDataSet* cds_Estimate = nullptr;   // the host's estimates, for EstimateObo
    QToolButton* UpperSpawnButton = nullptr;
    QLabel* lblDirection = nullptr;
    TReferenceEdit* edtDirection = nullptr;
    QLabel* lblEstKind = nullptr;
    TReferenceEdit* cmb_EstKind = nullptr;
    TAction* actSpawnUpper = nullptr;
    TAction* actSpawn_BudgDistrib = nullptr;
    TAction* actSpawn_BudgDistribAdv = nullptr;
    TAction* actSpawn_Exdoc = nullptr;
    TAction* actSpawn_ExdocAdv = nullptr;
    TAction* actSpawnLimDoc = nullptr;

protected:
    void FormCreate() override;

private:
    void BuildStore();
    void BuildFields();
    void BuildColumns();
    void BuildSpawnActions();
    bool ListEmpty() const;
    // One request; its answer joins Result.
    void SpawnOneDocument(IXMLDOMDocument& Result, const QString& Tag, const QString& ID,
                          const QString& Version, const QString& Action, int SpawnClass);
};
