#pragma once
// The Qt-backed host services the demo installs: real message boxes, exec() for
// modal runs, the system clipboard, INI settings, a critical box for errors.

#include "services/Settings.h"

#include <QSettings>
#include <memory>

// Settings in an INI file; registry keys become groups.
class TIniSettingsStore final : public ISettingsStore
{
public:
    explicit TIniSettingsStore(const QString& fileName);
    bool keyExists(const QString& key) const override;
    void createKey(const QString& key) override;
    std::optional<QVariant> readValue(const QString& key, const QString& name) const override;
    void writeValue(const QString& key, const QString& name, const QVariant& value) override;
    bool deleteValue(const QString& key, const QString& name) override;
    bool deleteKey(const QString& key) override;
    QStringList valueNames(const QString& key) const override;

private:
    mutable QSettings FSettings;
    std::set<QString> FCreated;   // keys created without values yet, lower case
};

class TQtServices
{
public:
    // Installs every Qt-backed service; the settings go to iniFile.
    explicit TQtServices(const QString& iniFile);
    ~TQtServices();   // uninstalls them again
    TQtServices(const TQtServices&) = delete;
    TQtServices& operator=(const TQtServices&) = delete;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
