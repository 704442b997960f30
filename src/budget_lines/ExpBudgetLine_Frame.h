#pragma once
// TLineFrame: the grid of the expense budget lines of one estimate (or of a
// filtered set of estimates). The host creates it, calls Init once with an edit
// mode and its callbacks, then loads it (RefreshData) as often as it wishes.
// What the user sees lives in the local EditingStore, rebuilt on every load
// from OriginStore and, in the document modes, merged with the document
// amounts of OriginStoreDoc / OriginStoreLimDoc.
//
// The operations are split over ExpBudgetLine_*.cpp by concern; the
// architecture page lists which file holds what.

#include "Brondal/GridTypes.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Quarn2Veskar/Linefilter_frame.h"
#include "controls/Actions.h"
#include "controls/ImageList.h"
#include "controls/Menus.h"
#include "Veskar/StdFrame.h"
#include "reference/PlanDoc_Utils.h"
#include "rtl/Color.h"
#include "rtl/StringList.h"
#include "budget_lines/SavedCellValues.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ui_ExpBudgetLine_Frame.h"

class QStatusBar;
class TExpFilterFrame;
class Tfrm_ExpBudgetSetup;

// ---- callback types of the module ------------------------------------------------

// Group-mode hook of the host (kept only).
using TSetGroupMode = std::function<void(bool Value)>;
// Asks the host to show documents or postings for a NAME=VALUE list.
using TOnShowDocuments = std::function<void(TStringList* AParamList)>;
// Asks the host to open the current line's editor.
using TOnEditLine = std::function<void(TComponent* Sender)>;
// The host's current estimate ID.
using TOnGetEstimateId = std::function<qint64()>;
// Lets the host veto or allow showing (aVisible true) or hiding a column in the view set-up.
using TCustomCanBeColumnVisInvisEvent = std::function<void(TNColumn* aColumn, bool aVisible, bool& CanBe)>;
// Tells the host the terms after the view set-up.
using TTermListChangedEvent = std::function<void(const TTerms& TermList)>;

enum TShowDocType { sdtMemOrder, sdtDocument, sdtBudgMem };

// ---- the edit-mode table ------------------------------------------------------------

// What the edit mode fixes at Init and at each load.
struct TLineFrameModeInfo
{
    TEditMode Mode;
    const char* ModeWord;          // EditorName = ModeWord + component name; "" in emNone
    const char* DocProvider;       // OriginStoreDoc's provider; "" = none
    const char* LimDocProvider;    // OriginStoreLimDoc's provider; "" = none
    bool SendsDocClasses;          // EXDOCCLASS_ID_LIST is written at a load
    const char* DocClasses;        // its value ("" for emExpCash)
    int ParentDocBit;              // the PARENT_DOC bit of the mode's documents; 0 none
};

namespace ExpBudgetLine_Frame {
// The row of the table for a mode.
const TLineFrameModeInfo& ModeInfo(TEditMode Mode);

// PARENT_DOC of the show-documents list: 1 for documents, and the bit of the
// edit mode when the column F is the amount the mode's document edits.
int ParentDocBits(TEditMode Mode, bool ChangeMode, TShowDocType DocType, const QString& F);

// The check mark of a single-line flag action for the current line: the flag
// is 1, or, for an inverted flag (savings allowed), it is 0; Null reads as 0.
bool FlagMark(const TField* Field, bool Invert);

// Raised by a reload, consumed by the next mouse press of any lines grid: the
// grid is to be laid out again (shared by every lines grid of the process).
inline bool GridRelayoutRequested = false;
}

// ---- the frame ---------------------------------------------------------------------

class TLineFrame : public TStdFrame, private Ui::TLineFrame
{
    Q_OBJECT
public:
    explicit TLineFrame(TComponent* owner, QWidget* parent = nullptr);
    ~TLineFrame() override;
    QString ClassName() const override { return QStringLiteral("TLineFrame"); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Once, after construction. CBoxTermStrings may be null.
    void Init(IClientObject* AObj, TEditMode aEditMode, TStrings* CBoxTermStrings, bool IsReference,
              TSetGroupMode ASetGroupMode, TOnShowDocuments AShowDocuments, TOnEditLine ADoOnEdit,
              TNotifyEvent ADoOnDataChange, bool UseEditorSetup, const QString& RegKey,
              TOnGetEstimateId AGetEstimateId, TFooterValueType AFooterValueType, bool AUseInverseStore,
              QStatusBar* AStatusBar, TNotifyEvent AOnAfterFilterChange,
              TBeforeFilterChangeEvent AOnBeforeFilterChange);
    // List := the captions of the terms of Kind, each with its term code as object.
    void InitCBoxTermStrings(TStrings* List, int Kind);

    // ---- loading and origin caching
    void RefreshData(qint64 EstimateID, bool DoCache);
    void RefreshData(const QString& AParams, bool DoCache, bool ClearStoreParams);
    void RefreshInverseData(const QString& AParams);
    void _RefetchData(bool KeepPosition, bool Rebuild);
    void CacheOriginData();
    void CopyHeaders();
    int GetCachedFiledIndex(TNDataStore* Store, const QString& FieldName);
    Variant GetCurrentKeyValues(const QString& AIndexFields);
    Variant GetFieldValue(const QString& FieldNames);
    void CancelEditing(bool NoConfirmation);
    void SynchronizeStoresFields();
    void SetLocalHiddenFields() { SynchronizeStoresFields(); }

    // ---- columns and terms
    void AddTermsColumns();
    void AddTermColumn(const TProviderColumn& AColumn, const TTermRec& ATerm, bool ALocalOnly, bool ANoTermInCaption,
                       bool AAddToDocStore, bool AUseInverse, std::function<void(TField*)> AOnChange,
                       std::function<void(TField*, QString&, bool)> AOnGetText,
                       std::function<void(TField*, const QString&)> AOnSetText);
    void AddNonTermsColumns();
    void AddColumn(const TProviderColumn& AColumn, bool ALocalOnly, bool AAddToDocStore, bool AUseInverse,
                   std::function<void(TField*)> AOnChange, std::function<void(TField*, QString&, bool)> AOnGetText,
                   std::function<void(TField*, const QString&)> AOnSetText);
    bool IsServerColumn(const QString& FieldName);
    bool IsValueColumn(const QString& FieldName) const;
    bool IsCanColEdit(const QString& FieldName) const;
    void SetEditColumnColor();
    // Hooks of the view set-up.
    bool CanColumnBeVisible(TNColumn* Column);
    bool CanColumnBeInvisible(TNColumn* Column);
    void CheckColumnVisible(TNColumn* Column, bool& Visible);
    bool IsColumnFetched(TNColumn* Column) const;
    void SetChangeMode(bool Value);
    void LineGridGetSortField(TNDBGrid* Sender, TField*& Field);

    // ---- view settings, profiles and the set-up (ExpBudgetLine_ViewSettings.cpp)
    // The profile "EXPENSE_LINE" into the stores, data sets and grid; the
    // document stores indexed by the line key.
    virtual void ApplyProfile();
    // The params the lines store gets besides the host's (RefreshData): the filter panel's.
    virtual QString getDataStoreParams();
    // The filter panel's controls under "<Name>.Filter." and "<Name>.Filter_Show".
    virtual void GetFrameParams(TStrings* Params);
    virtual void SetFrameParams(TStrings* Params);
    // Creates the view set-up dialog (owned by the frame) and initialises it.
    void InitEditorSetup(const QString& RegKey);
    // Raises "Настройщик фрейма уже задан" when the frame has one.
    void SetEditorSetup(Tfrm_ExpBudgetSetup* Value);
    // The set-up run: refused (false, nothing shown) while lines are changed.
    bool CallSetup();
    void RestoreAll();
    void SaveColumns();
    void LoadColumns();
    void SetReportParams(const QString& reportParams) { FReportParams = reportParams; }
    void SetNegativeAmtColor(TColor Value);
    void cdsBFilterRecord(TNDataSet* DataSet, bool& Accept);
    void miSetupColumnsClick(TComponent* Sender);
    void SetupColumnsActionUpdate(TComponent* Sender);
    void miRestoreColumnsClick(TComponent* Sender);

    // ---- change tracking (the part loading and destruction need)
    void SetBudgetLinesChanged(bool Value);
    // Releases the buffers of values before editing.
    void ob_ClearOrigValues();
    // The edit mode whose change column FieldName is; emNone for any other.
    TEditMode IsChangeModeField(const QString& FieldName, bool Flag) const;
    // A document row element converted to change amounts (the "D" twins).
    void ChangeXMLRowChangeMode(IXMLDOMElement& Element, bool ToChangeMode);

    // ---- field events bound by the column builders
    void ValueInGridChange(TField* Sender);
    void GetTextValidZero(TField* Sender, QString& Text, bool DisplayText);
    void SetTextValidZero(TField* Sender, const QString& Text);
    void CurrFieldGetText(TField* Sender, QString& Text, bool DisplayText);
    // The filter panel's own change handler: reloads with the filter.
    void OnAfterFilterChange(TComponent* Sender);

    // ---- in-grid editing, change tracking and sums (ExpBudgetLine_Editing.cpp)
    // Value becomes the saved value of the field for record ARecIdx of EditingStore,
    // unless one is saved already.
    void SaveOriginalValue(const QString& FieldName, const Variant& Value, int ARecIdx);
    // The same with the field's buffer already at hand (a paste of many lines).
    void SaveOriginalValue(TSavedCellValues::TField& Buffer, const Variant& Value, int ARecIdx);
    // The same for an amount given as text.
    void SaveOriginalText(TSavedCellValues::TField& Buffer, const QString& Text, int ARecIdx);
    // The cell of record RecIdx was changed: its buffer holds a saved value.
    bool IsFieldChange(const QString& FieldName, int RecIdx) const;
    // The host's direct row operations on EditingStore (row XML elements).
    int AddRow(const IXMLDOMElement& Element);
    void UpdateRow(int RecordIndex, const IXMLDOMElement& Element);
    void DeleteRow(int RecordIdx);
    // Calls the host's data-changed callback.
    void ChangeData();
    // Recomputes the sums of the current row.
    void CalcSum();
    // The current line's amount differs from the inverse store's.
    bool HasReqLineDiff(const QString& FieldName, bool NewLinesOnly);
    void LineGridEnter(TComponent* Sender);
    void LineGridColEnter(TComponent* Sender);
    void LineGridExit(TComponent* Sender);
    void LineGridKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void LineGridDblClick(TComponent* Sender);
    void LineGridMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void cdsBDataStoreChange(TNDataSet* Sender);
    void cdsBBeforePost(TNDataSet* DataSet);
    // The totals a post of a line writes (cdsBBeforePost), by edit mode: each
    // target gets the sum of its parts, where a part may be a total written
    // before it. Raises as FieldByName does when a total the mode needs is missing.
    struct TPostSum
    {
        struct TPart
        {
            TField* Field;   // nullptr: a missing part of a currency sum, counted as 0
            int Column;      // of EditingStore
        };
        TField* Target = nullptr;
        int TargetColumn = -1;
        std::vector<TPart> Parts;
        bool AsCurrency = false;   // else a variant sum, where an empty part empties the total
    };
    std::vector<TPostSum> PostSums() const;
    // Writes the totals of a post into record Record of EditingStore, straight
    // into its cells (a paste of many lines, in the store's update bracket).
    void WritePostSums(int Record, const std::vector<TPostSum>& Sums);
    void cdsBAfterPost(TNDataSet* DataSet);

    // ---- display (ExpBudgetLine_Display.cpp)
    void cdsBCalcFields(TNDataSet* DataSet);
    void LineGridDrawColumnCell(TComponent* Sender, const TRect& Rect, int DataCol, TNColumn* Column,
                                TGridDrawState State);
    void LineGridGetCellParams(TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                               TGridDrawState State);
    void LineGridGetFooterParams(TComponent* Sender, int DataCol, int Row, TNColumn* Column, TFont& AFont,
                                 TColor& Background, TAlignment& Alignment, TGridDrawState State, QString& Text);
    void cdsGetTextFormatCode(TField* Sender, QString& OutText, bool DisplayText);
    void cdsBTERRITORY_IDGetText(TField* Sender, QString& Text, bool DisplayText);
    void cdsBORG_IDGetText(TField* Sender, QString& Text, bool DisplayText);
    void cdsBBUDGET_IDGetText(TField* Sender, QString& Text, bool DisplayText);
    void cdsBBLOCK_EXPENSE_IMAGEINDEXGetText(TField* Sender, QString& Text, bool DisplayText);

    // ---- per-line control requests (ExpBudgetLine_Requests.cpp)
    // The column is one the Enter key moves through: an editable BCD field of cdsB.
    bool IsColEnterAsTab(const QString& FieldName) const;
    void actDisabledChecksExecute(TComponent* Sender);
    void actAllDisabledChecksExecute(TComponent* Sender);
    void actContractControlsExecute(TComponent* Sender);
    void actYearLimPeriodExecute(TComponent* Sender);
    void actDirectionControlExecute(TComponent* Sender);
    void actDirectionControlAllExecute(TComponent* Sender);
    // The switched-off checks as a ";" list; empty for editing.
    void cdsBDISABLED_CHECKSGetText(TField* Sender, QString& Text, bool DisplayText);

    // ---- line flags (ExpBudgetLine_Flags.cpp): one line reverses its flag, all
    // saved lines get it set or cleared
    void actLineScopeExecute(TComponent* Sender);
    void actAllLineScopeExecute(TComponent* Sender);
    void actAllLineDescopeExecute(TComponent* Sender);
    void actBlockExpenseExecute(TComponent* Sender);
    void actAllBlockExpenseExecute(TComponent* Sender);
    void actAllUnBlockExpenseExecute(TComponent* Sender);
    void actBlockCompleteExecute(TComponent* Sender);
    void actBlockCompleteAllExecute(TComponent* Sender);
    void actUnBlockCompleteAllExecute(TComponent* Sender);
    void actBlockEconomyExecute(TComponent* Sender);
    void actBlockEconomyAllExecute(TComponent* Sender);
    void actUnBlockEconomyAllExecute(TComponent* Sender);

    // ---- bringing of limits and assignments (ExpBudgetLine_Bringing.cpp): the
    // six actions of BRING_LIM_ASS; Sender is the action
    void actBring_Execute(TComponent* Sender);

    // ---- line groups (ExpBudgetLine_Groups.cpp). The actions open the host's
    // line-group reference; its pick comes back through NotifyEvent.
    void actLineGroupChangeExecute(TComponent* Sender);
    void actAllLineGroupChangeExecute(TComponent* Sender);
    void actMemGroupChangeExecute(TComponent* Sender);
    void actAllMemGroupChangeExecute(TComponent* Sender);
    void actAllGroupChangeExecute(TComponent* Sender);
    // Writes Code into the named fields of the current line, or of every row
    // of EditingStore, on the server.
    void SaveBudgetLineGroup(const QStringList& CodeNames, qint64 Code);
    void SaveBudgetLineGroupAll(const QStringList& CodeNames, qint64 Code);
    // Writes Code into the field of the current line, or of every row of the
    // field's store, and into OriginStore.
    void ChangeLocalCodeValue(TField* Field, qint64 Code);
    void ChangeLocalCodeValueAll(TField* Field, qint64 Code);
    // A group code of 0 shows empty.
    void LINEGROUPGetText(TField* Sender, QString& Text, bool DisplayText);
    // Event 0 from a line-group reference of the frame: the pick is written.
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;

    // ---- the per-line control commands of the focused column
    // (ExpBudgetLine_ControlMenu.cpp)
    // The current line may take per-line settings here: not a picking-only
    // frame, saved unless the frame edits limits or cash-forecast documents,
    // and of the current budget.
    bool CanChangeLine() const;
    // Shows the control commands of the column of Selected (null: none), enables
    // them by the rights, settings and CanChangeLine, and checks them from the line.
    void SetLineControlCommands(TField* Selected);

    // ---- the context menu and the host's services on the current line
    // (ExpBudgetLine_ControlMenu.cpp)
    // The cell under the click, the menu for it (title row: the view set-up),
    // the control commands of the focused column.
    void LineGridContextPopup(TComponent* Sender, const QPoint& MousePos, bool& Handled);
    // Both menus: the document commands and the create submenu.
    void GridMenuPopup(TComponent* Sender);
    // cdsB's field names joined by ";".
    QString GetFieldNames() const;
    // The current line's value of one field, or an array for several joined by ";".
    Variant GetFieldValues(const QString& FieldNames) const;
    // Moves to the first line whose key fields equal the values (exact); false
    // when none does or cdsB is closed.
    bool Select(const QString& KeyFields, const Variant& KeyValues);

    // ---- clipboard (ExpBudgetLine_Clipboard.cpp)
    void CopyActionExecute(TComponent* Sender);
    void CopyActionUpdate(TComponent* Sender);
    void PasteActionExecute(TComponent* Sender);
    void PasteActionUpdate(TComponent* Sender);
    void CopyTableActionExecute(TComponent* Sender);
    void CopyTableActionUpdate(TComponent* Sender);
    void N2Click(TComponent* Sender);
    void N3Click(TComponent* Sender);
    // The clipboard XML of the selected lines in selection order (or of the
    // current line); empty for an empty grid.
    QString GetXmlLinesData();
    // Pastes the LINE children of Root (only while the frame may edit): the
    // whole text is checked first, then written in one update bracket.
    void Paste(const IXMLDOMElement& Root);

    // ---- documents of a line and document creation (ExpBudgetLine_Documents.cpp)
    void ShowOneBLineDocActionExecute(TComponent* Sender);
    void ShowAllBLinesDocActionExecute(TComponent* Sender);
    void ShowOneBLineMemActionExecute(TComponent* Sender);
    void ShowAllBLinesMemActionExecute(TComponent* Sender);
    void ShowOneBLineBudgMemActionExecute(TComponent* Sender);
    void ShowAllBLinesBudgMemActionExecute(TComponent* Sender);
    // The NAME=VALUE list of the documents or postings, for the host's callback.
    void ShowOneBLineDoc(bool OneLine, TShowDocType DocType);
    // Shows and captions the show actions for the focused column; true when
    // its documents can be shown.
    bool CheckShowDocPermit();
    void FillCreateMenu(TMenuItem* Parent);
    // nullptr when the host knows no such class.
    TMenuItem* CreateDocClassMenuItem(int ClassId, TMenuItem* Parent);
    void actCreateDocExecute(TComponent* Sender);
    void actCreateDocUpdate(TComponent* Sender);
    void ShowAssEdtorActionExecute(TComponent* Sender);
    void ShowAssEdtorActionUpdate(TComponent* Sender);
    void ShowLimEditorActionExecute(TComponent* Sender);
    void ShowLimEditorActionUpdate(TComponent* Sender);
    void ShowDistribEditorActionExecute(TComponent* Sender);
    void ShowDistribEditorActionUpdate(TComponent* Sender);
    void ShowExpCashEditorActionExecute(TComponent* Sender);
    void ShowExpCashEditorActionUpdate(TComponent* Sender);
    void InfoActionExecute(TComponent* Sender);
    void FilterActionExecute(TComponent* Sender);
    void ClearFilterActionExecute(TComponent* Sender);
    void ClearFilterActionUpdate(TComponent* Sender);
    void PrintSetupActionExecute(TComponent* Sender);
    // The host's estimate for new lines and documents; -1 without its callback.
    qint64 GetEstimateId();

    // ---- properties
    bool ChangeMode() const { return FChangeMode; }
    IClientObject* Obj() const { return FObj; }
    IClientObject* GetObj() const override { return FObj; }
    TEditMode EditMode() const { return FEditMode; }
    int CurrentYearTerm() const { return FCurrentYearTerm; }
    void SetCurrentYearTerm(int Value);
    int CurrentMonthTerm() const { return FCurrentMonthTerm; }
    void SetCurrentMonthTerm(int Value);
    bool IsBudgetLinesChanged() const { return FBudgetLinesChanged; }
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool Value) { FCanEdit = Value; }
    const TSavedCellValues* OrigValues() const { return FOrigValues.get(); }
    TStringList* DeletedRows() const { return FDeletedRows.get(); }
    const TTerms& Terms() const { return FTerms; }
    const TTermColumns& TermColumns() const { return FTermColumns; }
    const TProviderColumns& ProviderColumns() const { return FProviderColumns; }
    const QString& EditorName() const { return FEditorName; }
    bool UseIvserse() const { return FUseIvserse; }
    TGridCoord CurCell() const { return FCell; }
    bool GroupMode() const { return FGroupMode; }
    void SetGroupMode(bool Value) { FGroupMode = Value; }
    Tfrm_ExpBudgetSetup* EditorSetup() const;
    TColor NegativeAmtColor() const { return FNegativeAmtColor; }
    const QString& LocalOnlyFields() const { return FLocalOnlyFields; }
    bool BudgetVoted() const { return FBudgetVoted; }
    bool IsReference() const { return FIsReference; }
    int SysYearLimPeriod() const { return FSysYearLimPeriod; }
    TFooterValueType FooterValueType() const { return FFooterValueType; }
    QStatusBar* StatusBar() const { return FStatusBar; }
    const QString& ReportParams() const { return FReportParams; }
    const QStringList& AgregateFields() const { return FAgregateFields; }
    const QString& EditorSetupRegKey() const { return FEditorSetupRegKey; }

    THostEvent<TTermListChangedEvent> OnTermListChangedEvent{this};
    THostEvent<TNotifyEvent> OnAfterCallSetupEvent{this};
    TCustomCanBeColumnVisInvisEvent CustomCanColumnBeVisInvis;

    // ---- components (the form definition)
    TNDBGrid* LineGrid = nullptr;
    using Ui::TLineFrame::FilterPanel;
    TExpFilterFrame* FilterFrame = nullptr;
    TDataSource* DS = nullptr;
    TImageList* imlExpBudget = nullptr;

    TNDataStore* EditingStore = nullptr;
    TNDataStore* OriginStore = nullptr;
    TNDataStore* InverseStore = nullptr;
    TNDataStore* OriginStoreDoc = nullptr;
    TNDataStore* OriginStoreLimDoc = nullptr;

    TNDataSet* cdsB = nullptr;
    TLargeintField* cdsBID = nullptr;
    TLargeintField* cdsBVERSION = nullptr;
    TLargeintField* LINEGROUP = nullptr;
    TLargeintField* cdsBMEMGROUP_CODE = nullptr;
    TLargeintField* cdsBLINESCOPE = nullptr;
    TLargeintField* cdsBLINESCOPE_IMAGEINDEX = nullptr;
    TLargeintField* cdsBBLOCK_EXPENSE = nullptr;
    TLargeintField* cdsBBLOCK_EXPENSE_IMAGEINDEX = nullptr;
    TLargeintField* cdsBDISABLED_CHECKS = nullptr;
    TIntegerField* cdsBCHECKS_IMAGEINDEX = nullptr;
    TStringField* cdsBLineGroupCode_Caption = nullptr;
    TStringField* cdsBMemGroupCode_Caption = nullptr;
    TIntegerField* cdsBCONTRACT_CONTROLS = nullptr;
    TLargeintField* cdsBCONGOODS = nullptr;
    TLargeintField* cdsBCONGOODS_PRICE = nullptr;
    TLargeintField* cdsBCONSTAGE = nullptr;
    TLargeintField* cdsBYEAR_LIM_PERIOD = nullptr;
    TStringField* cdsBYEAR_LIM_PERIOD_CAPTION = nullptr;
    TLargeintField* cdsBTERRITORY_ID = nullptr;
    TLargeintField* cdsBDIRECTION_CONTROL = nullptr;
    TLargeintField* cdsBDIRECTION_CONTROL_IMAGEINDEX = nullptr;
    TLargeintField* cdsBORG_ID = nullptr;
    TLargeintField* cdsBBUDGET_ID = nullptr;
    TLargeintField* cdsBBRING_LIM_ASS = nullptr;
    TLargeintField* cdsBBRING_LIM_ASS_IMAGEINDEX = nullptr;
    TLargeintField* cdsBRECIPIENT_TERRITORY_ID = nullptr;
    TBCDField* cdsBDDISTRIB_AMT = nullptr;   // null once a budget period other than 3 took it out
    TBCDField* cdsBDASSIGN_AMT = nullptr;    // likewise
    TStringField* cdsBrecipient_territory_caption = nullptr;
    TLargeintField* cdsBDIRECTION_ID = nullptr;
    TLargeintField* cdsBCOMPLETE_BLOCK = nullptr;
    TLargeintField* cdsBEDIT_FLAG = nullptr;
    TLargeintField* cdsBBLOCK_ECONOMY = nullptr;
    TLargeintField* cdsBBLOCK_ECONOMY_IMAGEINDEX = nullptr;

    TNDataSet* cdsI = nullptr;
    TLargeintField* LargeintField1 = nullptr;
    TLargeintField* LargeintField12 = nullptr;
    TStringField* StringField2 = nullptr;
    TLargeintField* cdsILINESCOPE = nullptr;
    TLargeintField* cdsIBLOCK_EXPENSE = nullptr;
    TLargeintField* cdsIDIRECTION_CONTROL = nullptr;

    TPopupMenu* GridMenu = nullptr;
    TMenuItem* ShowOneBLineDocMenuItem = nullptr;
    TMenuItem* ShowAllBLinesDocMenuItem = nullptr;
    TMenuItem* miCreate = nullptr;
    TPopupMenu* pm_SetupFields = nullptr;
    TMenuItem* mi_SetupColumns = nullptr;
    TMenuItem* mi_RestoreColumns = nullptr;

    TActionList* LineFrameActions = nullptr;
    TAction* ShowOneBLineDocAction = nullptr;
    TAction* ShowOneBLineMemAction = nullptr;
    TAction* ShowAllBLinesDocAction = nullptr;
    TAction* ShowAllBLinesMemAction = nullptr;
    TAction* ShowOneBLineBudgMemAction = nullptr;
    TAction* ShowAllBLinesBudgMemAction = nullptr;
    TAction* SetupColumnsAction = nullptr;
    TAction* RestoreColumnsAction = nullptr;
    TAction* CopyAction = nullptr;
    TAction* PasteAction = nullptr;
    TAction* InfoAction = nullptr;
    TAction* ClearFilterAction = nullptr;
    TAction* FilterAction = nullptr;
    TAction* PrintSetupAction = nullptr;
    TAction* CopyTableAction = nullptr;
    TAction* actLineScope = nullptr;
    TAction* actAllLineScope = nullptr;
    TAction* actAllLineDescope = nullptr;
    TAction* actBlockExpense = nullptr;
    TAction* actAllBlockExpense = nullptr;
    TAction* actAllUnBlockExpense = nullptr;
    TAction* actBlockComplete = nullptr;
    TAction* actBlockCompleteAll = nullptr;
    TAction* actUnBlockCompleteAll = nullptr;
    TAction* actBlockEconomy = nullptr;
    TAction* actBlockEconomyAll = nullptr;
    TAction* actUnBlockEconomyAll = nullptr;
    TAction* actDisabledChecks = nullptr;
    TAction* actAllDisabledChecks = nullptr;
    TAction* actContractControls = nullptr;
    TAction* actYearLimPeriod = nullptr;
    TAction* actDirectionControl = nullptr;
    TAction* actDirectionControlAll = nullptr;
    TAction* actBring_Ass = nullptr;
    TAction* actAllBring_Ass = nullptr;
    TAction* actAllDisableBring_Ass = nullptr;
    TAction* actBring_Lim = nullptr;
    TAction* actAllBring_Lim = nullptr;
    TAction* actAllDisableBring_Lim = nullptr;
    TAction* actLineGroupChange = nullptr;
    TAction* actAllLineGroupChange = nullptr;
    TAction* actMemGroupChange = nullptr;
    TAction* actAllMemGroupChange = nullptr;
    TAction* actAllGroupChange = nullptr;
    TAction* ShowDistribEditorAction = nullptr;
    TAction* ShowAssEdtorAction = nullptr;
    TAction* ShowLimEditorAction = nullptr;
    TAction* ShowExpCashEditorAction = nullptr;
    TAction* actCreateDoc = nullptr;
    TAction* actAmtCopy = nullptr;
    TAction* actAmtPaste = nullptr;
    TAction* actAmtStornoPaste = nullptr;

private:
    void CreateStores();
    void CreateDataSets();
    void CreateGrid();
    void CreateActions();
    void CreateMenus();
    // Init step 6: the flag and image columns.
    void AddFlagColumns();
    // Init step 16: a change twin inserted after the first template of Format.
    static void InsertChangeTwin(TProviderColumns& Columns, int Index);
    // "budget.year_lim_period" of SysDM as an integer, 0 when absent or not a number.
    static int ReadSysYearLimPeriod();
    // Loading (ExpBudgetLine_Loading.cpp). One document amount of the merge:
    // its field in the document store, the field and the sum field (-1: none)
    // that receive it in the editing store.
    struct TStoreAmount
    {
        int Source = -1;
        int Dest = -1;
        int Sum = -1;
    };
    // The fields of one amount, found once (the "D" twins in change mode); the
    // first missing one raises "Не найдено поле".
    TStoreAmount ResolveStoreAmount(TNDataStore* Source, TNDataStore* Dest, const QString& FieldName,
                                    const QString& SumFieldName);
    // Adds the amount of one document row into (or, Replace, onto) a line, and into its sum.
    static void AddStoreAmount(TNDataStore* Source, TNDataStore* Dest, const TStoreAmount& Amount, int SourceRow,
                               int DestRow, bool Replace);
    void BuildEditingStore();
    void MergeDocumentRows();
    void MergeCashForecastRows();
    // In-grid editing (ExpBudgetLine_Editing.cpp): the grid and cdsB events.
    void BindEditingEvents();
    // The buffer of saved values of a field, created when missing.
    TSavedCellValues::TField& ob_GetFieldBuffer(const QString& FieldName);
    // The buffer of a field; nullptr when it has none yet.
    const TSavedCellValues::TField* FindFieldBuffer(const QString& FieldName) const;
    // Drops the current row's saved value of the field when Value now equals it.
    void ob_CheckChange(const QString& FieldName, const Variant& Value, int n);
    // Display (ExpBudgetLine_Display.cpp): the drawing, footer and text events.
    void BindDisplayEvents();
    void DrawFlagImage(const QString& FlagFieldName, TNColumn* Column, int BaseIndex, const TRect& Rect,
                       TGridDrawState State);
    // The footer sum of a field: over the selected rows, else the header totals or all rows.
    Currency FooterSum(const QString& FieldName);
    // View settings (ExpBudgetLine_ViewSettings.cpp).
    void BindViewSettings();
    // The line-key text of the current line of cdsB (the deleted-rows form).
    QString CurrentLineKeyText();
    // A saved line whose amounts are all zero.
    bool IsNullLine();
    // Per-line control requests (ExpBudgetLine_Requests.cpp).
    void BindControlRequests();
    void SaveDisabledChecks(qint64 Value);
    void SaveContractControls(int ConGoods, int ConGoodsPrice, int ConStage);
    void SaveLimPeriod(int Value);
    static void SaveDirectionControlTask(IXMLDOMElement& Element, qint64 ID, int Value);
    bool DisabledChecksChangeAllowed() const { return true; }
    // Sends the request and processes the answer, which takes the request's place.
    void SendLineRequest(IXMLDOMDocument& Request);
    // The same, leaving the request as it is: the processed answer is returned.
    IXMLDOMDocument ExecLineRequest(const IXMLDOMDocument& Request);
    IXMLDOMDocument ExecLineRequest(const QByteArray& Request);
    // Sends the row form of a BUDGETLINE request and processes the answer: one
    // Tag child per record of Store, its row with each of SetNames set to the
    // record's value (Values: one per record, or one for all).
    void SendRowRequest(TNDataStore* Store, const QString& Action, const QString& Tag,
                        const std::vector<int>& Records, const QStringList& SetNames,
                        const std::vector<qint64>& Values);
    // Writes the values into the current line of cdsB and posts it, keeping the
    // lines-changed flag; then mirrors them into the line's OriginStore row.
    void WriteCurrentLine(std::initializer_list<std::pair<TField*, qint64>> Values);
    // The all-lines writes. One line's new values, in the order of the field names.
    struct TLineValues
    {
        qint64 RowID = 0;   // of the line in EditingStore
        std::vector<Variant> Values;
    };
    // Writes the lines into EditingStore in one update bracket (cdsB rebuilds once;
    // a pending edit of cdsB is posted or cancelled first); a line whose row is gone
    // is skipped. Returns the records written, in order. Posts nothing: the
    // lines-changed flag and the host's callback are the caller's.
    std::vector<int> WriteLinesBack(const QStringList& FieldNames, const std::vector<TLineValues>& Lines);
    // Copies the fields of these EditingStore records into the matching OriginStore
    // rows: one bracket, the rows found through one index (by the editing store's
    // index fields) built once.
    void CopyFieldsToOrigin(const std::vector<int>& Records, const QStringList& FieldNames);
    // The local write-back of a batch the server accepted: every line into both
    // stores, the lines-changed flag kept and the host told once. When a line
    // cannot be written, the lines are reloaded from the server, so that grid and
    // server agree, and the error goes on.
    void WriteAcceptedLines(const QStringList& FieldNames, const std::vector<TLineValues>& Lines);
    // The records of the saved lines (ID > 0) that cdsB shows, in ID order.
    std::vector<int> SavedLineRecords();
    // Writes Values into Field's column of these EditingStore records as an
    // accepted batch (WriteAcceptedLines).
    void WriteLinesColumn(const std::vector<int>& Records, TField* Field, const std::vector<qint64>& Values);
    // Line flags (ExpBudgetLine_Flags.cpp).
    void BindLineFlags();
    void ExecuteChangeFlagAction(TAction* Action, TLargeintField* Field, const QString& ActionName, bool AllLines,
                                 const QString& Value, bool Invert);
    // One row-form request: a VIEWDOC per record of Store, FieldName set to Values[i].
    void SaveFlags(TNDataStore* Store, const std::vector<int>& Rows, const QString& FieldName,
                   const QString& ActionName, const std::vector<qint64>& Values);
    void SetOriginFlag(const std::vector<int>& Rows, const QString& FieldName);
    // Bringing (ExpBudgetLine_Bringing.cpp).
    void BindBringing();
    QString GetBudgetLineDescription() const;
    // Line groups (ExpBudgetLine_Groups.cpp).
    void BindLineGroups();
    // Opens (or reuses) the reference child Name() + Suffix, positioned on the
    // display text of PositionOn when given, and shows it for a choice.
    void OpenLineGroupReference(const QString& Suffix, const QString& Selector, const TField* PositionOn);
    // The group request of the current line, or of all rows; sent through the busy indicator.
    void SendLineGroupRequest(const QStringList& CodeNames, qint64 Code, bool AllRows);
    // The context menu, the clipboard, the documents.
    void BindGridMenu();
    void BindClipboard();
    void BindDocuments();
    struct TPastedLine;
    struct TPastedLines;
    // The pasted lines, each with the grid's line of its key and its texts of
    // the given columns of EditingStore; raises for a bad text before anything changes.
    TPastedLines ReadPastedLines(const IXMLDOMElement& Root, const std::vector<int>& AmountColumns);
    // AddRow of many row elements in one store call, Fixed in place of their
    // fields' attributes: all of them or none. The record of each (-1: dropped
    // by the store's violation handler).
    std::vector<int> AddRows(const std::vector<IXMLDOMElement>& Elements,
                             const std::vector<TNDataStore::TNFixedCell>& Fixed);
    // The grid's focused column; nullptr when none.
    TNColumn* FocusedColumn() const;
    // The editors' key: the line's ID and its "#EXPENSE_LINE" key.
    QString EditorKey() const;

    // Private state, in the declaration order of the original.
    TEditMode FEditMode = emNone;
    TTerms FTerms;
    TTermColumns FTermColumns;
    TProviderColumns FProvColumns;
    bool FProvColumnsLoaded = false;
    TProviderColumns FProviderColumns;
    int FCurrentYearTerm = 0;
    int FCurrentMonthTerm = 0;
    bool FCanEdit = false;
    bool FBudgetLinesChanged = false;
    bool FIsReference = false;
    // Made in AfterConstruction, released in BeforeDestruction (or by the
    // destructor when the frame is deleted without Free).
    std::unique_ptr<TSavedCellValues> FOrigValues;
    std::unique_ptr<TStringList> FDeletedRows;
    std::unique_ptr<QHash<QString, int>> FFieldIndexList;
    std::unique_ptr<QList<TNColumn*>> FSavedColumns;
    void ReleaseOwnedLists();
    bool FGroupMode = false;
    bool FUseIvserse = false;
    TFooterValueType FFooterValueType = fvtNon;
    THostEvent<TSetGroupMode> FOnSetGroupMode{this};
    THostEvent<TOnShowDocuments> FOnShowDocuments{this};
    THostEvent<TOnEditLine> FOnEditLine{this};
    THostEvent<TNotifyEvent> FOnDataChange{this};
    THostEvent<TOnGetEstimateId> FOnGetEstimateId{this};
    QString FEditorName;
    QStatusBar* FStatusBar = nullptr;
    // Made by InitEditorSetup (owned) or given by the host; null once freed.
    QPointer<Tfrm_ExpBudgetSetup> FEditorSetup;
    QString FLocalOnlyFields;
    bool FBudgetVoted = false;
    IClientObject* FObj = nullptr;
    bool FChangeMode = false;
    int FSysYearLimPeriod = 0;
    TColor FNegativeAmtColor = clWindowText;
    QString FReportParams;
    bool FExpCashPlanByQuarter = false;
    bool FLimDocsEnabled = false;
    bool FCanChangeAssign = false;
    bool FCanChangeLimit = false;
    TGridCoord FCell;

    // The frame side of the view set-up, kept for the dialog.
    QStringList FAgregateFields;
    QString FEditorSetupRegKey;
    // Resolved on first use by the filter of cdsB; cleared when the fields change.
    std::vector<TField*> FLineKeyFields;
    std::vector<TField*> FValueFields;
    bool FFilterFieldsResolved = false;
};
