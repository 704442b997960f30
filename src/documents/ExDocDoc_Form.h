#pragma once
// The notice document editor (limit notices of classes 14 and 15, allocation
// notices of 105 and 107): the header, and the lines in a local store that
// travels inside the document element as its EXCHANGE child. Each line is
// edited in a budget-code line editor that the lines frame opens through the
// host; a recipient and code combination occurs once. Changing the document's
// estimate asks whether the lines are brought onto the new blank, cleared, or
// the change undone; it is all or nothing, and the total always equals the
// sum of the lines.

#include "Veskar/StdDocDBForms.h"

#include "ui_ExDocDoc_Form.h"

class TNDataStore;
class TNDataSet;
class TDataSource;
class TPopupMenu;
class Tfr_List;
class TField;

class TExDocDocForm : public TStdDocDBForm, protected Ui::TExDocDocForm {
    Q_OBJECT
public:
    explicit TExDocDocForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TExDocDocForm"); }

    using Ui::TExDocDocForm::cmb_Estimate;
    using Ui::TExDocDocForm::cmb_OperType;
    using Ui::TExDocDocForm::ed_Sum;
    using Ui::TExDocDocForm::m_Remark;
    Tfr_List* const fr_Exchange;
    TNDataStore* const ExchangeStore;
    TNDataSet* const cdsExchange;
    TDataSource* const dsExchange;
    TAction* const LineInfoAction;
    TAction* const actSpawnLimDoc;
    TAction* const actSpawnUpperDoc;
    TPopupMenu* const pmSpawnDocs;

    using TStdDocDBForm::Init;
    virtual void Init(const QString& Name, IClientObject* Obj, int ClassNum, const QString& Params,
                      const QString& FrameParams);
    void XMLToForm(const IXMLDOMElement& Element) override;
    void FormToXML(IXMLDOMElement& Element) override;
    void SetCurMode(int Mode) override;
    void AfterEnabledChange(bool Value) override;
    // Event 0 of a line editor goes to the lines frame.
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                     uint16_t& Processed) override;

    // The element a line editor gets (Tfr_List's preparation event).
    virtual void LoadXml(IXMLDOMElement& Element);
    virtual void AddIndexDefs();
    // Puts one line element into the lines, summing it into the line of the
    // same recipient and codes; a failure is raised and changes nothing.
    virtual void SyncronizeLines(const IXMLDOMElement& Row);

    // On the first show: the caption, the view mode of a read-only document,
    // the line editor's element, the estimate's kind in the caption, and for a
    // new document the estimate when the reference offers only one.
    void FormShow();
    void CalcAmount();
    void cds_Doc_ESTIMATE_IDChange();
    void cmb_EstimateChange();
    void LineInfoActionExecute();
    void fr_ExchangePopupMenuPopup();
    // For binding to code fields: the code laid out by its mask.
    void GetCodeText(TField* Sender, QString& Text, bool DisplayText);

    // Spawning: the document is applied first, then one request goes to
    // document processing; the answer is the host's.
    virtual void SpawnDocument(const QString& Action, int SpawnClass);
    void actSpawnLimDocExecute();
    void actSpawnUpperDocExecute();
    void actSpawnDocUpdate(TComponent* Sender);

    bool LockControls() const { return FLockControls; }
    const QString& OldEstimateID() const { return FOldEstimateID; }

protected:
    void FormCreate() override;

private:
    QString EstimateText() const;
    QStringList LineKeyFields() const;
    QStringList LineKeyStoreFields() const;
    // Brings the lines onto the new estimate's blank (result 6); all or nothing.
    void ControlLinesByBlank();
    // Lines of one recipient and codes become the first of them, with the
    // amounts of the others added.
    void MergeEqualLines(TNDataStore& Lines) const;
    void ApplyBeforeSpawn();
    QString HeaderText(const char* Field) const;

    QString FOriginCaption;
    bool FLockControls = false;
    QString FOldEstimateID;
    bool FLimitedEdit = false;
    int FChangingEstimate = 0;
};
