#include "reference/PlanDoc_Utils.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Budgtreeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Quarn2Veskar/Expressions.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/Std_dm.h"
#include "Veskar/SysDM.h"
#include "rtl/Component.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <deque>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString StripFirstCode(const QString& FieldName)
{
    QString result = FieldName;
    const int at = result.indexOf(QLatin1String("_CODE"));
    if (at >= 0)
        result.remove(at, 5);
    return result;
}

QString ReplaceFirst(const QString& Text, QLatin1String From, QLatin1String To)
{
    QString result = Text;
    const int at = result.indexOf(From);
    if (at >= 0)
        result.replace(at, From.size(), To);
    return result;
}

QString MaskAttributeName(const QString& FieldName)
{
    return ReplaceFirst(FieldName, QLatin1String("_CODE"), QLatin1String("_MASK"));
}

QString EmptyMaskOfField(const QString& FieldName)
{
    return Budgtreeutils::GetEmptyMask(Budgetcodeutils::GetCodeMask(StripFirstCode(FieldName)));
}

// Blanks and control characters off both ends, as the host's Trim does.
QStringView TrimView(QStringView Text)
{
    qsizetype begin = 0;
    qsizetype end = Text.size();
    while (begin < end && Text[begin] <= QLatin1Char(' '))
        ++begin;
    while (end > begin && Text[end - 1] <= QLatin1Char(' '))
        --end;
    return Text.mid(begin, end - begin);
}

// Null, or an id equal to 0 by the id rule.
bool IsNullOrZero(const Variant& Id)
{
    qint64 value = 0;
    return VarIsNull(Id) || (Id.TryToInt64(value) && value == 0);
}

// A mask walk: success at the first "*" or "-" or at the mask's end; a fixed
// position needs the same character in the code.
bool CodeMatchesMask(QStringView Mask, QStringView Code)
{
    for (qsizetype i = 0; i < Mask.size(); ++i) {
        const QChar c = Mask[i];
        if (c == QLatin1Char('*') || c == QLatin1Char('-'))
            return true;
        if (i >= Code.size() || Code[i] != c)
            return false;
    }
    return true;
}

// Where the child leaves its first position free, against the upper rule.
int FirstFreePosition(QStringView Mask)
{
    const QStringView trimmed = TrimView(Mask);
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (trimmed[i] == QLatin1Char('*') || trimmed[i] == QLatin1Char('-'))
            return int(i) + 1;
    return int(trimmed.size()) + 1;
}

void SetCoord(TStringList& Coords, const QString& Field, const QString& Mask)
{
    const int index = Coords.IndexOfName(Field);
    const QString line = Field + QLatin1Char('=') + Mask;
    if (index >= 0)
        Coords.SetStrings(index, line);
    else
        Coords.Add(line);
}

QString RuleIntersectsMessage(const TRule* Item, const TRule* Other)
{
    return QStringLiteral("Правило бланка: ") + CRLF + Item->AsString() + CRLF
         + QStringLiteral("пересекается с правилом: ") + CRLF + Other->AsString();
}

// ---- placement of a rule in a level --------------------------------------
// AddToTree runs over the real lists, or over a shadow copy of a subtree on
// which the moves of rules under a new wider rule are tried before any is
// made, so that a refused add leaves the tree as it was.

struct TShadowNode
{
    TRule* Rule;
    std::vector<TShadowNode*> Children;
};

struct TShadowTree
{
    using Node = TShadowNode*;
    using Level = std::vector<TShadowNode*>;

    std::deque<TShadowNode> Pool;

    Node Copy(TRule* Rule)
    {
        Pool.push_back(TShadowNode{Rule, {}});
        Node node = &Pool.back();
        for (TRule* child : *Rule->Children())
            node->Children.push_back(Copy(child));
        return node;
    }

    static TRule* RuleOf(Node N) { return N->Rule; }
    static int Count(const Level& L) { return int(L.size()); }
    static Node At(const Level& L, int I) { return L[size_t(I)]; }
    static Level& Children(Node N) { return N->Children; }
    static void Append(Level& L, Node N) { L.push_back(N); }
    static void Remove(Level& L, Node N) { L.erase(std::find(L.begin(), L.end(), N)); }
    // The shadow is the trial itself.
    void TryMoves(Node, const std::vector<Node>&, bool) {}
};

struct TRealTree
{
    using Node = TRule*;
    using Level = TRuleList;

    static TRule* RuleOf(Node N) { return N; }
    static int Count(const Level& L) { return L.Count(); }
    static Node At(const Level& L, int I) { return L.GetRule(I); }
    static Level& Children(Node N) { return *N->Children(); }
    static void Append(Level& L, Node N) { L.AddItem(N); }
    static void Remove(Level& L, Node N) { L.Remove(N); }
    void TryMoves(Node Item, const std::vector<Node>& Inside, bool CanCross);

    bool Checked = false;   // the moves of this add were tried already
};

template <class Tree>
void PlaceInLevel(Tree& T, typename Tree::Level& L, typename Tree::Node Item, bool CanCross)
{
    if (Tree::Count(L) == 0) {
        Tree::Append(L, Item);
        return;
    }
    TRule* item = Tree::RuleOf(Item);
    for (int i = 0; i < Tree::Count(L); ++i) {
        TRule* r = Tree::RuleOf(Tree::At(L, i));
        if (r->RowID() == item->RowID() || r->CompareTo(item) != 3)
            continue;
        if (!CanCross)
            throw Exception(RuleIntersectsMessage(item, r));
        r->HasIntersection = true;
        item->HasIntersection = true;
    }
    std::vector<typename Tree::Node> inside;
    for (int i = 0; i < Tree::Count(L); ++i) {
        const typename Tree::Node node = Tree::At(L, i);
        const int relation = Tree::RuleOf(node)->CompareTo(item);
        if (relation == -1) {
            inside.push_back(node);
        } else if (relation == 1) {
            PlaceInLevel(T, Tree::Children(node), Item, CanCross);
            return;
        }
    }
    if (!inside.empty()) {
        T.TryMoves(Item, inside, CanCross);
        for (const auto& node : inside) {
            PlaceInLevel(T, Tree::Children(Item), node, CanCross);
            Tree::Remove(L, node);
        }
    }
    Tree::Append(L, Item);
}

void TRealTree::TryMoves(Node Item, const std::vector<Node>& Inside, bool CanCross)
{
    if (CanCross || Checked)
        return;   // nothing is refused when crossing is allowed
    TShadowTree shadow;
    TShadowNode* item = shadow.Copy(Item);
    for (TRule* rule : Inside)
        PlaceInLevel(shadow, item->Children, shadow.Copy(rule), false);
    Checked = true;
}

TRule* FindRuleByID(const TRuleList* List, qint64 RowID)
{
    for (TRule* rule : *List) {
        if (TRule* found = FindRuleByID(rule->Children(), RowID))
            return found;
        if (rule->RowID() == RowID)
            return rule;
    }
    return nullptr;
}

void WriteRules(const TRuleList* List, IXMLDOMDocument& Doc, IXMLDOMElement& Root)
{
    for (const TRule* rule : *List) {
        IXMLDOMElement element = Doc.createElement(QStringLiteral("ESTBLANK"));
        rule->AssignToXml(element);
        Root.appendChild(element);
        WriteRules(rule->Children(), Doc, Root);
    }
}

QString FlaggedRulesString(const TRuleList* Level, bool TRule::*Flag, const TRule* NewRule, int Relation)
{
    QString result;
    for (const TRule* rule : *Level) {
        if (!(rule->*Flag))
            continue;
        if (NewRule && (rule->RowID() == NewRule->RowID() || rule->CompareTo(NewRule) != Relation))
            continue;
        result += CRLF + rule->AsString();
    }
    return result;
}

}

// ---- the relation algebra ---------------------------------------------------

namespace PlanDoc_Utils {

int MaskCharKind(QChar C)
{
    if (C == QLatin1Char('*'))
        return 0;
    if (C == QLatin1Char('-'))
        return 1;
    return 2;
}

namespace {
int KindRelation(int kA, int kB)
{
    // Row: kind of A, column: kind of B ("-" is wider than "*", "*" than a fixed value).
    static constexpr int table[3][3] = {{2, -1, 1}, {1, 2, 1}, {-1, -1, 2}};
    const auto clamp = [](int k) { return k < 0 || k > 2 ? 2 : k; };
    return table[clamp(kA)][clamp(kB)];
}
}

int MaskCharRelation(int kA, int kB, QChar A, QChar B)
{
    if (kA == 2 && kB == 2 && A != B)
        return 0;
    return KindRelation(kA, kB);
}

int MaskCharRelation(int kA, int kB, const Variant& A, const Variant& B)
{
    if (kA == 2 && kB == 2 && !VarIdEquals(A, B))
        return 0;
    return KindRelation(kA, kB);
}

bool MergeRelation(int& Acc, int R)
{
    if (Acc == 0 || R == 0) {
        Acc = 0;
        return true;
    }
    if (Acc == 3 || R == 3) {
        Acc = 3;
        return true;
    }
    if ((Acc == -1 && R == 1) || (Acc == 1 && R == -1)) {
        Acc = 3;
        return true;
    }
    if (Acc == 2)
        Acc = R;
    return false;
}

int CompareCodeMasks(QStringView A, QStringView B)
{
    const QStringView a = TrimView(A);
    const QStringView b = TrimView(B);
    const qsizetype length = std::max(a.size(), b.size());
    const qsizetype padA = length - a.size();
    const qsizetype padB = length - b.size();
    int acc = 2;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ca = i < padA ? QLatin1Char('0') : a[i - padA];
        const QChar cb = i < padB ? QLatin1Char('0') : b[i - padB];
        if (MergeRelation(acc, MaskCharRelation(MaskCharKind(ca), MaskCharKind(cb), ca, cb)))
            break;
    }
    return acc;
}

}

// ---- TRule ------------------------------------------------------------------

TRule::TRule(qint64 RowID)
    : FRowID(RowID)
    , FChildren(new TRuleList)
    , FDefPurposefulGrantId(ClientDM->GetDefPurposefulGrant(SysDM->BudgetID()))
{
    const QString fields = Budget_dm::GetProfileFields(QStringLiteral("#EXPENSE_KBK_ONLY"), QStringLiteral(","));
    for (const QString& field : fields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        KBKFields.Add(field);
        SetCoord(Coords, field, EmptyMaskOfField(field));
    }
}

TRule::~TRule()
{
    Clear();
    delete FChildren;
}

void TRule::Clear()
{
    if (FChildren)
        FChildren->Clear();
}

QStringView TRule::CoordView(int Hint, const QString& Field) const
{
    const auto value = [&Field](const QString& line) -> QStringView {
        if (line.size() <= Field.size() || line[Field.size()] != QLatin1Char('='))
            return QStringView();
        const QStringView name = QStringView(line).left(Field.size());
        if (name != Field && name.compare(Field, Qt::CaseInsensitive) != 0)
            return QStringView();
        return QStringView(line).mid(Field.size() + 1);
    };
    if (Hint >= 0 && Hint < Coords.Count()) {
        const QStringView found = value(Coords.Strings(Hint));
        if (!found.isNull())
            return found;
    }
    for (int i = 0; i < Coords.Count(); ++i) {
        const QStringView found = value(Coords.Strings(i));
        if (!found.isNull())
            return found;
    }
    return QStringView(u"");
}

int TRule::CompareTo(const TRule* Rule) const
{
    using namespace PlanDoc_Utils;
    int acc = MaskCharRelation(Recipient_kind, Rule->Recipient_kind, Recipient_id, Rule->Recipient_id);
    if (MergeRelation(acc, MaskCharRelation(Purposefulgrant_kind, Rule->Purposefulgrant_kind,
                                            Purposefulgrant_id, Rule->Purposefulgrant_id)))
        return acc;
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        if (MergeRelation(acc, CompareCodeMasks(CoordView(i, field), Rule->CoordView(i, field))))
            break;
    }
    return acc;
}

bool TRule::CompareDetail(const TRule* ChildRule) const
{
    if (Recipient_kind == 2 && ChildRule->Recipient_kind != 2)
        return false;
    if (Purposefulgrant_kind == 2 && ChildRule->Purposefulgrant_kind != 2)
        return false;
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        if (FirstFreePosition(ChildRule->CoordView(i, field)) < FirstFreePosition(CoordView(i, field)))
            return false;
    }
    return true;
}

bool TRule::Accept(const TRule* Rule) const
{
    // The segment masks first: they decide most lines at once.
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        if (!CodeMatchesMask(CoordView(i, field), Rule->CoordView(i, field)))
            return false;
    }
    switch (Recipient_kind) {
    case 0:
        if (IsNullOrZero(Rule->Recipient_id))
            return false;
        break;
    case 1:
        if (!IsNullOrZero(Rule->Recipient_id))
            return false;
        break;
    case 2:
        if (!VarIdEquals(Rule->Recipient_id, Recipient_id))
            return false;
        break;
    default:
        return false;
    }
    switch (Purposefulgrant_kind) {
    case 0:
        break;
    case 1:
        if (!VarIsNull(Rule->Purposefulgrant_id) && !VarIdEquals(Rule->Purposefulgrant_id, Variant(FDefPurposefulGrantId)))
            return false;
        break;
    case 2:
        if (!VarIdEquals(Rule->Purposefulgrant_id, Purposefulgrant_id))
            return false;
        break;
    default:
        return false;
    }
    return true;
}

void TRule::ForceRow(TAbstractValueAccessor* Accessor) const
{
    if (Recipient_kind == 1)
        Accessor->SetAsString(QStringLiteral("RECIPIENT_ID"), QStringLiteral("0"));
    else if (Recipient_kind == 2)
        Accessor->SetAsString(QStringLiteral("RECIPIENT_ID"), VarToStr(Recipient_id));
    if (Purposefulgrant_kind == 1)
        Accessor->SetAsString(QStringLiteral("PURPOSEFULGRANT_ID"), QString::number(FDefPurposefulGrantId));
    else if (Purposefulgrant_kind == 2)
        Accessor->SetAsString(QStringLiteral("PURPOSEFULGRANT_ID"), VarToStr(Purposefulgrant_id));
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        if (!field.contains(QLatin1String("_CODE")))
            continue;
        const QStringView mask = CoordView(i, field);
        QString code = Accessor->GetAsString(field);
        if (code.size() < mask.size())
            code.prepend(QString(mask.size() - code.size(), QLatin1Char('0')));
        for (qsizetype p = 0; p < mask.size(); ++p) {
            if (mask[p] == QLatin1Char('-'))
                code[p] = QLatin1Char('0');
            else if (mask[p] != QLatin1Char('*'))
                code[p] = mask[p];
        }
        Accessor->SetAsString(field, code);
    }
}

void TRule::ForceXMLRow(const IXMLDOMElement& xml) const
{
    TXMLValueAccessor accessor(xml);
    ForceRow(&accessor);
}

void TRule::ForceXML(const IXMLDOMElement& xml, const QString& TagName) const
{
    const IXMLDOMNodeList rows = xml.getElementsByTagName(TagName);
    for (const IXMLDOMNode& row : rows)
        ForceXMLRow(IXMLDOMElement(row));
}

QString TRule::MakeEditMask(const QString& aFieldName, bool& CanEdit) const
{
    CanEdit = false;
    QString codeMask = Budgetcodeutils::GetCodeMaskForField(aFieldName);
    const QString shown = Budgetcodeutils::FormatCode(codeMask, Coords.Values(aFieldName));
    if (!shown.contains(QLatin1Char('.')))
        codeMask = Budgetcodeutils::RemoveDots(codeMask);
    QString result;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (c == QLatin1Char('*')) {
            result += i < codeMask.size() ? Budgetcodeutils::GetEditMaskCharByDictionary(codeMask[i], QStringLiteral("9"))
                                          : QStringLiteral("9");
            CanEdit = true;
        } else if (c == QLatin1Char('-')) {
            result += QLatin1String("\\-");
        } else {
            result += QLatin1Char('\\');
            result += c;
        }
    }
    return result + QLatin1String(";1;*");
}

void TRule::CodeEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference) const
{
    const QString type = Sender->RefName();
    const QString ruleMask = Coords.Values(type + QLatin1String("_CODE"));
    const QString codeMask = Budgetcodeutils::GetCodeMask(type);
    if (!ToReference) {
        if (VarIsNull(LookupResult))
            return;
        const QString m = Budgetcodeutils::FormatCode(codeMask, ruleMask);
        const QString v = Budgetcodeutils::FormatCode(codeMask, VarToStr(LookupResult));
        QString text;
        text.reserve(m.size());
        for (qsizetype i = 0; i < m.size(); ++i) {
            if (m[i] == QLatin1Char('*')) {
                if (i < v.size())
                    text += v[i];
            } else if (m[i] == QLatin1Char('-')) {
                text += QLatin1Char('0');
            } else {
                text += m[i];
            }
        }
        LookupResult = text;
        return;
    }
    const QString m = Budgetcodeutils::FormatCodeNoDots(codeMask, ruleMask);
    QString typed = VarToStr(LookupResult);
    typed.remove(QLatin1Char('.'));
    typed.replace(QLatin1Char(' '), QLatin1Char('0'));
    QString value(m.size(), QLatin1Char('0'));
    for (qsizetype p = m.size() - 1, j = 0; p >= 0; --p, ++j) {
        if (m[p] == QLatin1Char('*'))
            value[p] = j < typed.size() ? typed[typed.size() - 1 - j] : QLatin1Char('0');
        else if (m[p] != QLatin1Char('-'))
            value[p] = m[p];
    }
    LookupResult = value;
}

QString TRule::GetRecipientMask() const
{
    switch (Recipient_kind) {
    case 0: return QStringLiteral("*");
    case 1: return QStringLiteral("-");
    case 2: return StdDM->GetOrgCaption(VarToInt64Def(Recipient_id, -1));
    default: return QString();
    }
}

QString TRule::GetPurposefulgrantMask() const
{
    switch (Purposefulgrant_kind) {
    case 0: return QStringLiteral("*");
    case 1: return QStringLiteral("-");
    case 2: return ClientDM->GetPurposefulgrantCode(VarToInt64Def(Purposefulgrant_id, -1));
    default: return QString();
    }
}

QString TRule::AsString() const
{
    QString result;
    if (!Caption.isEmpty())
        result = Caption + QLatin1String("; ");
    result += QStringLiteral("Б/П: ") + GetRecipientMask();
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        result += QLatin1String("; ") + Budgetcodeutils::GetCodeLabel(StripFirstCode(field)) + QLatin1String(": ")
                + Budgetcodeutils::FormatCode(Budgetcodeutils::GetCodeMaskForField(field), CoordView(i, field).toString());
    }
    return result + QStringLiteral("; Код цели:") + GetPurposefulgrantMask();
}

void TRule::Assign(const TRule* Rule)
{
    Caption = Rule->Caption;
    Recipient_kind = Rule->Recipient_kind;
    Recipient_id = Rule->Recipient_id;
    Purposefulgrant_kind = Rule->Purposefulgrant_kind;
    Purposefulgrant_id = Rule->Purposefulgrant_id;
    KBKFields.Assign(Rule->KBKFields);
    Coords.Assign(Rule->Coords);
}

void TRule::AssignToXml(IXMLDOMElement Elem) const
{
    // A Null (or unassigned) id writes no attribute, so that it reads back as Null.
    const auto writeId = [&Elem](const QString& name, const Variant& id) {
        if (VarIsClear(id))
            Elem.removeAttribute(name);
        else
            Elem.setAttribute(name, id);
    };
    Elem.setAttribute(QStringLiteral("ID"), FRowID);
    Elem.setAttribute(QStringLiteral("CAPTION"), Caption);
    Elem.setAttribute(QStringLiteral("RECIPIENT_KIND"), Recipient_kind);
    writeId(QStringLiteral("RECIPIENT_ID"), Recipient_id);
    Elem.setAttribute(QStringLiteral("PURPOSEFULGRANT_KIND"), Purposefulgrant_kind);
    writeId(QStringLiteral("PURPOSEFULGRANT_ID"), Purposefulgrant_id);
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        Elem.setAttribute(MaskAttributeName(field), CoordView(i, field));
    }
}

void TRule::AssignFromXml(const IXMLDOMElement& Elem)
{
    Caption = Utils::GetStrAttr(Elem, QStringLiteral("CAPTION"));
    Recipient_kind = int(Utils::GetIntAttr(Elem, QStringLiteral("RECIPIENT_KIND")));
    Recipient_id = Elem.getAttribute(QStringLiteral("RECIPIENT_ID"));
    Purposefulgrant_kind = int(Utils::GetIntAttr(Elem, QStringLiteral("PURPOSEFULGRANT_KIND")));
    Purposefulgrant_id = Elem.getAttribute(QStringLiteral("PURPOSEFULGRANT_ID"));
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        const QString mask = Elem.attribute(MaskAttributeName(field));
        SetCoord(Coords, field, mask.isEmpty() ? EmptyMaskOfField(field) : mask);
    }
}

void TRule::AssignFromBudgetLineXML(const IXMLDOMElement& Elem)
{
    const auto readId = [&Elem](const QString& name) {
        const QString text = Elem.attribute(name);
        return text.isEmpty() ? Variant::Null() : Variant(text);
    };
    Caption = Utils::GetStrAttr(Elem, QStringLiteral("CAPTION"));
    Recipient_id = readId(QStringLiteral("RECIPIENT_ID"));
    Recipient_kind = VarIsNull(Recipient_id) ? 1 : 2;
    Purposefulgrant_id = readId(QStringLiteral("PURPOSEFULGRANT_ID"));
    Purposefulgrant_kind = VarIsNull(Purposefulgrant_id) ? 1 : 2;
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        const QString codeMask = Budgetcodeutils::GetCodeMaskForField(field);
        QString code = Elem.attribute(field);
        if (code.isEmpty())
            code = Budgtreeutils::GetEmptyMask(codeMask);
        SetCoord(Coords, field, Budgetcodeutils::FormatCodeNoDots(codeMask, code));
    }
}

QString TRule::GetMaskForField(const QString& aFieldName) const
{
    return Coords.Values(aFieldName);
}

QString TRule::GetMaskByName(const QString& aMaskFieldName) const
{
    return Coords.Values(ReplaceFirst(aMaskFieldName, QLatin1String("_MASK"), QLatin1String("_CODE")));
}

// ---- TRuleList --------------------------------------------------------------

TRuleList::~TRuleList()
{
    Clear();
}

int TRuleList::IndexOf(const TRule* Rule) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Rule);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TRuleList::Delete(int Index)
{
    FItems.at(size_t(Index));   // raises out of range
    FItems.erase(FItems.begin() + Index);
}

int TRuleList::Remove(const TRule* Rule)
{
    const int index = IndexOf(Rule);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return index;
}

int TRuleList::AddItem(TRule* Item)
{
    FItems.push_back(Item);
    Item->FParent = this;
    return Count() - 1;
}

int TRuleList::AddToTree(TRule* Item, bool CanCross)
{
    TRealTree tree;
    PlaceInLevel(tree, *this, Item, CanCross);
    return 0;
}

TRule* TRuleList::CanInsertToTree(TRule* Item, int& CompResult)
{
    if (FItems.empty()) {
        CompResult = 0;
        return nullptr;
    }
    for (TRule* rule : FItems) {
        if (rule->RowID() == Item->RowID())
            continue;
        const int relation = rule->CompareTo(Item);
        if (relation == 2) {
            rule->HasEqualsRules = true;
            Item->HasEqualsRules = true;
        } else if (relation == 3) {
            rule->HasIntersection = true;
            Item->HasIntersection = true;
        }
    }
    if (Item->HasEqualsRules) {
        CompResult = 2;
        return nullptr;
    }
    if (Item->HasIntersection) {
        CompResult = 3;
        return nullptr;
    }
    for (TRule* rule : FItems) {
        const int relation = rule->CompareTo(Item);
        if (relation == -1) {
            CompResult = -1;
            return rule;
        }
        if (relation == 1) {
            int inner = 0;
            TRule* found = rule->Children()->CanInsertToTree(Item, inner);
            if (inner == 0) {
                CompResult = 1;
                return rule;
            }
            CompResult = inner;
            if ((inner == 2 || inner == 3) && !found)
                return rule;
            return found;
        }
    }
    CompResult = 0;
    return nullptr;
}

bool TRuleList::CheckDetailRule(const TRule* ChildRule, bool RaiseException) const
{
    if (const TRule* outer = GetOuterRule(ChildRule)) {
        if (RaiseException && !outer->CompareDetail(ChildRule))
            throw Exception(QStringLiteral("Вышестояще правило: ") + CRLF + outer->AsString() + CRLF
                            + QStringLiteral("является более подробным нижестоящему правилу: ") + CRLF
                            + ChildRule->AsString());
        return true;
    }
    if (RaiseException)
        throw Exception(QStringLiteral("Правило: ") + CRLF + ChildRule->AsString() + CRLF
                        + QStringLiteral("выходит за пределы вышестоящего бланка"));
    return false;
}

TRule* TRuleList::GetOuterRule(const TRule* R) const
{
    for (TRule* rule : FItems) {
        if (TRule* found = rule->Children()->GetOuterRule(R))
            return found;
        const int relation = rule->CompareTo(R);
        if (relation == 1 || relation == 2)
            return rule;
    }
    return nullptr;
}

TRule* TRuleList::GetAcceptingRule(const TRule* R) const
{
    for (TRule* rule : FItems) {
        if (TRule* found = rule->Children()->GetAcceptingRule(R))
            return found;
        if (rule->Accept(R))
            return rule;
    }
    return nullptr;
}

bool TRuleList::RemoveRule(TRule* Item)
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i] == Item) {
            FItems.erase(FItems.begin() + qsizetype(i));
            Item->FParent = nullptr;
            TRuleList* children = Item->Children();
            while (children->Count() > 0) {
                TRule* child = children->GetRule(children->Count() - 1);
                AddToTree(child, true);
                children->Delete(children->Count() - 1);
            }
            return true;
        }
        if (FItems[i]->Children()->RemoveRule(Item))
            return true;
    }
    return false;
}

void TRuleList::Clear()
{
    while (!FItems.empty()) {
        TRule* rule = FItems.back();
        rule->Clear();
        delete rule;
        FItems.pop_back();
    }
}

// ---- TBlank -----------------------------------------------------------------

TBlank::TBlank()
    : FRules(new TRuleList)
{
}

TBlank::~TBlank()
{
    delete FRules;
}

void TBlank::XmlToTree(const IXMLDOMElement& BlankElem)
{
    FRules->Clear();
    if (!BlankElem || !BlankElem.hasChildNodes())
        return;
    for (const IXMLDOMElement& child : BlankElem.childElements()) {
        const QString id = Trim(child.attribute(QStringLiteral("ID")));
        if (id.isEmpty())
            throw Exception(QStringLiteral("Отсутствует идентификатор правила в XML: ") + CRLF + child.xml());
        qint64 rowID = 0;
        if (!TryStrToInt64(id, rowID))
            throw Exception(QStringLiteral("Неверный идентификатор правила в XML: ") + CRLF + child.xml());
        auto* rule = new TRule(rowID);
        try {
            rule->AssignFromXml(child);
            AddToTree_Check(rule, true);
        } catch (...) {
            delete rule;
            throw;
        }
    }
    FLoaded = true;
}

void TBlank::TreeToXml(const IXMLDOMElement& BlankElem) const
{
    if (FRules->Count() == 0)
        return;
    IXMLDOMDocument doc = BlankElem.ownerDocument();
    IXMLDOMElement root = doc.documentElement();
    WriteRules(FRules, doc, root);
}

bool TBlank::AddToTree_Check(TRule* Rule, bool AllowInvalid)
{
    Rule->HasIntersection = false;
    Rule->HasEqualsRules = false;
    int code = 0;
    TRule* place = FRules->CanInsertToTree(Rule, code);
    switch (code) {
    case -1:
    case 0:
        FRules->AddToTree(Rule, AllowInvalid);
        break;
    case 1:
        place->Children()->AddItem(Rule);
        break;
    case 2:
    case 3:
        if (AllowInvalid) {
            (place ? place->Children() : FRules)->AddItem(Rule);
            break;
        }
        throw Exception(QStringLiteral("Правило бланка: ") + CRLF + Rule->AsString() + CRLF
                        + (code == 2 ? QStringLiteral("совпадает с правилом: ") + CRLF + GetEqualRulesString(place, Rule)
                                     : QStringLiteral("пересекается с правилами: ") + CRLF
                                           + GetInterSectionRulesString(place, Rule)));
    default:
        break;
    }
    return false;
}

TRule* TBlank::GetRuleByID(qint64 RowID) const
{
    return FindRuleByID(FRules, RowID);
}

void TBlank::GetAllRules(std::vector<TRule*>& aRules) const
{
    aRules.insert(aRules.end(), FRules->begin(), FRules->end());
    for (size_t i = 0; i < aRules.size(); ++i) {
        const TRuleList* children = aRules[i]->Children();
        aRules.insert(aRules.end(), children->begin(), children->end());
    }
}

QString TBlank::GetInterSectionRulesString(const TRule* Rule, const TRule* NewRule) const
{
    return FlaggedRulesString(Rule ? Rule->Children() : FRules, &TRule::HasIntersection, NewRule, 3);
}

QString TBlank::GetEqualRulesString(const TRule* Rule, const TRule* NewRule) const
{
    return FlaggedRulesString(Rule ? Rule->Children() : FRules, &TRule::HasEqualsRules, NewRule, 2);
}

// ---- shared routines ----------------------------------------------------------

namespace {

// The store cell of the data set's current row; false when there is none.
bool CurrentStoreCell(TNDataSet* DataSet, const QString& FieldName, TNDataStore*& Store, int& Field, int& Record)
{
    Store = DataSet ? DataSet->DataStore() : nullptr;
    if (!Store)
        return false;
    Field = Store->GetFieldIndex(FieldName);
    return Field >= 0 && Store->GetByRowID(DataSet->GetRowID(), Record);
}

}

namespace PlanDoc_Utils {

IXMLDOMElement LoadEstimate(qint64 ID, Currency)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement request = doc.appendChild(doc.createElement(QStringLiteral("REFERENCE")));
    request.setAttribute(QStringLiteral("ref_name"), QStringLiteral("ESTIMATE"));
    request.setAttribute(QStringLiteral("action"), QStringLiteral("read"));
    request.setAttribute(QStringLiteral("ID"), ID);
    // An empty answer, or a root that is no record (no ID), means the server
    // did not return the estimate.
    const auto notReturned = [ID] { return ENError(QStringLiteral("Сервер не вернул бланк расходов (ID = %1)").arg(ID), -1); };
    const QString text = Servintf::ExecXML(request);
    if (text.trimmed().isEmpty())
        throw notReturned();
    IXMLDOMElement estimate = Servintf::ParseResult(text).documentElement();
    if (!estimate || !estimate.hasAttribute(QStringLiteral("ID")))
        throw notReturned();
    return estimate;
}

bool HasNewRequestLine(TNDataSet* DataSet)
{
    TNDataStore* store = nullptr;
    int field = -1;
    int record = -1;
    if (!CurrentStoreCell(DataSet, QStringLiteral("REQUEST_FLAG"), store, field, record))
        return false;
    return VarToInt64Def(store->GetValue(field, record), 0) > 0;
}

bool HasRequestTerm(const QString& Term, TNDataSet* DataSet)
{
    TNDataStore* store = nullptr;
    int field = -1;
    int record = -1;
    if (!CurrentStoreCell(DataSet, QStringLiteral("REQUEST_FLAG_LIM"), store, field, record))
        return false;
    return Pos(Term, store->GetAsString(field, record)) > 0;
}

bool IsRequestLine(const IXMLDOMElement& Element)
{
    return Utils::GetIntAttr(Element, QStringLiteral("REQUEST_FLAG")) > 0;
}

QString GetFieldCaption(const QString& FieldName, const QString& DefaultCaption)
{
    static const std::pair<const char*, const char*> captions[] = {
        {"FINANCE_AMT", "Финансирование"},
        {"EXPTREASURY_AMT", "Расход по ЛС"},
        {"EXPCASH_AMT", "Кассовый расход"},
        {"DEMANDED_AMT", "Истребовано"},
        {"BILLPAYABLE_AMT", "Кредиторская задолженность по БО"},
        {"EXPORG_AMT", "Расход"},
    };
    for (const auto& [name, caption] : captions)
        if (FieldName == QLatin1String(name))
            return QString::fromUtf8(caption);
    return DefaultCaption;
}

bool VarIsEmptyStr(const Variant& Value)
{
    return Trim(VarToStr(Value)).isEmpty();
}

void SetGroupPurposefulgrantMask(const TRule* Rule, TDBReferenceEdit* Edit, bool aIsReadOnly)
{
    bool readOnly = aIsReadOnly;
    bool required = true;
    qint64 id = -1;
    if (Rule) {
        switch (Rule->Purposefulgrant_kind) {
        case 0:
            break;
        case 1:
            readOnly = true;
            required = false;
            id = Rule->GetDefPurposefulGrantId();
            break;
        case 2:
            readOnly = true;
            required = false;
            id = VarToInt64Def(Rule->Purposefulgrant_id, Rule->GetDefPurposefulGrantId());
            break;
        default:
            readOnly = false;
            required = false;
            id = 0;
            break;
        }
    }
    TField* field = Edit ? Edit->Field() : nullptr;
    if (!field)
        return;
    Edit->SetReadOnly(readOnly);
    field->SetRequired(required);
    if (id >= 0)
        field->SetAsString(QString::number(id));
    else if (id == -1 && field->AsString().isEmpty())
        field->SetAsString(QString::number(ClientDM->GetDefPurposefulGrant(SysDM->BudgetID())));
}

QString GetOwnerPath(const TComponent* Component)
{
    if (!Component)
        return QString();
    QString path = Component->Name() + QLatin1Char('.');
    for (const TComponent* owner = Component->Owner(); owner; owner = owner->Owner())
        path.prepend(owner->Name() + QLatin1Char('.'));
    path.chop(1);
    return path;
}

bool MatchStr(const QString& Value, const QString& Mask, QChar Wildcard)
{
    qsizetype i = 0;
    for (; i < Value.size() && i < Mask.size(); ++i)
        if (Mask[i] != Wildcard && Mask[i] != Value[i])
            return false;
    return i == Value.size() && i == Mask.size();
}

}
