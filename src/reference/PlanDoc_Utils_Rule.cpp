/*
 * Compares, tests and applies rules whose code fields are masks of "*", "-" and fixed characters,
 * with the recipient and the grant graded on the same three kinds. A relation is a number: 0 when
 * fixed values differ, 1 when the first side is wider, -1 when the second is, 2 for the same and 3
 * when each is wider somewhere. KBKFields gives the order of the fields, and Coords holds a
 * "field=mask" line for each. A rule is filled from XML, a budget line or another rule, then
 * compared, matched against lines or forced onto them.
 */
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

#include <QVarLengthArray>
#include <algorithm>
#include <deque>

namespace {

using Budgetcodeutils::StripFirstCode;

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

// The one reading of a rule's id, as VarIdEquals compares ids: its text as a
// 64-bit integer. Null and any other text ("0.4", "0 ", "1e-9") are no number.
bool ReadId(const Variant& Id, qint64& Value)
{
    return !VarIsNull(Id) && TryStrToInt64(VarToStr(Id), Value);
}

qint64 IdOrDefault(const Variant& Id, qint64 Default)
{
    qint64 value = 0;
    return ReadId(Id, value) ? value : Default;
}

// Null, or an id that reads as 0.
bool IsNullOrZero(const Variant& Id)
{
    qint64 value = 0;
    return VarIsNull(Id) || (ReadId(Id, value) && value == 0);
}

// The fold of a whole rule across the recipient, the grant and the segments:
// only 0 ends it. A 3 is kept while the walk goes on, because a later segment
// may still show that no line fits both rules.
bool MergeRuleRelation(int& Acc, int R)
{
    // Segments that give 1, -1 and 0 in turn take Acc through 3 to 0; MergeRelation would have
    // stopped at the 3. The return value tells the caller to stop.
    if (Acc == 0 || R == 0) {
        Acc = 0;
        return true;
    }
    if (Acc == 3 || R == 3 || (Acc == -1 && R == 1) || (Acc == 1 && R == -1))
        Acc = 3;
    else if (Acc == 2)
        Acc = R;
    return false;
}

// A mask walk: success at the first "*" or "-" or at the mask's end; a fixed
// position needs the same character in the code.
bool CodeMatchesMask(QStringView Mask, QStringView Code)
{
    // Nothing is trimmed or padded here. Mask "01*" accepts "015" and also "01", since the star
    // ends the walk; "0" fails because it runs out at the second fixed character.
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
    // A mask with no free position counts as free one past its end. "01**" gives 3 and "0100"
    // gives 5, so a larger number means a longer fixed start.
    return int(trimmed.size()) + 1;
}

void SetCoord(TStringList& Coords, const QString& Field, const QString& Mask)
{
    // Replacing the line in place keeps one entry per field and leaves its index unchanged, so the
    // hint given to CoordView still hits.
    const int index = Coords.IndexOfName(Field);
    const QString line = Field + QLatin1Char('=') + Mask;
    if (index >= 0)
        Coords.SetStrings(index, line);
    else
        Coords.Add(line);
}

} // namespace

// ---- the relation algebra ---------------------------------------------------

namespace PlanDoc_Utils {

int MaskCharKind(QChar C)
{
    // The kinds 0, 1 and 2 are also the indices of the table in KindRelation and the scale of
    // Recipient_kind and Purposefulgrant_kind.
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
    // A kind outside 0 to 2 is read as a fixed value, which keeps the table access in range.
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
    // Returns true once further positions are not needed, which here includes a 3. A 2 is neutral:
    // as Acc it gives way to R, and as R it changes nothing.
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
    // The masks are lined up at the right and the shorter is filled with zeros on the left. "1*"
    // against "012" is read as "01*" against "012": the first two positions give 2, the last gives
    // 1, so A is wider. Two empty masks count as the same.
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
    // Each field of the profile starts with its empty mask. Fields and masks are added in one
    // pass, so both lists share their indices.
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

// The view points into the text held by Coords, so it must not be kept across SetCoord or Assign.
// Hint is only a guess at the index: it is checked by name, and a miss leads to a search of all
// lines.
QStringView TRule::CoordView(int Hint, const QString& Field) const
{
    // A null view means that the line belongs to another field; a mask that is present but empty
    // gives an empty view that is not null. The isNull tests below depend on that difference.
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
    // The kinds of the recipient and the grant use the same scale as mask characters, so they take
    // part in the fold as one position each. The fields come from this rule; one that Rule lacks
    // reads as empty, which CompareCodeMasks fills up with zeros.
    int acc = MaskCharRelation(Recipient_kind, Rule->Recipient_kind, Recipient_id, Rule->Recipient_id);
    if (MergeRuleRelation(acc, MaskCharRelation(Purposefulgrant_kind, Rule->Purposefulgrant_kind,
                                                Purposefulgrant_id, Rule->Purposefulgrant_id)))
        return acc;
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        if (MergeRuleRelation(acc, CompareCodeMasks(CoordView(i, field), Rule->CoordView(i, field))))
            break;
    }
    return acc;
}

bool TRule::CompareDetail(const TRule* ChildRule) const
{
    // Checks only that the child is at least as detailed: where this rule fixes the recipient or
    // the grant, the child must as well. Which value it fixes is not compared; that is CompareTo's
    // work.
    if (Recipient_kind == 2 && ChildRule->Recipient_kind != 2)
        return false;
    if (Purposefulgrant_kind == 2 && ChildRule->Purposefulgrant_kind != 2)
        return false;
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        // With "01**" here, a child "0***" fails because it is free from position 2 against 3;
        // "010*" is free from 4 and passes.
        if (FirstFreePosition(ChildRule->CoordView(i, field)) < FirstFreePosition(CoordView(i, field)))
            return false;
    }
    return true;
}

bool TRule::Accept(const TRule* Rule) const
{
    // Rule's masks stand in for the codes of a line, gathered in the order of this rule's fields,
    // as AcceptLine expects. Of its recipient and grant only the ids go along, not the kinds.
    QVarLengthArray<QStringView, 16> codes;
    for (int i = 0; i < KBKFields.Count(); ++i)
        codes.append(Rule->CoordView(i, KBKFields.Strings(i)));
    return AcceptLine(codes.constData(), Rule->Recipient_id, Rule->Purposefulgrant_id);
}

// Codes must hold at least KBKFields.Count() views in the order of KBKFields, since they are read
// by index alone.
bool TRule::AcceptLine(const QStringView* Codes, const Variant& RecipientId, const Variant& GrantId) const
{
    // The segment masks first: they decide most lines at once.
    for (int i = 0; i < KBKFields.Count(); ++i)
        if (!CodeMatchesMask(CoordView(i, KBKFields.Strings(i)), Codes[i]))
            return false;
    // Here "*" asks for some recipient and "-" for none, with an id of 0 counting as none.
    switch (Recipient_kind) {
    case 0:
        if (IsNullOrZero(RecipientId))
            return false;
        break;
    case 1:
        if (!IsNullOrZero(RecipientId))
            return false;
        break;
    case 2:
        if (!VarIdEquals(RecipientId, Recipient_id))
            return false;
        break;
    default:
        return false;
    }
    // The grant works differently: kind 0 takes any value, Null too, while kind 1 takes Null or
    // the default grant. A kind outside 0 to 2 rejects the line.
    switch (Purposefulgrant_kind) {
    case 0:
        break;
    case 1:
        if (!VarIsNull(GrantId) && !VarIdEquals(GrantId, Variant(FDefPurposefulGrantId)))
            return false;
        break;
    case 2:
        if (!VarIdEquals(GrantId, Purposefulgrant_id))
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
    // Kind 1 writes the default grant, not 0, because that is a value AcceptLine takes for this
    // kind. Kind 0 leaves the field as it is.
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
        // Short codes are padded on the left so that every mask position has a character. Mask
        // "01*-" turns "57" into "0057" and then "0150": the fixed 1 goes in, the star keeps the 5
        // and "-" writes 0.
        if (code.size() < mask.size()) {
            QString padded(mask.size(), QLatin1Char('0'));
            std::copy(code.cbegin(), code.cend(), padded.end() - code.size());
            code = std::move(padded);
        }
        // Only a position that changes is written, so a code that fits already is not copied.
        for (qsizetype p = 0; p < mask.size(); ++p) {
            const QChar forced = mask[p] == QLatin1Char('-') ? QChar(u'0') : mask[p];
            if (forced != QLatin1Char('*') && code.at(p) != forced)
                code[p] = forced;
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
    // Both texts are walked with one index, so the dots must be in both or in neither.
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
            // The backslash makes the character a literal; without it a fixed 9 would be read as a
            // place for input.
            result += QLatin1Char('\\');
            result += c;
        }
    }
    return result + QLatin1String(";1;*");
}

// Runs both ways between the stored code and the edit text, with the rule's mask overruling the
// value wherever it has no star.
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
    // The typed text is lined up from the right, with j counting back from its last character. For
    // m "01**" a typed "7" gives "0107", and a typed "9257" gives "0157" because the fixed
    // positions win. Positions with "-" keep the 0 they start with.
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
    case 2: return StdDM->GetOrgCaption(IdOrDefault(Recipient_id, -1));
    default: return QString();
    }
}

QString TRule::GetPurposefulgrantMask() const
{
    switch (Purposefulgrant_kind) {
    case 0: return QStringLiteral("*");
    case 1: return QStringLiteral("-");
    case 2: return ClientDM->GetPurposefulgrantCode(IdOrDefault(Purposefulgrant_id, -1));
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
    // Copies the content only: FRowID, the children and the default grant stay those of this
    // object.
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
    // The ID attribute is not read, so FRowID stays as it was. A missing or empty mask attribute
    // becomes the field's empty mask, which leaves no field with the mask of an earlier load.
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
    TXMLValueAccessor accessor(Elem);
    AssignFromBudgetLine(&accessor);
}

void TRule::AssignFromBudgetLine(TAbstractValueAccessor* Line)
{
    const auto readId = [Line](const QString& name) {
        const QString text = Line->GetAsString(name);
        return text.isEmpty() ? Variant::Null() : Variant(text);
    };
    Caption = Line->GetAsString(QStringLiteral("CAPTION"));
    Recipient_id = readId(QStringLiteral("RECIPIENT_ID"));
    // An empty id on the line means kind 1 and any other text kind 2; kind 0 does not arise from a
    // budget line.
    Recipient_kind = VarIsNull(Recipient_id) ? 1 : 2;
    Purposefulgrant_id = readId(QStringLiteral("PURPOSEFULGRANT_ID"));
    Purposefulgrant_kind = VarIsNull(Purposefulgrant_id) ? 1 : 2;
    for (int i = 0; i < KBKFields.Count(); ++i) {
        const QString& field = KBKFields.Strings(i);
        const QString codeMask = Budgetcodeutils::GetCodeMaskForField(field);
        QString code = Line->GetAsString(field);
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
    // Lets callers use the attribute name from the XML: "X_MASK" is looked up as "X_CODE".
    return Coords.Values(ReplaceFirst(aMaskFieldName, QLatin1String("_MASK"), QLatin1String("_CODE")));
}
