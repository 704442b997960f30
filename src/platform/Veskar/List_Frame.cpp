/*
 * Carries a line between the grid's data set and a child editor window, and wires the frame's
 * actions to a toolbar and a popup menu. Init has to run first, because OpenEditor does nothing
 * while FObj is null. The add, copy and edit actions go through OpenEditor, which leaves FMode,
 * FEditor and FEditedRecord as the memory of the open editor. NotifyEvent matches a reported
 * result to that memory, and TakeResult spends it on one change of the store. Deleting needs no
 * editor and works on the data set directly.
 */
#include "Veskar/List_Frame.h"

#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "controls/Actions.h"
#include "controls/Menus.h"
#include "rtl/StringList.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TAction* MakeAction(TComponent* owner, TActionList* list, const QString& name,
                    const QString& caption)
{
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetActionList(list);
    return action;
}

} // namespace

// The initialisers run in the order the header declares the members, not in the order written
// here. ActionList must stay declared before the four actions, since MakeAction hands it to each
// of them.
Tfr_List::Tfr_List(TComponent* owner, QWidget* parent)
    : TStdFrame(owner, parent), Grid(new TNDBGrid(this, this)), DataSource(new TDataSource(this)),
      ActionList(new TActionList(this)),
      EditAction(
          MakeAction(this, ActionList, QStringLiteral("EditAction"), QStringLiteral("Изменить"))),
      NewAction(
          MakeAction(this, ActionList, QStringLiteral("NewAction"), QStringLiteral("Добавить"))),
      NewCopyAction(MakeAction(this, ActionList, QStringLiteral("NewCopyAction"),
                               QStringLiteral("Добавить копию"))),
      DeleteAction(
          MakeAction(this, ActionList, QStringLiteral("DeleteAction"), QStringLiteral("Удалить"))),
      PopupMenu(new TPopupMenu(this)), btn_User1(new QToolButton(this)),
      btn_User2(new QToolButton(this)), UserSeparator(new QFrame(this))
{
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetDataSource(DataSource);
    DataSource->SetName(QStringLiteral("DataSource"));
    PopupMenu->SetName(QStringLiteral("PopupMenu"));
    for (TAction* action : {EditAction, NewAction, NewCopyAction, DeleteAction}) {
        auto* item = new TMenuItem(PopupMenu);
        item->SetAction(action);
        PopupMenu->Items()->Add(item);
    }
    EditAction->OnExecute = [this](TComponent*) { EditActionExecute(); };
    NewAction->OnExecute = [this](TComponent*) { NewActionExecute(); };
    NewCopyAction->OnExecute = [this](TComponent*) { NewCopyActionExecute(); };
    DeleteAction->OnExecute = [this](TComponent*) { DeleteActionExecute(); };
    // UpdateActions sets the state of all four actions, so whichever one is updated refreshes the
    // others too.
    for (TAction* action : {EditAction, NewAction, NewCopyAction, DeleteAction})
        action->OnUpdate = [this](TComponent*) { UpdateActions(); };

    btn_User1->setObjectName(QStringLiteral("btn_User1"));
    btn_User2->setObjectName(QStringLiteral("btn_User2"));
    UserSeparator->setObjectName(QStringLiteral("UserSeparator"));
    UserSeparator->setFrameShape(QFrame::VLine);
    // Hidden from the start, so the toolbar shows the four standard buttons; a window that uses
    // these extras has to show them itself.
    for (QWidget* w : std::initializer_list<QWidget*>{btn_User1, btn_User2, UserSeparator})
        w->setVisible(false);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    for (TAction* action : {NewAction, NewCopyAction, EditAction, DeleteAction}) {
        auto* button = new QToolButton(this);
        // The object name follows the action's name: NewAction gives "btn_NewAction". Renaming an
        // action also renames its button for style sheets and findChild.
        button->setObjectName(QStringLiteral("btn_") + action->Name());
        new TButtonActionLink(action, button);
        tools->addWidget(button);
    }
    tools->addWidget(UserSeparator);
    tools->addWidget(btn_User1);
    tools->addWidget(btn_User2);
    tools->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tools);
    column->addWidget(Grid, 1);
    new TPopupMenuBinding(Grid, PopupMenu);
}

void Tfr_List::Init(const QString& FrameParams, IClientObject* Obj, const QString& KeyField,
                    const QString& VersionField)
{
    FObj = Obj;
    FKeyField = KeyField;
    FVersionField = VersionField;
    TStringList params;
    params.SetCommaText(FrameParams);
    // The kind is read before EDITOR is cleared; the reverse order would lose it. For
    // "EDITOR=LineCard,KIND=2" FEditorKind becomes "LineCard" and KIND=2 stays in FEditorParams.
    FEditorKind = params.Values(QStringLiteral("EDITOR"));
    params.SetValue(QStringLiteral("EDITOR"), QString());
    FEditorParams = params.CommaText();
}

TNDataSet* Tfr_List::DataSet() const
{
    return DataSource->DataSet();
}

void Tfr_List::SetReadOnly(bool value)
{
    // The base goes first because UpdateActions reads GetReadOnly().
    TStdFrame::SetReadOnly(value);
    UpdateActions();
}

void Tfr_List::UpdateActions()
{
    // Without a data set the test stops before Active() and the row actions go off, while
    // NewAction depends on the read-only state alone.
    const bool hasRow = DataSet() && DataSet()->Active() && DataSet()->RecordCount() > 0;
    NewAction->SetEnabled(!GetReadOnly());
    EditAction->SetEnabled(hasRow);   // read-only: opens the line for viewing
    NewCopyAction->SetEnabled(hasRow && !GetReadOnly());
    DeleteAction->SetEnabled(hasRow && !GetReadOnly());
}

void Tfr_List::OpenEditor(TMode Mode, const QString& DocAction, bool WithRow)
{
    TNDataSet* dataSet = DataSet();
    if (!FObj || !dataSet)
        return;
    // The data set leaves its edit state before the row is read, so the element is built from a
    // settled row.
    dataSet->CheckBrowseMode();
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement element = doc.appendChild(doc.createElement(QStringLiteral("LINE")));
    // -1 stands for "no current row"; it keeps GetXMLRow from being called on an empty data set.
    const int record = dataSet->RecordCount() > 0 ? dataSet->RecordIndex() : -1;
    if (WithRow && record >= 0)
        dataSet->DataStore()->GetXMLRow(record, element);
    if (!DocAction.isEmpty())
        element.setAttribute(QStringLiteral("DocAction"), DocAction);
    // Runs after the row's fields and DocAction are in place, so the handler sees both and may
    // replace them.
    if (OnPrepareEditorXml)
        OnPrepareEditorXml(this, element);
    // A frame named "fr_Lines" uses "fr_Lines_New" and "fr_Lines_Edit". A child still held under
    // the same name is removed before the new one is created.
    const QString name =
        Name() + (Mode == TMode::New ? QStringLiteral("_New") : QStringLiteral("_Edit"));
    FObj->RemoveChild(name);
    IClientObject* editor =
        FObj->CreateChild({FEditorKind, name, nullptr, FEditorParams, QString()});
    if (!editor)
        return;
    // Remembered before PutXML and Show, so a result reported while the editor is being shown
    // already finds its mode and record.
    FMode = Mode;
    FEditor = editor;
    FEditedRecord = Mode == TMode::Edit ? record : -1;
    editor->PutXML(element.xml());
    editor->Show();
}

void Tfr_List::EditActionExecute()
{
    if (DataSet() && DataSet()->RecordCount() > 0)
        OpenEditor(TMode::Edit, GetReadOnly() ? QStringLiteral("View") : QString(), true);
}

void Tfr_List::NewActionExecute()
{
    OpenEditor(TMode::New, QStringLiteral("Insert"), false);
}

void Tfr_List::NewCopyActionExecute()
{
    if (DataSet() && DataSet()->RecordCount() > 0)
        OpenEditor(TMode::New, QStringLiteral("InsertCopy"), true);
}

void Tfr_List::DeleteActionExecute()
{
    TNDataSet* dataSet = DataSet();
    // Tested again here because the method is public and can be called without going through the
    // action's enabled state.
    if (!dataSet || dataSet->RecordCount() == 0 || GetReadOnly())
        return;
    dataSet->Delete();
    if (OnAfterDeleteRow)
        OnAfterDeleteRow(this);
}

void Tfr_List::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                           uint16_t& Processed)
{
    TStdFrame::NotifyEvent(Sender, EventCode, Data, Processed);
    if (EventCode == NE_CHILD_RESULT && Sender && Sender == FEditor) {
        TakeResult(Sender);
        Processed = kProcessed;
    }
}

void Tfr_List::TakeResult(IClientObject* Sender)
{
    // The memory is copied and cleared before anything can return or throw. Each opening therefore
    // yields at most one change, and a repeated report from the same child no longer matches
    // FEditor in NotifyEvent.
    const TMode mode = FMode;
    const int record = FEditedRecord;
    FMode = TMode::None;
    FEditor = nullptr;
    IDocument* document = Sender->QueryDocument();
    TNDataSet* dataSet = DataSet();
    // The result of an editor opened with "View" ends here as long as the frame is still
    // read-only.
    if (!document || !dataSet || mode == TMode::None || GetReadOnly())
        return;
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(document->GetXML()) || !doc.documentElement())
        throw ENError(QStringLiteral("Редактор строки вернул неверные данные"), -1);
    TNDataStore* store = dataSet->DataStore();
    dataSet->CheckBrowseMode();
    if (mode == TMode::New) {
        const int added = store->AddXMLRow(doc.documentElement(), true);
        // AddXMLRow returns a store index while LocateByRowID takes a row id, hence the
        // conversion. The new row is located before OnAfterAddRow runs.
        dataSet->LocateByRowID(store->GetRowID(added));
        if (OnAfterAddRow)
            OnAfterAddRow(this);
    } else if (record >= 0 && record < store->GetRecordCount()) {
        // The index dates from the opening of the editor, so it is checked against the present
        // count: with 5 rows left, index 5 is dropped and no event runs.
        store->UpdateXMLRow(record, doc.documentElement(), true);
        if (OnAfterUpdateRow)
            OnAfterUpdateRow(this);
    }
}
