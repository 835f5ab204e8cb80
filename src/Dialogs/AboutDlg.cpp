/*
 * Builds the About box's controls, each tagged with a fixed control id, then lets the shared
 * dialog layout place, size and caption them from the localisation file through a widget-backed
 * layout target.
 */
#include "Dialogs/AboutDlg.h"

#include "Core/DialogLayout.h"
#include "Dialogs/WidgetDialogLayout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(const std::string& localizeIniPath, const QFont* uiFont, QWidget* parent)
    : QDialog(parent)
{
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    SetControlId(icon, 1515);
    auto* product = new QLabel(QStringLiteral("ZAV VARERAVA 2.12"), this);
    SetControlId(product, 1514);
    auto* notice = new QLabel(this);
    SetControlId(notice, 1516);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    SetControlId(ok, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Layout runs last, so every control already carries the id that dialog 127's entry looks for.
    CWidgetDialogLayout target(this, uiFont);
    SetupDialogLayout(127, target, localizeIniPath);
}
