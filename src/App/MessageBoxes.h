// The editor's message boxes: localised text and caption, owned by the main
// window's active window unless that is a floating bar. Tests install a
// presenter that records instead of showing.
#pragma once

#include <QString>

#include "Platform/SystemRefusal.h"

#include <functional>
#include <string>
#include <string_view>

class FailedCheckTrail;
class QWidget;

constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONWARNING = 0x30;
// "An error occurred"; also what a box says in place of a text it lacks.
constexpr int kGeneralErrorText = 24;

using MessagePresenter =
    std::function<void(QWidget* owner, const QString& text, const QString& caption, unsigned type)>;

// Null restores the real message box.
void SetMessagePresenter(MessagePresenter presenter);
// What the boxes read: the localisation file and the main window (may be null).
void SetMessageContext(std::string localizeIniPath, QWidget* mainWindow);

// The owner of a box: the active window, or the main window when the active
// window is a floating bar or there is none; none while the main window is
// still hidden (a box at start-up stands on its own, as the wizard does).
QWidget* MessageBoxOwner(QWidget* mainWindow, QWidget* activeWindow);

// Shows a box with any text and caption (used before the localisation file is
// known). No box stands empty: a blank text becomes the general error's.
void ShowMessage(QWidget* owner, const QString& text, const QString& caption, unsigned type);
// The text of a message; the general error's where the localisation file
// has none for the id (logged, so that the gap can be traced).
QString LocalizedMessageText(int textId);
void ShowLocalizedMessage(int textId, unsigned type);
// The text with what it is about (a path, say) on lines of its own below it.
void ShowLocalizedMessageNaming(int textId, const std::string& named, unsigned type);
// The lines that stand below a fixed text about a file: the file itself, then
// the entry the system refused (its folder where it lies in the program's own
// staging beside the file, left out when it is the file) with the system's
// reason. Without a refusal only the file.
std::string FileAndReasonLines(const std::string& file, const SystemRefusal& refusal);

// The one end of an open or a save that shows a message: the program's log
// gets a line naming the file, what the message shows below its text and the
// failed checks of `trail`; then the box shows the text with `below` under it.
void ReportOperationEnd(std::string_view operation, const std::string& file, int textId,
                        const std::string& below, unsigned type, const FailedCheckTrail& trail);
// The same where no check trail was kept (a refusal before anything ran).
void ReportOperationEnd(std::string_view operation, const std::string& file, int textId,
                        const std::string& below, unsigned type);

// Text 24 with the stop icon.
void ShowGeneralError();
// Id 1 is the general error; every other id, -1 included, shows nothing.
void ReportErrorCode(int errorId);
