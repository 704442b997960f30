#pragma once
// The code-dictionary tree: a budget classification code dictionary (rows of
// ID, VERSION, CODE, DESCRIPTION) shown as a tree whose levels follow the
// groups of the dictionary's tree mask ("00.0.00": positions as "0", groups
// separated by "."). A code whose parent level has no record gets a grey
// virtual group node (ID -1) made from its positions. The user picks a code;
// the new action hands the host's editor a record under the selected code; the
// delete action removes a code with everything below it in one TASK request.
//
// TfrmStdCodeTree holds the behaviour; TfrmStdStringCodeTree and
// TfrmStdLongCodeTree add the CODE field (text of 15 or a 64-bit integer) and
// build the tree from it. TStdCodeReference is the non-visual reference over
// the same dictionaries.
//
// Parameters of Init: CODE (the dictionary's store name; else the processor
// name), CAPTION (the window caption and the root's text), BUDGET_ID (when
// given, the dictionary of the code dictionaries module for that budget; else
// the host's cache manager's store).

#include "Veskar/StdReferenceObject.h"
#include "Veskar/StdTreeReferenceForm.h"

#include <QHash>
#include <QVector>

class TField;

class TCodeNode : public TStdRefTreeNode
{
public:
    using TStdRefTreeNode::TStdRefTreeNode;
    // The code as the dictionary stores it, normalised by the mask; empty on the root.
    QString Code;
    // A group node made for a level the dictionary has no record of.
    bool IsVirtual = false;
};

// The mask arithmetic of the tree levels (level N is group N of the mask).
namespace CodeTreeMask {
// One mask's levels worked out once, for the many codes of a tree.
class TMaskLevels
{
public:
    explicit TMaskLevels(const QString& Mask = QString());
    void Reset(const QString& Mask);
    const QString& Mask() const { return FMask; }
    // The positions before the N-th "." (all of them when the mask has fewer).
    int PrefixLength(int Level) const;
    // The positions after the N-th "." (no cap); 0 for N = 0 or past the dots.
    int TailLength(int Level) const;
    // Code has no digit below level Level + 1.
    bool IsEmptyModule(const QString& Code, int Level) const;
    // The code's positions without separators, padded with "0" to the mask.
    QString Normalize(const QString& Code) const;

private:
    QString FMask;
    int FPositions = 0;
    QVector<int> FBefore{0, 0};
};

// The positions before the N-th "." (all of them when the mask has fewer); 0 for an empty mask.
int PrefixLength(const QString& Mask, int Level);
// A "0" for every position after the N-th "." (no cap); empty for an empty mask or N = 0.
QString ZeroTail(const QString& Mask, int Level);
// Code has no digit below level Level + 1.
bool IsEmptyModule(const QString& Code, const QString& Mask, int Level);
}

class TfrmStdCodeTree : public TStdItemsTreeReferenceForm
{
    Q_OBJECT
public:
    explicit TfrmStdCodeTree(TComponent* owner, QWidget* parent = nullptr);
    QString ClassName() const override { return QStringLiteral("TfrmStdCodeTree"); }

    using TStdItemsTreeReferenceForm::CanSelectItem;
    using TStdItemsTreeReferenceForm::Init;
    void Init(const QString& Name, IClientObject* Obj, const QString& Params, int Flag) override;
    void NotifyEvent(IClientObject* Sender, uint32_t EventCode, const Variant& Data, uint16_t& Processed) override;
    bool NewRecordXML(IXMLDOMElement& Element) override;
    bool DeleteRecord() override;
    bool DeleteRecordQuery() override;
    QString GetProcessorName() override;
    bool CanSelectItem(TTreeNode* Node) override;
    void FormShow() override;

    // The first N positions of the normalised code, N the prefix length of level max(Level, 1).
    virtual QString GetPrefix(const QString& Code, int Level, const QString& Mask);
    virtual void SetNodeProperties(TCodeNode* Node, bool IsVirtual, const QString& Code, const QString& Mask);
    // The node made for Code below Node; nullptr when Code does not belong there.
    virtual TCodeNode* Build(TCodeNode* Node, const QString& Prefix, const QString& Code, const QString& Mask);
    // The step a derived window fills in; Init runs it after the store is bound
    // and filtered, before the nodes' state is restored.
    virtual void PrepareTree() {}
    virtual void ConfigureRootNode(TCodeNode* Node);
    virtual void InternalApplyFilter();
    virtual void SetDataStoreToDataSet(const QString& BudgetID);
    virtual void SetPropMask(const QString& Mask);

    // Sets the mask; a mask that replaces another, different one rebuilds the tree.
    void SetTreeMask(const QString& Mask);
    const QString& TreeMask() const { return FTreeMask; }
    int LengthTreeMask() const { return FLengthTreeMask; }
    const QString& ZeroCode() const { return FZeroCode; }
    const QString& ClassificatorName() const { return FClassificatorName; }
    // Selects the first node in tree order whose code is Code.
    void SelectItemByCode(const QString& Code);
    // The tree over the records of cds, by their CodeField.
    void RefreshTreeByFldType(TField* CodeField);

    // Action and tree handlers.
    void EditActionUpdate(TComponent* Sender) override;
    void DeleteActionUpdate(TComponent* Sender) override;
    void TreeViewChange(QObject* Sender, TTreeNode* Node) override;
    void TreeViewCompare(QObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int& Compare) override;
    void TreeViewCustomDrawItem(QObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw) override;
    void TreeViewCreateNodeClass(QObject* Sender, TTreeNodeClass& NodeClass) override;

protected:
    TCodeNode* SelectedCode() const;

private:
    // The first child of Node that is a group for Code at the children's level.
    TCodeNode* FindGroupChild(TCodeNode* Node, const QString& Code, const QString& Mask);
    void IndexGroupChild(TCodeNode* Parent, TCodeNode* Child, const QString& Mask);
    const CodeTreeMask::TMaskLevels& LevelsOf(const QString& Mask);

    QString FSelected;
    int FLengthTreeMask = 0;
    QString FZeroCode = QStringLiteral("0");
    QString FClassificatorName;
    QString FTreeMask;
    CodeTreeMask::TMaskLevels FLevels;
    // While the tree is built: per node, its group children by prefix.
    bool FBuilding = false;
    QHash<TCodeNode*, QHash<QString, TCodeNode*>> FGroups;
};

class TStdCodeReference : public TStdReferenceObject
{
public:
    explicit TStdCodeReference(TComponent* owner = nullptr) : TStdReferenceObject(owner) {}
    QString ClassName() const override { return QStringLiteral("TStdCodeReference"); }
    // For CODE the dots go and the value is read as comma text.
    void Select(const QString& FieldName, const Variant& Value, Variant& Result) override;

protected:
    void InternalInit(const QString& InitText) override;
};
