/*
 * Shows a reference's records as a tree and lets the user pick, filter, edit, create or delete
 * them. The data set cds is the source of everything: a refresh or a filter change ends in
 * RefreshTree, which throws all nodes away and builds them again from the rows. Nodes carry only
 * ID and VERSION, so a choice is turned back into a row by locating its ID before the host reads
 * field values. Editors are separate client objects whose results come back through NotifyEvent
 * and cause a new read of the data.
 */
#include "Veskar/StdTreeReferenceForm.h"

#include "Brondal/DataSetUtils.h"
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Utils.h"
#include "Veskar/SysDM.h"
#include "services/Guard.h"
#include "services/ModalRunner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

TStdItemsTreeReferenceForm::TStdItemsTreeReferenceForm(TComponent* owner, QWidget* parent)
    : TStdCustomForm(owner, parent)
{
    // Created before the actions, because AddAction attaches each of them to this list.
    ActionList = new TActionList(this);
    ActionList->SetName(QStringLiteral("ActionList"));
    OkAction = AddAction("OkAction", QStringLiteral("OK"), &TStdItemsTreeReferenceForm::OkActionExecute,
                         &TStdItemsTreeReferenceForm::OkActionUpdate);
    CancelAction = AddAction("CancelAction", QStringLiteral("Отмена"), &TStdItemsTreeReferenceForm::CancelActionExecute, nullptr);
    CloseAction = AddAction("CloseAction", QStringLiteral("Закрыть"), &TStdItemsTreeReferenceForm::CloseActionExecute, nullptr);
    RefreshAction = AddAction("RefreshAction", QStringLiteral("Обновить"),
                              &TStdItemsTreeReferenceForm::RefreshActionExecute, nullptr);
    EditAction = AddAction("EditAction", QStringLiteral("Редактировать"), &TStdItemsTreeReferenceForm::EditActionExecute,
                           &TStdItemsTreeReferenceForm::EditActionUpdate);
    NewAction = AddAction("NewAction", QStringLiteral("Создать"), &TStdItemsTreeReferenceForm::NewActionExecute,
                          &TStdItemsTreeReferenceForm::NewActionUpdate);
    DeleteAction = AddAction("DeleteAction", QStringLiteral("Удалить"), &TStdItemsTreeReferenceForm::DeleteActionExecute,
                             &TStdItemsTreeReferenceForm::DeleteActionUpdate);

    cds = new TNDataSet(this);
    cds->SetName(QStringLiteral("cds"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    for (TAction* action : {RefreshAction, NewAction, EditAction, DeleteAction, CloseAction}) {
        auto* qaction = ToolBar->addAction(action->Caption());
        new TActionLink(action, qaction, false);
    }
    layout->addWidget(ToolBar);

    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto* filterLayout = new QHBoxLayout(pnlFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    edtFilter = new QLineEdit(pnlFilter);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Фильтр"));
    filterLayout->addWidget(edtFilter);
    // The filter runs on Enter and not at each keystroke, since each run rebuilds the whole tree.
    connect(edtFilter, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { ApplyFilter(); }); });
    layout->addWidget(pnlFilter);

    TreeView = new TQvTreeView(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    // The tree's events go through lambdas that call virtual methods, so a derived window changes
    // the behaviour by overriding and need not assign the events again.
    TreeView->OnChange = [this](QObject* sender, TTreeNode* node) { TreeViewChange(sender, node); };
    TreeView->OnCompare = [this](QObject* sender, TTreeNode* a, TTreeNode* b, int& compare) {
        TreeViewCompare(sender, a, b, compare);
    };
    TreeView->OnCustomDrawItem = [this](QObject* sender, TTreeNode* node, TCustomDrawState state, bool& defaultDraw) {
        TreeViewCustomDrawItem(sender, node, state, defaultDraw);
    };
    // Has to be set before the first node is added: RefreshTree casts new nodes to TStdRefTreeNode
    // without a check.
    TreeView->OnCreateNodeClass = [this](QObject* sender, TTreeNodeClass& nodeClass) {
        TreeViewCreateNodeClass(sender, nodeClass);
    };
    layout->addWidget(TreeView, 1);

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(Bevel);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    btnOk = new QPushButton(pnlButtons);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    new TButtonActionLink(OkAction, btnOk);
    btnCancel = new QPushButton(pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    new TButtonActionLink(CancelAction, btnCancel);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addWidget(pnlButtons);
}

TStdItemsTreeReferenceForm::~TStdItemsTreeReferenceForm()
{
    // The nodes go before the data set and the actions their handlers read.
    TreeView->OnChange = nullptr;
    // With OnChange already cleared, removing the nodes cannot call TreeViewChange on a window
    // that is being destroyed.
    TreeView->Items()->Clear();
}

TAction* TStdItemsTreeReferenceForm::AddAction(const char* name, const QString& caption,
                                               void (TStdItemsTreeReferenceForm::*onExecute)(TComponent*),
                                               void (TStdItemsTreeReferenceForm::*onUpdate)(TComponent*))
{
    auto* action = new TAction(this);
    action->SetName(QString::fromLatin1(name));
    action->SetCaption(caption);
    action->SetActionList(ActionList);
    // Bound through the virtual table: a derived window's handler runs.
    if (onExecute)
        action->OnExecute = [this, onExecute](TComponent* sender) { (this->*onExecute)(sender); };
    // Actions passed nullptr here, such as Cancel and Refresh, get no update handler, so no code
    // here switches them on or off.
    if (onUpdate)
        action->OnUpdate = [this, onUpdate](TComponent* sender) { (this->*onUpdate)(sender); };
    return action;
}

void TStdItemsTreeReferenceForm::Init(const QString& Name, IClientObject* Obj, const QString& Params, int Flag)
{
    // The base receives the raw text, and the same text is parsed below for Params(). No nodes are
    // built in this method; that waits for RefreshTree.
    TStdCustomForm::Init(Obj, Params);
    FProcessorName = Name;
    FFlag = Flag;
    FParams.SetCommaText(Params);
}

void TStdItemsTreeReferenceForm::NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data,
                                             uint16_t& Processed)
{
    // The base goes first, and an event it marks as processed causes no refresh here.
    TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Processed);
    if (Processed)
        return;
    // An editor the window opened reports back, or the host asks for a refresh.
    if ((EventCode == NE_CHILD_RESULT && Sender && Sender->QueryDocument()) || EventCode == NE_REFRESH) {
        RefreshData();
        Processed = kProcessed;
    }
}

QString TStdItemsTreeReferenceForm::GetProcessorName() { return FProcessorName; }

QString TStdItemsTreeReferenceForm::GetFieldNames() { return Utils::GetFieldNames(cds); }

// Reads the current row of cds, not the selected node, so the row must be located first, as
// OkActionExecute does. An unknown field, a closed data set or an empty one gives Null.
Variant TStdItemsTreeReferenceForm::GetFieldValues(const QString& FieldName)
{
    TField* field = cds->FindField(FieldName);
    return field && cds->Active() && !cds->IsEmpty() ? field->Value() : Variant::Null();
}

// The base has no data for a new record, and false makes NewActionExecute stop before it creates
// an editor.
bool TStdItemsTreeReferenceForm::NewRecordXML(IXMLDOMElement&) { return false; }

// Without a selected node the answer is false and no question appears. DeleteActionExecute goes
// straight to DeleteRecord, so an override that wants the question calls this itself.
bool TStdItemsTreeReferenceForm::DeleteRecordQuery()
{
    TTreeNode* node = TreeView->Selected();
    return node && Utils::ShowMessage(QStringLiteral("Удалить запись \"%1\"?").arg(node->Text()), 0x31) == IDOK;
}

bool TStdItemsTreeReferenceForm::DeleteRecord() { return false; }

bool TStdItemsTreeReferenceForm::CanSelectItem(TTreeNode* Node) { return Node != nullptr; }

// Check marks count only while the tree shows check boxes, and a checked node that CanSelectItem
// refuses does not count. One match is enough.
bool TStdItemsTreeReferenceForm::HasSelectedRows()
{
    if (!TreeView->Checkboxes())
        return false;
    for (TTreeNode* node : *TreeView->Items())
        if (node->Checked() && CanSelectItem(node))
            return true;
    return false;
}

void TStdItemsTreeReferenceForm::RefreshTree()
{
    // Must come before Clear, since the expanded paths are read from the old nodes.
    SaveNodesState();
    if (!cds->Active())
        cds->Open();
    TTreeNodes* items = TreeView->Items();
    TField* idField = cds->FindField(QStringLiteral("ID"));
    TField* versionField = cds->FindField(QStringLiteral("VERSION"));
    TField* parentField = cds->FindField(QStringLiteral("PARENT_ID"));
    TField* textField = cds->FindField(QStringLiteral("CAPTION"));
    if (!textField)
        textField = cds->FindField(QStringLiteral("DESCRIPTION"));
    items->BeginUpdate();
    try {
        items->Clear();
        // Parents may come after their children: place every record once its
        // parent is there, in one pass plus one for the waiting ones.
        QHash<qint64, TTreeNode*> byId;
        // Holds the nodes with a non-null parent ID until all rows have a node. For rows 1 (no
        // parent), 3 (parent 2) and 2 (parent 1), all start at the top level; then 3 moves under
        // 2, and 2 moves under 1 with its child.
        std::vector<std::pair<qint64, TTreeNode*>> waiting;
        for (int row = 0; row < cds->RecordCount(); ++row) {
            const qint64 id = idField ? cds->RowValue(row, idField).ToInt64Def(0) : 0;
            auto* node = static_cast<TStdRefTreeNode*>(
                items->AddChild(nullptr, textField ? cds->RowDisplayText(row, textField) : QString::number(id)));
            node->ID = id;
            node->VERSION = versionField ? cds->RowValue(row, versionField).ToInt64Def(0) : 0;
            // A later row with the same ID replaces the earlier one in the map, so children attach
            // to the later node; both nodes stay in the tree.
            byId.insert(id, node);
            const Variant parent = parentField ? cds->RowValue(row, parentField) : Variant::Null();
            if (!parent.IsNull())
                waiting.emplace_back(parent.ToInt64Def(0), node);
        }
        for (const auto& [parentId, node] : waiting) {
            TTreeNode* parent = byId.value(parentId);
            // A node whose parent is unknown, or is the node itself, stays at the top level. The
            // last test prevents loops: if 4 names 5 and 5 names 4, then 4 moves under 5, and 5
            // stays where it is because 4 is already below it.
            if (parent && parent != node && !parent->HasAsParent(node))
                node->MoveTo(parent, naAddChild);
        }
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, so a failure while building ends the update before
        // it is passed on.
        items->EndUpdate();
        throw;
    }
    items->EndUpdate();
    // Runs after the moves, because a node's path and its children are final only then.
    InitNodesState();
}

void TStdItemsTreeReferenceForm::ApplyFilter()
{
    const QString text = edtFilter->text().trimmed();
    if (text.isEmpty()) {
        cds->OnFilterRecord = nullptr;
        cds->SetFiltered(false);
    } else {
        // The text is captured by value, so further typing has no effect until the next Enter. A
        // record passes when the display text of at least one field contains it, in either case;
        // "iv" finds "River".
        cds->OnFilterRecord = [text](TNDataSet* dataSet, bool& accept) {
            accept = false;
            for (int i = 0; i < dataSet->FieldCount() && !accept; ++i)
                accept = dataSet->Fields(i)->DisplayText().contains(text, Qt::CaseInsensitive);
        };
        cds->SetFiltered(true);
    }
    RefreshTree();
}

// A node "B" under "A" gives "A" and "B" joined by a line break. Paths hold texts, not IDs: a
// renamed node is no longer recognised, and siblings with equal texts share one path.
QString TStdItemsTreeReferenceForm::NodePath(const TTreeNode* Node)
{
    QStringList texts;
    for (const TTreeNode* n = Node; n; n = n->Parent())
        texts.prepend(n->Text());
    return texts.join(QLatin1Char('\n'));
}

void TStdItemsTreeReferenceForm::SaveNodesState()
{
    // An empty tree keeps the paths remembered earlier, so the expansion survives a rebuild that
    // gave no nodes.
    if (TreeView->Items()->Count() == 0)
        return;
    FExpandedPaths.clear();
    for (TTreeNode* node : *TreeView->Items())
        if (node->Expanded() && node->HasChildren())
            FExpandedPaths << NodePath(node);
}

void TStdItemsTreeReferenceForm::InitNodesState()
{
    if (FExpandedPaths.isEmpty())
        return;
    const QSet<QString> expanded(FExpandedPaths.cbegin(), FExpandedPaths.cend());
    // Nodes that have lost their children are skipped. Remembered paths that match no node are
    // ignored.
    for (TTreeNode* node : *TreeView->Items())
        if (node->HasChildren() && expanded.contains(NodePath(node)))
            node->SetExpanded(true);
}

void TStdItemsTreeReferenceForm::FormShow() {}

// Qt also sends show events when a minimised window is restored, so a FormShow override can run
// more than once.
void TStdItemsTreeReferenceForm::showEvent(QShowEvent* event)
{
    TStdCustomForm::showEvent(event);
    runGuarded([this] { FormShow(); });
}

// A read-only window refuses before the access mode is asked for. Of the modes, just ramFull and
// ramEdit allow changes.
bool TStdItemsTreeReferenceForm::MayChangeReference()
{
    if (FReadOnly)
        return false;
    const TReferenceAccessMode mode = SysDM->GetReferenceAccessMode(GetProcessorName());
    return mode == TReferenceAccessMode::ramFull || mode == TReferenceAccessMode::ramEdit;
}

bool TStdItemsTreeReferenceForm::LocateNodeRecord(TTreeNode* Node)
{
    // The cast gives null for a null node as well as for one of another class, so callers may pass
    // Selected() without checking it.
    auto* node = dynamic_cast<TStdRefTreeNode*>(Node);
    if (!node || !cds->Active())
        return false;
    return cds->Locate(QStringLiteral("ID"), Variant(node->ID));
}

void TStdItemsTreeReferenceForm::OkActionExecute(TComponent*)
{
    if (!CanSelectItem() && !HasSelectedRows())
        return;
    // The row is set before the window closes, because the host then reads it through
    // GetFieldValues. When nodes are only checked and none is selected, cds stays on its present
    // row.
    LocateNodeRecord(TreeView->Selected());
    SetModalResult(mrOk);
}

void TStdItemsTreeReferenceForm::OkActionUpdate(TComponent*)
{
    OkAction->SetEnabled(!FReadOnly && (CanSelectItem() || HasSelectedRows()));
}

void TStdItemsTreeReferenceForm::CancelActionExecute(TComponent*) { SetModalResult(mrCancel); }

void TStdItemsTreeReferenceForm::CloseActionExecute(TComponent*)
{
    // Set before close(), so a host that looks at the result sees a cancel.
    SetModalResult(mrCancel);
    close();
}

void TStdItemsTreeReferenceForm::RefreshData()
{
    // The fetch comes first because RefreshTree only reads what cds already holds.
    if (TNDataStore* store = cds->DataStore(); store && !store->IsLocal())
        store->Refetch();
    RefreshTree();
}

void TStdItemsTreeReferenceForm::RefreshActionExecute(TComponent*) { RefreshData(); }

void TStdItemsTreeReferenceForm::EditActionExecute(TComponent*)
{
    auto* node = dynamic_cast<TStdRefTreeNode*>(TreeView->Selected());
    IClientObject* obj = GetObj();
    if (!node || !obj)
        return;
    TClientObjectCreate args;
    args.Kind = GetProcessorName();
    args.Name = GetProcessorName() + QStringLiteral("_Edit");
    // The editor finds its record through these parameters, for example "ID=12,VERSION=3".
    args.Params = QStringLiteral("ID=%1,VERSION=%2").arg(node->ID).arg(node->VERSION);
    if (IClientObject* editor = obj->CreateChild(args))
        editor->Show();
}

void TStdItemsTreeReferenceForm::EditActionUpdate(TComponent*)
{
    // Depends on the selection alone; unlike New and Delete, it does not ask MayChangeReference.
    EditAction->SetEnabled(TreeView->Selected() != nullptr);
}

void TStdItemsTreeReferenceForm::NewActionExecute(TComponent*)
{
    IXMLDOMDocument doc = NewDocument();
    // An XML element needs a name, so "DATA" stands in when the processor name is empty.
    IXMLDOMElement element = doc.appendChild(doc.createElement(GetProcessorName().isEmpty() ? QStringLiteral("DATA")
                                                                                            : GetProcessorName()));
    if (!NewRecordXML(element))
        return;
    IClientObject* obj = GetObj();
    if (!obj)
        return;
    TClientObjectCreate args;
    args.Kind = GetProcessorName();
    args.Name = GetProcessorName() + QStringLiteral("_New");
    if (IClientObject* editor = obj->CreateChild(args)) {
        // The data is handed over before Show, so the editor already has it when it appears.
        editor->PutXML(element.xml());
        editor->Show();
    }
}

void TStdItemsTreeReferenceForm::NewActionUpdate(TComponent*)
{
    NewAction->SetEnabled(MayChangeReference());
}

void TStdItemsTreeReferenceForm::DeleteActionExecute(TComponent*)
{
    // A false result, such as from an override whose question was declined, leaves the tree
    // untouched.
    if (DeleteRecord())
        RefreshData();
}

void TStdItemsTreeReferenceForm::DeleteActionUpdate(TComponent*)
{
    DeleteAction->SetEnabled(MayChangeReference() && TreeView->Selected() != nullptr);
}

void TStdItemsTreeReferenceForm::TreeViewChange(QObject*, TTreeNode*) {}

void TStdItemsTreeReferenceForm::TreeViewCompare(QObject*, TTreeNode* Node1, TTreeNode* Node2, int& Compare)
{
    // Compares by character code, case-sensitively and without the locale's rules, so "B" sorts
    // before "a".
    Compare = QString::compare(Node1->Text(), Node2->Text());
}

void TStdItemsTreeReferenceForm::TreeViewCustomDrawItem(QObject*, TTreeNode*, TCustomDrawState, bool&) {}

void TStdItemsTreeReferenceForm::TreeViewCreateNodeClass(QObject*, TTreeNodeClass& NodeClass)
{
    // An override should name a class derived from TStdRefTreeNode, as RefreshTree writes ID and
    // VERSION into each node it creates.
    NodeClass = NodeClassOf<TStdRefTreeNode>();
}
