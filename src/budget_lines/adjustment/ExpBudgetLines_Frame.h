#pragma once
// TfrExpBudgetLines: the read-only grid of an estimate's budget lines used by
// the adjustment editors. A NAME=VALUE parameter text drives the store's params
// and the refresh; calculated fields are evaluated per row; and two frames can
// be linked: a row link (this frame follows another frame's current row and
// selection by a locate key) and a grid link (this grid follows another grid's
// columns, widths, scroll position and current column).
//
// Source files: ExpBudgetLines_Frame.cpp (components, parameters, refresh,
// profile, launchers), ExpBudgetLines_Linking.cpp (row and grid links).

#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Expressions.h"
#include "controls/Actions.h"
#include "controls/Menus.h"
#include "Veskar/StdForms.h"
#include "Veskar/StdFrame.h"
#include "rtl/StringList.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui_ExpBudgetLines_Frame.h"

class TfrExpBudgetLines;

// Data-set bookmarks (row IDs) of the rows linked to one row of a followed frame.
using TNBookmarksList = std::vector<TBookmark>;
// The owner's supplier of linked rows; nullopt: let the frame look them up by its locate key.
using TGetLinkedBookmarksEvent = std::function<std::optional<TNBookmarksList>(
    TComponent* Sender, TfrExpBudgetLines* LinkedFrame, TBookmark LinkedBookmark)>;

class TfrExpBudgetLines : public TStdFrame, protected Ui::TfrExpBudgetLines
{
    Q_OBJECT
public:
    explicit TfrExpBudgetLines(TComponent* owner, QWidget* parent = nullptr);
    ~TfrExpBudgetLines() override;
    QString ClassName() const override { return QStringLiteral("TfrExpBudgetLines"); }

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // ---- components
    TNDBGrid* Grid = nullptr;
    TNDataStore* LinesDataStore = nullptr;
    TNDataSet* cdsLines = nullptr;
    TLargeintField* cdsLinesID = nullptr;
    TLargeintField* cdsLinesLINEGROUP_CODE = nullptr;
    TLargeintField* cdsLinesMEMGROUP_CODE = nullptr;
    TStringField* cdsLinesLineGroupCaption = nullptr;
    TStringField* cdsLinesMemGroupCaption = nullptr;
    TDataSource* DataSource = nullptr;
    TActionList* FrameActionsList = nullptr;
    TAction* RefreshAction = nullptr;
    TAction* SetupGridAction = nullptr;
    TAction* actCopyGrid = nullptr;
    TAction* ShowAssEditor = nullptr;
    TAction* ShowLimEditor = nullptr;
    TAction* InfoAction = nullptr;
    TAction* ShowDistribEditor = nullptr;
    TPopupMenu* GridPopupMenu = nullptr;
    TMenuItem* DistribEditorMenuItem = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* SetupMenuItem = nullptr;

    // ---- virtual operations, in the base's slot order
    virtual void DataChangeLinked(TDataSource* Sender, TField* Field);
    virtual void LinkedSelectionChange(TNDBGrid* Sender, TSelectCode Code);
    virtual void LinkedGridColumnMoved(TComponent* Sender, int FromIndex, int ToIndex);
    virtual void LinkedGridColEnter(TComponent* Sender);
    virtual void SetParams(const QString& Params);
    virtual void SetFrameParams(TStrings& Params, bool& Changed);
    virtual void InitCodeFieldNames();
    // Where descendants add store field definitions before the first load.
    virtual void AddFieldDefs() {}
    virtual void RefreshData();
    virtual void DoCalcOneRow(TAbstractValueAccessor* Accessor, int RowID);
    virtual void InternalRefresh();
    virtual bool LocateFirstLinkedRow();
    virtual void ApplyProfile();
    virtual void LoadParams();
    virtual void SaveParams();
    virtual void RestoreParams();
    virtual void Init(TStdCustomForm* AForm, IClientObject* AObj, const QString& AParams);
    virtual void Refresh();
    virtual void LinkToFrame(TfrExpBudgetLines* aFrame, const QString& aLocateKey,
                             TGetLinkedBookmarksEvent aOnGetLinked = {});
    // This frame's rows linked to one row of the followed frame (cached; the
    // frame keeps the list). nullptr when not linked or cdsLines is closed.
    virtual const TNBookmarksList* GetLinkedRows(TBookmark aLinkedBookmark);
    virtual void ClearInvalidLinks();

    // ---- parameters and refresh
    const QString& Params() const { return FParams; }
    IClientObject* GetObj() const override { return FObj; }
    TStdCustomForm* OwnerForm() const { return FForm; }
    bool DelayedRefresh() const { return FDelayedRefresh; }
    void SetDelayedRefresh(bool Value);
    bool NeedRefresh() const { return FNeedRefresh; }
    // A refresh now, whatever the delay (RefreshAction).
    void ForceRefresh();
    void RefreshDelayed();
    THostEvent<TNotifyEvent> OnDataRefresh{this};

    // ---- calculated fields
    void CalcOneRow(int RecordIndex);
    void CalcOneRow(TAbstractValueAccessor* Accessor, int RowID) { DoCalcOneRow(Accessor, RowID); }
    void CalcAllFields();
    // Takes ownership of Field.
    TField* AddCalculatedField(TCalcField* Field, TFooterValueType FooterValueType);
    TField* AddLookupField(TCalcField* Field, const QString& FieldName, int FieldSize,
                           TFooterValueType FooterValueType);
    void AddLineGroupColumns();

    // ---- row link
    void UnlinkFrame();
    TfrExpBudgetLines* LinkedFrame() const { return FLinkedFrame; }
    const QString& LinkedLocateKey() const { return FLinkedLocateKey; }
    const std::vector<TfrExpBudgetLines*>& FramesLinkedToMe() const { return FFramesLinkedToMe; }
    bool LinkedFound() const { return FLinkedFound; }
    // The cache of linked rows, by the followed row's bookmark.
    const std::map<TBookmark, TNBookmarksList>& LinkedBookmarkList() const { return FLinkedBookmarkList; }
    void ClearAllLinkedLists();
    void LockScroll() { ++FScrollLock; }
    void UnlockScroll() { --FScrollLock; }
    bool ScrollLocked() const { return FScrollLock > 0; }
    void LockScrollLinked();
    void UnlockScrollLinked();

    // ---- grid link
    void LinkGrid(TfrExpBudgetLines* aLink);
    void UnLinkGrid();
    TfrExpBudgetLines* LinkGridFrame() const { return FLinkGrid; }
    TfrExpBudgetLines* LinkToMyGrid() const { return FLinkToMyGrid; }
    void LinkedGridScroll(TComponent* Sender);
    void LinkedGridColWidthsChanged(TComponent* Sender);

    // ---- published handlers
    void FormatCodeFieldText(TField* Sender, QString& Text, bool DisplayText);
    void RefreshActionExecute(TComponent* Sender);
    void SetupGridActionExecute(TComponent* Sender);
    void actCopyGridExecute(TComponent* Sender);
    void ShowAssEditorExecute(TComponent* Sender);
    void ShowLimEditorExecute(TComponent* Sender);
    void ShowDistribEditorExecute(TComponent* Sender);
    void ShowEditorUpdate(TComponent* Sender);
    void InfoActionExecute(TComponent* Sender);
    virtual void GridExit(TComponent* Sender);
    virtual void LinesDataStoreIndexViolation(TNIndexDef* Index, TNIndexViolationAction& Action);

protected:
    // Whether a new parameter text is a change (a reload unless its params say
    // otherwise): any difference of the texts here.
    virtual bool ParamsTextChanged(const QString& Old, const QString& New) const { return Old != New; }
    // The action-to-QAction pairs of a form definition, linked as the lines grid does.
    void LinkActions(std::initializer_list<std::pair<TAction* TfrExpBudgetLines::*, QAction*>> Actions);
    TAction* LinkAction(QAction* QtAction);
    // A store of budget lines as the frames define them: ID, ESTKIND_ID (not
    // used), the group codes, the param ESTIMATE_ID and RECORD_COUNT; its
    // violations go to LinesDataStoreIndexViolation.
    TNDataStore* NewLinesStore(const QString& Name, const QString& Provider, int PacketSize);
    // Drops a row from the link caches: the followers' lists for it and the
    // row from this frame's own lists.
    void ForgetLinkedRow(TBookmark Bookmark);
    // "ID=<id>," and the current line's key, for the host's amount editors.
    QString CurrentLineEditorParams() const;

private:
    void CreateComponents();
    void CreateActions();
    void CreateMenus();
    // Undoes every link of this frame (destruction).
    void UnlinkAll();
    void RemoveFollower(TfrExpBudgetLines* Follower);

    TStdCustomForm* FForm = nullptr;
    IClientObject* FObj = nullptr;
    QString FParams;
    std::vector<std::unique_ptr<TCalcField>> FCalculatedFields;
    bool FDelayedRefresh = false;
    bool FNeedRefresh = false;
    int FLockLinked = 0;
    QString FLinkedLocateKey;
    TfrExpBudgetLines* FLinkedFrame = nullptr;
    std::vector<TfrExpBudgetLines*> FFramesLinkedToMe;
    THostEvent<TGetLinkedBookmarksEvent> FOnGetLinkedBookmarks{this};
    std::map<TBookmark, TNBookmarksList> FLinkedBookmarkList;
    std::function<void(TDataSource*, TField*)> FLinkedOldDataChange;
    std::function<void(TNDBGrid*, TSelectCode)> FLinkedOldSelectionChange;
    int FScrollLock = 0;
    int FLockGrid = 0;
    TfrExpBudgetLines* FLinkGrid = nullptr;
    TfrExpBudgetLines* FLinkToMyGrid = nullptr;
    TNotifyEvent FLinkedGridOldScroll;
    std::function<void(TComponent*, int, int)> FLinkedGridOldColumnMoved;
    TNotifyEvent FLinkedGridOldColWidthsChanged;
    TNotifyEvent FLinkedGridOldColEnter;
    bool FLinkedFound = false;
    bool FUnlinked = false;
};

// The footer of a currency column: the data set's sum of a store field, else
// the sum of the shown rows' texts read as currency (0 when not a number);
// formatted with the field's display format.
QString CalcSumFooter(TNColumn* Column);
