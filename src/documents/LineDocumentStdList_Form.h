#pragma once
// TfrmLineDocumentStdList: the documents, or the postings, behind one amount of
// an expense budget line. The lines grid hands the host a NAME=VALUE list for
// the clicked cell; the host creates this window and calls Init with that list
// as comma text. The list names the server provider and its parameters; the
// window adds a client-side date filter, colours negative amounts, opens the
// document of a row, listens to changes of its document classes and prints a
// register of the selected documents through a report job and a spreadsheet
// template.

#include "Brondal/GridTypes.h"
#include "Veskar/StdListForm.h"
#include "controls/Graphics.h"
#include "rtl/Color.h"

#include <exception>
#include <functional>

class IExecXMLResult;
class IXMLDOMElement;
class QLabel;
class TAction;
class TField;
class TNColumn;
class TNDataStore;
class TNDateEdit;
class TQvExcelRep;

class TfrmLineDocumentStdList : public TStdListForm
{
    Q_OBJECT
public:
    using TAlterTask = std::function<void(IXMLDOMElement& Element)>;

    explicit TfrmLineDocumentStdList(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmLineDocumentStdList"); }

    using TStdListForm::Init;
    void Init(const QString& Name, IClientObject* Obj, const QString& Params, bool Flag) override;
    // Applies a parameter list: provider, store parameters, mode, caption,
    // colour, column visibility and the notification registrations.
    virtual void InitParams(IClientObject* Obj, const QString& Params);
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;
    void AfterExecDocXML(const IXMLDOMElement& Element, std::exception_ptr& E) override;

    virtual void PrintReport(const QString& ElementName, const QString& Action, const QString& TemplateFile,
                             const TAlterTask& AlterTask);
    virtual void SetAlterPrintListTask(IXMLDOMElement& Element);
    // Keeps a date range ordered; runs the filter.
    void CheckDateEdits(TNDateEdit* FromEdit, TNDateEdit* ToEdit, TNDateEdit* Changed, TNDateEdit* Other,
                        bool FillEmpty);

    bool PostingsMode() const { return FPostingsMode; }
    TColor NegativeAmtColor() const { return FNegativeAmtColor; }
    const QString& OriginCaption() const { return FOriginCaption; }

    // Handlers.
    void EditActionExecute(TComponent* Sender);
    void cdsCalcFields(TNDataSet* DataSet);
    void cdsDOC_NUMBERGetText(TField* Sender, QString& Text, bool DisplayText);
    void cdsFilterRecord(TNDataSet* DataSet, bool& Accept);
    void edtDateFromClick(TComponent* Sender);
    void edtDateToClick(TComponent* Sender);
    void edtCarryDateFromClick(TComponent* Sender);
    void edtCarryDateToClick(TComponent* Sender);
    void PopupMenuPopup(TComponent* Sender);
    // A document action item of the popup: the framework runs it on the selected rows.
    void MenuItemClick(TComponent* Sender);
    void RecarryActionExecute(TComponent* Sender);
    void GridGetCellParams(TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                           TGridDrawState State);
    void actUniReportListExecute(TComponent* Sender);
    void actUniReportListUpdate(TComponent* Sender);
    void ResutHandler(IExecXMLResult* Result, std::exception_ptr E);

    // Components.
    TNDataStore* st_DocumentList = nullptr;
    QLabel* lbl_flrDateFrom = nullptr;
    TNDateEdit* edtDateFrom = nullptr;
    QLabel* lbl_flrDateTo = nullptr;
    TNDateEdit* edtDateTo = nullptr;
    QLabel* Label1 = nullptr;
    TNDateEdit* edtCarryDateFrom = nullptr;
    QLabel* Label2 = nullptr;
    TNDateEdit* edtCarryDateTo = nullptr;
    TAction* actUniReportList = nullptr;
    TAction* RecarryAction = nullptr;
    TQvExcelRep* QvExcelRep = nullptr;

    TField* cdsID = nullptr;
    TField* cdsDOCUMENT_ID = nullptr;
    TField* cdsDOCUMENTCLASS_ID = nullptr;
    TField* cdsDISPSTATUS_ID = nullptr;
    TField* cdsDOC_NUMBER = nullptr;
    TField* cdsDOC_DATE = nullptr;
    TField* cdsCARRY_DATE = nullptr;
    TField* cdsDESCRIPTION = nullptr;
    TField* cdsAMOUNT = nullptr;
    TField* cdsLINES_AMOUNT = nullptr;
    TField* cdsDocStatus_Name = nullptr;
    TField* cdsDocumentClassObo = nullptr;
    TField* cdsDEBIT_ID = nullptr;
    TField* cdsCREDIT_ID = nullptr;
    TField* cdsDebitAccount = nullptr;
    TField* cdsCreditAccount = nullptr;
    TField* cdsTITLE_ID = nullptr;
    TField* cdsTitleImageIndex = nullptr;
    TField* cdsPARENT_ID = nullptr;

protected:
    void FormCreate() override;
    void BeforeDestruction() override;

private:
    void BuildStore();
    void BuildFields();
    void BuildColumns();
    void BuildFilterPanel();
    void RegisterNotifications(IClientObject* Obj, const QString& ClassList);
    void RefreshAndLocate(IClientObject* Sender, uint32_t EventCode, const Variant& Data);

    IClientObject* FNotifyObj = nullptr;   // the object registered with the notifier
    QString FOriginCaption;
    TColor FNegativeAmtColor = clWindowText;
    bool FPostingsMode = true;
};
