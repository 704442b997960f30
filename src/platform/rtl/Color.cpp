/*
 * Turns TColor values into Qt colours and text, and back. The value picks the path: clNone and
 * clDefault are matched exactly, a top byte of FF sends the low byte through SystemColorRole to a
 * palette role, and the remainder is read as plain RGB bytes. The overloads without a palette
 * fetch the application's at each call, so nothing is cached and a palette change shows at the
 * next conversion. ColorToRGB builds on ColorToQColor, and LightenColorEh on ColorToRGB.
 */
#include "rtl/Color.h"

#include "rtl/ConvertDetail.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QGuiApplication>
#include <utility>

namespace {

// Until an application object exists a default-constructed palette stands in, so colours can also
// be resolved before start-up.
QPalette ApplicationPalette()
{
    return QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
}

struct NamedColor
{
    const char* name;
    TColor color;
};

// Scanned in order by TryStringToColor. A new constant can be read by name only once it is listed
// here; ColorToString writes numbers and does not use the table.
constexpr NamedColor NamedColors[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText},
    {"clBtnText", clBtnText}, {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText}, {"clInfoBk", clInfoBk},
};

}

QPalette::ColorRole SystemColorRole(int index)
{
    switch (index) {
    case 0x00: return QPalette::Button;            // scroll bar
    case 0x02: return QPalette::Highlight;         // active caption
    case 0x05: return QPalette::Base;              // window background
    case 0x06:
    case 0x07: return QPalette::WindowText;        // window frame, menu text
    case 0x08: return QPalette::Text;              // window text
    case 0x09: return QPalette::HighlightedText;   // caption text
    case 0x0C: return QPalette::Dark;              // application work space
    case 0x0D: return QPalette::Highlight;
    case 0x0E: return QPalette::HighlightedText;
    case 0x0F: return QPalette::Button;            // button face
    case 0x10: return QPalette::Mid;               // button shadow
    case 0x11: return QPalette::PlaceholderText;   // grey text
    case 0x12: return QPalette::ButtonText;
    case 0x13: return QPalette::WindowText;
    case 0x14: return QPalette::Light;
    case 0x15: return QPalette::Shadow;
    case 0x16: return QPalette::Midlight;
    case 0x17: return QPalette::ToolTipText;
    case 0x18: return QPalette::ToolTipBase;
    // Indexes 0x01, 0x03, 0x04, 0x0A and 0x0B end here, as does anything above 0x18, so every
    // index gets a role.
    default: return QPalette::Window;
    }
}

QColor ColorToQColor(TColor color)
{
    return ColorToQColor(color, ApplicationPalette());
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    // The top byte of clNone is 1F, not FF. Without this test it would reach the last line and
    // come out as opaque white.
    if (color == clNone)
        return QColor(Qt::transparent);
    if (IsSystemColor(color)) {
        const int index = SystemColorIndex(color);
        // Must precede the general lookup, which would give PlaceholderText for this index.
        if (color == clGrayText)   // the disabled text colour is the host's grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        return palette.color(QPalette::Active, SystemColorRole(index));
    }
    // Its three low bytes are zero, so the RGB line below would turn it into black.
    if (color == clDefault)
        return palette.color(QPalette::Base);
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor QColorToColor(const QColor& color)
{
    // Alpha is dropped: Qt::transparent comes back as 0, which equals clBlack.
    return ColorFromRGB(color.red(), color.green(), color.blue());
}

TColor ColorToRGB(TColor color)
{
    return ColorToRGB(color, ApplicationPalette());
}

TColor ColorToRGB(TColor color, const QPalette& palette)
{
    if (IsSystemColor(color) || color == clDefault)
        return QColorToColor(ColorToQColor(color, palette));
    // clNone also takes this path, and the mask leaves 0xFFFFFF, white.
    return TColor(quint32(color) & 0x00FFFFFFu);
}

QString ColorToString(TColor color)
{
    return QString::number(color);
}

bool TryStringToColor(const QString& text, TColor& color)
{
    const QString t = Trim(text);
    for (const NamedColor& named : NamedColors) {
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            color = named.color;
            return true;
        }
    }
    qint64 value;
    if (!TryStrToInt64(t, value))
        return false;
    // The range spans both the signed and the unsigned 32-bit reading; anything wider would lose
    // bits in the cast. On failure color keeps its old value.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<quint32>::max())
        return false;
    color = TColor(quint32(value));   // "$FF000008" and -16777208 are the same colour
    return true;
}

TColor StringToColor(const QString& text)
{
    return rtl_detail::ConvertOrRaise(TryStringToColor, text, "цветом");
}

TColor GetNearestColor(TColor color)
{
    return color;
}

TColor LightenColorEh(TColor color, TColor toward, bool strong)
{
    const TColor a = ColorToRGB(color), b = ColorToRGB(toward);
    const int divisor = strong ? 2 : 4;   // the highlight's share: 1/2 or 1/4
    // Division truncates toward zero, so a channel never passes its target: 255 toward 0 at a
    // quarter is 255 - 63 = 192, and 100 toward 103 stays 100.
    auto mix = [divisor](int x, int y) { return x + (y - x) / divisor; };
    return ColorFromRGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}
