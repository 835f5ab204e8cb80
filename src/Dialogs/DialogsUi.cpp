/*
 * Builds the dialog library's bars and dialogs for the application. Each one is handed the shared
 * shell rather than the application, and each bar is created and given its buttons before the
 * caller owns it.
 */
#include "Dialogs/DialogsUi.h"

#include "App/ZAVEditorApp.h"
#include "Dialogs/AboutDlg.h"
#include "Dialogs/ChangeModeBar.h"
#include "Dialogs/LogoDialog.h"
#include "Dialogs/ProgressDialog.h"
#include "Dialogs/ToolBoxBar.h"

std::unique_ptr<IToolBoxBar> DialogsUi::CreateToolBoxBar(CZAVEditorApp& /*app*/, QWidget* parent)
{
    auto bar = std::make_unique<CToolBoxBar>(m_shell, parent);
    bar->Create(false);
    bar->InitButtons();
    return bar;
}

std::unique_ptr<IChangeModeBar> DialogsUi::CreateChangeModeBar(CZAVEditorApp& /*app*/, QWidget* parent)
{
    auto bar = std::make_unique<CChangeModeBar>(m_shell, parent);
    bar->Create(false);
    bar->InitButtons();
    return bar;
}

void DialogsUi::RunLogoDialog()
{
    CLogoDialog dialog(m_shell);
    dialog.exec();
}

void DialogsUi::RunAboutDialog(CZAVEditorApp& app, QWidget* owner)
{
    // Only the About box reads its localisation path and font straight from the application rather
    // than from the shell.
    CAboutDlg dialog(app.GetLocalizeIniPath(), &app.GetUIFont(), owner);
    dialog.exec();
}

std::unique_ptr<QWidget> DialogsUi::CreateWaitPrintSettingDialog(QWidget* owner)
{
    return std::make_unique<CWaitPrintSettingDialog>(m_shell, owner);
}
