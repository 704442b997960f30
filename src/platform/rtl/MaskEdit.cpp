/*
 * Compiles an edit mask into a list of positions, each a literal or a free slot with a character
 * class and case folding, and runs an editor's text, cursor and selection against it. Under a mask
 * the text buffer has exactly one code unit per position, with a null character for an empty slot,
 * so mask and buffer share indexes and must be replaced together. Assigned text and typed keys
 * pass the same acceptance test and folding before they are stored. Without a mask the same buffer
 * is plain text that grows and shrinks.
 */
#include "rtl/MaskEdit.h"

#include <QStringList>

namespace {

// QChar::isDigit would also let in the digits of other scripts.
bool IsAsciiDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

bool IsFreeClass(QChar C)
{
    switch (C.unicode()) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
        return true;
    default:
        return false;
    }
}

// The mask's fields, split at the ";" that no "\" escapes.
QStringList SplitFields(const QString& Mask)
{
    QStringList fields(QString{});
    for (qsizetype i = 0; i < Mask.size(); ++i) {
        const QChar c = Mask[i];
        // The backslash stays in the field because the constructor has yet to read the escape;
        // only the split is prevented here. "00\;0;0;*" gives "00\;0", "0" and "*".
        if (c == QLatin1Char('\\') && i + 1 < Mask.size()) {
            fields.last() += c;
            fields.last() += Mask[++i];
        } else if (c == QLatin1Char(';')) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

} // namespace

TEditMask::TEditMask(const QString& Mask) : FSource(Mask)
{
    const QStringList fields = SplitFields(Mask);
    // Only "0" turns saving off; an empty or different second field leaves it on.
    if (fields.size() > 1)
        FSaveLiterals = fields[1].trimmed() != QLatin1String("0");
    if (fields.size() > 2 && !fields[2].isEmpty())
        FBlank = fields[2][0];

    const QString& body = fields[0];
    // Folding holds from its mark until the next one and touches free positions only. ">L<l-0"
    // gives an upper-case L, a lower-case l, the literal "-" and a 0.
    TCaseFold fold = cfNone;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            FPositions.append({body[++i], true, cfNone});
        } else if (c == QLatin1Char('>')) {
            fold = cfUpper;
        } else if (c == QLatin1Char('<')) {
            if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
                ++i;
                fold = cfNone;
            } else {
                fold = cfLower;
            }
        } else if (c == QLatin1Char('!')) {
            // Leading-blank trimming changes nothing this model shows.
        } else if (c == QLatin1Char('_')) {
            FPositions.append({QLatin1Char(' '), true, cfNone});
        } else if (IsFreeClass(c)) {
            FPositions.append({c, false, fold});
        } else {
            FPositions.append({c, true, cfNone});
        }
    }
}

bool TEditMask::IsRequired(int Index) const
{
    const TPosition& p = FPositions[Index];
    // An escaped "\0" is a literal whose character equals a class code, so the flag has to be
    // tested before the character.
    if (p.Literal)
        return false;
    switch (p.Char.unicode()) {
    case '0':
    case 'L':
    case 'A':
    case 'C':
        return true;
    default:
        return false;
    }
}

bool TEditMask::HasFreePosition() const
{
    for (const TPosition& p : FPositions)
        if (!p.Literal)
            return true;
    return false;
}

// A null must be refused in every class, since the text buffer uses it to mark an empty position.
bool TEditMask::Accepts(int Index, QChar C) const
{
    const TPosition& p = FPositions[Index];
    // A position holds one code unit: half of a surrogate pair is no character
    // and could not be written out.
    if (p.Literal || C.isNull() || C.isSurrogate() || C.category() == QChar::Other_Control)
        return false;
    switch (p.Char.unicode()) {
    case '0':
    case '9':
        return IsAsciiDigit(C);
    case '#':
        return IsAsciiDigit(C) || C == QLatin1Char('+') || C == QLatin1Char('-');
    case 'L':
    case 'l':
        return C.isLetter();
    case 'A':
    case 'a':
        return C.isLetterOrNumber();
    default:
        return true;
    }
}

QChar TEditMask::Fold(int Index, QChar C) const
{
    switch (FPositions[Index].Fold) {
    case cfUpper:
        return C.toUpper();
    case cfLower:
        return C.toLower();
    default:
        return C;
    }
}

void TMaskEditModel::SetEditMask(const QString& Mask)
{
    if (Mask == FMask.Source())
        return;
    // The old text has to be read while the old mask still matches the buffer.
    const QString old = Text();
    FMask = TEditMask(Mask);
    FText.clear();
    FCursor = 0;
    FSelLength = 0;
    // SetText marks the text unmodified, but a change of mask is no edit, so the flag is carried
    // across.
    const bool modified = FModified;
    SetText(old);
    FModified = modified;
}

// The length is fixed by the mask, whatever is filled in. With "00-00" and only a 1 typed, the
// result is "1 -  " with literals saved and "1   " without.
QString TMaskEditModel::Text() const
{
    if (!IsMasked())
        return FText;
    QString result;
    result.reserve(FMask.Length());
    for (int i = 0; i < FMask.Length(); ++i) {
        if (FMask.IsLiteral(i)) {
            if (FMask.SaveLiterals())
                result += FMask.Position(i).Char;
        } else {
            result += FText[i].isNull() ? QLatin1Char(' ') : FText[i];
        }
    }
    return result;
}

// Every free position consumes one character, even a refused one, so later characters keep their
// places: "1x34" in "00-00;0" leaves the second position empty and still puts 3 and 4 last. With
// literals saved, the character at a literal's place is skipped unchecked. A space or the blank
// character counts as empty.
void TMaskEditModel::SetText(const QString& Value)
{
    FModified = false;
    FSelLength = 0;
    FCursor = 0;
    if (!IsMasked()) {
        FText = Value;
        return;
    }
    FText = QString(FMask.Length(), QChar());
    qsizetype next = 0;
    for (int i = 0; i < FMask.Length(); ++i) {
        if (FMask.IsLiteral(i)) {
            if (FMask.SaveLiterals())
                ++next;
            continue;
        }
        const QChar c = next < Value.size() ? Value[next] : QChar();
        ++next;
        if (c != QLatin1Char(' ') && c != FMask.Blank() && FMask.Accepts(i, c))
            FText[i] = FMask.Fold(i, c);
    }
}

QString TMaskEditModel::EditText() const
{
    if (!IsMasked())
        return FText;
    QString result(FMask.Length(), QChar());
    for (int i = 0; i < FMask.Length(); ++i) {
        if (FMask.IsLiteral(i))
            result[i] = FMask.Position(i).Char;
        else
            result[i] = FText[i].isNull() ? FMask.Blank() : FText[i];
    }
    return result;
}

void TMaskEditModel::SetEditText(const QString& Value)
{
    if (!IsMasked()) {
        SetText(Value);
        return;
    }
    // The shown text has every literal in its place: read it as saved text.
    FModified = false;
    FSelLength = 0;
    FCursor = 0;
    FText = QString(FMask.Length(), QChar());
    // Indexes match one to one whatever the save flag says; text beyond the mask is ignored, and
    // positions beyond the text stay empty.
    for (int i = 0; i < FMask.Length() && i < Value.size(); ++i) {
        const QChar c = Value[i];
        if (!FMask.IsLiteral(i) && c != QLatin1Char(' ') && c != FMask.Blank() &&
            FMask.Accepts(i, c))
            FText[i] = FMask.Fold(i, c);
    }
}

void TMaskEditModel::Clear()
{
    SetText(QString());
}

// An unmasked editor has length 0, so the loop never runs and it counts as complete.
bool TMaskEditModel::IsComplete() const
{
    for (int i = 0; i < FMask.Length(); ++i)
        if (FMask.IsRequired(i) && FText[i].isNull())
            return false;
    return true;
}

void TMaskEditModel::ValidateEdit() const
{
    if (!IsComplete())
        throw EDBEditError(QStringLiteral("Неверное значение: заполнены не все обязательные "
                                          "позиции. Нажмите Esc для отмены изменений."));
}

void TMaskEditModel::SetCursorPos(int Pos)
{
    const int length = IsMasked() ? FMask.Length() : int(FText.size());
    FCursor = qBound(0, Pos, length);
    FSelLength = 0;
}

void TMaskEditModel::SetSelection(int Start, int Length)
{
    // Must come first, because moving the cursor drops the selection. The cursor is the
    // selection's start: in a text of 6, start 4 and length 10 select 2.
    SetCursorPos(Start);
    const int length = IsMasked() ? FMask.Length() : int(FText.size());
    FSelLength = qBound(0, Length, length - FCursor);
}

int TMaskEditModel::NextFree(int Pos) const
{
    for (int i = qMax(Pos, 0); i < FMask.Length(); ++i)
        if (!FMask.IsLiteral(i))
            return i;
    return FMask.Length();
}

int TMaskEditModel::PrevFree(int Pos) const
{
    for (int i = qMin(Pos, FMask.Length() - 1); i >= 0; --i)
        if (!FMask.IsLiteral(i))
            return i;
    return -1;
}

// Does not look at the read-only flag, so callers test that first. Masked positions are emptied in
// place, while plain text closes up; the cursor stays at the start either way.
bool TMaskEditModel::ClearSelection()
{
    if (FSelLength == 0)
        return false;
    if (IsMasked()) {
        for (int i = FCursor; i < FCursor + FSelLength; ++i)
            if (!FMask.IsLiteral(i))
                FText[i] = QChar();
    } else {
        FText.remove(FCursor, FSelLength);
    }
    FSelLength = 0;
    FModified = true;
    return true;
}

bool TMaskEditModel::TypeChar(QChar C)
{
    if (FReadOnly)
        return false;
    if (!IsMasked()) {
        if (C.isNull() || C.category() == QChar::Other_Control)
            return false;
        ClearSelection();
        FText.insert(FCursor++, C);
        FModified = true;
        return true;
    }
    // The key is tested before the selection is cleared, so a refused key leaves the selection
    // intact. Clearing moves no masked position, so pos stays valid.
    const int pos = NextFree(FCursor);
    if (pos >= FMask.Length() || !FMask.Accepts(pos, C))
        return false;
    ClearSelection();
    FText[pos] = FMask.Fold(pos, C);
    FCursor = NextFree(pos + 1);
    FModified = true;
    return true;
}

// Characters accepted before a refusal stay. Typing "12-34" into "00-00" stops at the "-", as the
// cursor has already stepped over the literal to a digit position.
bool TMaskEditModel::TypeText(const QString& Chars)
{
    for (QChar c : Chars)
        if (!TypeChar(c))
            return false;
    return true;
}

bool TMaskEditModel::Backspace()
{
    if (FReadOnly)
        return false;
    if (ClearSelection())
        return true;
    if (!IsMasked()) {
        if (FCursor == 0)
            return false;
        FText.remove(--FCursor, 1);
        FModified = true;
        return true;
    }
    // Steps back over literals: in "00-00" with the cursor at 3, position 1 is emptied and the
    // cursor lands there.
    const int pos = PrevFree(FCursor - 1);
    if (pos < 0)
        return false;
    FText[pos] = QChar();
    FCursor = pos;
    FModified = true;
    return true;
}

bool TMaskEditModel::Delete()
{
    if (FReadOnly)
        return false;
    if (ClearSelection())
        return true;
    if (!IsMasked()) {
        if (FCursor >= FText.size())
            return false;
        FText.remove(FCursor, 1);
        FModified = true;
        return true;
    }
    // Empties the next free position without pulling later characters left, since each belongs to
    // its own position.
    const int pos = NextFree(FCursor);
    if (pos >= FMask.Length())
        return false;
    FText[pos] = QChar();
    FCursor = pos;
    FModified = true;
    return true;
}
