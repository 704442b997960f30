// The profile appliers with the lines grid's argument lists, the profile's
// params and the row-count footer.
#include "Quarn2Veskar/Budget_dm.h"

#include "Brondal/GridUtils.h"
#include "Brondal/NDBGrid.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Quarn2Veskar/Budgetcodeutils.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "services/TextMetrics.h"

namespace {

// Accepts the profile name with or without "#". The mark is needed, as ExpandFieldList would take
// a bare name for a field.
QStringList ProfileFields(const QString& Profile)
{
    return Budget_dm::ExpandFieldList(Profile.startsWith(QLatin1Char('#')) ? Profile : QLatin1Char('#') + Profile);
}

bool IsIdField(const QString& Name) { return Name.endsWith(QLatin1String("_ID"), Qt::CaseInsensitive); }

// "NAME=20,OTHER=5" as display widths; a width that is no positive number is left out.
void ApplyWidths(TNDataSet* DataSet, const QString& Extra)
{
    TStringList settings;
    settings.SetCommaText(Extra);
    for (int i = 0; i < settings.Count(); ++i) {
        // "ORG_ID=20,KFSR_CODE=x" sets only ORG_ID: the second width falls back to 0 and is
        // skipped.
        const int width = StrToIntDef(settings.ValueFromIndex(i), 0);
        if (TField* field = DataSet->FindField(settings.Names(i).trimmed()); field && width > 0)
            field->SetDisplayWidth(width);
    }
}

} // namespace

namespace Budget_dm {

void ApplyProfileToDataStoreFields(TNDataStore* Store, const QString& Profile, const QString&, const QString&,
                                   const QString&, int, int, const QString&)
{
    ApplyProfileToDataStoreFields(Profile, Store);
}

// Find runs before Add, so a param defined earlier keeps its type and value when the profile is
// applied again.
void ApplyProfileToDataStoreParams(TNDataStore* Store, const QString& Profile, const QString&)
{
    if (!Store)
        return;
    for (const QString& name : ProfileFields(Profile))
        if (!Store->Params().Find(name))
            Store->Params().Add(name, IsIdField(name) ? dtLong : dtString, 20);
}

void ApplyProfileToDataStoreParamsAsList(TNDataStore* Store, const QString& Profile, const QString&)
{
    if (!Store)
        return;
    for (const QString& name : ProfileFields(Profile)) {
        // ORG_ID becomes ORG_ID_LIST, a text param even though the field itself is an integer.
        const QString list = name + QStringLiteral("_LIST");
        if (!Store->Params().Find(list))
            Store->Params().Add(list, dtString, 4000);
    }
}

void ApplyProfileToDataSet(TNDataSet* DataSet, const QString& Profile, bool, const QString& Extra, const QString&,
                           const QString&, const QString&, int, bool, const QString&, bool Shown, const QString&)
{
    if (!DataSet)
        return;
    // Runs first, because the visibility and width steps below only reach fields the data set
    // already has.
    ApplyProfileToDataSet(Profile, DataSet);
    for (const QString& name : ProfileFields(Profile))
        if (TField* field = DataSet->FindField(name))
            field->SetVisible(Shown);
    // Extra is looked up in the whole data set, so it can also set the width of a field outside
    // the profile.
    ApplyWidths(DataSet, Extra);
}

void ApplyProfileToGrid(TNDBGrid* Grid, const QString& Profile, const QString&, const QString&, const QString&)
{
    if (!Grid)
        return;
    TNColumns& columns = Grid->Columns();
    TNColumns::TUpdate update(columns);
    // Counts only the columns actually placed: for A, B, C with no column for B, A goes to 0 and C
    // to 1, leaving no gap.
    int place = 0;
    for (const QString& name : ProfileFields(Profile)) {
        TField* field = Grid->FindField(name);
        TNColumn* column = columns.ColumnByName(name);
        // Visibility matters only for creating a column. One that exists already is still moved,
        // even when its field is hidden or not found.
        const bool added = !column && field && field->Visible();
        if (added)
            column = Dbutils::AddColumn(Grid, field, fvtNon);
        if (!column)
            continue;
        columns.Move(column->Index(), place++);
        // A new column is as wide as its caption or its code needs; the whole
        // caption is the title's hint.
        const QString caption = column->Title().Caption.isEmpty() && field ? field->DisplayLabel() : column->Title().Caption;
        // A field without a code mask is measured with six zeros; a code field with its zero code
        // formatted by the mask, so the separators count too.
        const QString mask = Budgetcodeutils::GetCodeMaskForField(name);
        const QString sample = mask.isEmpty() ? QStringLiteral("000000")
                                              : Budgetcodeutils::FormatCode(mask, Budgetcodeutils::GetZeroCode(mask));
        ITextMetrics* metrics = Services::TextMetrics();
        // The wider text plus 12 is the minimum: caption 80 and sample 50 need 92. An existing
        // column of 70 grows to 92, while one of 120 keeps its width.
        const int needed = std::max(metrics->textWidth(Grid->font(), caption), metrics->textWidth(Grid->font(), sample)) + 12;
        if (added || column->Width() < needed)
            column->SetWidth(needed);
        // A hint set earlier is kept.
        if (column->Title().Hint.isEmpty())
            column->Title().Hint = caption;
    }
}

void AddRowCount(const QString& FieldName, TNDBGrid* Grid)
{
    // A null grid and a missing column both end here without effect.
    if (TNColumn* column = Grid ? Grid->Columns().ColumnByName(FieldName) : nullptr)
        column->SetFooterValueType(fvtCount);
}

} // namespace Budget_dm
