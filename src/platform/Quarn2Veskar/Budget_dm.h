#pragma once
// Budget profiles: named lists of classification fields kept by the host.
//
// A field list holds field names and "#NAME" entries, separated by "," or ";"
// (a "#" also starts a new entry, so "ORG_ID#EXPENSE_LINE" is two entries);
// each "#NAME" expands to the fields of profile NAME in order, and a bare entry
// is a field name. An unknown profile expands to nothing.

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class TStrings;
class TNDataStore;
class TNDataSet;
class TField;
class IXMLDOMElement;
class IReference;

namespace Budget_dm {

// The host (and tests) fill the profiles; a name is given without "#".
void SetProfile(const QString& Profile, const QStringList& Fields);
QStringList GetProfile(const QString& Profile);
void ClearProfiles();

// The field list expanded.
QStringList ExpandFieldList(const QString& List);
// The expanded fields joined by Sep.
QString GetProfileFields(const QString& List, const QString& Sep);

} // namespace Budget_dm

// Profile appliers: the fields of a profile (a name given without "#") for a
// store's definitions, a data set's fields and a grid's columns. A field that is
// there already stays as it is; "_ID" fields are integers, the rest texts. Data
// set fields and columns take the classification captions ("КФСР" for
// KFSR_CODE, by the code type's label), else the field name.
class TNDBGrid;
namespace Budget_dm {
void ApplyProfileToDataStoreFields(const QString& Profile, TNDataStore* Store);
void ApplyProfileToDataSet(const QString& Profile, TNDataSet* DataSet);
void ApplyProfileToGrid(const QString& Profile, TNDBGrid* Grid);
// The caption of a classification field.
QString GetProfileFieldCaption(const QString& FieldName);

// The appliers with the argument lists of the lines grid. Extra and FieldSettings
// name display widths ("PURPOSEFULGRANT_ID=20"); the further texts, the data
// type code and the counts are kept for the host's own profile routines and
// change nothing here.
void ApplyProfileToDataStoreFields(TNDataStore* Store, const QString& Profile, const QString& Extra,
                                   const QString& Text1, const QString& Text2, int DataType, int Count,
                                   const QString& Text3);
// The profile's fields as params of the store (integers for "_ID" fields,
// texts otherwise), and as list params "<field>_LIST" (texts); a param that is
// there already stays.
void ApplyProfileToDataStoreParams(TNDataStore* Store, const QString& Profile, const QString& Text);
void ApplyProfileToDataStoreParamsAsList(TNDataStore* Store, const QString& Profile, const QString& Text);
// As ApplyProfileToDataSet, with the profile's fields shown exactly when Shown
// (the grid gets columns only for shown fields) and display widths from Extra.
void ApplyProfileToDataSet(TNDataSet* DataSet, const QString& Profile, bool Option1, const QString& Extra,
                           const QString& Text1, const QString& Text2, const QString& Text3, int DataType,
                           bool Option2, const QString& Text4, bool Shown, const QString& Text5);
// The profile's shown fields become the grid's first columns, in profile order
// (columns there already are moved), each as wide as its caption needs.
void ApplyProfileToGrid(TNDBGrid* Grid, const QString& Profile, const QString& Text1, const QString& Text2,
                        const QString& Text3);
// The column of FieldName counts the rows in its footer; nothing without one.
void AddRowCount(const QString& FieldName, TNDBGrid* Grid);
} // namespace Budget_dm

// ---- line keys -----------------------------------------------------------------
//
// A key is the NAME=VALUE comma text of a record's values for a field list: the
// FieldList entries are read as ExpandFieldList reads a list (so {"ID",
// "#EXPENSE_LINE"} gives "ID=<id>," followed by the "#EXPENSE_LINE" key), the
// value is the field's text, Default standing for an empty or Null value.
// Pairs, when given, is cleared and receives the same NAME=VALUE lines.
// A field the data set or store lacks raises ENError "Не найдено поле %s"; an
// element's absent attribute is an empty value.
//
// LocateByKey takes the key as those pairs or as the comma text. It compares
// normalised values, with no locate options: an empty or Null value equals "0"
// and numeric texts compare by value (LineKeyIndex.h). Over a store it gives the
// first matching record index, through a hash index kept per store (the merge's
// hot path); over a data set it moves the cursor to the first matching shown
// row and returns false, the cursor unmoved, when none matches.
namespace Budget_dm {

QString GetProfileKey(const QStringList& FieldList, TNDataSet* DataSet, TStrings* Pairs = nullptr,
                      const QString& Default = QStringLiteral("0"));
QString GetProfileKey(const QStringList& FieldList, TNDataStore* Store, int RowIndex,
                      TStrings* Pairs = nullptr, const QString& Default = QStringLiteral("0"));
QString GetProfileKey(const QStringList& FieldList, const IXMLDOMElement& Element,
                      TStrings* Pairs = nullptr, const QString& Default = QStringLiteral("0"));
// The reference's chosen record; a field it lacks is an empty value.
QString GetProfileKey(const QStringList& FieldList, IReference* Reference,
                      TStrings* Pairs = nullptr, const QString& Default = QStringLiteral("0"));

bool LocateByKey(TNDataStore* Store, const TStrings& Key, int& RecIdx);
bool LocateByKey(TNDataStore* Store, const QString& Key, int& RecIdx);
// Options are accepted as the callers pass them; the comparison stays the one above.
bool LocateByKey(TNDataSet* DataSet, const TStrings& Key, int Options = 0);
bool LocateByKey(TNDataSet* DataSet, const QString& Key, int Options = 0);

// The current record's values of the profile's fields as text for a message:
// "<caption><NameSep><value>" per field the data set has, joined by Sep, where
// the caption is the code label of a "_CODE" field ("КФСР") and the field's
// display label otherwise. Profile may be given with or without "#".
QString GetProfileKeyDescription(const QString& Profile, TNDataSet* DataSet, const QString& Sep,
                                 const QString& NameSep);
// The same description with the fields and captions found once, for the
// current record of the data set each time Text is asked (a question per
// pasted line). The data set's fields must not change meanwhile.
class TProfileKeyDescription
{
public:
    TProfileKeyDescription(const QString& Profile, TNDataSet* DataSet, const QString& Sep, const QString& NameSep);
    QString Text() const;
    void AppendText(QString& Out) const;

private:
    struct TPart
    {
        QString Caption;   // with the name separator
        const TField* Field;
    };
    std::vector<TPart> FParts;
    QString FSep;
};

// For a caller that rewrites key fields of a store inside a bulk update.
void InvalidateKeyIndex(TNDataStore* Store);

// The budget client's own sort-field substitution for a grid's title click: a
// lookup field sorts by the data field it is keyed on, when the data set has it.
// FieldSettings and Extra are the profile-style settings texts the callers pass
// ("PURPOSEFULGRANT_ID=20"); they name display widths and change no sort order.
void AuBuGridGetSortField(TNDataSet* DataSet, const QString& FieldSettings, const QString& Extra,
                          TField*& Field);

} // namespace Budget_dm

// ---- values of a document's row -------------------------------------------------
namespace Budget_dm {
// Writes Value into each field of FieldsText (a field list, entries split by
// Sep, "#" profiles expanded) of the current row, putting it in edit state;
// a field the data set lacks is skipped.
void SetValues(const QString& FieldsText, const QString& Value, TNDataSet* DataSet,
               const QString& Sep);
// Writes each NAME=VALUE pair into the current row; a field the data set lacks
// is skipped, an empty value clears the field.
void SetValues(const TStrings& Pairs, TNDataSet* DataSet);
// Copies the current row's values of the fields of FieldsText (a ";" field
// list) onto the element as attributes, in list order; a field the data set
// lacks is skipped.
void SetValues(const QString& FieldsText, TNDataSet* DataSet, IXMLDOMElement& Element);
// The current row's values of the field list, comma-separated (an empty value
// as ""); a field the data set lacks raises ENError "Не найдено поле %s".
QString GetProfileValues(const QStringList& FieldList, TNDataSet* DataSet);
} // namespace Budget_dm

// ---- the budget data module ------------------------------------------------------

// `BudgetDM`: the current budget's facts that the expense windows ask for. A
// built-in instance (a one-year budget, nothing committed) serves until the host
// installs its own.
class TBudgetDM {
public:
    // 3 = a three-year budget.
    int GetBudgetPeriod() const { return FBudgetPeriod; }
    void SetBudgetPeriod(int Period) { FBudgetPeriod = Period; }

    // The budget is committed (voted).
    bool IsBudgetCommited(qint64 BudgetID) const { return FCommitedBudgets.contains(BudgetID); }
    void SetBudgetCommited(qint64 BudgetID, bool Commited);

    // The caption of a classification coordinate ("KFSR", "KADM", "KES", "FSR",
    // "PURPOSEFULGRANT", ...) when the profile uses it, else "".
    QString GetProfileCoordCaption(const QString& Profile, const QString& Coord) const;
    // The caption of a coordinate field ("RECIPIENT_ID", "ESTIMATE_ID", ...).
    QString GetCoordCaption(const QString& FieldName) const;
    // The field of a coordinate: "KFSR" -> "KFSR_CODE", "FSR" -> "FSR_ID".
    static QString CoordField(const QString& Coord);

    void Reset() { *this = TBudgetDM(); }

private:
    int FBudgetPeriod = 1;
    QSet<qint64> FCommitedBudgets;
};

// Never null; installing nullptr goes back to the built-in instance.
extern TBudgetDM* BudgetDM;
void InstallBudgetDM(TBudgetDM* Module);
