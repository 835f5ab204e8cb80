/*
 * Implements the modal-dialog check and the fixture's setup for the program-wide dialog tests.
 * Setup writes the start-up switches into the settings file under the test folders. MountCard
 * creates a card folder inside the temporary folder and hands it to the application as its only
 * root.
 */
#include "Dialogs/support/ProgramDialogsFixture.h"

#include "App/ZAVEditorApp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSettings>
#include <QTimer>

#include <string>
#include <vector>

bool CheckShownModal(const std::function<void()>& open, const std::function<void(QWidget&)>& check)
{
    bool seen = false;
    // Queued before the modal loop starts, so that it runs inside that loop.
    QTimer::singleShot(0, [&] {
        // If no modal widget is active when the timer fires, seen stays false and check is never
        // run.
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown)
            return;
        seen = true;
        check(*shown);
        // done ends the dialog's own modal loop, which lets open return.
        if (auto* dialog = qobject_cast<QDialog*>(shown))
            dialog->done(QDialog::Rejected);
    });
    open();
    return seen;
}

void ProgramDialogsFixture::SetUp()
{
    EnsureApp();
    // This comes after EnsureApp, so that it records the TMPDIR the application has already set.
    m_tmpDir.emplace(tmp.path().toStdString());
    QSettings store(folders.SettingsFile(), QSettings::IniFormat);
    store.setValue(QStringLiteral("App Info/ShowNewWizardOnStartUp"), 0);
    store.setValue(QStringLiteral("App Info/ShowOpeningOnStartUp"), 0);
}

void ProgramDialogsFixture::MountCard(CZAVEditorApp& app)
{
    const QString card = tmp.filePath(QStringLiteral("card"));
    QDir().mkpath(card);
    std::string root = card.toStdString();
    // The root is passed with a trailing slash.
    root += '/';
    app.SetMemoryCardRoots(std::vector<std::string>{root});
}
