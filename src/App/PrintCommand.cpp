/*
 * Decides whether Print can run, and runs it by handing the layout to a sibling photo-printing
 * application. PrintDisabledReason feeds both the menu's greyed state and IsCommandEnabled, while
 * OnFilePrint makes its own page check through PrintRefusal before anything is written.
 * OnFilePrint shows a wait notice, writes the hand-over files, starts the application detached,
 * handles pending events with input dropped, and then closes the notice.
 */
#include "App/PrintCommand.h"

#include "App/AppUi.h"
#include "App/LayoutFolderServices.h"
#include "App/MessageBoxes.h"
#include "App/ProgramLauncher.h"
#include "App/ZAVEditorDoc.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <memory>

namespace {

// Compared with the number from GetFileVersionString, so 3.1 greys Print with kPrintAppTooOldText
// and 3.2 passes.
constexpr double kMinimumAppVersion = 3.2;

// Keys and clicks made while the layout was handed over were meant for a
// window that was busy; they are not replayed afterwards.
class InputDropper : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
            // Returning true stops the event before it reaches any object.
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

int PrintRefusal(const CLayoutManager& layout)
{
    // The checks run in this order, so a page that fails several reports only the first.
    if (!layout.GetPrintLineExtent())
        return 165;
    if (!layout.GetPrintStringExtent())
        return 8;
    if (layout.CheckAppliedImages() == -1)
        return 9;
    return 0;
}

int PrintDisabledReason(CZAVEditorDoc& document, ILayoutFolderServices& services)
{
    // What the user cannot change from the editor comes first.
    std::string path;
    if (!services.GetSiblingAppPath(path) || path.empty())
        return kPrintAppMissingText;
    if (services.GetFileVersionString() < kMinimumAppVersion)
        return kPrintAppTooOldText;
    if (services.IsSiblingAppRunning())
        return kPrintAppRunningText;
    const CLayoutManager& layout = *document.GetLayoutManager();
    // Camera layouts count only photo frames and also need an edit mode other than 0 or 1; other
    // layouts need any item at all.
    if (document.IsDSCLayout()) {
        if (layout.GetItemCount(-1, 1, &IsKindOf<CInsertImageFrameItem>) < 1)
            return kNothingToPrintText;
        const int mode = document.GetEditMode();
        if (mode == 0 || mode == 1)
            return kNoPaperChosenText;
    } else if (layout.GetItemCount(-1, 1, nullptr) < 1) {
        return kNothingToPrintText;
    }
    return 0;
}

bool IsPrintEnabled(CZAVEditorDoc& document, ILayoutFolderServices& services)
{
    return PrintDisabledReason(document, services) == 0;
}

void ProcessWaitingEventsWithoutInput()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    InputDropper dropper;
    // On the application object the filter sees every object's events; it is removed before the
    // stack-held dropper is destroyed.
    application->installEventFilter(&dropper);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    application->removeEventFilter(&dropper);
}

PrintCommand::PrintCommand(CZAVEditorDoc& document, ILayoutFolderServices& services, IAppUi& ui,
                           IProgramLauncher& launcher)
    : m_document(document), m_services(services), m_ui(ui), m_launcher(launcher)
{
}

bool PrintCommand::IsCommandEnabled(int /*id*/) const
{
    return IsPrintEnabled(m_document, m_services);
}

void PrintCommand::OnUpdateCommand(CCmdUI& ui) const
{
    // Keeps the reason as well as the state, so the menu can say why the item is greyed.
    ui.greyedReasonTextId = PrintDisabledReason(m_document, m_services);
    ui.Enable(ui.greyedReasonTextId == 0);
}

void PrintCommand::OnCommand(int /*id*/)
{
    OnFilePrint();
}

void PrintCommand::OnFilePrint()
{
    if (const int refusal = PrintRefusal(*m_document.GetLayoutManager())) {
        ShowLocalizedMessage(refusal, MB_ICONSTOP);
        return;
    }
    std::string program;
    // A missing application ends here without a message.
    if (!m_services.GetSiblingAppPath(program) || program.empty())
        return;

    std::unique_ptr<QWidget> wait = m_ui.CreateWaitPrintSettingDialog(m_owner);
    if (wait)
        wait->show();

    std::string udo;
    // Only a result of 1 counts as written; any other value skips the launch and ends in the
    // general error.
    const int written = m_writer ? m_writer(udo) : m_document.WriteTempPrintFiles(udo);
    // The path is one argument of its own, so blanks in it cannot split it.
    const bool started = written == 1 && m_launcher.StartDetached(program, {"-f", udo});
    ProcessWaitingEventsWithoutInput();
    wait.reset();

    // A Print that did nothing says so.
    if (!started)
        ShowGeneralError();
}
