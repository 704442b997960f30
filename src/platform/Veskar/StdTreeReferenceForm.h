#pragma once
// The framework's tree reference window: a reference whose records the user
// sees as a tree and picks one of. It has the tree view, a tool bar with the
// standard actions, a filter panel, the OK/Cancel panel and a bevel; the data
// set `cds` over the reference's store; the NAME=VALUE parameters given to Init.
//
// The framework's protocol, which derived windows fill in:
//   RefreshTree       builds the nodes from cds (the base: by ID and PARENT_ID,
//                     the node text from CAPTION, else DESCRIPTION)
//   ApplyFilter       the filter panel's text over cds, then RefreshTree
//   InitNodesState    expands again the nodes that were expanded before the
//                     last rebuild (by their path of texts)
//   NewRecordXML      the data of a new record; true when there is one. The new
//                     action then creates the host's editor "<processor>_New"
//                     under the window's client object and hands it the element
//   DeleteRecordQuery / DeleteRecord
//                     the delete action runs DeleteRecord, and a true result
//                     reads the store again and rebuilds the tree
//   CanSelectItem     whether a node may be chosen; OK positions cds on the
//                     chosen node's record and closes the window with mrOk, and
//                     the host reads the record through GetFieldValues
// Every action's OnUpdate is bound to the virtual handler of its name, so a
// derived window's handler is the one in force at each update pass.

#include "Veskar/StdForms.h"
#include "rtl/StringList.h"
#include "tovel_lib_rt/QvTreeView.h"

#include <QStringList>
#include <vector>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolBar;
class QWidget;
class TNDataSet;

// A node of a reference tree: the record's ID and VERSION.
class TStdRefTreeNode : public TTreeNode
{
public:
    using TTreeNode::TTreeNode;
    qint64 ID = 0;
    qint64 VERSION = 0;
};

class TStdItemsTreeReferenceForm : public TStdCustomForm
{
    Q_OBJECT
public:
    explicit TStdItemsTreeReferenceForm(TComponent* owner, QWidget* parent = nullptr);
    ~TStdItemsTreeReferenceForm() override;
    QString ClassName() const override { return QStringLiteral("TStdItemsTreeReferenceForm"); }

    using TStdCustomForm::Init;
    // Name: the reference's processor name; Params: NAME=VALUE comma text;
    // Flag: the host's mode flag, kept.
    virtual void Init(const QString& Name, IClientObject* Obj, const QString& Params, int Flag);
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;

    // The parameters Init was given.
    const TStringList& Params() const { return FParams; }
    int Flag() const { return FFlag; }
    virtual QString GetProcessorName();

    // The chosen record for the host.
    // The data set's field names joined by ";" (Utils::GetFieldNames).
    virtual QString GetFieldNames();
    virtual Variant GetFieldValues(const QString& FieldName);

    virtual bool NewRecordXML(IXMLDOMElement& Element);
    virtual bool DeleteRecordQuery();
    virtual bool DeleteRecord();

    virtual bool CanSelectItem(TTreeNode* Node);
    bool CanSelectItem() { return CanSelectItem(TreeView->Selected()); }
    // Checked nodes that may be chosen (a reference opened for several records).
    virtual bool HasSelectedRows();

    virtual void RefreshTree();
    // The store read again (unless local), then RefreshTree: the refresh
    // action, a true DeleteRecord, an editor's result and the host's refresh.
    void RefreshData();
    virtual void ApplyFilter();
    virtual void InitNodesState();
    virtual void FormShow();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The host's right to change this reference (its access mode allows edits)
    // and the window not read-only.
    bool MayChangeReference();

    // Action handlers.
    virtual void OkActionExecute(TComponent* Sender);
    virtual void OkActionUpdate(TComponent* Sender);
    virtual void CancelActionExecute(TComponent* Sender);
    virtual void CloseActionExecute(TComponent* Sender);
    virtual void RefreshActionExecute(TComponent* Sender);
    virtual void EditActionExecute(TComponent* Sender);
    virtual void EditActionUpdate(TComponent* Sender);
    virtual void NewActionExecute(TComponent* Sender);
    virtual void NewActionUpdate(TComponent* Sender);
    virtual void DeleteActionExecute(TComponent* Sender);
    virtual void DeleteActionUpdate(TComponent* Sender);

    // Tree handlers.
    virtual void TreeViewChange(QObject* Sender, TTreeNode* Node);
    virtual void TreeViewCompare(QObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int& Compare);
    virtual void TreeViewCustomDrawItem(QObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw);
    virtual void TreeViewCreateNodeClass(QObject* Sender, TTreeNodeClass& NodeClass);

    // Components.
    TQvTreeView* TreeView;
    QToolBar* ToolBar;
    QWidget* pnlFilter;
    QLineEdit* edtFilter;
    QWidget* pnlButtons;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QFrame* Bevel;
    TActionList* ActionList;
    TAction* OkAction;
    TAction* CancelAction;
    TAction* CloseAction;
    TAction* RefreshAction;
    TAction* EditAction;
    TAction* NewAction;
    TAction* DeleteAction;
    TNDataSet* cds;

protected:
    void showEvent(QShowEvent* event) override;
    // Positions cds on the record of the node's ID; false when it has none.
    bool LocateNodeRecord(TTreeNode* Node);
    // The texts from the top node down to Node, joined by "\n".
    static QString NodePath(const TTreeNode* Node);
    // Remembers which nodes are expanded (RefreshTree calls it before it clears).
    void SaveNodesState();

private:
    TAction* AddAction(const char* name, const QString& caption, void (TStdItemsTreeReferenceForm::*onExecute)(TComponent*),
                       void (TStdItemsTreeReferenceForm::*onUpdate)(TComponent*));

    TStringList FParams;
    QString FProcessorName;
    int FFlag = 0;
    bool FReadOnly = false;
    QStringList FExpandedPaths;
};
