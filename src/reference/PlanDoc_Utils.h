#pragma once
// The estimate blank's rule model (TRule, TRuleList, TBlank) and the small
// routines the planning windows share.
//
// A rule holds one mask per classification segment (see
// Quarn2Veskar/Budgetcodeutils.h for the code-mask grammar): "*" a free
// position, "-" an absent level, any other character a fixed position; the
// recipient and the purposeful grant use the same three kinds (0 "*", 1 "-",
// 2 one given id). Relations between two rules, "A to B" = A.CompareTo(B):
// 2 equal, 1 A contains B, -1 A lies in B, 0 disjoint, 3 intersecting.

#include "rtl/Currency.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"
#include "xml/XmlDom.h"
#include "Quarn2Veskar/Expressions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class TAbstractValueAccessor;
class TComponent;
class TDBReferenceEdit;
class TField;
class TNDataSet;
class TCustomReferenceEdit;
class TRuleList;

// An expression that shows an expenditure obligation (direction): the value
// of its field, an id or a comma list of ids, as DirectionEditRefToEdit
// writes it; Null or empty text gives empty text.
class TDirectionExpression : public TFieldValueExpression
{
public:
    using TFieldValueExpression::TFieldValueExpression;
    Variant Evaluate(TAbstractValueAccessor* Accessor, int RowID) override;
};

// The edit mode of the expense budget lines grid.
enum TEditMode : quint8 { emNone = 0, emDistrib = 1, emAss = 2, emLim = 3, emExpCash = 4, emExpAssignment = 5 };

class TRule
{
public:
    // A rule with the empty mask of every segment of "#EXPENSE_KBK_ONLY".
    explicit TRule(qint64 RowID = -1);
    ~TRule();
    TRule(const TRule&) = delete;
    TRule& operator=(const TRule&) = delete;

    qint64 RowID() const { return FRowID; }
    void SetRowID(qint64 Value) { FRowID = Value; }
    TRuleList* Children() const { return FChildren; }
    // Plain write: the old list is not freed.
    void SetChildren(TRuleList* Value) { FChildren = Value; }
    // The list that holds the rule (set by TRuleList::AddItem); nullptr when none.
    TRuleList* Parent() const { return FParent; }

    // Frees every nested rule.
    void Clear();

    int CompareTo(const TRule* Rule) const;
    // Whether ChildRule is no less detailed than this rule.
    bool CompareDetail(const TRule* ChildRule) const;
    // Whether the budget line held in Rule (AssignFromBudgetLineXML) fits this rule.
    bool Accept(const TRule* Rule) const;

    // Writes the rule's fixed values into a line.
    void ForceRow(TAbstractValueAccessor* Accessor) const;
    void ForceXMLRow(const IXMLDOMElement& xml) const;
    // ForceXMLRow on every descendant element named TagName.
    void ForceXML(const IXMLDOMElement& xml, const QString& TagName) const;

    // The edit mask of a code editor of aFieldName under this rule; CanEdit
    // tells whether any position is free.
    QString MakeEditMask(const QString& aFieldName, bool& CanEdit) const;
    // The conversion hook of a code editor under this rule.
    void CodeEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference) const;

    QString AsString() const;
    QString GetRecipientMask() const;
    QString GetPurposefulgrantMask() const;

    // Caption, kinds, ids, KBKFields and Coords; RowID, children, parent,
    // default grant and flags stay.
    void Assign(const TRule* Rule);

    void AssignToXml(IXMLDOMElement Elem) const;
    void AssignFromXml(const IXMLDOMElement& Elem);
    void AssignFromBudgetLineXML(const IXMLDOMElement& Elem);
    // The same over a line held anywhere (a store row, a data set).
    void AssignFromBudgetLine(TAbstractValueAccessor* Line);

    // Coords of a field name ("KFSR_CODE") / of a mask attribute name ("KFSR_MASK").
    QString GetMaskForField(const QString& aFieldName) const;
    QString GetMaskByName(const QString& aMaskFieldName) const;
    qint64 GetDefPurposefulGrantId() const { return FDefPurposefulGrantId; }

    // Segment field = mask, one entry per field of KBKFields.
    TStringList Coords;
    int Recipient_kind = 0;
    Variant Recipient_id;
    int Purposefulgrant_kind = 0;
    Variant Purposefulgrant_id;
    QString Caption;
    // The segment code fields, in profile order.
    TStringList KBKFields;
    bool HasIntersection = false;
    bool HasEqualsRules = false;

private:
    friend class TRuleList;
    friend class TAcceptingRuleIndex;
    // Accept over a line given by its segment codes, in KBKFields order.
    bool AcceptLine(const QStringView* Codes, const Variant& RecipientId, const Variant& GrantId) const;
    // The mask of field F at the position it has in KBKFields order (no copy).
    QStringView CoordView(int Hint, const QString& Field) const;

    qint64 FRowID = -1;
    TRuleList* FChildren = nullptr;
    TRuleList* FParent = nullptr;
    qint64 FDefPurposefulGrantId = 0;
};

// One level of a rule tree; owns its rules.
class TRuleList
{
public:
    TRuleList() = default;
    ~TRuleList();
    TRuleList(const TRuleList&) = delete;
    TRuleList& operator=(const TRuleList&) = delete;

    int Count() const { return int(FItems.size()); }
    TRule* GetRule(int Index) const { return FItems.at(size_t(Index)); }
    // Plain write: the rule's parent is not touched, the old rule not freed.
    void SetRule(int Index, TRule* Rule) { FItems.at(size_t(Index)) = Rule; }
    TRule* operator[](int Index) const { return GetRule(Index); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    int IndexOf(const TRule* Rule) const;
    // Entry removal; the rule is not freed.
    void Delete(int Index);
    int Remove(const TRule* Rule);

    // Appends Item and makes this list its parent; returns its index.
    int AddItem(TRule* Item);
    // Places Item in the subtree of this level. A refusal (an intersecting rule
    // with CanCross false) raises and leaves the tree as it was.
    int AddToTree(TRule* Item, bool CanCross);
    // Where Item would go (CompResult: the relation code), without moving any
    // rule; sets the equal and intersection flags it meets.
    TRule* CanInsertToTree(TRule* Item, int& CompResult);
    // Checks a rule against the upper estimate's blank (this is its root level).
    bool CheckDetailRule(const TRule* ChildRule, bool RaiseException) const;
    // The deepest rule that contains or equals R / that accepts the line rule R.
    TRule* GetOuterRule(const TRule* R) const;
    TRule* GetAcceptingRule(const TRule* R) const;
    // Takes Item out of the subtree (not freed) and re-places its children.
    bool RemoveRule(TRule* Item);
    // Frees every rule.
    void Clear();

private:
    std::vector<TRule*> FItems;
};

// GetAcceptingRule of one rule tree for many lines. The rules are taken in the
// order that search meets them (children before their parent, list order
// kept) and filed by the fixed start of the most varied segment's mask, so a
// line is checked only against the rules whose start its code carries; the
// first of them that accepts it is the rule GetAcceptingRule gives. The tree
// must stay as it is while the index is used.
class TAcceptingRuleIndex
{
public:
    explicit TAcceptingRuleIndex(const TRuleList* Rules);
    TAcceptingRuleIndex(const TAcceptingRuleIndex&) = delete;
    TAcceptingRuleIndex& operator=(const TAcceptingRuleIndex&) = delete;

    // The rule that accepts the budget line (read as AssignFromBudgetLine
    // reads it); nullptr when none does.
    const TRule* Find(const IXMLDOMElement& Line);
    const TRule* Find(TAbstractValueAccessor* Line);

private:
    const TRuleList* FRules;
    std::vector<const TRule*> FOrder;
    // False when the rules differ in their segments: every line then goes
    // through GetAcceptingRule.
    bool FIndexed = true;
    int FKeyField = -1;
    // Fixed start of the key segment's mask -> positions in FOrder, ascending.
    QHash<QString, std::vector<int>> FByStart;
    std::vector<qsizetype> FStartLengths;   // the lengths of those starts, ascending
    // Per segment: its field, code mask and the code of an empty line; the line's codes.
    QStringList FFields, FCodeMasks, FEmptyCodes;
    std::vector<QString> FCodes;
    std::vector<QStringView> FCodeViews;
    TRule FLine;   // the line, for the rules GetAcceptingRule walks
};

class TBlank
{
public:
    TBlank();
    ~TBlank();
    TBlank(const TBlank&) = delete;
    TBlank& operator=(const TBlank&) = delete;

    TRuleList* Rules() const { return FRules; }
    // Plain write: the old list is not freed.
    void SetRules(TRuleList* Value) { FRules = Value; }
    bool Loaded() const { return FLoaded; }
    void SetLoaded(bool Value) { FLoaded = Value; }

    // Replaces the rules by the rule elements of BlankElem.
    void XmlToTree(const IXMLDOMElement& BlankElem);
    // Appends one "ESTBLANK" element per rule, parents first, to the root of
    // BlankElem's document.
    void TreeToXml(const IXMLDOMElement& BlankElem) const;
    // Places Rule; an equal or intersecting rule raises unless AllowInvalid.
    // A refusal leaves Rule unplaced and the tree as it was. Always false.
    bool AddToTree_Check(TRule* Rule, bool AllowInvalid);
    TRule* GetOuterRule(const TRule* Rule) const { return FRules->GetOuterRule(Rule); }
    TRule* GetRuleByID(qint64 RowID) const;
    // Appends every rule, level by level; aRules is expected empty.
    void GetAllRules(std::vector<TRule*>& aRules) const;
    // CR LF and the text of each flagged rule among the children of Rule (the
    // root level when nullptr); with NewRule, only those whose relation to it
    // is 3 (intersections) or 2 (equal rules).
    QString GetInterSectionRulesString(const TRule* Rule, const TRule* NewRule = nullptr) const;
    QString GetEqualRulesString(const TRule* Rule, const TRule* NewRule = nullptr) const;

private:
    TRuleList* FRules;
    bool FLoaded = false;
};

namespace PlanDoc_Utils {

// Kind of one mask character: 0 "*", 1 "-", 2 fixed.
int MaskCharKind(QChar C);
// Relation of two characters (or recipients, or grants) by their kinds and values.
int MaskCharRelation(int kA, int kB, QChar A, QChar B);
int MaskCharRelation(int kA, int kB, const Variant& A, const Variant& B);
// Folds relation R into Acc; true when the fold is decided (stop).
bool MergeRelation(int& Acc, int R);
// Relation of mask A to mask B (trimmed, the shorter left-padded with "0").
int CompareCodeMasks(QStringView A, QStringView B);

// The estimate's XML read from the server; Version is not used.
IXMLDOMElement LoadEstimate(qint64 ID, Currency Version = Currency());

// The current row's REQUEST_FLAG is above 0 / its REQUEST_FLAG_LIM holds the
// term text; false without a store, a field or the row in the store.
bool HasNewRequestLine(TNDataSet* DataSet);
bool HasRequestTerm(const QString& Term, TNDataSet* DataSet);
// The element's REQUEST_FLAG is above 0.
bool IsRequestLine(const IXMLDOMElement& Element);

// Caption of an amount field, or DefaultCaption.
QString GetFieldCaption(const QString& FieldName, const QString& DefaultCaption);
// The value's text, trimmed, is empty (Null and unassigned count as empty).
bool VarIsEmptyStr(const Variant& Value);
// Locks or frees a purposeful-grant editor under a rule (nullptr: no rule)
// and fills its field with the grant the rule fixes.
void SetGroupPurposefulgrantMask(const TRule* Rule, TDBReferenceEdit* Edit, bool aIsReadOnly);
// Dotted names from the outermost owner down to the component.
QString GetOwnerPath(const TComponent* Component);
// Equal-length match in which Wildcard stands for any one character.
bool MatchStr(const QString& Value, const QString& Mask, QChar Wildcard);

// Planning periods over ExpenseDM's term data set, walked in "TERM_START;ID"
// order. GetCurrentTerm: the code of the last period starting on or before
// Date; 0 when none. SetCurrentTerm selects in Combo (each item's data, under
// Qt::UserRole, is its term code) the last item, or else the item (index 1 or
// more) captioned as the first following period the combo holds, and returns
// the selected item's term code; an empty combo selects nothing and gives 0.
int GetCurrentTerm(TDateTime Date);
int SetCurrentTerm(QComboBox* Combo, TDateTime Date);

// Law acts (PlanningDM's cdsPlLawAct), found by the id in LawActField.
// GetAct_Number: the act's number; empty when there is no such act.
QString GetAct_Number(const TField* LawActField);
// Writes the act's date into DateField, or clears it when the act has none.
void GetAct_Date(const TField* LawActField, TField* DateField);
// Display text of a law-act reference value (one id or a comma list):
// "№<number> от dd.mm.yyyy" per act, joined by commas; an id without an act
// keeps its text. Nothing happens when ToReference is true or KeyValue is Null.
void LawActEditRefToEdit(const Variant& KeyValue, Variant& LookupResult, bool ToReference);
// The editor's conversion hook: the same over the editor's key value.
void LawActEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);

// Directions (cdsPlDirection) with their permissions (cdsPlPermission).
// The permission's code and its caption in double quotes; the field's own
// text when Describe is false or the field is empty.
QString GetDirectionDescription(const TField* Field, bool Describe);
// As GetDirectionDescription, but a row's own DIRECTION_DATA field wins.
QString GetDirectionCaption(const TField* Field, bool Describe);
// Display text of a direction reference value (one id or a comma list); a
// direction not yet read makes cdsPlDirection read again, once per call.
void DirectionEditRefToEdit(const Variant& KeyValue, Variant& LookupResult, bool ToReference);
// The editor's conversion hook. On commit, a text left as shown stands for
// the editor's current directions, given by its lookup-result field.
void DirectionEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);

}
