#pragma once
// The framework's standard data module: organisations.
// `StdDM` is the global instance: a built-in, empty one serves until the host
// installs its own; the host (or a test) fills it, module code reads it.

#include <QHash>
#include <QString>

class TStdDM
{
public:
    virtual ~TStdDM() = default;

    // The organisation's caption; empty for an unknown organisation.
    virtual QString GetOrgCaption(qint64 ID) const { return FOrgCaptions.value(ID); }

    void SetOrgCaption(qint64 ID, const QString& Caption) { FOrgCaptions.insert(ID, Caption); }
    void Reset() { FOrgCaptions.clear(); }

private:
    QHash<qint64, QString> FOrgCaptions;
};

// Never null; installing nullptr goes back to the built-in instance.
extern TStdDM* StdDM;
void InstallStdDM(TStdDM* Module);
