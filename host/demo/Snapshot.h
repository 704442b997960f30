#pragma once
// Offscreen rendering of a window to a PNG file.

#include <QString>

class QWidget;

namespace Snapshot {
// Lays the window out, renders it and writes DIR/<objectName>.png; returns the file path.
QString Render(QWidget& window, const QString& dir);
}
