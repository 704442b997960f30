/*
 * Converts between TDateTime day counts, Qt dates and two kinds of text. Encode and Decode hold
 * the rule for the sign of the fraction, and conversions that carry a time of day pass through
 * them. Display text follows FormatSettings for its separators and short date order, while store
 * text has one fixed layout. Most conversions treat the value 0 as no date, but FormatDateTime
 * does not and prints it as 30 December 1899.
 */
#include "rtl/DateTime.h"

#include "rtl/ConvertDetail.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86400000;

QDate Epoch() { return QDate(1899, 12, 30); }

// Delphi keeps the time of day as a positive fraction also before the epoch.
TDateTime Encode(qint64 days, qint64 msecOfDay)
{
    // The fraction is moved away from zero on both sides of the epoch. Six in the morning is
    // 21600000 / 86400000 = 0.25, so on day 1 it gives 1.25 and on day -1 it gives -1.25.
    const double fraction = double(msecOfDay) / double(MSecsPerDay);
    return TDateTime(days >= 0 ? double(days) + fraction : double(days) - fraction);
}

void Decode(TDateTime value, qint64& days, qint64& msecOfDay)
{
    const double v = value.Days();
    // trunc and fabs undo Encode: -1.25 splits into day -1 and 0.25 of a day, or 21600000 ms.
    // Rounding to the nearest millisecond matters because most times have no exact binary
    // fraction, and cutting could lose one.
    const double whole = std::trunc(v);
    qint64 ms = std::llround(std::fabs(v - whole) * double(MSecsPerDay));
    days = qint64(whole);
    if (ms >= MSecsPerDay) {   // rounding reached the next day
        ms -= MSecsPerDay;
        days += v >= 0 ? 1 : -1;
    }
    // Below 86400000 after the carry, as QTime::fromMSecsSinceStartOfDay needs for a valid time.
    msecOfDay = ms;
}

QString Pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return TDateTime();
    // Noon on 1 January 2000 is day 36526 plus half a day, 36526.5. Midnight on the epoch date
    // comes out as 0 and so reads back as no date.
    return Encode(Epoch().daysTo(value.date()), value.time().msecsSinceStartOfDay());
}

TDateTime QDateToDateTime(const QDate& value)
{
    return value.isValid() ? TDateTime(double(Epoch().daysTo(value))) : TDateTime();
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    // NaN and infinity must stop here, because Decode converts the day count to an integer.
    if (value.IsEmpty() || !std::isfinite(value.Days()))
        return QDateTime();
    qint64 days, ms;
    Decode(value, days, ms);
    return QDateTime(Epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate DateTimeToQDate(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate also accepts negative years, so the year needs a range test of its own.
    if (!date.isValid() || year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("Недопустимая дата: %1.%2.%3").arg(day).arg(month).arg(year));
    return QDateToDateTime(date);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Недопустимое время: %1:%2:%3").arg(hour).arg(minute).arg(second));
    return TDateTime(double(time.msecsSinceStartOfDay()) / double(MSecsPerDay));
}

TDateTime DateOf(TDateTime value)
{
    // Truncating toward zero keeps the day before the epoch too: -1.25 becomes -1, the same date
    // at midnight.
    return TDateTime(std::trunc(value.Days()));
}

TDateTime Date() { return QDateToDateTime(QDate::currentDate()); }
TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }

QString FormatDateTime(const QString& format, TDateTime value)
{
    qint64 days, ms;
    Decode(value, days, ms);
    const QDate date = Epoch().addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    const TFormatSettings& settings = FormatSettings();

    QString out;
    bool lastWasHour = false;   // "m" right after an hour means minutes
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        // A run is counted without regard to case, so "DD" works like "dd"; its length selects
        // padding or the long form.
        qsizetype run = 1;
        while (i + run < n && format[i + run].toLower() == lower)
            ++run;
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied without its quotes, and an unclosed quote takes the rest of
            // the format. The run length is not used here, so '' adds nothing.
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lower == u'd') {
            out += run >= 2 ? Pad(date.day(), 2) : QString::number(date.day());
            lastWasHour = false;
        } else if (lower == u'm') {
            // In "hh:mm" the colon leaves lastWasHour set, so mm prints minutes. In "hh:nn mm" the
            // n clears it, and mm prints the month.
            if (lastWasHour)
                out += run >= 2 ? Pad(time.minute(), 2) : QString::number(time.minute());
            else
                out += run >= 2 ? Pad(date.month(), 2) : QString::number(date.month());
            lastWasHour = false;
        } else if (lower == u'y') {
            // One or two letters give the last two digits, so 2005 prints "05"; three or more give
            // "2005".
            out += run >= 3 ? Pad(date.year(), 4) : Pad(date.year() % 100, 2);
            lastWasHour = false;
        } else if (lower == u'h') {
            out += run >= 2 ? Pad(time.hour(), 2) : QString::number(time.hour());
            lastWasHour = true;
        } else if (lower == u'n') {
            out += run >= 2 ? Pad(time.minute(), 2) : QString::number(time.minute());
            lastWasHour = false;
        } else if (lower == u's') {
            out += run >= 2 ? Pad(time.second(), 2) : QString::number(time.second());
            lastWasHour = false;
        } else if (lower == u'z') {
            out += run >= 3 ? Pad(time.msec(), 3) : QString::number(time.msec());
            lastWasHour = false;
        } else {
            for (qsizetype k = 0; k < run; ++k) {
                if (c == u'/')
                    out += settings.DateSeparator;
                else if (c == u':')
                    out += settings.TimeSeparator;
                else
                    out += c;
            }
        }
        i += run;
    }
    return out;
}

QString DateToStr(TDateTime value)
{
    return value.IsEmpty() ? QString() : FormatDateTime(FormatSettings().ShortDateFormat, value);
}

bool TryStrToDate(const QString& text, TDateTime& value)
{
    // The order of day, month and year follows the short date format.
    const QString format = FormatSettings().ShortDateFormat.toLower();
    struct Part { char key; qsizetype pos; };
    // For "dd.mm.yyyy" the positions are 0, 3 and 6, so sorting them gives day, month, year.
    Part order[3] = {{'d', format.indexOf(u'd')}, {'m', format.indexOf(u'm')}, {'y', format.indexOf(u'y')}};
    std::sort(std::begin(order), std::end(order), [](const Part& a, const Part& b) { return a.pos < b.pos; });

    const QString trimmed = Trim(text);
    QList<int> numbers;
    QList<qsizetype> widths;   // digits written, so that "0055" stays year 55
    QString current;
    for (QChar c : trimmed) {
        // isDigit also accepts digits of other scripts; the second test keeps only ASCII ones.
        if (c.isDigit() && c.unicode() < 128) {
            current += c;
        } else if (c == FormatSettings().DateSeparator || c == u'.' || c == u'/' || c == u'-') {
            // Each separator must follow a number, which refuses "1..2" and a leading separator.
            // The limit of four digits also keeps toInt from overflowing.
            if (current.isEmpty() || current.size() > 4)
                return false;
            numbers.append(current.toInt());
            widths.append(current.size());
            current.clear();
        } else {
            return false;
        }
    }
    // The last number has no separator after it and is stored here, so "01.02." is refused.
    if (current.isEmpty() || current.size() > 4)
        return false;
    numbers.append(current.toInt());
    widths.append(current.size());
    if (numbers.size() != 2 && numbers.size() != 3)
        return false;

    // With only two numbers the year part is skipped below and the current year stays; day and
    // month keep their order from the format.
    int day = 0, month = 0, year = QDate::currentDate().year();
    qsizetype k = 0;
    bool shortYear = false;
    for (const Part& part : order) {
        if (part.key == 'y' && numbers.size() == 2)
            continue;
        const bool shortNumber = widths.at(k) <= 2;
        const int number = numbers.at(k++);
        if (part.key == 'd')
            day = number;
        else if (part.key == 'm')
            month = number;
        else {
            year = number;
            shortYear = shortNumber;
        }
    }
    if (shortYear) {
        // A year of one or two digits falls within fifty years of today, as the
        // host reads it; one written with more digits is taken as written.
        const int thisYear = QDate::currentDate().year();
        // Were this year 2030, the base would be 1980 / 100 * 100 = 1900. Then 85 becomes 1985,
        // while 29 becomes 1929, which lies before 1980 and moves on to 2029. The window runs from
        // 1980 to 2079.
        year += (thisYear - 50) / 100 * 100;
        if (year < thisYear - 50)
            year += 100;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // value is written only on success, so a caller's earlier value survives a refused text.
    value = QDateToDateTime(date);
    return true;
}

TDateTime StrToDate(const QString& text)
{
    return rtl_detail::ConvertOrRaise(TryStrToDate, text, "датой");
}

QString DateTimeToStoreStr(TDateTime value)
{
    if (value.IsEmpty())
        return QString();
    // The pattern stops at seconds, so milliseconds are dropped, not rounded.
    return DateTimeToQDateTime(value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

namespace {

// The digits of Text[From, From + Count) as a number; -1 when any is no digit.
int Digits(QStringView Text, int From, int Count)
{
    // The caller must have checked the length, as the characters are indexed directly.
    int value = 0;
    for (int i = From; i < From + Count; ++i) {
        const char16_t c = Text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

bool TryStoreStrToDateTime(const QString& text, TDateTime& value)
{
    // Parsed by hand: every date cell of a provider read comes through here,
    // and the store's text has no time zone to apply.
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) {
        value = TDateTime();
        return true;
    }
    const qsizetype length = trimmed.size();
    // The three lengths are a bare date, a date with time, and one with ".zzz" added. Fixing the
    // length first keeps every index below within the text.
    if (length != 10 && length != 19 && length != 23)
        return false;
    if (trimmed[4] != u'-' || trimmed[7] != u'-')
        return false;
    const QDate date(Digits(trimmed, 0, 4), Digits(trimmed, 5, 2), Digits(trimmed, 8, 2));
    // A -1 for month or day already makes the date invalid, but QDate would take -1 as a year, so
    // the year is tested separately.
    if (Digits(trimmed, 0, 4) < 0 || !date.isValid())
        return false;
    int msecs = 0;
    if (length > 10) {
        if (trimmed[10] != u'T' || trimmed[13] != u':' || trimmed[16] != u':')
            return false;
        const int ms = length == 23 ? Digits(trimmed, 20, 3) : 0;
        if (length == 23 && trimmed[19] != u'.')
            return false;
        // A -1 from Digits in any field, milliseconds included, makes the time invalid, so bad
        // digits need no further test.
        const QTime time(Digits(trimmed, 11, 2), Digits(trimmed, 14, 2), Digits(trimmed, 17, 2), ms);
        if (!time.isValid())
            return false;
        msecs = time.msecsSinceStartOfDay();
    }
    // Going through Encode keeps the sign rule: "1899-12-29T06:00:00" is day -1 with 21600000 ms
    // and gives -1.25. A bare date has msecs 0 and gives a whole number.
    value = Encode(Epoch().daysTo(date), msecs);
    return true;
}
