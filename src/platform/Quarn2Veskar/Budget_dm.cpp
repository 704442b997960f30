/*
 * Keeps the named profiles in one process-wide hash and expands field lists against it. Names are
 * stored without the leading "#", so setting and reading accept both spellings.
 */
#include "Quarn2Veskar/Budget_dm.h"

#include <QHash>

namespace {

QHash<QString, QStringList>& Profiles()
{
    static QHash<QString, QStringList> profiles;
    return profiles;
}

QString BareName(const QString& Profile)
{
    return Profile.startsWith(QLatin1Char('#')) ? Profile.mid(1) : Profile;
}

}

namespace Budget_dm {

void SetProfile(const QString& Profile, const QStringList& Fields)
{
    Profiles().insert(BareName(Profile), Fields);
}

QStringList GetProfile(const QString& Profile)
{
    return Profiles().value(BareName(Profile));
}

void ClearProfiles()
{
    Profiles().clear();
}

QStringList ExpandFieldList(const QString& List)
{
    QStringList result;
    auto take = [&result](QStringView entry) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            return;
        // A profile's fields are added as stored: a "#" entry inside a profile is not expanded
        // again.
        if (entry.front() == QLatin1Char('#'))
            result += GetProfile(entry.mid(1).toString());
        else
            result += entry.toString();
    };
    qsizetype start = 0;
    // The loop runs one step past the text to flush the last entry. In "ORG_ID#EXPENSE_LINE" the
    // "#" at 6 ends "ORG_ID" and becomes the next start, since it belongs to the new entry.
    for (qsizetype i = 0; i <= List.size(); ++i) {
        const bool end = i == List.size();
        const QChar c = end ? QChar() : List.at(i);
        if (end || c == QLatin1Char(',') || c == QLatin1Char(';') || (c == QLatin1Char('#') && i > start)) {
            take(QStringView(List).mid(start, i - start));
            start = c == QLatin1Char('#') ? i : i + 1;
        }
    }
    return result;
}

QString GetProfileFields(const QString& List, const QString& Sep)
{
    return ExpandFieldList(List).join(Sep);
}

}
