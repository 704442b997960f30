#pragma once
// TStrings / TStringList with the host's semantics: NAME=VALUE lines,
// CommaText/DelimitedText quoting, sorted lists with Find and Duplicates.
//
// Each item carries an object slot (TStringsObject): empty, an integer (a term
// code) or a pointer. A pointer slot made with TStringsObject::Of<T>() knows how
// to delete what it points to; a list with OwnsObjects set deletes the pointers
// of items it removes (Delete, Clear, replacement through SetObject, and its own
// destruction). A list without OwnsObjects never deletes anything: the caller
// frees what it put in. Copies never own.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <typeinfo>
#include <vector>

class TStringsObject
{
public:
    TStringsObject() = default;
    TStringsObject(qint64 value) : FKind(Kind::Integer), FInteger(value) {}
    TStringsObject(int value) : TStringsObject(qint64(value)) {}

    // A typed pointer; a list that owns its objects deletes it with delete.
    template <class T>
    static TStringsObject Of(T* object)
    {
        TStringsObject slot;
        if (!object)
            return slot;
        slot.FKind = Kind::Pointer;
        slot.FPointer = const_cast<void*>(static_cast<const void*>(object));
        slot.FType = &typeid(T);
        slot.FDeleter = [](void* p) { delete static_cast<T*>(p); };
        return slot;
    }

    bool IsNil() const { return FKind == Kind::None; }
    bool IsInteger() const { return FKind == Kind::Integer; }
    bool IsPointer() const { return FKind == Kind::Pointer; }
    // The integer; 0 when the slot holds none.
    qint64 AsInteger() const { return FKind == Kind::Integer ? FInteger : 0; }
    // The pointer when the slot holds a T, else nullptr.
    template <class T>
    T* As() const
    {
        return FKind == Kind::Pointer && *FType == typeid(T) ? static_cast<T*>(FPointer) : nullptr;
    }
    void* RawPointer() const { return FKind == Kind::Pointer ? FPointer : nullptr; }

    // Same integer or same pointer.
    bool operator==(const TStringsObject& other) const;

    // Deletes the pointee (used by owning lists); the slot becomes nil.
    void DeleteObject();

private:
    enum class Kind { None, Integer, Pointer };
    Kind FKind = Kind::None;
    qint64 FInteger = 0;
    void* FPointer = nullptr;
    const std::type_info* FType = nullptr;
    void (*FDeleter)(void*) = nullptr;
};

class TStrings
{
public:
    TStrings() = default;
    TStrings(const TStrings& other);
    TStrings& operator=(const TStrings& other);
    TStrings(TStrings&& other) noexcept = default;
    TStrings& operator=(TStrings&& other) noexcept = default;
    virtual ~TStrings();

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }

    // Index out of range raises EStringListError.
    const QString& Strings(int index) const;
    const QString& operator[](int index) const { return Strings(index); }
    virtual void SetStrings(int index, const QString& text);
    const TStringsObject& Objects(int index) const;
    void SetObject(int index, const TStringsObject& object);

    virtual int Add(const QString& text);
    int AddObject(const QString& text, const TStringsObject& object);
    void AddStrings(const TStrings& other);
    virtual void Insert(int index, const QString& text);
    void InsertObject(int index, const QString& text, const TStringsObject& object);
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    void Exchange(int a, int b);
    // Replaces the items by those of source (objects copied, never owned).
    virtual void Assign(const TStrings& source);

    virtual int IndexOf(const QString& text) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const TStringsObject& object) const;

    // The text before the first "="; "" when the line has none (so is the value).
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    // Get: text after the first "=" of the first line whose name matches
    // (case-insensitively unless the list is case-sensitive); "" when absent.
    QString Values(const QString& name) const;
    // Set: replaces the value or appends "Name=Value"; "" deletes the line.
    void SetValue(const QString& name, const QString& value);
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }

    // Lines joined by CR LF, each ended by one. Setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    // Only the non-strict mode is implemented; blanks split unquoted items.
    bool StrictDelimiter() const { return false; }

    // Written and read with Delimiter and QuoteChar (DelimitedText) or with ","
    // and '"' (CommaText).
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);

    // A counter only; OnChange fires when the outermost EndUpdate closes and for
    // every change outside an update.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    std::function<void(TStrings*)> OnChange;

    QStringList ToStringList() const;
    void SetStringList(const QStringList& lines);

    // Compares two items as this list does (AnsiCompareText by default).
    virtual int CompareStrings(const QString& a, const QString& b) const;

protected:
    struct Item
    {
        QString Text;
        TStringsObject Object;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const QString& text, const TStringsObject& object);
    void Changed();
    virtual bool OwnsItemObjects() const { return false; }
    void ReleaseObject(TStringsObject& object);
    std::vector<Item> FItems;

private:
    QString JoinDelimited(QChar delimiter, QChar quote) const;
    void ParseDelimited(const QString& text, QChar delimiter, QChar quote);

    QChar FDelimiter = QLatin1Char(',');
    QChar FQuoteChar = QLatin1Char('"');
    QChar FNameValueSeparator = QLatin1Char('=');
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings
{
public:
    TStringList() = default;
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);
    // A move takes the items and their ownership.
    TStringList(TStringList&& other) noexcept;
    TStringList& operator=(TStringList&& other) noexcept;
    ~TStringList() override;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

    // On a sorted list: dupIgnore returns the existing index, dupError raises
    // EStringListError; inserting by position or SetStrings raises EStringListError.
    int Add(const QString& text) override;
    void Insert(int index, const QString& text) override;
    void SetStrings(int index, const QString& text) override;

    // Binary search of a sorted list: true when found; index is the position
    // found or where text would be inserted. On an unsorted list, a linear search.
    bool Find(const QString& text, int& index) const;
    int IndexOf(const QString& text) const override;
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    int CompareStrings(const QString& a, const QString& b) const override;

protected:
    bool OwnsItemObjects() const override { return FOwnsObjects; }

private:
    void DeleteOwnedObjects();

    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = dupIgnore;
};
