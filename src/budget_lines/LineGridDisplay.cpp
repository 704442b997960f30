/*
 * Turns row values and grid state into what the lines grid shows: icon indexes, captions, fonts,
 * colours and footer texts. No function keeps anything between calls, so they can be called in
 * whatever order the handlers need. Variant inputs are reduced to numbers by IntOf, with 0 as the
 * fallback, and the rest is a choice of constants. In the colour functions the order of the tests
 * is the order of precedence.
 */
#include "budget_lines/LineGridDisplay.h"

#include "rtl/SysUtils.h"

#include <array>

namespace LineGridDisplay {

namespace {

qint64 IntOf(const Variant& Value) { return VarToInt64Def(Value, 0); }

// Tests equality, not truth: 2 or -1 does not count as one.
bool IsOne(const Variant& Value) { return !VarIsClear(Value) && IntOf(Value) == 1; }

}

qint64 LineScopeImageIndex(const Variant& LineScope) { return IsOne(LineScope) ? 1 : 0; }

int ChecksImageIndex(const Variant& DisabledChecks, bool ChangeAllowed)
{
    // The whole condition selects the index: 3 with ChangeAllowed gives 1, 3 without it gives 0,
    // and -1 gives 0 either way.
    return IntOf(DisabledChecks) > 0 && ChangeAllowed ? 1 : 0;
}

int ContractControls(const Variant& ConGoods, const Variant& ConGoodsPrice, const Variant& ConStage)
{
    return IsOne(ConGoods) || IsOne(ConGoodsPrice) || IsOne(ConStage) ? 1 : 0;
}

qint64 BlockExpenseImageIndex(const Variant& BlockExpense, const Variant& CompleteBlock)
{
    // 1 and 1 give 1 | 2 = 3; 0 and 1 give 2. The inputs are not masked, so the result stays
    // within 0..3 only while both are 0 or 1.
    return IntOf(BlockExpense) | (IntOf(CompleteBlock) * 2);
}

Variant DirectionControlImageIndex(const Variant& DirectionControl)
{
    if (!VarIsClear(DirectionControl) && IntOf(DirectionControl) > 0)
        return Variant(qint64(1));
    return Variant::Null();
}

QString YearLimPeriodCaption(const Variant& YearLimPeriod)
{
    switch (IntOf(YearLimPeriod)) {
    case 1: return QStringLiteral("Нет");
    case 2: return QStringLiteral("Квартал");
    case 3: return QStringLiteral("Полугодие");
    case 4: return QStringLiteral("9 месяцев");
    case 5: return QStringLiteral("Год");
    default: return {};
    }
}

// The result points into a static table: it stays valid for the whole run and must not be freed.
const TFlagColumn* FlagColumnOf(const QString& FieldName)
{
    // The first column takes its flags from another field, the other two from the field they draw.
    // With BaseIndex 14 the two icons are 14 and 15.
    static constexpr std::array<TFlagColumn, 3> Columns{{
        {"BRING_LIM_ASS_IMAGEINDEX", "BRING_LIM_ASS", 0},
        {"BLOCK_EXPENSE_IMAGEINDEX", "BLOCK_EXPENSE_IMAGEINDEX", 14},
        {"BLOCK_ECONOMY_IMAGEINDEX", "BLOCK_ECONOMY_IMAGEINDEX", 19},
    }};
    for (const TFlagColumn& column : Columns)
        if (FieldName == QLatin1String(column.ColumnField))
            return &column;
    return nullptr;
}

std::vector<TFlagIcon> FlagIcons(const TRect& Cell, int Width, int Height, qint64 Flags, int BaseIndex)
{
    if (Width <= 0 || Height <= 0)
        return {};
    return flagIcons(Cell, Width, Height, Flags, BaseIndex);
}

TDrawCellLook DrawCellLook(const TDrawCellInput& In)
{
    // Red is set before the selection is looked at, so clHighlightText can replace it: a
    // local-only cell that is selected without focus is not red when AlwaysShowSelection is on.
    TDrawCellLook look{In.Font, In.Brush, false};
    if (In.LocalOnlyField)
        look.Font.Color = clRed;
    // With a buffer, bold is set or removed outright; without one the grid's own bold is left as
    // it came.
    if (In.HasBuffer) {
        if (In.NegativeID || In.CellChanged)
            look.Font.Style |= fsBold;
        else
            look.Font.Style &= ~TFontStyles(fsBold);
    }
    const bool selected = In.State.testFlag(gdSelected);
    const bool focused = In.State.testFlag(gdFocused);
    if (selected && !focused) {
        if (In.AlwaysShowSelection) {
            look.Brush = clBtnShadow;
            look.Font.Color = clHighlightText;
        } else {
            look.Brush = In.ColumnColor;
        }
    } else if (selected && focused) {
        // The focused selected cell changes its brush but keeps the font colour chosen so far, red
        // included.
        look.Brush = In.ThemedHighlight ? GetNearestColor(LightenColorEh(In.ColumnColor, clHighlight, true))
                                        : clHighlight;
        look.FillInner = true;
    }
    return look;
}

bool RequestColoredField(const QString& FieldName)
{
    static const std::array<QString, 8> Quarters{
        QStringLiteral("ASSIGN_AMT20"),  QStringLiteral("ASSIGN_AMT21"),  QStringLiteral("ASSIGN_AMT22"),
        QStringLiteral("ASSIGN_AMT23"),  QStringLiteral("DISTRIB_AMT20"), QStringLiteral("DISTRIB_AMT21"),
        QStringLiteral("DISTRIB_AMT22"), QStringLiteral("DISTRIB_AMT23"),
    };
    // A substring test, so DPLAN_AMT21 matches too. The quarter names below must match whole:
    // DASSIGN_AMT20 does not.
    if (FieldName.contains(QLatin1String("PLAN_AMT")))
        return true;
    for (const QString& name : Quarters)
        if (FieldName == name)
            return true;
    return false;
}

TColor CellFontColor(const TCellFontInput& In)
{
    const bool selected = In.State.testFlag(gdSelected);
    const bool focused = In.State.testFlag(gdFocused);
    TColor font = In.Font;
    // A NegativeAmtColor equal to clWindowText would be hard to read on a selected cell, so
    // clWindow is used there.
    if (In.MoneyField && In.Negative)
        font = selected && In.NegativeAmtColor == clWindowText ? clWindow : In.NegativeAmtColor;
    if (!In.CanColEdit)
        return font;
    if (In.InBudgetEditor) {
        // A Null ID is blue even with focus. A line with ID -5 and no version is blue only until
        // it is focused.
        if (In.IDEmpty || (In.ID <= 0 && In.VersionEmpty && !focused))
            font = clBlue;
        return font;
    }
    if (!In.RequestColoredField)
        return font;
    // A request difference outranks the negative colour, which in turn outranks the focus colour.
    if (In.ReqLineDiff)
        return focused ? clHighlightText : clBlue;
    if (In.Negative && In.NegativeAmtColor != clWindowText)
        return In.NegativeAmtColor;
    return focused ? clHighlightText : clWindowText;
}

QString FormatAmount(Currency Value) { return FormatCurr(QStringLiteral(",0.00"), Value); }

bool FooterBold(int SelectedCount) { return SelectedCount > 0; }

QString FooterText(const TFooterTextInput& In)
{
    switch (In.ValueType) {
    case fvtCount: {
        // Selected rows take precedence: 3 selected out of 120 records show 3, and with none
        // selected 120.
        const int count = In.SelectedCount > 0 ? In.SelectedCount : In.RecordCount;
        if (In.FieldName.compare(QLatin1String("RecipientCaption"), Qt::CaseInsensitive) == 0
            || In.FieldName.compare(QLatin1String("RECIPIENT_ID_LU"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Количество: %1").arg(count);
        return QString::number(count);
    }
    case fvtSum:
        return FormatAmount(In.Sum);
    case fvtStaticText:
        // The text is parsed and formatted again; text that is not a number shows as a zero
        // amount.
        if (In.BcdField)
            return FormatAmount(StrToCurrDef(In.StaticText, Currency()));
        return In.GridText;
    default:
        return In.GridText;
    }
}

} // namespace LineGridDisplay
