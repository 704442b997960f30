#pragma once
// Classification code utilities of the budget client: code masks by code type
// and field, laying codes out by a mask, edit masks of code editors.
//
// Code masks: the one grammar every routine here follows
// ------------------------------------------------------
// * Segment code mask (GetCodeMask, GetCodeMaskForField): "[$]d1d2...", one
//   digit 1-9 per group giving that group's length; a "$" is skipped. The range
//   (number of code positions) is the sum of the digits: "$22" and "22" are two
//   groups of two, range 4.
// * Tree mask (TREE_MASK of a dictionary): positions written as "0", groups
//   separated by ".": "0.0.0" (three groups of one), "00.000".
// * A non-empty text made only of "$" and 1-9 is a segment mask ("$" alone
//   has no groups), anything else a tree mask. An empty mask has no groups and
//   range 0.
// * A code (or a rule mask over a code, made of digits, "*" and "-") is laid out
//   by a mask as follows: surrounding blanks and its "." are dropped (a mask
//   without groups gives FormatCode the code as it stands); a text shorter than the range is
//   left-padded with the fill character (codes are right-aligned, as numbers
//   are); the text is then cut into the mask's groups, and what is longer than
//   the range stays in the last group, so nothing is lost. Every character,
//   "*" and "-" included, keeps its place.
// * Empty rule mask of a segment (Budgtreeutils::GetEmptyMask): "*" repeated
//   over the range.
// * Edit-mask characters: GetEditMaskCharByDictionary gives its default for
//   every mask character of this grammar.

#include <QString>
#include <QVector>

class TNDataStore;
class TCustomReferenceEdit;
class Variant;
class TField;

namespace Budgetcodeutils {

// Code types: the host (and tests) register each type's code mask and label.
void SetCodeType(const QString& TypeName, const QString& CodeMask, const QString& Label = QString());
// A field whose type is not its name less "_CODE".
void SetFieldCodeType(const QString& FieldName, const QString& TypeName);
// Makes Store the dictionary of the type (Replace: an existing one is replaced).
void RegisterCodeType(const QString& TypeName, TNDataStore* Store, bool Replace = true);
TNDataStore* GetCodeTypeStore(const QString& TypeName);
// Forgets every registration (test isolation).
void ClearCodeTypes();

// The segment code mask of a type ("KFSR"); empty for an unknown type.
// A field name without its first "_CODE" ("KFSR_CODE" -> "KFSR").
QString StripFirstCode(const QString& FieldName);

QString GetCodeMask(const QString& TypeName);
// The code type of a field: its registered type, else the name less its first "_CODE".
QString GetCodeTypeForField(const QString& FieldName);
QString GetCodeMaskForField(const QString& FieldName);
// The label of a type ("КФСР"); the type name when none is registered.
QString GetCodeLabel(const QString& TypeName);
// The dictionary a segment's type reads: "KADMR", "KADMI" and "KADMD" read
// "KADM", "KESR", "KESI" and "KESD" read "KES" (exact, case-sensitive); any
// other name is its own dictionary.
QString GetDictionaryName(const QString& TypeName);

// True for a segment code mask ("[$]digits 1-9"), false for a tree mask.
bool IsSegmentMask(const QString& Mask);
// Group lengths of either kind of mask.
QVector<int> GetMaskGroups(const QString& Mask);
// Number of code positions of either kind of mask.
int GetMaskLength(const QString& Mask);
// The fill character at every position ("00000").
QString GetZeroCode(const QString& Mask, QChar Fill = QLatin1Char('0'));
// The code's positions without separators, padded to the range.
QString NormalizeCode(const QString& Mask, const QString& Code, QChar Fill = QLatin1Char('0'));

// Every "." removed.
QString RemoveDots(const QString& Text);
// The code laid out by the mask; Dots puts "." between groups.
QString FormatCode(const QString& Mask, const QString& Code, QChar Fill = QLatin1Char('0'), bool Dots = true);
// The same without separators; Pad false leaves a short code unpadded.
QString FormatCodeNoDots(const QString& Mask, const QString& Code, QChar Fill = QLatin1Char('0'), bool Pad = true);

// What the financing-source editor takes: digits, "," and control keys
// (backspace); any other key is dropped (Key := 0).
void FSRKeyPress(TCustomReferenceEdit* Sender, QChar& Key);

// The edit-mask character for one mask position.
QString GetEditMaskCharByDictionary(QChar MaskChar, const QString& Default);
// PosChar per position, "\." literals between groups when Dots, then ";1;" and BlankChar.
QString MakeCodeEditMask(const QString& Mask, const QString& PosChar, const QString& BlankChar, bool Dots);

// Conversion hook of an unrestricted code editor: the code laid out for
// display (with separators unless the editor's mask has no "." literal), the
// typed text without them for the value.
void CodeEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference);

// A code field's text: laid out with separators by its field's code mask for
// display (Fill pads it to the mask), the stored code for editing; empty for
// an empty value.
QString FormatCodeFieldEx(const TField* Field, bool DisplayText, QChar Fill = QLatin1Char('0'));

}
