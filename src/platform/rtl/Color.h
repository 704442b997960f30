#pragma once
// TColor: an int32. A plain colour is $00BBGGRR; a system colour is
// $FF000000 | index and resolves to a palette colour only at paint time.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QtGlobal>

using TColor = qint32;

constexpr TColor ColorFromRGB(int r, int g, int b) { return TColor((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF)); }
constexpr TColor SystemColor(int index) { return TColor(0xFF000000u | quint32(index)); }
constexpr bool IsSystemColor(TColor c) { return (quint32(c) & 0xFF000000u) == 0xFF000000u; }
constexpr int SystemColorIndex(TColor c) { return int(quint32(c) & 0xFFu); }

constexpr TColor clScrollBar = SystemColor(0x00);
constexpr TColor clBackground = SystemColor(0x01);
constexpr TColor clActiveCaption = SystemColor(0x02);
constexpr TColor clInactiveCaption = SystemColor(0x03);
constexpr TColor clMenu = SystemColor(0x04);
constexpr TColor clWindow = SystemColor(0x05);
constexpr TColor clWindowFrame = SystemColor(0x06);
constexpr TColor clMenuText = SystemColor(0x07);
constexpr TColor clWindowText = SystemColor(0x08);
constexpr TColor clCaptionText = SystemColor(0x09);
constexpr TColor clActiveBorder = SystemColor(0x0A);
constexpr TColor clInactiveBorder = SystemColor(0x0B);
constexpr TColor clAppWorkSpace = SystemColor(0x0C);
constexpr TColor clHighlight = SystemColor(0x0D);
constexpr TColor clHighlightText = SystemColor(0x0E);
constexpr TColor clBtnFace = SystemColor(0x0F);
constexpr TColor clBtnShadow = SystemColor(0x10);
constexpr TColor clGrayText = SystemColor(0x11);
constexpr TColor clBtnText = SystemColor(0x12);
constexpr TColor clInactiveCaptionText = SystemColor(0x13);
constexpr TColor clBtnHighlight = SystemColor(0x14);
constexpr TColor cl3DDkShadow = SystemColor(0x15);
constexpr TColor cl3DLight = SystemColor(0x16);
constexpr TColor clInfoText = SystemColor(0x17);
constexpr TColor clInfoBk = SystemColor(0x18);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr int GetRValue(TColor c) { return int(quint32(c) & 0xFF); }
constexpr int GetGValue(TColor c) { return int((quint32(c) >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((quint32(c) >> 16) & 0xFF); }

// The palette role a system colour index stands for (QPalette::Window for
// indexes without a better match).
QPalette::ColorRole SystemColorRole(int index);
// A system colour through the palette (the application's by default), a plain
// colour as its RGB. clNone gives a transparent colour.
QColor ColorToQColor(TColor color);
QColor ColorToQColor(TColor color, const QPalette& palette);
TColor QColorToColor(const QColor& color);
// A system colour resolved to its plain RGB value.
TColor ColorToRGB(TColor color);
TColor ColorToRGB(TColor color, const QPalette& palette);

// Persistence as a signed decimal (clWindowText = "-16777208").
QString ColorToString(TColor color);
// Accepts a signed decimal, "$" hex or a constant name ("clRed"); raises EConvertError.
TColor StringToColor(const QString& text);
bool TryStringToColor(const QString& text, TColor& color);

// The nearest colour the device can show: every RGB colour on our devices.
TColor GetNearestColor(TColor color);
// A colour moved toward another (e.g. a cell colour toward highlight); strong
// takes the highlight at one half, otherwise at one quarter. System colours
// are resolved through the application palette first.
TColor LightenColorEh(TColor color, TColor toward, bool strong);
