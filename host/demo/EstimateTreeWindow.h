#pragma once
// A host window with the estimates tree created through the exported class
// table over the sample estimates (sample/estimates.xml): three levels, grey
// chief managers' estimates, check boxes in multi-select mode. The demo copies
// an estimate by drag onto another (the blank question answered Yes) and adds a
// rule to an estimate's blank.

#include <QString>
#include <QWidget>
#include <memory>

class EmulatedServer;
class PluginLoader;
class QTextStream;
class TEstTreeFrame;

class TEstimateTreeWindow : public QWidget {
public:
    static std::unique_ptr<TEstimateTreeWindow> Create(const PluginLoader& plugin,
                                                       EmulatedServer& server,
                                                       const QString& sampleDir, QString* error);
    ~TEstimateTreeWindow() override;

    // The copy and the new rule, told on out.
    void RunOperations(QTextStream& out);
    // The tree as text: checks, grey rows, the selected estimate.
    QString Text() const;

    TEstTreeFrame* Frame() const { return FFrame; }

private:
    TEstimateTreeWindow() = default;
    TEstTreeFrame* FFrame = nullptr;
};
