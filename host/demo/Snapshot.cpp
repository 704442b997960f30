/*
 * Shows a widget without putting it on screen, so that layout runs, then grabs it into a PNG.
 */
#include "host/demo/Snapshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString Snapshot::Render(QWidget& window, const QString& dir)
{
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.show();
    QApplication::processEvents();
    // Unnamed windows share window.png, so a later one overwrites an earlier one.
    const QString name = window.objectName().isEmpty() ? QStringLiteral("window") : window.objectName();
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    window.grab().save(file, "PNG");
    window.hide();
    return file;
}
