#pragma once
// The framework's grid and editor helpers. Declared here for the frames that
// call them; the grid layer gives them their bodies.

#include <QString>
#include <functional>

class QWidget;
class TComponent;
class TNDBGrid;

namespace Client_utils {
// Puts the grid into (or out of) in-place editing.
void SetEditingState(TNDBGrid* Grid, bool Editing);
// Which columns the Enter key moves through, by field name.
using TColEnterAsTab = std::function<bool(const QString& FieldName)>;
// Moves the focus, as Tab would, to the next visible column of the row whose
// field IsColEnterAsTab accepts; past the last one, to the first such column of
// the next row. Nothing moves when no column qualifies.
void GoNextEditCol(TNDBGrid* Grid, const TColEnterAsTab& IsColEnterAsTab, QWidget* Sender);
// Commits the pending edits of every data control owned by Owner, and by the
// components it owns: a grid's open cell editor, a date editor's and a
// reference editor's typed text go into their fields (editors stay open; data
// sets are not posted). Raises what a field or a reference's hook raises.
void ApplyAllDBControls(TComponent* Owner);
// When Required and the editor shows nothing (blank text, an empty date, a
// reference editor without a value, no choice), gives it the focus and stops
// the action silently (EAbort).
void RequireField(QWidget* Editor, bool Required);
// Gives Dst the column layout of Src.
void SyncGridsColumns(TNDBGrid* Src, TNDBGrid* Dst);
}
