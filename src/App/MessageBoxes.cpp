#include "App/MessageBoxes.h"

#include "Core/ErrorCheck.h"
#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"

#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QPointer>

namespace {

struct MessageContext
{
    std::string localizeIniPath;
    QPointer<QWidget> mainWindow;
    MessagePresenter presenter;
};

MessageContext& Context()
{
    static MessageContext context;
    return context;
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// What a box says where the text it was given is missing: the general
// error's text, and where the localisation file cannot give even that, the
// fixed text the start-up shows without it.
QString StandInText(const std::string& localizeIniPath)
{
    std::string text;
    CLocalizeScript(localizeIniPath).GetCaption(kGeneralErrorText, text);
    if (!QString::fromStdString(text).trimmed().isEmpty())
        return QString::fromStdString(text);
    return QStringLiteral("Application error.\nPlease reinstall application.");
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

void SetMessagePresenter(MessagePresenter presenter)
{
    Context().presenter = std::move(presenter);
}

void SetMessageContext(std::string localizeIniPath, QWidget* mainWindow)
{
    Context().localizeIniPath = std::move(localizeIniPath);
    Context().mainWindow = mainWindow;
}

QWidget* MessageBoxOwner(QWidget* mainWindow, QWidget* activeWindow)
{
    if (activeWindow && !qobject_cast<QDockWidget*>(activeWindow))
        return activeWindow;
    // A box owned by a main window that start-up has not shown yet would give
    // that window its native window early; a window manager then keeps the
    // inside where start-up places the window, and its title bar above it.
    if (mainWindow && !mainWindow->isVisible())
        return nullptr;
    return mainWindow;
}

QString LocalizedMessageText(int textId)
{
    std::string text;
    CLocalizeScript(Context().localizeIniPath).GetCaption(textId, text);
    if (!IsBlank(QString::fromStdString(text)))
        return QString::fromStdString(text);
    GetProgramLog().Write("message " + std::to_string(textId) + " has no text in \"" +
                          Context().localizeIniPath + "\"");
    return StandInText(Context().localizeIniPath);
}

void ShowMessage(QWidget* owner, const QString& givenText, const QString& caption, unsigned type)
{
    QString text = givenText;
    if (IsBlank(text)) {
        GetProgramLog().Write("a message without text");
        text = StandInText(Context().localizeIniPath);
    }
    if (Context().presenter) {
        Context().presenter(owner, text, caption, type);
        return;
    }
    QMessageBox box(IconOf(type), caption, QString(), QMessageBox::Ok, owner);
    // A file's name is shown as it is spelled, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

void ShowLocalizedMessage(int textId, unsigned type)
{
    ShowLocalizedMessageNaming(textId, std::string(), type);
}

void ShowLocalizedMessageNaming(int textId, const std::string& named, unsigned type)
{
    std::string caption;
    CLocalizeScript(Context().localizeIniPath).GetCaption(161, caption);
    QString text = LocalizedMessageText(textId);
    if (!named.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(named);
    QWidget* mainWindow = Context().mainWindow;
    QWidget* owner = mainWindow ? MessageBoxOwner(mainWindow, QApplication::activeWindow()) : nullptr;
    ShowMessage(owner, text, QString::fromStdString(caption), type);
}

std::string FileAndReasonLines(const std::string& file, const SystemRefusal& refusal)
{
    std::string lines = file;
    std::string entry = refusal.path;
    // The program's staging and set-aside entries beside the file are named
    // after it with a leading dot; the user knows the folder that holds them.
    const std::string folder = GetFolderFromPath(file);
    std::string stem(1, '.');
    stem += GetFileNameFromPath(file, false);
    if (!folder.empty() && entry.size() > folder.size() && entry.compare(0, folder.size(), folder) == 0 &&
        entry[folder.size()] == '/' && entry.compare(folder.size() + 1, stem.size(), stem) == 0)
        entry = folder;
    const std::string reason = SystemErrorText(refusal.error);
    if (entry == file)
        entry.clear();
    std::string last = entry;
    if (!reason.empty())
        last += (last.empty() ? "" : ": ") + reason;
    if (!last.empty())
        lines += (lines.empty() ? "" : "\n") + last;
    return lines;
}

void ReportOperationEnd(std::string_view operation, const std::string& file, int textId,
                        const std::string& below, unsigned type, const FailedCheckTrail& trail)
{
    LogOperationEnd(operation, file, textId, trail, below);
    ShowLocalizedMessageNaming(textId, below, type);
}

void ReportOperationEnd(std::string_view operation, const std::string& file, int textId,
                        const std::string& below, unsigned type)
{
    const FailedCheckTrail none;
    ReportOperationEnd(operation, file, textId, below, type, none);
}

void ShowGeneralError()
{
    ShowLocalizedMessage(kGeneralErrorText, MB_ICONSTOP);
}

void ReportErrorCode(int errorId)
{
    if (errorId == 1)
        ShowGeneralError();
}
