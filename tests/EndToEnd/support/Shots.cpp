#include "EndToEnd/support/Shots.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

QString ShotFolder()
{
    return qEnvironmentVariable("ZAV_SHOT_DIR");
}

} // namespace

void Shot(const QString& name)
{
    const QString folder = ShotFolder();
    if (folder.isEmpty())
        return;
    // Let the window manager frame and paint what was just shown.
    QTest::qWait(700);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                                         QStringLiteral(".png"));
}

void ShotWithBox(const QString& name, QWidget* owner, const QString& text, const QString& caption)
{
    if (ShotFolder().isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    // Above a modal owner too, as the program's own boxes stand.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.raise();
    (void)QTest::qWaitForWindowExposed(&box);
    Shot(name);
}
