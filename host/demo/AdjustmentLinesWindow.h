#pragma once
// A host window of two adjustment line frames created through the exported
// class table: the upper estimate's lines (read-only) over the lower
// estimate's editable lines, which follow the upper frame's current row and
// column layout. The demo inserts, updates and soft-deletes lower lines and
// pastes two of them with adding.

#include <QString>
#include <QWidget>
#include <memory>

class PluginLoader;
class QTextStream;
class TfrExpBudgetLines;
class TfrEditableExpBudgetLines;

class TAdjustmentLinesWindow : public QWidget
{
public:
    // Loads sampleDir/adjustment.xml's providers into the server first.
    static std::unique_ptr<TAdjustmentLinesWindow> Create(const PluginLoader& plugin, QString* error);
    ~TAdjustmentLinesWindow() override;

    // The edits a user makes, told on out.
    void RunEdits(QTextStream& out);
    // Both grids as text.
    QString Text() const;

    TfrExpBudgetLines* Upper() const { return FUpper; }
    TfrEditableExpBudgetLines* Lower() const { return FLower; }

private:
    TAdjustmentLinesWindow() = default;
    TfrExpBudgetLines* FUpper = nullptr;
    TfrEditableExpBudgetLines* FLower = nullptr;
};
