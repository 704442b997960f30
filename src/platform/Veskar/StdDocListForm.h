#pragma once
// TStdDocListForm: the framework's list of documents of one class. Over the
// list window it adds the document filter (dates, status, number, amounts),
// the store's parameters filled from it before every read, paging, opening the
// document of a row, the status column and the popup menu rebuilt on each
// popup.
//
// The list's class: CLASS_ID (or DOCUMENTCLASS_ID) of the Init parameters.
// An Init parameter named as one of the store's parameters sets it (VIEW_ALL=1).
//
// Store parameters the base fills (an empty filter control sends ""):
//   BUDGET_ID              the current budget
//   DOCUMENTCLASS_ID_LIST  DOCUMENTCLASS_ID_LIST of the Init parameters, else the class
//   DATE_FROM, DATE_TO     the dates as yyyy-mm-dd
//   DISPSTATUS_ID          the statuses chosen (a comma list of IDs)
//   DOC_NUMBER             the number typed
//   AMOUNT_MIN, AMOUNT_MAX the amounts typed, as canonical amounts (bad text raises)
//
// Paging: the store reads its packet size of rows at a time; the record count
// shows the rows read of the server's RECORD_COUNT, and actFetchAll reads the
// rest.
//
// Document actions of a list's rows (class routines, for any list window):
//   fillMenuActions  appends the given actions, then one item per document
//                    action that SysDM's document rights grant to the class and
//                    status of every selected row (the current row when none
//                    is selected), in the rights' order; "insert", "edit" and
//                    "view" are the list's own actions. An item's name is the
//                    right's name, its caption SysDM's caption of it.
//   makeAsyncActions runs one of them on the same rows as one request,
//                    <TASK><DOCUMENT action=".." class=".." ID=".." VERSION=".."/>...</TASK>
//                    (VERSION when the data set has the field), through document
//                    processing; the result or the failure goes to OnDone,
//                    which may clear the failure, at once; the selection is cleared.
//   Recarry          the same with the action "recarry", done by the form's
//                    AfterExecDocXML.
// ClassID -1 takes each row's DOCUMENTCLASS_ID; another value stands for every row.

#include "Veskar/StdListForm.h"

#include <exception>
#include <functional>

class QHBoxLayout;
class TBMListEh;
class TCustomAction;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TField;
class TNDataStore;
class TNDateEdit;
class TReferenceEdit;

class TStdDocListForm : public TStdListForm
{
    Q_OBJECT
public:
    explicit TStdDocListForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TStdDocListForm"); }

    using TStdListForm::Init;
    void Init(const QString& Name, IClientObject* Obj, const QString& Params, bool Flag) override;
    virtual int GetClassNum() const { return FClassNum; }
    // The store under cds.
    TNDataStore* DataStore() const;

    // Fills the store's parameters from the filter; runs before every read.
    virtual void SetDataStoreParams(TNDataStore* Store);
    // Parameters first, then the read; the record count follows.
    void RefreshList(bool KeepPosition) override;

    // Chainable handlers; the derived list calls the inherited first.
    virtual void cdsCalcFields(TNDataSet* DataSet);
    virtual void GridGetSortField(TNDBGrid* Sender, TField*& Field);
    // Rebuilds the menu: the row's actions, then the list's.
    virtual void mnu_popupPopup(TComponent* Sender);
    // Opens the current row's document (DocShow with ID and DOCUMENTCLASS_ID).
    virtual void EditActionExecute(TComponent* Sender);
    void actFetchAllExecute(TComponent* Sender);

    using TDocActionDone = std::function<void(const IXMLDOMElement& Element, std::exception_ptr& E)>;
    static void fillMenuActions(TPopupMenu* Menu, TNDataSet* DataSet, const TBMListEh& SelectedRows,
                                TCustomAction* A1, TCustomAction* EditAction, TCustomAction* RecarryAction,
                                TCustomAction* A4, TCustomAction* A5, qint64 ClassID, const TNotifyEvent& OnClick,
                                const QString& KeyField);
    static void makeAsyncActions(TStdCustomForm* ContainingForm, const QString& ItemName, const QString& ItemCaption,
                                 TNDataSet* DataSet, TNDBGrid* Grid, qint64 ClassID, const TDocActionDone& OnDone,
                                 IClientObject* Obj, const QString& KeyField, const QString& VersionField,
                                 int Options);
    static void Recarry(TNDBGrid* Grid, TNDataSet* DataSet, TStdCustomForm* Form);

    // Components.
    TField* cdsDocStatus_Name = nullptr;
    QLabel* lbl_DateFrom = nullptr;
    TNDateEdit* fltr_DateFrom = nullptr;
    QLabel* lbl_DateTo = nullptr;
    TNDateEdit* fltr_DateTo = nullptr;
    QLabel* lbl_Status = nullptr;
    TReferenceEdit* fltr_Status = nullptr;
    QLabel* lbl_DocNumber = nullptr;
    QLineEdit* fltr_DocNumber = nullptr;
    QLabel* lbl_Amount = nullptr;
    QLineEdit* fltr_AmountMin = nullptr;
    QLabel* lbl_AmountTo = nullptr;
    QLineEdit* fltr_AmountMax = nullptr;
    TAction* actFetchAll = nullptr;
    QLabel* lbl_RecordCount = nullptr;

protected:
    // A new row of the filter panel for a derived list's controls.
    QHBoxLayout* AddFilterRow();
    // Wires a filter control: a change reads the list again.
    void WatchFilterControl(QWidget* Control);
    void UpdateRecordCount();

private:
    QVBoxLayout* FFilterRows = nullptr;
    int FClassNum = 0;
    QString FClassList;
};
