// The budget data module instance (declared in Budget_dm.h).
#include "Quarn2Veskar/Budget_dm.h"

namespace {
// The object is created on the first call, so the initializer of BudgetDM below can already use
// it.
TBudgetDM* BuiltIn()
{
    static TBudgetDM* module = new TBudgetDM;   // lives as long as the process
    return module;
}
}

void TBudgetDM::SetBudgetCommited(qint64 BudgetID, bool Commited)
{
    if (Commited)
        FCommitedBudgets.insert(BudgetID);
    else
        FCommitedBudgets.remove(BudgetID);
}

TBudgetDM* BudgetDM = BuiltIn();

void InstallBudgetDM(TBudgetDM* Module)
{
    // The replaced module is not deleted; its owner keeps it. Going back to the built-in instance
    // finds the state it had before.
    BudgetDM = Module ? Module : BuiltIn();
}

QString TBudgetDM::CoordField(const QString& Coord)
{
    const QString coord = Coord.toUpper();
    // KADM and KES name their fields with an extra R, so the general rule at the end would give
    // the wrong field for them.
    if (coord == QLatin1String("KADM"))
        return QStringLiteral("KADMR_CODE");
    if (coord == QLatin1String("KES"))
        return QStringLiteral("KESR_CODE");
    if (coord == QLatin1String("FSR") || coord == QLatin1String("PURPOSEFULGRANT") || coord == QLatin1String("RECIPIENT"))
        return coord + QStringLiteral("_ID");
    return coord + QStringLiteral("_CODE");
}

QString TBudgetDM::GetProfileCoordCaption(const QString& Profile, const QString& Coord) const
{
    const QString profile = Profile.startsWith(QLatin1Char('#')) ? Profile : QLatin1Char('#') + Profile;
    const QString field = CoordField(Coord);
    // The profile is searched for the coordinate's field, so an unknown profile, which expands to
    // nothing, gives an empty caption.
    for (const QString& name : Budget_dm::ExpandFieldList(profile))
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return GetCoordCaption(field);
    return QString();
}

QString TBudgetDM::GetCoordCaption(const QString& FieldName) const
{
    static const struct { const char* Field; const char16_t* Caption; } kCaptions[] = {
        {"ESTIMATE_ID", u"Бланк расходов"},
        {"TERRITORY_ID", u"Территория"},
        {"FSR_ID", u"КВФО"},
        {"ORG_ID", u"Организация"},
        {"BUDGET_ID", u"Бюджет"},
    };
    // These captions win over the general ones; a field found in neither place comes back as its
    // own name.
    for (const auto& entry : kCaptions)
        if (FieldName.compare(QLatin1String(entry.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(entry.Caption);
    return Budget_dm::GetProfileFieldCaption(FieldName);
}
