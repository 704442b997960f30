#pragma once
// The parameter texts of the "ESTIMATE" reference (the estimates tree's Init
// text, the filter's user text, the texts the document editors build): read
// once as a comma text (quoted items keep their commas, a blank after a comma
// is skipped) into a sorted, case-insensitive list. A list key's value is read
// as a comma text again; a word key counts only as a bare item, never in the
// NAME=VALUE form.

#include "rtl/StringList.h"

#include <QSet>
#include <QString>

// Exact items (decimal texts) of a list parameter.
class TIdList {
public:
    bool IsEmpty() const { return FItems.isEmpty(); }
    bool Has(const QString& Item) const { return FItems.contains(Item); }
    int Count() const { return int(FItems.size()); }
    void Assign(const QString& CommaText);
    void Clear() { FItems.clear(); }
    // The items as one comma text, in sorted order.
    QString CommaText() const;

private:
    QSet<QString> FItems;
};

class TEstimateParams {
public:
    explicit TEstimateParams(const QString& Text);

    // The text after "=" of NAME=VALUE; "" when absent.
    QString Value(const QString& Name) const { return FList.Values(Name); }
    bool HasName(const QString& Name) const { return FList.IndexOfName(Name) >= 0; }
    // True when an item equals the bare word.
    bool HasWord(const QString& Word) const;
    // The integer of NAME=VALUE by the Val rule; Default when absent, not a
    // number or outside the target's range.
    int IntValue(const QString& Name, int Default) const;
    qint64 Int64Value(const QString& Name, qint64 Default) const;
    void ReadList(const QString& Name, TIdList& Target) const { Target.Assign(Value(Name)); }

private:
    TStringList FList;
};
