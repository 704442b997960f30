#pragma once
// The framework's grid and editor helpers. Declared here for the frames that
// call them; the grid layer gives them their bodies.

class QWidget;
class TComponent;
class TNDBGrid;

namespace Client_utils {
// Puts the grid into (or out of) in-place editing.
void SetEditingState(TNDBGrid* Grid, bool Editing);
// Moves to the next editable column, as Tab would when IsColEnterAsTab.
void GoNextEditCol(TNDBGrid* Grid, bool IsColEnterAsTab, QWidget* Sender);
// Commits the pending edits of every data control owned by Owner.
void ApplyAllDBControls(TComponent* Owner);
// Stops the action silently (EAbort) when the editor is empty.
void RequireField(QWidget* Editor, bool Required);
// Gives Dst the column layout of Src.
void SyncGridsColumns(TNDBGrid* Src, TNDBGrid* Dst);
}
