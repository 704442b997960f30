/*
 * Turns edits typed into the grid into tracked, mirrored changes of the local row store.
 * Registering a field replaces its OnChange with FieldChange, which marks the frame modified, runs
 * the field's handler chain and then repeats the value in the partner frame under a lock that
 * stops the echo. Fields have to be registered after AfterConstruction, which empties the
 * register, and before Init, which colours the columns from it. The grid handlers consult the same
 * register to decide whether a cell may be edited. Save and Cancel both go through Refresh, which
 * clears the modified flag.
 */
#include "budget_lines/adjustment/EditableExpBudgetLines_Frame.h"

#include "Brondal/Nerror.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Quarn2client_params.h"
#include "Veskar/Client_utils.h"

// The highlight of the cells linked to the followed grid's current cell.
static constexpr TColor kLinkedCellColor = ColorFromRGB(166, 202, 240);

// ---- change handlers ------------------------------------------------------------------

void TFieldChangeHandler::Change(TfrEditableExpBudgetLines* Sender, TField* Field)
{
    // The recursion ends at the handler without a successor. An override that does not call this
    // base method cuts off the rest of its chain.
    if (FNextHandler)
        FNextHandler->Change(Sender, Field);
}

void TDBChangeHandler::Change(TfrEditableExpBudgetLines* Sender, TField* Field)
{
    // The rest of the chain goes first, so the wrapped event sees what the handlers behind it have
    // already done.
    TFieldChangeHandler::Change(Sender, Field);
    if (FDBHandler)
        FDBHandler(Field);
}

// ---- construction ---------------------------------------------------------------------

TfrEditableExpBudgetLines::TfrEditableExpBudgetLines(TComponent* owner, QWidget* parent)
    : TfrExpBudgetLines(owner, parent)
{
    Ui::TfrEditableExpBudgetLines::setupUi(this);
    SetName(QStringLiteral("frEditableExpBudgetLines"));

    // The grid itself may only update cells; new and deleted lines go through the actions.
    Grid->SetAllowedOperations(TAllowedOperations(alopUpdateEh));
    Grid->SetOptionsEh(Grid->OptionsEh() & ~TGridOptionsEh(dghIncSearch));
    Grid->SetShowFindIfCharPressed(false);
    Grid->OnColEnter = [this](TComponent* Sender) { GridColEnter(Sender); };
    Grid->OnDblClick = [this](TComponent* Sender) { GridDblClick(Sender); };
    Grid->OnEnter = [this](TComponent* Sender) { GridEnter(Sender); };
    Grid->OnGetCellParams = [this](TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                                   TGridDrawState State) { GridGetCellParams(Sender, Column, AFont, Background, State); };
    Grid->OnKeyDown = [this](TComponent* Sender, int& Key, TShiftState Shift) { GridKeyDown(Sender, Key, Shift); };

    // The store's definition and the dataset field added below share the name and the size 1;
    // LocalOnly marks the flag as belonging to this client's store.
    TNFieldDataItem& deleted = LinesDataStore->FieldData().Add(QStringLiteral("DELETED"), dtString, 1);
    deleted.LocalOnly = true;

    cdsLines->SetFiltered(true);
    cdsLines->OnFilter = [this](TNDataStore* Store, const TNRowRef& Row, bool& Accept) {
        cdsLinesFilter(Store, Row, Accept);
    };
    cdsLines->AfterInsert = [this](TNDataSet* DataSet) { cdsLinesAfterInsert(DataSet); };
    cdsLines->AfterDelete = [this](TNDataSet* DataSet) { cdsLinesAfterDelete(DataSet); };
    cdsLinesDELETED = cdsLines->AddField<TWideStringField>(QStringLiteral("DELETED"), fkData, this);
    cdsLinesDELETED->SetName(QStringLiteral("cdsLinesDELETED"));
    cdsLinesDELETED->SetSize(1);

    RefreshAction->SetShortCut(scCtrl | 'R');
    CreateEditActions();
}

// The partner holds a raw pointer back to this frame, so the link must be gone before the memory
// is. After BeforeDestruction has already unlinked, this call finds no partner and does nothing.
TfrEditableExpBudgetLines::~TfrEditableExpBudgetLines() { UnlinkEdit(); }

void TfrEditableExpBudgetLines::CreateEditActions()
{
    SaveAction = LinkAction(qaSaveAction);
    CancelAction = LinkAction(qaCancelAction);
    NewAction = LinkAction(qaNewAction);
    NewCopyAction = LinkAction(qaNewCopyAction);
    EditAction = LinkAction(qaEditAction);
    DeleteAction = LinkAction(qaDeleteAction);

    SaveAction->OnExecute = [this](TComponent* Sender) { SaveActionExecute(Sender); };
    CancelAction->OnExecute = [this](TComponent* Sender) { CancelActionExecute(Sender); };
    NewAction->OnExecute = [this](TComponent* Sender) { NewActionExecute(Sender); };
    NewCopyAction->OnExecute = [this](TComponent* Sender) { NewCopyActionExecute(Sender); };
    EditAction->OnExecute = [this](TComponent* Sender) { EditActionExecute(Sender); };
    DeleteAction->OnExecute = [this](TComponent* Sender) { DeleteActionExecute(Sender); };
    // Save and Cancel share one update handler: both need unsaved changes and a writable frame.
    for (TAction* action : {SaveAction, CancelAction})
        action->OnUpdate = [this](TComponent* Sender) { SaveActionUpdate(Sender); };
    NewAction->OnUpdate = [this](TComponent* Sender) { NewActionUpdate(Sender); };
    NewCopyAction->OnUpdate = [this](TComponent* Sender) { NewCopyActionUpdate(Sender); };
    EditAction->OnUpdate = [this](TComponent* Sender) { EditActionUpdate(Sender); };
    DeleteAction->OnUpdate = [this](TComponent* Sender) { DeleteActionUpdate(Sender); };
}

void TfrEditableExpBudgetLines::AfterConstruction()
{
    TfrExpBudgetLines::AfterConstruction();
    FAllowChange = true;
    FEditableFields.clear();
    // The chains hold raw pointers to objects that FScrap owns, so they are emptied before it.
    FFieldChangeHandlers.clear();
    FScrap.clear();
}

void TfrEditableExpBudgetLines::BeforeDestruction()
{
    UnlinkEdit();
    FEditableFields.clear();
    FFieldChangeHandlers.clear();
    FScrap.clear();
    TfrExpBudgetLines::BeforeDestruction();
}

// ---- Init, refresh, save and cancel ------------------------------------------------------

void TfrEditableExpBudgetLines::Init(TStdCustomForm* AForm, IClientObject* AObj, const QString& AParams)
{
    {
        // The inner block ends the column update before the inherited Init starts.
        TNColumns::TUpdate update(Grid->Columns());
        for (int i = 0; i < Grid->Columns().Count(); ++i) {
            TNColumn* column = Grid->Columns().Items(i);
            // The colour is chosen here once; a field registered later does not recolour its
            // column.
            column->SetColor(GetEditableField(column->Field())
                                 ? Quarn2ClientParams->GetEnabledForEditColumnColor()
                                 : Quarn2ClientParams->GetDisabledForEditColumnColor());
        }
    }
    // While this index is negative the filter accepts every row, deleted ones included.
    FDeletedFieldIndex = LinesDataStore->GetFieldIndex(QStringLiteral("DELETED"));
    TfrExpBudgetLines::Init(AForm, AObj, AParams);
}

void TfrEditableExpBudgetLines::SetReadOnly(bool value)
{
    TfrExpBudgetLines::SetReadOnly(value);
    Grid->SetReadOnly(value);
}

void TfrEditableExpBudgetLines::RefreshData()
{
    LinesDataStore->Close();
    // A store without a provider has nothing to reopen from, so it is emptied here and filled
    // again by LoadData at the end; otherwise the old rows would meet the new ones.
    if (LinesDataStore->ProviderName().isEmpty())
        LinesDataStore->Clear();
    TfrExpBudgetLines::RefreshData();
    LoadData();
}

void TfrEditableExpBudgetLines::Refresh()
{
    TfrExpBudgetLines::Refresh();
    // Comes after the reload because rows inserted while loading would set the flag through
    // cdsLinesAfterInsert.
    SetModified(false);
}

void TfrEditableExpBudgetLines::ServerSave()
{
    if (OnServerSave)
        OnServerSave(this);
}

void TfrEditableExpBudgetLines::Save()
{
    // A failed save raises before the reload: every local change stays.
    ServerSave();
    Refresh();
}

void TfrEditableExpBudgetLines::Cancel()
{
    Refresh();
    // The partner's Cancel makes the same test on this frame, finds it locked by Mirror and does
    // not call back. Without the lock the two frames would cancel each other without end.
    if (FEditLinkFrame && !FEditLinkFrame->GetEditLinkLocked())
        Mirror([this] { FEditLinkFrame->Cancel(); });
}

bool TfrEditableExpBudgetLines::ConfirmLoseData(const QString& Msg)
{
    if (!FModified)
        return true;
    const QString text = Msg.isEmpty() ? QStringLiteral("Отменить все произведенные изменения?") : Msg;
    return Utils::ShowMessage(text, 0x24) == IDYES;
}

void TfrEditableExpBudgetLines::SetModified(bool Value)
{
    // OnModified fires on each call, even when the value stays the same.
    FModified = Value;
    if (OnModified)
        OnModified(this);
}

void TfrEditableExpBudgetLines::SetAllowChange(bool Value)
{
    FAllowChange = Value;
    // Applies the new setting to the current cell at once; GridColEnter ignores its sender, so
    // null will do. It also posts a pending edit unless the frame is read-only.
    GridColEnter(nullptr);
}

void TfrEditableExpBudgetLines::SetShowDeleted(bool Value)
{
    if (FShowDeleted == Value)
        return;
    FShowDeleted = Value;
    if (cdsLines->Active())
        cdsLines->SoftRefresh();
}

void TfrEditableExpBudgetLines::SetEditClientObjectName(const QString& Value)
{
    if (Value == FEditClientObjectName)
        return;
    // Open editors are closed while the old name still stands, since that name is the kind they
    // were created from.
    DestroyEditForms();
    FEditClientObjectName = Value;
}

QString TfrEditableExpBudgetLines::GetIndexFields() const
{
    return Budget_dm::GetProfileFields(QStringLiteral("#EXPENSE_LINE"), QStringLiteral(";"));
}

void TfrEditableExpBudgetLines::LinesDataStoreIndexViolation(TNIndexDef*, TNIndexViolationAction&)
{
    // Raising, instead of setting the action, stops the operation that would have stored a second
    // line with the same key.
    throw ENError(QStringLiteral("Cтрока с такой классификацией уже присутствует в наборе бюджетных строк."), -1);
}

// ---- editable fields and their chains ---------------------------------------------------------

TField* TfrEditableExpBudgetLines::GetEditableField(const TField* Field) const
{
    // Looks up by name and not by pointer, so another dataset's field of the same name matches
    // too.
    return Field ? GetEditableFieldByName(Field->FieldName()) : nullptr;
}

void TfrEditableExpBudgetLines::SetEditableField(const TField* Field, TField* Value)
{
    if (Field)
        SetEditableFieldByName(Field->FieldName(), Value);
}

TField* TfrEditableExpBudgetLines::GetEditableFieldByName(const QString& Name) const
{
    // Names are upper-cased on every read and write of the register, which makes the lookup
    // case-insensitive.
    return FEditableFields.value(Name.toUpper(), nullptr);
}

void TfrEditableExpBudgetLines::SetEditableFieldByName(const QString& Name, TField* Value)
{
    // A null value takes the name out, so the register never holds null entries.
    if (Value)
        FEditableFields.insert(Name.toUpper(), Value);
    else
        FEditableFields.remove(Name.toUpper());
}

TFieldChangeHandler* TfrEditableExpBudgetLines::GetFieldChangeHandler(const TField* Field) const
{
    return Field ? FFieldChangeHandlers.value(Field->FieldName().toUpper(), nullptr) : nullptr;
}

void TfrEditableExpBudgetLines::SetFieldChangeHandler(const TField* Field, TFieldChangeHandler* Value)
{
    if (!Field || !Value)
        return;
    // The old chain is hung behind the tail of the new one. With A, B registered and C, D passed
    // in, the field ends up with C, D, A, B, and handlers that call the inherited Change first
    // work in the order B, A, D, C.
    TFieldChangeHandler* previous = GetFieldChangeHandler(Field);
    TFieldChangeHandler* last = Value;
    while (last->NextHandler())
        last = last->NextHandler();
    // Setting the current head again must not link its tail to itself: the chain would become a
    // loop and Change would never return.
    if (previous != Value)
        last->SetNextHandler(previous);
    FFieldChangeHandlers.insert(Field->FieldName().toUpper(), Value);
}

// Descendants supply their handlers here; null means that the field has no handler of its own. The
// register keeps only the raw pointer, so a handler needs an owner, such as AddToScrap.
TFieldChangeHandler* TfrEditableExpBudgetLines::CreateFieldChangeHandler(TField*) { return nullptr; }

void TfrEditableExpBudgetLines::AddEditableField(TField* Field)
{
    if (!Field)
        return;
    SetEditableField(Field, nullptr);
    SetEditableField(Field, Field);
    // The field's present OnChange has to be captured before the last line replaces it, or it
    // would be lost.
    TDBChangeHandler* wrapper = Field->OnChange ? AddToScrap(new TDBChangeHandler(this, Field->OnChange)) : nullptr;
    if (TFieldChangeHandler* handler = CreateFieldChangeHandler(Field)) {
        SetFieldChangeHandler(Field, handler);
        if (wrapper) {
            // The walk starts after SetFieldChangeHandler, so it also passes any older chain and
            // the wrapper lands at the very end, where it runs first.
            TFieldChangeHandler* last = handler;
            while (last->NextHandler())
                last = last->NextHandler();
            last->SetNextHandler(wrapper);
        }
    } else if (wrapper) {
        SetFieldChangeHandler(Field, wrapper);
    }
    Field->OnChange = [this](TField* Sender) { FieldChange(Sender); };
}

// Only the register entry goes. The chain and the replaced OnChange stay, so changes made by code
// still reach FieldChange.
void TfrEditableExpBudgetLines::RemoveEditableField(TField* Field) { SetEditableField(Field, nullptr); }

void TfrEditableExpBudgetLines::FieldChange(TField* Field)
{
    // Set before the chain runs, so the frame counts as modified even when a handler raises.
    SetModified(true);
    if (TFieldChangeHandler* head = GetFieldChangeHandler(Field))
        head->Change(this, Field);
    // A locked partner is the one writing this value. When A changes, A locks itself and writes to
    // B; B runs its own chain, sees that A is locked and stops here.
    if (!FEditLinkFrame || FEditLinkFrame->GetEditLinkLocked())
        return;
    const QString keyFields = KeyFields();
    const Variant keys = cdsLines->FieldValues(keyFields);
    // Read after the chain has run, so the partner receives the value as the handlers left it.
    const QString text = Field->AsString();
    Mirror([&] {
        TNDataSet* partner = FEditLinkFrame->cdsLines;
        TField* partnerField = partner->FindField(Field->FieldName());
        // A partner that lacks the field or the line is skipped without an error. Locate moves the
        // partner's current row to the match.
        if (!partnerField || !partner->Locate(keyFields, keys))
            return;
        partner->Edit();
        partnerField->SetAsString(text);
        // Ends the edit begun above, so the partner is not left in edit state.
        partner->CheckBrowseMode();
    });
}

bool TfrEditableExpBudgetLines::CanEditField(TNDataSet* DataSet, TField* Field)
{
    // Editing is allowed unless the owner's event turns it down.
    bool allow = true;
    if (OnCanEditField)
        OnCanEditField(DataSet, Field, allow);
    return allow;
}

bool TfrEditableExpBudgetLines::IsColEnterAsTab(const QString& FieldName) const
{
    TField* field = cdsLines->FindField(FieldName);
    return field && GetEditableField(field) && field->DataType() == ftBCD;
}

// ---- the edit link -------------------------------------------------------------------------------

void TfrEditableExpBudgetLines::Mirror(const std::function<void()>& fn)
{
    // The lock is a counter, so mirrored operations may nest. It must be released on an exception
    // too, or the partner would go on seeing this frame as locked and stop mirroring to it.
    EditLinkLock();
    try {
        fn();
    } catch (...) {
        EditLinkUnLock();
        throw;
    }
    EditLinkUnLock();
}

void TfrEditableExpBudgetLines::LinkEdit(TfrEditableExpBudgetLines* aFrame)
{
    if (!aFrame || aFrame == FEditLinkFrame || aFrame == this)
        return;
    UnlinkEdit();
    FEditLinkFrame = aFrame;
    // Makes the link mutual: A.LinkEdit(B) sets A's pointer and calls B.LinkEdit(A), which finds A
    // already linked and stops.
    if (!aFrame->FEditLinkFrame)
        aFrame->LinkEdit(this);
}

void TfrEditableExpBudgetLines::UnlinkEdit()
{
    if (!FEditLinkFrame)
        return;
    TfrEditableExpBudgetLines* old = FEditLinkFrame;
    // Cleared before the partner is told. Its own UnlinkEdit then finds no link here and the
    // mutual calls end.
    FEditLinkFrame = nullptr;
    if (old->FEditLinkFrame)
        old->UnlinkEdit();
}

// ---- grid editing ------------------------------------------------------------------------------------

void TfrEditableExpBudgetLines::GridColEnter(TComponent*)
{
    if (GetReadOnly())
        return;
    // Changing column commits the pending edit first, so the checks below see the posted row.
    if (cdsLines->State() == dsEdit || cdsLines->State() == dsInsert)
        cdsLines->Post();
    TField* field = Grid->SelectedField();
    // CanEditField stands last, so the owner is asked only about a registered field in an open,
    // non-empty dataset.
    const bool editing = field && GetEditableField(field) && cdsLines->Active() && !cdsLines->IsEmpty() &&
                         FAllowChange && CanEditField(cdsLines, field);
    Client_utils::SetEditingState(Grid, editing);
}

void TfrEditableExpBudgetLines::GridEnter(TComponent*)
{
    if (Grid->SelectedIndex() < 0)
        return;
    TField* field = Grid->SelectedField();
    Client_utils::SetEditingState(Grid, field && GetEditableField(field) && cdsLines->Active() &&
                                            !cdsLines->IsEmpty() && FAllowChange);
}

void TfrEditableExpBudgetLines::GridExit(TComponent* Sender)
{
    TfrExpBudgetLines::GridExit(Sender);
    Client_utils::SetEditingState(Grid, false);
}

void TfrEditableExpBudgetLines::GridKeyDown(TComponent*, int& Key, TShiftState)
{
    if (Key != 13 || cdsLines->IsEmpty() || !Grid->Options().testFlag(dgEditing))
        return;
    // Posted before the move: a rejected value raises here and the cursor stays on its cell.
    if (cdsLines->State() == dsEdit || cdsLines->State() == dsInsert)
        cdsLines->Post();
    // The callback picks the columns to stop at: registered fields of type ftBCD.
    Client_utils::GoNextEditCol(Grid, [this](const QString& Name) { return IsColEnterAsTab(Name); }, this);
}

void TfrEditableExpBudgetLines::GridDblClick(TComponent*)
{
    if (EditAction->Visible())
        EditAction->Execute();
}

void TfrEditableExpBudgetLines::GridGetCellParams(TComponent*, TNColumn* Column, TFont&, TColor& Background,
                                                  TGridDrawState State)
{
    TfrExpBudgetLines* followed = LinkedFrame();
    if (!followed || !Column || !LinkedFound())
        return;
    // Columns are matched by position, so the highlight relies on both grids having the same
    // column order.
    if (Column->Index() != followed->Grid->SelectedIndex())
        return;
    // The focused current cell keeps its selection colour.
    if (State.testFlag(gdSelected) && Grid->hasFocus())
        return;
    if (!GetEditableField(Column->Field()))
        return;
    // The linked rows belong to the followed grid's current row; the result may be null. The
    // dataset stands on the row being painted, so its row ID tells whether that row is among them.
    const TNBookmarksList* rows = GetLinkedRows(followed->cdsLines->Bookmark());
    if (rows && std::find(rows->begin(), rows->end(), cdsLines->GetRowID()) != rows->end())
        Background = kLinkedCellColor;
}

bool TfrEditableExpBudgetLines::LocateFirstLinkedRow()
{
    const bool found = TfrExpBudgetLines::LocateFirstLinkedRow();
    // With no linked row to move to, the repaint removes the highlight left from the previous one.
    if (!found)
        Grid->Repaint();
    return found;
}

void TfrEditableExpBudgetLines::cdsLinesFilter(TNDataStore*, const TNRowRef& Row, bool& Accept)
{
    // With deleted rows hidden, a row holding "1" is dropped and one with any other value stays.
    Accept = FShowDeleted || FDeletedFieldIndex < 0 || Row[FDeletedFieldIndex] != QLatin1String("1");
}

void TfrEditableExpBudgetLines::cdsLinesAfterInsert(TNDataSet*) { SetModified(true); }
void TfrEditableExpBudgetLines::cdsLinesAfterDelete(TNDataSet*) { SetModified(true); }

// ---- actions ------------------------------------------------------------------------------------------

void TfrEditableExpBudgetLines::SaveActionUpdate(TComponent* Sender) { EnableSender(Sender, FModified && !GetReadOnly()); }

void TfrEditableExpBudgetLines::NewActionUpdate(TComponent* Sender)
{
    // A new line is entered in the host's editor, so an editor name is required, but an empty grid
    // is no obstacle.
    EnableSender(Sender, !GetReadOnly() && cdsLines->Active() && !FEditClientObjectName.isEmpty());
}

void TfrEditableExpBudgetLines::NewCopyActionUpdate(TComponent* Sender)
{
    // Copying also needs a current line to copy from; editing shares this rule.
    EnableSender(Sender, !GetReadOnly() && cdsLines->Active() && !FEditClientObjectName.isEmpty() && !cdsLines->IsEmpty());
}

void TfrEditableExpBudgetLines::EditActionUpdate(TComponent* Sender) { NewCopyActionUpdate(Sender); }

void TfrEditableExpBudgetLines::DeleteActionUpdate(TComponent* Sender)
{
    // Deleting opens no editor, so the editor name plays no part.
    EnableSender(Sender, !GetReadOnly() && cdsLines->Active() && !cdsLines->IsEmpty());
}

void TfrEditableExpBudgetLines::SaveActionExecute(TComponent*)
{
    // A cell still being edited is not yet in the store, and the save would miss it.
    if (cdsLines->State() != dsBrowse && cdsLines->Active())
        cdsLines->Post();
    Save();
}

void TfrEditableExpBudgetLines::CancelActionExecute(TComponent*)
{
    // Abort raises a silent exception, so a refusal leaves every change in place. Without changes
    // ConfirmLoseData returns true and nobody is asked.
    if (!ConfirmLoseData(QString()))
        Abort();
    Cancel();
}

void TfrEditableExpBudgetLines::DeleteActionExecute(TComponent*) { DoDelete(); }
