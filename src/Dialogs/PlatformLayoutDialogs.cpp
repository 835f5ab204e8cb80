/*
 * Answers the layout dialogs' colour choice with Qt's colour dialog. A cancelled dialog returns
 * false and leaves the colour untouched. The screen resolution is the primary screen's vertical
 * logical DPI, rounded, or 96 when there is no primary screen.
 */
#include "Dialogs/PlatformLayoutDialogs.h"

#include "Dialogs/DialogShell.h"

#include <QApplication>
#include <QColorDialog>
#include <QScreen>

#include <cmath>

bool PlatformLayoutDialogs::ChooseColor(COLORREF& color)
{
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)),
                                                 m_shell.BoxOwner());
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

int PlatformLayoutDialogs::GetScreenLogPixelsY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}
