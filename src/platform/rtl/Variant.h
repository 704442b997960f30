#pragma once
// Variant: the host's OleVariant, with written comparison and arithmetic rules.
//  - Null equals only Null; Unassigned (Empty) equals Empty, "" and 0.
//  - A string and a number compare as numbers when the string converts, else as
//    text; comparison never throws.
//  - Null in arithmetic makes the result Null; Empty counts as 0, a Boolean as
//    1 or 0; a numeric string converts (exactly, as Bcd when it has a fraction);
//    two strings added concatenate; a non-numeric string raises EConvertError.
//  - Integer sums that leave the 64-bit range widen to Bcd rather than wrap.
//  - Arrays are indexed from 0 and copied on write.

#include "rtl/Bcd.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

class Variant
{
public:
    enum class Kind { Empty, Null, Boolean, Int32, Int64, Currency, Double, Bcd, String, DateTime, Array };

    Variant() = default;                       // Unassigned
    Variant(bool value) : FData(value) {}
    Variant(int value) : FData(value) {}
    Variant(qint64 value) : FData(value) {}
    Variant(long value) : FData(qint64(value)) {}
    Variant(uint value) : FData(qint64(value)) {}
    Variant(double value) : FData(value) {}
    Variant(Currency value) : FData(value) {}
    Variant(const TBcd& value) : FData(value) {}
    Variant(TDateTime value) : FData(value) {}
    Variant(const QString& value) : FData(value) {}
    Variant(QString&& value) : FData(std::move(value)) {}
    Variant(const char* value) : FData(QString::fromUtf8(value)) {}
    Variant(std::nullptr_t) = delete;          // say Variant::Null()

    static Variant Null();
    static Variant Unassigned() { return Variant(); }
    // An array of count Unassigned items.
    static Variant Array(int count);
    static Variant Array(std::vector<Variant> items);

    Kind kind() const { return Kind(FData.index()); }
    bool IsEmpty() const { return kind() == Kind::Empty; }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsArray() const { return kind() == Kind::Array; }
    bool IsString() const { return kind() == Kind::String; }
    // Boolean, integers, Currency, Double, Bcd.
    bool IsNumeric() const;

    // Conversions. ToString follows VarToStr. The Try forms fail for Null,
    // Empty (except where said), arrays and text that does not convert.
    QString ToString() const;
    bool TryToInt64(qint64& value) const;      // fractions round half-to-even; Empty gives 0
    bool TryToDouble(double& value) const;     // Empty gives 0
    bool TryToCurrency(Currency& value) const; // Empty gives 0
    bool TryToBcd(TBcd& value) const;          // Empty gives 0
    bool TryToBool(bool& value) const;         // numbers: non-zero; text "True"/"False" or a number
    bool TryToDateTime(TDateTime& value) const;// numbers as days; store text or short date
    qint64 ToInt64Def(qint64 defaultValue) const;
    int ToIntDef(int defaultValue) const;
    double ToDoubleDef(double defaultValue) const;
    Currency ToCurrencyDef(Currency defaultValue) const;
    TBcd ToBcdDef(const TBcd& defaultValue) const;
    bool ToBoolDef(bool defaultValue) const;
    TDateTime ToDateTimeDef(TDateTime defaultValue) const;

    // Arrays; an index out of range raises EInvalidArgument.
    int ArrayCount() const;                     // 0 when not an array
    const Variant& At(int index) const;
    Variant& At(int index);                     // detaches a shared array
    const Variant& operator[](int index) const { return At(index); }
    Variant& operator[](int index) { return At(index); }

    friend bool operator==(const Variant& a, const Variant& b);
    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a, const Variant& b);
    Variant operator-() const;
    Variant& operator+=(const Variant& other) { return *this = *this + other; }
    Variant& operator-=(const Variant& other) { return *this = *this - other; }

    // Direct access to the stored alternative, for code that switched on kind().
    bool AsBool() const { return std::get<bool>(FData); }
    int AsInt32() const { return std::get<int>(FData); }
    qint64 AsInt64() const { return std::get<qint64>(FData); }
    Currency AsCurrency() const { return std::get<Currency>(FData); }
    double AsDouble() const { return std::get<double>(FData); }
    const TBcd& AsBcd() const { return std::get<TBcd>(FData); }
    const QString& AsString() const { return std::get<QString>(FData); }
    TDateTime AsDateTime() const { return std::get<TDateTime>(FData); }

private:
    struct EmptyTag { bool operator==(const EmptyTag&) const = default; };
    struct NullTag { bool operator==(const NullTag&) const = default; };
    using ArrayPtr = std::shared_ptr<std::vector<Variant>>;
    // Order matches Kind.
    std::variant<EmptyTag, NullTag, bool, int, qint64, Currency, double, TBcd, QString, TDateTime, ArrayPtr> FData;
};

bool VarIsNull(const Variant& value);
bool VarIsEmpty(const Variant& value);
// Null or Empty.
bool VarIsClear(const Variant& value);
bool VarIsArray(const Variant& value);
bool VarIsNumeric(const Variant& value);
// Null and Empty give "". Numbers give the canonical text ("." separator, no
// grouping); Boolean "True"/"False"; a date-time its store text; an array raises
// EConvertError.
QString VarToStr(const Variant& value);
qint64 VarToInt64Def(const Variant& value, qint64 defaultValue);
int VarToIntDef(const Variant& value, int defaultValue);
Currency VarToCurrDef(const Variant& value, Currency defaultValue);

Variant VarArrayOf(std::initializer_list<Variant> items);
Variant VarArrayOf(std::vector<Variant> items);
// Delphi bounds of dimension 1: 0 and Count-1; raise EInvalidArgument when not an array.
int VarArrayLowBound(const Variant& value, int dim = 1);
int VarArrayHighBound(const Variant& value, int dim = 1);

// The rule for ids read as text or Null (attributes, lookups): equal when both
// are Null, or both read as Int64 and are equal, else when the texts are equal.
bool VarIdEquals(const Variant& a, const Variant& b);
