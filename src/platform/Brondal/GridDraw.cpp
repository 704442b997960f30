/*
 * Turns plain input values into the text, colours and icon positions the grid draws, keeping no
 * state between calls. Footer text is chosen by value type, cell colours by selection and focus.
 * Titles are broken into lines that pass through fittedText, the same cut that ordinary cell text
 * gets, so both end in the same ellipsis.
 */
#include "Brondal/GridDraw.h"

#include "rtl/SysUtils.h"

#include <QStringList>
#include <algorithm>

QString footerText(const TFooterInput& input)
{
    switch (input.ValueType) {
    case fvtSum:
        if (input.Sum.IsBcd) {
            if (!input.DisplayFormat.isEmpty())
                return FormatBcd(input.DisplayFormat, input.Sum.Exact);
            // Two decimals are fixed and further ones optional: a scale of 4 gives ",0.00##",
            // while a scale of 1 gives -1, held at 0, and so plain ",0.00".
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

QString fittedText(const QString& text, const QFontMetrics& metrics, int width)
{
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
}

QString fittedTitle(const QString& text, const QFontMetrics& metrics, int width, int maxLines)
{
    QStringList lines;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString joined = line.isEmpty() ? words[i] : line + QLatin1Char(' ') + words[i];
        // An empty line takes its word whatever the width, so an overlong word cannot stall the
        // loop; fittedText shortens it when the line is stored.
        if (line.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        // With maxLines 3 this holds once two lines are stored. A maxLines below 1 never matches,
        // which leaves the number of lines unlimited.
        if (lines.size() + 1 == maxLines) {
            // The last line takes the rest of the title, cut where it ends.
            line += QLatin1Char(' ') + words.mid(i).join(QLatin1Char(' '));
            break;
        }
        lines += fittedText(line, metrics, width);
        line = words[i];
    }
    if (!line.isEmpty())
        lines += fittedText(line, metrics, width);
    return lines.join(QLatin1Char('\n'));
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
    // x0 would centre a single icon. In a cell from 0 to 40 with width 16 it is 12, so the icons
    // start at 20 and 4 and meet at the centre line.
    const int x0 = (rect.Left + rect.Right - width) / 2;
    if (flags & 1)
        icons.push_back({x0 + width / 2, y, baseIndex});
    if (flags & 2)
        icons.push_back({x0 - width / 2, y, baseIndex + 1});
    return icons;
}
