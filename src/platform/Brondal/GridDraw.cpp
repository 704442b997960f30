#include "Brondal/GridDraw.h"

#include "rtl/SysUtils.h"

#include <algorithm>

QString footerText(const TFooterInput& input)
{
    switch (input.ValueType) {
    case fvtSum:
        if (input.Sum.IsBcd) {
            if (!input.DisplayFormat.isEmpty())
                return FormatBcd(input.DisplayFormat, input.Sum.Exact);
            const int places = input.Sum.Exact.Normalized().Scale();
            return FormatBcd(QStringLiteral(",0.00") + QString(std::max(0, places - 2), u'#'), input.Sum.Exact);
        }
        if (!input.DisplayFormat.isEmpty())
            return FormatCurr(input.DisplayFormat, input.Sum.Amount);
        return FormatCurr(input.IntegerField ? QStringLiteral(",0") : QStringLiteral(",0.00"), input.Sum.Amount);
    case fvtCount:
        return input.Value + QString::number(input.RecordCount);
    case fvtStaticText:
        return input.Value;
    case fvtNon:
        break;
    }
    return {};
}

TCellStyle cellStyle(const TCellStyleInput& input)
{
    TCellStyle style{input.GridFont, input.ColumnColor};
    if (!input.State.testFlag(gdSelected))
        return style;
    if (input.State.testFlag(gdFocused) || input.GridFocused) {
        style.Background = clHighlight;
        style.Font.Color = clHighlightText;
    } else if (input.AlwaysShowSelection) {
        style.Background = clBtnShadow;
        style.Font.Color = clHighlightText;
    }
    return style;
}

std::vector<TFlagIcon> flagIcons(const TRect& rect, int width, int height, qint64 flags, int baseIndex)
{
    std::vector<TFlagIcon> icons;
    const int y = (rect.Top + rect.Bottom - height) / 2;
    const int x0 = (rect.Left + rect.Right - width) / 2;
    if (flags & 1)
        icons.push_back({x0 + width / 2, y, baseIndex});
    if (flags & 2)
        icons.push_back({x0 - width / 2, y, baseIndex + 1});
    return icons;
}
