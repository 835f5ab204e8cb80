/*
 * Shows a frameless splash window with a bitmap resource, laid out from the localize file and
 * centred on the primary screen. It closes by accepting after three seconds on a single-shot
 * timer, on a left click, or when it first loses activation.
 */
#include "Dialogs/LogoDialog.h"

#include "Core/DialogLayout.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/ImageIcon.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

// Set to 1 by the first logo dialog that closes through deactivation; while it is 1, later logo
// dialogs stay open when they lose activation.
int g_logoClosedByDeactivation = 0;

CLogoDialog::CLogoDialog(IDialogShell& shell, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LogoDialog"));
    m_picture = LoadBitmapResourcePicture(402);
    const QFont font = shell.GetUIFont();
    CWidgetDialogLayout target(this, &font);
    SetupDialogLayout(130, target, shell.GetLocalizeIniPath());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer.setSingleShot(true);
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &QDialog::accept);
    m_timer.start();
}

bool CLogoDialog::event(QEvent* event)
{
    // The base handler runs first so the event is handled normally before the dialog may accept.
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowDeactivate && g_logoClosedByDeactivation == 0) {
        g_logoClosedByDeactivation = 1;
        accept();
    }
    return result;
}

void CLogoDialog::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        accept();
}

void CLogoDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}
