#pragma once
// SysUtils equivalents: integer parsing with Delphi's Val rules, text helpers,
// one-pass Format, FormatFloat/FormatCurr with Delphi format strings, and the
// process-wide FormatSettings.

#include "rtl/Bcd.h"
#include "rtl/Currency.h"
#include "rtl/Variant.h"

#include <QChar>
#include <QString>
#include <initializer_list>
#include <type_traits>
#include <vector>

struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QChar(0x00A0);   // no-break space
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');

    // ru-RU: decimal ",", grouping NBSP, dates "dd.mm.yyyy".
    static TFormatSettings RussianDefaults();
};

// The line break of the system's messages (Delphi's sLineBreak on its platform).
inline const QString CRLF = QStringLiteral("\r\n");

// The global settings all formatting reads; tests may change and reset them.
TFormatSettings& FormatSettings();
void ResetFormatSettings();

// Val rules: leading blanks skipped, optional sign, decimal digits or "$" hex;
// empty text, a trailing blank or any other character is not a number.
bool TryStrToInt64(const QString& text, qint64& value);
bool TryStrToInt64(QStringView text, qint64& value);   // the same, over a view (no copy)
bool TryStrToInt(const QString& text, int& value);
qint64 StrToInt64(const QString& text);                   // raises EConvertError
int StrToInt(const QString& text);                        // raises EConvertError
qint64 StrToInt64Def(const QString& text, qint64 defaultValue);
int StrToIntDef(const QString& text, int defaultValue);
QString IntToStr(qint64 value);
// IntToStr's text written into buffer, no string made.
QStringView IntToText(qint64 value, TNumberText& buffer);

// Decimal text with "." or "," and an optional exponent, blanks around.
bool TryStrToFloat(const QString& text, double& value);
double StrToFloat(const QString& text);                   // raises EConvertError
double StrToFloatDef(const QString& text, double defaultValue);

QString Trim(const QString& text);                        // removes characters <= " " at both ends
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
QString UpperCase(const QString& text);
QString LowerCase(const QString& text);
QString AnsiUpperCase(const QString& text);
// Fixed, locale-independent collation, case-insensitive: the texts are compared
// character by character after case folding, digits < Latin < Cyrillic (code
// point order), with "ё" placed right after "е". Negative, zero or positive.
int AnsiCompareText(const QString& a, const QString& b);
// Case-sensitive variant: as AnsiCompareText, a tie broken with lower case first.
int AnsiCompareStr(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);
bool SameText(const QString& a, const QString& b);
// Ordinal, case-sensitive (UTF-16 code units).
int CompareStr(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);      // ordinal after ASCII upper-casing
// 1-based position of sub in text; 0 when absent.
int Pos(const QString& sub, const QString& text);
// Delphi Copy: 1-based start, count clipped to the text.
QString Copy(const QString& text, int start, int count);
enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
QString StringReplace(const QString& text, const QString& from, const QString& to, int flags);

// Format: %s, %d, %u, %x, %f, %n, %e, %g with optional index "N:", "-", width and
// ".precision"; "%%" is a percent sign. One pass: the arguments are never scanned
// for further specifiers. A missing or unfitting argument raises EConvertError.
QString Format(const QString& format, const std::vector<Variant>& args);
QString Format(const QString& format, std::initializer_list<Variant> args);
template <class... Args>
    requires(sizeof...(Args) > 0 && (std::is_constructible_v<Variant, const Args&> && ...)
             && !(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, std::vector<Variant>> && ...)))
QString Format(const QString& format, const Args&... args)
{
    return Format(format, std::vector<Variant>{Variant(args)...});
}

// Delphi format strings: up to three sections "positive;negative;zero"; "0" a
// required digit, "#" an optional digit, "." the decimal point, "," grouping,
// 'text' and "text" literals. A negative section replaces the sign (it writes its
// own "-" if it wants one); an empty section falls back to the first. A value
// that rounds to zero takes the zero section. An empty format gives the general
// number text in the current settings.
QString FormatFloat(const QString& format, double value);
QString FormatCurr(const QString& format, Currency value);
QString FormatBcd(const QString& format, const TBcd& value);
// The number in the current decimal separator, no grouping, shortest form.
QString FloatToStr(double value);
