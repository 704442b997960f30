// The routines of PlanDoc_Utils that read the data modules: planning periods
// (ExpenseDM) and the texts of law acts and directions (PlanningDM).
#include "reference/PlanDoc_Utils.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Quarn2Veskar/Expense_dm.h"
#include "Veskar/ReferenceEdit.h"
#include "reference/Planning_DM.h"
#include "rtl/SysUtils.h"

#include <QComboBox>
#include <QStringList>

namespace {

const QString IdField = QStringLiteral("ID");

// The ids of a reference value: its text split at commas.
QStringList SplitIds(const Variant& KeyValue)
{
    return VarToStr(KeyValue).split(QLatin1Char(','));
}

qint64 IdOf(const QString& Text)
{
    return StrToInt64Def(Text, 0);
}

// A value of View's row whose ID is Id; Null when there is none.
Variant LookupById(TNDataSet* View, qint64 Id, const QString& ResultField)
{
    return View->Lookup(IdField, Variant(Id), ResultField);
}

// Gives an empty text for Null, for a value that does not convert and for an empty date, so
// callers need only test the text.
QString DateText(const Variant& Value, const QString& Format)
{
    TDateTime date;
    if (Value.IsNull() || !Value.TryToDateTime(date) || date.IsEmpty())
        return QString();
    return FormatDateTime(Format, date);
}

// Code C and caption T of a permission: C, a blank when C is not empty, and
// T in double quotes; just C when T is empty.
QString PermissionText(qint64 PermissionId)
{
    TNDataSet* permissions = PlanningDM->cdsPlPermission;
    const QString code = VarToStr(LookupById(permissions, PermissionId, QStringLiteral("CODE_CAPTION")));
    const QString caption = VarToStr(LookupById(permissions, PermissionId, QStringLiteral("CAPTION")));
    // An unknown permission leaves both texts empty, so the result is empty too;
    // DirectionEditRefToEdit then shows the id instead.
    if (caption.isEmpty())
        return code;
    return code + (code.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('"') + caption + QLatin1Char('"');
}

qint64 PermissionOfDirection(qint64 DirectionId)
{
    return VarToInt64Def(LookupById(PlanningDM->cdsPlDirection, DirectionId, QStringLiteral("PL_PERMISSION_ID")), 0);
}

// ExpenseDM's term data set in start order.
TNDataSet* OrderedTerms()
{
    TNDataSet* terms = ExpenseDM->Term_cds();
    // The order is set on the shared data set itself, so it stays in force for its other users.
    // GetCurrentTerm and SetCurrentTerm walk the rows by number and depend on it; ID settles equal
    // start dates.
    terms->SetIndexFieldNames(QStringLiteral("TERM_START;ID"));
    return terms;
}

TDateTime TermStartOf(const TNDataSet* Terms, int Row, const TField* Start)
{
    return Terms->RowValue(Row, Start).ToDateTimeDef(TDateTime());
}

} // namespace

Variant TDirectionExpression::Evaluate(TAbstractValueAccessor* Accessor, int RowID)
{
    // The base class reads the key. A Null or empty key comes back as an empty string, not as
    // Null.
    const Variant value = TFieldValueExpression::Evaluate(Accessor, RowID);
    if (value.IsNull() || VarToStr(value).isEmpty())
        return Variant(QString());
    Variant text;
    PlanDoc_Utils::DirectionEditRefToEdit(value, text, false);
    return text;
}

namespace PlanDoc_Utils {

// Walks the terms until one starts after Date and keeps the code of the last one passed. With
// starts on 1 January, 1 April and 1 July, 15 May gives the April code; a Date before the first
// start gives 0.
int GetCurrentTerm(TDateTime Date)
{
    TNDataSet* terms = OrderedTerms();
    const TField* start = terms->FieldByName(QStringLiteral("TERM_START"));
    const TField* code = terms->FieldByName(QStringLiteral("CODE"));
    int result = 0;
    for (int row = 0; row < terms->RecordCount() && TermStartOf(terms, row, start) <= Date; ++row)
        result = terms->RowValue(row, code).ToIntDef(0);
    return result;
}

int SetCurrentTerm(QComboBox* Combo, TDateTime Date)
{
    if (Combo->count() == 0) {
        Combo->setCurrentIndex(-1);
        return 0;
    }
    // The last item is the choice that stands when the search below finds nothing.
    Combo->setCurrentIndex(Combo->count() - 1);
    TNDataSet* terms = OrderedTerms();
    const TField* start = terms->FieldByName(QStringLiteral("TERM_START"));
    const TField* caption = terms->FieldByName(QStringLiteral("CAPTION"));
    bool found = false;
    for (int row = 0; row < terms->RecordCount() && !found; ++row) {
        // Terms that have started by Date are passed over. The first later term whose caption is
        // among the items wins; a later term missing from the combo just moves the search on.
        if (!(TermStartOf(terms, row, start) > Date))
            continue;
        const QString text = VarToStr(terms->RowValue(row, caption));
        // The first item is never taken this way.
        for (int i = 1; i < Combo->count() && !found; ++i) {
            if (Combo->itemText(i) == text) {
                Combo->setCurrentIndex(i);
                found = true;
            }
        }
    }
    return Combo->currentData().toInt();
}

QString GetAct_Number(const TField* LawActField)
{
    return VarToStr(PlanningDM->cdsPlLawAct->Lookup(IdField, LawActField->Value(), QStringLiteral("ACT_NUMBER")));
}

void GetAct_Date(const TField* LawActField, TField* DateField)
{
    const Variant date = PlanningDM->cdsPlLawAct->Lookup(IdField, LawActField->Value(), QStringLiteral("ACT_DATE"));
    // The date goes through the user's short date format, as typed dates do.
    const QString text = date.kind() == Variant::Kind::DateTime ? DateToStr(date.AsDateTime()) : VarToStr(date);
    // An act that is not found and an act without a date both end here with an empty text, and the
    // field is cleared.
    if (text.isEmpty())
        DateField->Clear();
    else
        DateField->SetAsDateTime(StrToDate(text));
}

// Turns a comma list of act ids into display text. With ToReference or a Null key, LookupResult
// keeps what the caller put there.
void LawActEditRefToEdit(const Variant& KeyValue, Variant& LookupResult, bool ToReference)
{
    if (ToReference || KeyValue.IsNull())
        return;
    TNDataSet* acts = PlanningDM->cdsPlLawAct;
    QStringList entries;
    for (const QString& idText : SplitIds(KeyValue)) {
        const qint64 actId = VarToInt64Def(LookupById(acts, IdOf(idText), IdField), 0);
        QString number = VarToStr(LookupById(acts, actId, QStringLiteral("ACT_NUMBER")));
        const QString date = DateText(LookupById(acts, actId, QStringLiteral("ACT_DATE")), QStringLiteral("dd.mm.yyyy"));
        if (!date.isEmpty())
            number = number.isEmpty() ? date : number + QStringLiteral(" от ") + date;
        // An act numbered 44 and dated 5 April 2013 gives "№44 от 05.04.2013"; with no number the
        // date follows the sign directly. An act with neither shows its id, so no entry drops out
        // of the list.
        entries.append(number.isEmpty() ? Trim(idText) : QStringLiteral("№") + number);
    }
    LookupResult = Variant(entries.join(QLatin1Char(',')));
}

void LawActEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)
{
    LawActEditRefToEdit(Sender->Value(), LookupResult, ToReference);
}

QString GetDirectionDescription(const TField* Field, bool Describe)
{
    const QString own = Field->AsString();
    if (!Describe || own.isEmpty())
        return own;
    return PermissionText(PermissionOfDirection(IdOf(own)));
}

QString GetDirectionCaption(const TField* Field, bool Describe)
{
    const QString own = Field->AsString();
    if (!Describe || own.isEmpty())
        return own;
    // A DIRECTION_DATA field beside Field is preferred, even when its text is empty; only without
    // one is the text built from the permission.
    if (const TNDataSet* dataSet = Field->DataSet())
        if (const TField* data = dataSet->FindField(QStringLiteral("DIRECTION_DATA")))
            return data->AsString();
    return GetDirectionDescription(Field, Describe);
}

void DirectionEditRefToEdit(const Variant& KeyValue, Variant& LookupResult, bool ToReference)
{
    if (ToReference || KeyValue.IsNull())
        return;
    TNDataSet* directions = PlanningDM->cdsPlDirection;
    bool refreshed = false;
    QStringList entries;
    for (const QString& idText : SplitIds(KeyValue)) {
        const qint64 id = IdOf(idText);
        qint64 permission = PermissionOfDirection(id);
        // A direction created since the last read: read the view again, once.
        if (permission == 0 && !refreshed && directions->Active()) {
            // The flag holds for the whole list, so several unknown ids cost one refresh; an id
            // still without a permission text shows as itself.
            refreshed = true;
            directions->Refresh();
            permission = PermissionOfDirection(id);
        }
        const QString text = PermissionText(permission);
        entries.append(text.isEmpty() ? Trim(idText) : text);
    }
    LookupResult = Variant(entries.join(QLatin1Char(',')));
}

void DirectionEditRefToEdit(TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference)
{
    const Variant key = Sender->Value();
    // For display this call does all the work. With ToReference it leaves LookupResult alone, so
    // the text from the editor is still there to compare.
    DirectionEditRefToEdit(key, LookupResult, ToReference);
    if (!ToReference || key.IsNull() || VarToStr(key).isEmpty())
        return;
    Variant shown;
    DirectionEditRefToEdit(key, shown, false);
    // The key is handed back only while the text equals what the key displays as; a changed text
    // stays in LookupResult as it is.
    if (VarToStr(LookupResult) != VarToStr(shown))
        return;
    const QString resultField = Sender->LookupResultField();
    if (SameText(resultField, IdField)) {
        LookupResult = key;
        return;
    }
    QStringList values;
    // One value per id in key order; an id without a row adds an empty entry, so positions still
    // match the key.
    for (const QString& idText : SplitIds(key))
        values.append(VarToStr(LookupById(PlanningDM->cdsPlDirection, IdOf(idText), resultField)));
    LookupResult = Variant(values.join(QLatin1Char(',')));
}

} // namespace PlanDoc_Utils
