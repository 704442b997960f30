#pragma once
// The registry's stand-in (HKEY_CURRENT_USER). ISettingsStore is the backend: a
// tree of keys ("\"-separated, case-insensitive) holding named values. TRegistry
// is the object module code works with, as with Delphi's TRegistry: it opens a
// current key and reads and writes values under it.

#include "rtl/Exceptions.h"

#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <set>

QUARN2_DECLARE_EXCEPTION(ERegistryException, Exception)

class ISettingsStore
{
public:
    virtual ~ISettingsStore() = default;
    // Keys come normalised: no leading or trailing "\", "" is the root.
    virtual bool keyExists(const QString& key) const = 0;
    virtual void createKey(const QString& key) = 0;
    virtual std::optional<QVariant> readValue(const QString& key, const QString& name) const = 0;
    virtual void writeValue(const QString& key, const QString& name, const QVariant& value) = 0;
    virtual bool deleteValue(const QString& key, const QString& name) = 0;
    virtual bool deleteKey(const QString& key) = 0;   // with everything below it
    virtual QStringList valueNames(const QString& key) const = 0;
};

// Settings held in memory: the headless default and the test host's.
class TMemorySettingsStore : public ISettingsStore
{
public:
    bool keyExists(const QString& key) const override;
    void createKey(const QString& key) override;
    std::optional<QVariant> readValue(const QString& key, const QString& name) const override;
    void writeValue(const QString& key, const QString& name, const QVariant& value) override;
    bool deleteValue(const QString& key, const QString& name) override;
    bool deleteKey(const QString& key) override;
    QStringList valueNames(const QString& key) const override;
    void clear() { FKeys.clear(); }

private:
    struct TValue { QString Name; QVariant Value; };
    struct TKey { std::map<QString, TValue> Values; };   // by lower-case name
    std::map<QString, TKey> FKeys;                       // by lower-case path
};

namespace Services {
ISettingsStore* Settings();
void SetSettings(ISettingsStore* store);
// The key under which the host keeps its windows' settings (below the current
// user's root); it ends with "\". The host may install its own.
QString FormsKey();
void SetFormsKey(const QString& key);   // "" goes back to the default
// "\A\\B\" -> "A\B".
QString NormalizeRegistryKey(const QString& key);
}

class TRegistry
{
public:
    explicit TRegistry(ISettingsStore* store = nullptr);   // nullptr: the installed store

    // A key with a leading "\" is absolute, any other relative to the current key.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }
    void CloseKey() { FCurrentPath.clear(); }
    const QString& CurrentPath() const { return FCurrentPath; }

    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key);
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QStringList GetValueNames() const;

    // Raises ERegistryException when the value is missing or not an integer.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const { return ReadInteger(name) != 0; }
    // "" when the value is missing.
    QString ReadString(const QString& name) const;
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteString(const QString& name, const QString& value);

private:
    QString Resolve(const QString& key) const;

    ISettingsStore* FStore;
    QString FCurrentPath;
};
