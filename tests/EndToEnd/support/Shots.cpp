#include "EndToEnd/support/Shots.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

QString ShotFolder()
{
    return qEnvironmentVariable("ZAV_SHOT_DIR");
}

} // namespace

// The screen, with a picture drawn over it when one is given.
void SaveScreen(const QString& name, const QPixmap& over = QPixmap(), QPoint centre = QPoint())
{
    const QString folder = ShotFolder();
    // Let the window manager frame and paint what was just shown.
    QTest::qWait(700);
    QDir().mkpath(folder);
    QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!over.isNull()) {
        QPainter painter(&screen);
        painter.drawPixmap(centre - QPoint(over.width() / 2, over.height() / 2), over);
    }
    screen.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void Shot(const QString& name)
{
    if (!ShotFolder().isEmpty())
        SaveScreen(name);
}

void ShotWithBox(const QString& name, QWidget* owner, const QString& text, const QString& caption)
{
    if (ShotFolder().isEmpty())
        return;
    // Drawn, not shown: a window shown here would be taken for one the
    // program opened. The window frame is the box's own, without a title bar.
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    box.ensurePolished();
    box.adjustSize();
    const QPoint centre = owner ? owner->frameGeometry().center() : QPoint();
    SaveScreen(name, box.grab(), centre);
}
