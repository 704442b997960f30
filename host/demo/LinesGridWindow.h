#pragma once
// A host window holding the plug-in's lines grid (TLineFrame, created through
// the exported class table) on one estimate of the sample budget.

#include "reference/PlanDoc_Utils.h"

#include <QString>
#include <QWidget>
#include <memory>

class IClientObject;
class PluginLoader;
class TField;
class TLineFrame;

class TLinesGridWindow : public QWidget
{
public:
    // The frame in the mode, loaded with the estimate; nullptr with *error when
    // the module has no lines grid or the load fails. obj, when given, is the
    // host's node of the window: the frame gets its notifications. With
    // useEditorSetup the frame has its view set-up dialog, its settings kept
    // under "LinesGrid".
    static std::unique_ptr<TLinesGridWindow> Create(const PluginLoader& plugin, TEditMode mode, qint64 estimateID,
                                                    QString* error, IClientObject* obj = nullptr,
                                                    bool useEditorSetup = false);
    ~TLinesGridWindow() override;

    // The grid as a plain text table.
    QString Text() const;
    TLineFrame* Frame() const { return FFrame; }
    // A column for a snapshot to show at the left edge; empty (the default):
    // the grid opens at its first column.
    void SetFirstShownField(const QString& field) { FFirstShownField = field; }

protected:
    // Once laid out, the grid opens at its first column with the current cell
    // on the first amount the user may edit.
    void showEvent(QShowEvent* event) override;

private:
    TLinesGridWindow() = default;
    static TField* FirstAmountField(const TLineFrame& frame);

    TLineFrame* FFrame = nullptr;
    QString FFirstShownField;
    bool FPlaced = false;
};
