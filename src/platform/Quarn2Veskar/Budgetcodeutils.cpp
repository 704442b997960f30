/*
 * Keeps one process-wide table of code types and lays classification codes out by their masks. A
 * field name leads to a type, the type to its mask and the mask to group lengths; the formatting
 * routines then drop the dots, pad on the left and cut the text into those groups. Registration
 * has to come before lookup, because an unknown type gives an empty mask and its codes are then
 * shown without any layout. The table has no lock, so use from several threads needs ordering
 * outside.
 */
#include "Quarn2Veskar/Budgetcodeutils.h"

#include "Brondal/Fields.h"
#include "Veskar/ReferenceEdit.h"
#include "rtl/MaskEdit.h"
#include "rtl/Variant.h"

#include <QHash>

namespace {

struct TCodeType
{
    QString Mask;
    QString Label;
    // Borrowed: nothing here deletes it, so the store must outlive its registration.
    TNDataStore* Store = nullptr;
};

struct TCodeRegistry
{
    QHash<QString, TCodeType> Types;
    // Consulted before the name rule of GetCodeTypeForField, so an entry here overrides it.
    QHash<QString, QString> FieldTypes;
};

TCodeRegistry& Registry()
{
    // Made on the first call, so a registration during static initialisation already finds it.
    static TCodeRegistry registry;
    return registry;
}

// Cuts a text into the groups; the excess stays in the last group.
QString JoinGroups(const QString& Text, const QVector<int>& Groups, bool Dots)
{
    if (!Dots || Groups.size() < 2)
        return Text;
    QString result;
    result.reserve(Text.size() + Groups.size());
    int pos = 0;
    // Stopping when the text runs out avoids a trailing dot: over groups 2 and 2, "01" stays "01"
    // and "012" gives "01.2".
    for (int g = 0; g < Groups.size() && pos < Text.size(); ++g) {
        if (g > 0)
            result += QLatin1Char('.');
        // The last group takes all that is left: "010203" over groups 2 and 2 gives "01.0203".
        const int length = g + 1 == Groups.size() ? int(Text.size()) - pos : Groups[g];
        result += QStringView(Text).mid(pos, length);
        pos += length;
    }
    return result;
}

bool EditMaskHasDots(const QString& EditMask)
{
    const TEditMask mask(EditMask);
    // An editor without a mask has nothing to refuse a dot, so the code is shown with separators.
    if (mask.IsEmpty())
        return true;
    for (int i = 0; i < mask.Length(); ++i)
        if (mask.IsLiteral(i) && mask.Position(i).Char == QLatin1Char('.'))
            return true;
    return false;
}

QString PadLeft(const QString& Text, int Length, QChar Fill)
{
    // A null fill turns padding off. A text at or over the length is returned uncut, which also
    // keeps the count below from going negative.
    if (Fill.isNull() || Text.size() >= Length)
        return Text;
    return QString(Length - Text.size(), Fill) + Text;
}

}

namespace Budgetcodeutils {

QString StripFirstCode(const QString& FieldName)
{
    QString result = FieldName;
    // The match may stand anywhere in the name, and a second one stays: "A_CODE_CODE" gives
    // "A_CODE".
    const int at = result.indexOf(QLatin1String("_CODE"));
    if (at >= 0)
        result.remove(at, 5);
    return result;
}

void SetCodeType(const QString& TypeName, const QString& CodeMask, const QString& Label)
{
    // A missing entry is added and an existing one keeps its store, so this and RegisterCodeType
    // may run in either order.
    TCodeType& type = Registry().Types[TypeName];
    type.Mask = CodeMask;
    type.Label = Label;
}

void SetFieldCodeType(const QString& FieldName, const QString& TypeName)
{
    Registry().FieldTypes.insert(FieldName, TypeName);
}

void RegisterCodeType(const QString& TypeName, TNDataStore* Store, bool Replace)
{
    TCodeType& type = Registry().Types[TypeName];
    // Without Replace the first non-null store stays.
    if (Replace || !type.Store)
        type.Store = Store;
}

TNDataStore* GetCodeTypeStore(const QString& TypeName)
{
    const auto it = Registry().Types.constFind(TypeName);
    return it == Registry().Types.cend() ? nullptr : it->Store;
}

void ClearCodeTypes()
{
    Registry() = TCodeRegistry();
}

QString GetCodeMask(const QString& TypeName)
{
    const auto it = Registry().Types.constFind(TypeName);
    return it == Registry().Types.cend() ? QString() : it->Mask;
}

QString GetCodeTypeForField(const QString& FieldName)
{
    const auto it = Registry().FieldTypes.constFind(FieldName);
    // A registered type wins; otherwise "KFSR_CODE" gives "KFSR", whether or not such a type is
    // known.
    return it == Registry().FieldTypes.cend() ? StripFirstCode(FieldName) : *it;
}

QString GetCodeMaskForField(const QString& FieldName)
{
    return GetCodeMask(GetCodeTypeForField(FieldName));
}

QString GetDictionaryName(const QString& TypeName)
{
    if (TypeName == QLatin1String("KADMR") || TypeName == QLatin1String("KADMI") || TypeName == QLatin1String("KADMD"))
        return QStringLiteral("KADM");
    if (TypeName == QLatin1String("KESR") || TypeName == QLatin1String("KESI") || TypeName == QLatin1String("KESD"))
        return QStringLiteral("KES");
    return TypeName;
}

QString GetCodeLabel(const QString& TypeName)
{
    const auto it = Registry().Types.constFind(TypeName);
    return it == Registry().Types.cend() || it->Label.isEmpty() ? TypeName : it->Label;
}

bool IsSegmentMask(const QString& Mask)
{
    // "$" alone is a segment mask with no groups.
    for (QChar c : Mask)
        if (c != QLatin1Char('$') && (c < QLatin1Char('1') || c > QLatin1Char('9')))
            return false;
    return !Mask.isEmpty();
}

QVector<int> GetMaskGroups(const QString& Mask)
{
    QVector<int> groups;
    if (IsSegmentMask(Mask)) {
        for (QChar c : Mask)
            if (c != QLatin1Char('$'))
                groups.append(c.unicode() - '0');
        return groups;
    }
    int length = 0;
    for (QChar c : Mask) {
        if (c == QLatin1Char('.')) {
            // Leading, trailing or doubled dots make no group of length zero.
            if (length > 0)
                groups.append(length);
            length = 0;
        } else {
            ++length;
        }
    }
    if (length > 0)
        groups.append(length);
    return groups;
}

int GetMaskLength(const QString& Mask)
{
    // The sum of GetMaskGroups, without making them: it runs for every code laid out.
    int length = 0;
    // The kind is settled for the whole mask first, as it changes what a digit means: "23" is a
    // segment mask with 5 positions, while the 0 in "20" makes it a tree mask with 2.
    const bool segments = IsSegmentMask(Mask);
    for (QChar c : Mask)
        if (segments ? c != QLatin1Char('$') : c != QLatin1Char('.'))
            length += segments ? c.unicode() - '0' : 1;
    return length;
}

QString GetZeroCode(const QString& Mask, QChar Fill)
{
    return QString(GetMaskLength(Mask), Fill);
}

QString NormalizeCode(const QString& Mask, const QString& Code, QChar Fill)
{
    return FormatCodeNoDots(Mask, Code, Fill, true);
}

QString RemoveDots(const QString& Text)
{
    QString result = Text;
    result.remove(QLatin1Char('.'));
    return result;
}

QString FormatCode(const QString& Mask, const QString& Code, QChar Fill, bool Dots)
{
    const QVector<int> groups = GetMaskGroups(Mask);
    // Without groups the code keeps its dots, whereas FormatCodeNoDots drops them under any mask.
    if (groups.isEmpty())
        return Code.trimmed();
    // The old dots go before the cut, so they can't shift the groups: mask "$23" takes "1.2" to
    // "12", pads it to "00012" and gives "00.012".
    return JoinGroups(FormatCodeNoDots(Mask, Code, Fill, true), groups, Dots);
}

QString FormatCodeNoDots(const QString& Mask, const QString& Code, QChar Fill, bool Pad)
{
    const QString plain = RemoveDots(Code.trimmed());
    return Pad ? PadLeft(plain, GetMaskLength(Mask), Fill) : plain;
}

QString GetEditMaskCharByDictionary(QChar, const QString& Default)
{
    return Default;
}

QString MakeCodeEditMask(const QString& Mask, const QString& PosChar, const QString& BlankChar, bool Dots)
{
    const QVector<int> groups = GetMaskGroups(Mask);
    QString result;
    // Mask "$23" with PosChar "9" and BlankChar "_" gives "99\.999;1;_" with Dots and "99999;1;_"
    // without; a mask with no groups leaves just ";1;_".
    for (int g = 0; g < groups.size(); ++g) {
        if (Dots && g > 0)
            result += QLatin1String("\\.");
        for (int i = 0; i < groups[g]; ++i)
            result += PosChar;
    }
    return result + QLatin1String(";1;") + BlankChar;
}

void FSRKeyPress(TCustomReferenceEdit*, QChar& Key)
{
    // Control characters must pass, or backspace would stop working in the editor.
    if (Key.isNull() || Key.isDigit() || Key == QLatin1Char(',') || Key.category() == QChar::Other_Control)
        return;
    Key = QChar();
}

void CodeEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)
{
    if (!Sender || VarIsNull(LookupResult))
        return;
    const QString mask = GetCodeMask(Sender->RefName());
    const QString text = VarToStr(LookupResult);
    if (ToReference) {
        // The value is not padded on this path: a typed "1.2" becomes "12".
        LookupResult = RemoveDots(text.trimmed());
        return;
    }
    // The editor's mask decides whether the shown code has separators: an
    // undotted mask would refuse the "." and lose the code's last positions.
    LookupResult = FormatCode(mask, text, QLatin1Char('0'), EditMaskHasDots(Sender->EditMask()));
}

}

namespace Budgetcodeutils {

QString FormatCodeFieldEx(const TField* Field, bool DisplayText, QChar Fill)
{
    if (!Field)
        return QString();
    const QString code = Field->AsString();
    // An empty code has to leave here, since the layout below would pad it to a row of fill
    // characters and show a code where there is none.
    if (code.isEmpty() || !DisplayText)
        return code;
    return FormatCode(GetCodeMaskForField(Field->FieldName()), code, Fill);
}

}
