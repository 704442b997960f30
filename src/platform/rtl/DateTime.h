#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction being the time of
// day. 0 means "no date" in the date editors.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <compare>

class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : FDays(days) {}

    constexpr double Days() const { return FDays; }
    constexpr bool IsEmpty() const { return FDays == 0.0; }

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.FDays == b.FDays; }
    friend constexpr std::partial_ordering operator<=>(TDateTime a, TDateTime b) { return a.FDays <=> b.FDays; }

private:
    double FDays = 0.0;
};

// Local date-times, no time zone conversion. An invalid QDateTime gives 0.
TDateTime QDateTimeToDateTime(const QDateTime& value);
TDateTime QDateToDateTime(const QDate& value);
// 0 gives an invalid QDateTime / QDate.
QDateTime DateTimeToQDateTime(TDateTime value);
QDate DateTimeToQDate(TDateTime value);

TDateTime EncodeDate(int year, int month, int day);      // raises EConvertError when invalid
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime DateOf(TDateTime value);                          // the time of day dropped
TDateTime Date();                                           // today
TDateTime Now();

// Delphi pattern letters: d dd m mm yy yyyy h hh n nn s ss z zzz, quoted text
// in '...' or "...", "/" is the date separator, ":" the time separator.
QString FormatDateTime(const QString& format, TDateTime value);
// In FormatSettings.ShortDateFormat; 0 gives "".
QString DateToStr(TDateTime value);
bool TryStrToDate(const QString& text, TDateTime& value);
TDateTime StrToDate(const QString& text);                   // raises EConvertError

// The store and XML text, "yyyy-MM-ddTHH:mm:ss"; 0 gives "".
QString DateTimeToStoreStr(TDateTime value);
// Also accepts a bare "yyyy-MM-dd"; "" gives 0 and true.
bool TryStoreStrToDateTime(const QString& text, TDateTime& value);
