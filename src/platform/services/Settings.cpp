#include "services/Settings.h"

#include "rtl/SysUtils.h"

namespace {
QString Lower(const QString& s) { return s.toLower(); }

// The separator must follow the prefix: "a\b" is below "a", "ab" is not. An empty ancestor is the
// root and takes in any key.
bool IsBelow(const QString& lowerKey, const QString& lowerAncestor)
{
    return lowerAncestor.isEmpty()
        || (lowerKey.size() > lowerAncestor.size() && lowerKey.startsWith(lowerAncestor)
            && lowerKey.at(lowerAncestor.size()) == QLatin1Char('\\'));
}
}

namespace Services {
namespace {
// Empty means that no key is installed. The local static is built on first use, so other static
// initialisers can call this too.
QString& InstalledFormsKey()
{
    static QString key;
    return key;
}
}

QString FormsKey()
{
    const QString& key = InstalledFormsKey();
    return key.isEmpty() ? QStringLiteral("Software\\Quarn2\\Forms\\") : key;
}

// An empty key stays empty instead of becoming "\", since FormsKey falls back to the default only
// on an empty one.
void SetFormsKey(const QString& key)
{
    InstalledFormsKey() = key.isEmpty() || key.endsWith(QLatin1Char('\\')) ? key : key + QLatin1Char('\\');
}

QString NormalizeRegistryKey(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}
}

bool TMemorySettingsStore::keyExists(const QString& key) const
{
    const QString k = Lower(key);
    if (k.isEmpty() || FKeys.count(k))
        return true;
    // A key exists when any key below it does.
    auto it = FKeys.lower_bound(k);
    return it != FKeys.end() && IsBelow(it->first, k);
}

void TMemorySettingsStore::createKey(const QString& key)
{
    // The lookup itself inserts a missing key; an existing one keeps its values.
    FKeys[Lower(key)];
}

std::optional<QVariant> TMemorySettingsStore::readValue(const QString& key, const QString& name) const
{
    auto k = FKeys.find(Lower(key));
    if (k == FKeys.end())
        return std::nullopt;
    auto v = k->second.Values.find(Lower(name));
    if (v == k->second.Values.end())
        return std::nullopt;
    return v->second.Value;
}

void TMemorySettingsStore::writeValue(const QString& key, const QString& name, const QVariant& value)
{
    // Creates the key if needed. The name is stored again as well, so valueNames reports the
    // spelling of the last write.
    FKeys[Lower(key)].Values[Lower(name)] = TValue{name, value};
}

bool TMemorySettingsStore::deleteValue(const QString& key, const QString& name)
{
    auto k = FKeys.find(Lower(key));
    return k != FKeys.end() && k->second.Values.erase(Lower(name)) > 0;
}

bool TMemorySettingsStore::deleteKey(const QString& key)
{
    const QString k = Lower(key);
    if (k.isEmpty() || !keyExists(key))
        return false;
    // erase returns the next iterator, which keeps the walk valid while entries go.
    for (auto it = FKeys.begin(); it != FKeys.end();)
        it = (it->first == k || IsBelow(it->first, k)) ? FKeys.erase(it) : std::next(it);
    return true;
}

QStringList TMemorySettingsStore::valueNames(const QString& key) const
{
    QStringList names;
    auto k = FKeys.find(Lower(key));
    if (k != FKeys.end())
        for (const auto& [lower, value] : k->second.Values)
            names << value.Name;
    return names;
}

// The store is picked once, here: a later SetSettings does not reach an existing TRegistry.
TRegistry::TRegistry(ISettingsStore* store) : FStore(store ? store : Services::Settings()) {}

// With "A\B" current, "C" gives "A\B\C" and "\C" gives "C".
QString TRegistry::Resolve(const QString& key) const
{
    if (key.startsWith(QLatin1Char('\\')) || FCurrentPath.isEmpty())
        return Services::NormalizeRegistryKey(key);
    return Services::NormalizeRegistryKey(FCurrentPath + QLatin1Char('\\') + key);
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = Resolve(key);
    if (!FStore->keyExists(path)) {
        if (!canCreate)
            return false;
        FStore->createKey(path);
    }
    // Reached only on success, so a failed open leaves the previous key current.
    FCurrentPath = path;
    return true;
}

bool TRegistry::KeyExists(const QString& key) const { return FStore->keyExists(Resolve(key)); }
bool TRegistry::DeleteKey(const QString& key) { return FStore->deleteKey(Resolve(key)); }
bool TRegistry::ValueExists(const QString& name) const { return FStore->readValue(FCurrentPath, name).has_value(); }
bool TRegistry::DeleteValue(const QString& name) { return FStore->deleteValue(FCurrentPath, name); }
QStringList TRegistry::GetValueNames() const { return FStore->valueNames(FCurrentPath); }

int TRegistry::ReadInteger(const QString& name) const
{
    const std::optional<QVariant> value = FStore->readValue(FCurrentPath, name);
    if (!value)
        throw ERegistryException(QStringLiteral("Не удалось прочитать значение \"%1\" из реестра").arg(name));
    // An INI store hands every value back as text: read it by the Val rule.
    int result = 0;
    if (!TryStrToInt(value->toString(), result))
        throw ERegistryException(QStringLiteral("Неверный тип данных значения \"%1\" в реестре").arg(name));
    return result;
}

QString TRegistry::ReadString(const QString& name) const
{
    const std::optional<QVariant> value = FStore->readValue(FCurrentPath, name);
    return value ? value->toString() : QString();
}

void TRegistry::WriteInteger(const QString& name, int value) { FStore->writeValue(FCurrentPath, name, value); }
void TRegistry::WriteString(const QString& name, const QString& value) { FStore->writeValue(FCurrentPath, name, value); }
