#pragma once
// The masked editor's non-visual model, with the edit masks of the VCL:
// "mask;save;blank".
//
//   mask   0 required digit, 9 optional digit, # optional digit or sign,
//          L/l letter, A/a letter or digit, C/c any character (upper case:
//          required), \x the literal x, > and < fold the case of what follows
//          (<> ends folding), ! and ; and the rest of the text are literals.
//   save   "1" (the default) keeps the literals in Text, "0" drops them.
//   blank  the character shown in an empty position ("_" by default).
//
// EditText is what the editor shows: literals, typed characters and the blank
// character in empty positions. Text is EditText with every empty position a
// " " and, when the save flag is "0", without the literals. Typing only ever
// fills free positions; literals are stepped over and never typed over. The
// widget (Veskar/MaskEdit.h) adapts this model and never reads the mask itself.

#include "rtl/Exceptions.h"

#include <QString>
#include <QVector>

// Raised when the text of a masked editor leaves a required position empty.
QUARN2_DECLARE_EXCEPTION(EDBEditError, Exception)

class TEditMask {
public:
    enum TCaseFold : quint8 { cfNone, cfUpper, cfLower };
    struct TPosition {
        // A free position's class ('0', '9', '#', 'L', 'l', 'A', 'a', 'C', 'c'),
        // or the literal's own character.
        QChar Char;
        bool Literal = false;
        TCaseFold Fold = cfNone;
    };

    TEditMask() = default;
    // An empty text gives an empty mask (the editor is not masked).
    explicit TEditMask(const QString& Mask);

    const QString& Source() const { return FSource; }
    bool IsEmpty() const { return FPositions.isEmpty(); }
    int Length() const { return int(FPositions.size()); }
    const TPosition& Position(int Index) const { return FPositions[Index]; }
    bool IsLiteral(int Index) const { return FPositions[Index].Literal; }
    bool IsRequired(int Index) const;
    bool SaveLiterals() const { return FSaveLiterals; }
    QChar Blank() const { return FBlank; }
    bool HasFreePosition() const;

    // Whether C may stand in the free position Index, and how it is stored there.
    bool Accepts(int Index, QChar C) const;
    QChar Fold(int Index, QChar C) const;

private:
    QString FSource;
    QVector<TPosition> FPositions;
    bool FSaveLiterals = true;
    QChar FBlank = QLatin1Char('_');
};

class TMaskEditModel {
public:
    // Setting the mask keeps the text, laid into the new mask.
    void SetEditMask(const QString& Mask);
    const QString& EditMask() const { return FMask.Source(); }
    const TEditMask& Mask() const { return FMask; }
    bool IsMasked() const { return !FMask.IsEmpty(); }

    QString Text() const;
    // Code's assignment: with literals saved the text is read position by
    // position, else its characters fill the free positions in order. A
    // character a position does not take leaves the position empty.
    void SetText(const QString& Value);
    QString EditText() const;
    // The shown text, read position by position.
    void SetEditText(const QString& Value);
    void Clear();

    // The longest text the editor holds: the mask's length, 0 when unmasked.
    int MaxLength() const { return FMask.Length(); }
    // True when every required position is filled.
    bool IsComplete() const;
    // Raises EDBEditError unless IsComplete; nothing for an unmasked editor.
    void ValidateEdit() const;

    // The user's keys. Each returns false and changes nothing when refused:
    // read-only, no free position from the cursor on, a character the next free
    // position does not take. Typing over a selection empties it first.
    int CursorPos() const { return FCursor; }
    void SetCursorPos(int Pos);
    void SetSelection(int Start, int Length);
    bool TypeChar(QChar C);
    // Types each character in turn; stops at the first refusal.
    bool TypeText(const QString& Chars);
    bool Backspace();
    bool Delete();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

private:
    // The first free position at or after Pos; Length() when none.
    int NextFree(int Pos) const;
    int PrevFree(int Pos) const;
    bool ClearSelection();

    TEditMask FMask;
    // Unmasked: the plain text. Masked: one character per position, QChar()
    // where a free position is empty.
    QString FText;
    int FCursor = 0;
    int FSelLength = 0;
    bool FReadOnly = false;
    bool FModified = false;
};
