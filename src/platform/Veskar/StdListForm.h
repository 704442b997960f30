#pragma once
// TStdListForm: the framework's list window: a data set shown in a grid under a
// tool bar, a filter panel the derived list fills with its controls, a popup
// menu and the standard list actions. Init(Name, Obj, Params, Flag) keeps the
// list's name and parameters; the data set opens when the form is first shown
// (or on RefreshList).
//
// The filter controls are saved and restored as NAME=VALUE parameters, one per
// named control of a window, under a key prefix (GetFilterFromParams and
// SetFilterFromParams, usable without an instance):
//   key    Prefix + the control's object name ("FilterFrame.Filter.KFSR_CODE")
//   value  check box "1"/"0"; combo box, radio group: the item index; line edit,
//          masked edit: the text; date edit: the date as "yyyy-mm-dd" ("" when
//          empty); reference editor: its value, and its text under key + ".Text"
// Reading back, a missing key leaves its control as it is, and a value of the
// wrong kind (an index that is no number or out of range, a date that is none)
// leaves the control's default (unchecked, index -1 or 0, empty). Reference
// editors that are not restored with the filter are neither written nor read.

#include "Veskar/StdForms.h"

#include <functional>

class IExecXMLResult;
class IXMLDOMElement;
class QToolBar;
class TNColumn;
class QWidget;
class TNDBGrid;
class TNDataSet;
class TDataSource;
class TPopupMenu;

class TStdListForm : public TStdCustomForm
{
    Q_OBJECT
public:
    // Decides whether a control takes part in a saved filter.
    using TControlFilterCallback = std::function<bool(QWidget* Control)>;

    explicit TStdListForm(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TStdListForm"); }

    using TStdCustomForm::Init;
    // Name: the list's name (the host's list kind); Flag: the host's list flag.
    virtual void Init(const QString& Name, IClientObject* Obj, const QString& Params, bool Flag);
    const QString& ListName() const { return FListName; }
    bool ListFlag() const { return FListFlag; }

    // The filter panel's controls under "Filter." and "Filter_Show" (the panel
    // shown); SetFormParams shows the panel as saved.
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;

    // Reads the data set again (opens it when closed), keeping the current row
    // when KeepPosition and it is still there.
    virtual void RefreshList(bool KeepPosition);
    virtual void RefreshActionExecute(TComponent* Sender);
    // The base has no set-up of its own.
    virtual void SetupActionExecute(TComponent* Sender);
    // A filter control changed: the list is read again.
    virtual void FilterControlClick(TComponent* Sender);
    // The filter saved with the form's parameters comes back (LoadParams).
    virtual void RestoreFilterExecute(TComponent* Sender);

    // A narrow first column showing the image of the data set's TitleImageIndex
    // (-1: none).
    TNColumn* AddTitleImageColumn();
    // Writes the grid's selected rows, in selection order, into Element in the
    // grid's layout of shown columns:
    //   Element  REGKEY, CAPTION attributes added
    //     COLUMNS/COLUMN  FIELD, TITLE, WIDTH, one per shown column, in grid order
    //     ROWS/ROW        one attribute per shown column's field, its display text
    static void DataSetToElement(IXMLDOMElement& Element, TNDataSet* DataSet, TNDBGrid* Grid, const QString& RegKey,
                                 const QString& Caption);
    // The host's handling of a report job's result that names a ready file
    // (the report runner's); false when the caller must run the report itself.
    static bool RunReportFile(IExecXMLResult* Result, const QString& Text, const QString& Template, int Mode);

    static void GetFilterFromParams(TStrings& Params, TComponent* Component, QWidget* WinControl,
                                    const TControlFilterCallback& ControlFilterCallback, const QString& Prefix);
    static void SetFilterFromParams(const TStrings& Params, TComponent* Component, QWidget* WinControl,
                                    const TControlFilterCallback& ControlFilterCallback, const QString& Prefix);

    // Components.
    TNDataSet* cds = nullptr;
    TDataSource* ds = nullptr;
    TNDBGrid* Grid = nullptr;
    QToolBar* ToolBar = nullptr;
    QWidget* pnl_StdListFilter = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TActionList* ListActions = nullptr;
    TAction* RefreshAction = nullptr;
    TAction* NewAction = nullptr;
    TAction* EditAction = nullptr;
    TAction* DeleteAction = nullptr;
    TAction* SetupAction = nullptr;
    TAction* act_RestoreFilter = nullptr;
    TAction* FilterPnlAction = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FListName;
    bool FListFlag = false;
};
