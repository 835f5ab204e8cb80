/*
 * Shared fixtures for the app tests: one QApplication for the whole program, a temporary folder
 * tree with an optionally edited copy of the shipped Localize.ini, and a message presenter that
 * records messages instead of showing them. Fake tool box, mode bar, services and save dialog
 * record their calls or answer from values the test sets.
 */
#include "App/support/AppTestSupport.h"

#include "App/LayoutFolders.h"
#include "App/MainFrame.h"
#include "Core/LocalizeScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

// Function-local statics run once, on the first call, in declaration order. The temporary folder
// and TMPDIR are therefore set before the QApplication is constructed.
void EnsureApp()
{
    // The application's exit empties the user's temporary image folder: point
    // it at this program's own folder so that other test programs keep theirs.
    static QTemporaryDir ownTemp;
    static const bool tempSet = qputenv("TMPDIR", ownTemp.path().toUtf8());
    (void)tempSet;
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the input devices the key tests create outlive the
    // static destructors Qt's own teardown relies on.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

namespace {

std::string ShippedIniPath()
{
    return std::string(ZAV_SOURCE_DIR) + "/resources/Localize.ini";
}

} // namespace

AppFolders::AppFolders(const std::vector<std::string>& uiSettings, bool withLocalizeIni)
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("program"));
    root.mkpath(QStringLiteral("documents"));
    root.mkpath(QStringLiteral("instance"));
    if (!withLocalizeIni)
        return;
    QFile shipped(QString::fromStdString(ShippedIniPath()));
    shipped.open(QIODevice::ReadOnly);
    QByteArray bytes = shipped.readAll();
    // Each "KEY=value" replaces the whole line beginning with "KEY=". The key must follow a
    // newline in the shipped file.
    for (const std::string& setting : uiSettings) {
        const QByteArray line = QByteArray::fromStdString(setting);
        // The key keeps its '=', so "Size=" does not match a "SizeMax=" line.
        const QByteArray key = line.left(line.indexOf('=') + 1);
        const qsizetype at = bytes.indexOf("\n" + key);
        const qsizetype end = bytes.indexOf('\n', at + 1);
        // at + 1 skips the newline before the key. The length end - at - 1 covers the old line up
        // to, but not including, its own newline.
        bytes.replace(at + 1, end - at - 1, line);
    }
    QFile copy(root.filePath(QStringLiteral("program/Localize.ini")));
    copy.open(QIODevice::WriteOnly);
    copy.write(bytes);
}

AppEnvironment AppFolders::Environment() const
{
    AppEnvironment env;
    // The program and documents folders end with a slash; the instance folder does not.
    env.programFolder = m_root.filePath(QStringLiteral("program/")).toStdString();
    env.documentsFolder = m_root.filePath(QStringLiteral("documents/")).toStdString();
    env.settingsFile = SettingsFile();
    env.instanceFolder = m_root.filePath(QStringLiteral("instance"));
    return env;
}

QString AppFolders::SettingsFile() const
{
    return m_root.filePath(QStringLiteral("settings.ini"));
}

MessageRecorder::MessageRecorder()
{
    // The presenter captures `this`, so the destructor must clear it before the recorder is gone.
    SetMessagePresenter([this](QWidget* owner, const QString& text, const QString& caption, unsigned type) {
        messages.push_back(RecordedMessage{owner, text, caption, type});
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessagePresenter(nullptr);
}

FakeToolBox::FakeToolBox(QWidget* parent, bool withItemList)
    : m_widget(new QWidget(parent)), m_withItemList(withItemList)
{
    m_widget->setMinimumSize(100, 150);
}

FakeModeBar::FakeModeBar(QWidget* parent) : m_widget(new QWidget(parent))
{
    m_widget->setMinimumSize(100, 40);
}

std::unique_ptr<IToolBoxBar> FakeAppUi::CreateToolBoxBar(CZAVEditorApp&, QWidget* parent)
{
    // The fake keeps a raw pointer while ownership passes to the caller, so `toolBox` is valid
    // only as long as the caller keeps the bar.
    auto bar = std::make_unique<FakeToolBox>(parent, toolBoxWithItemList);
    toolBox = bar.get();
    return bar;
}

std::unique_ptr<IChangeModeBar> FakeAppUi::CreateChangeModeBar(CZAVEditorApp&, QWidget* parent)
{
    auto bar = std::make_unique<FakeModeBar>(parent);
    modeBar = bar.get();
    return bar;
}

int FakeServices::IsInSiblingConfigUDLFolder(const std::string& path)
{
    // Answers 1 only when the path sits directly in the configured folder.
    return IsPathDirectlyInFolder(path, configFolder) ? 1 : 0;
}

int FakeServices::IsInUDLFolder(const std::string& path)
{
    return IsPathDirectlyInFolder(path, udlFolder) ? 1 : 0;
}

int FakeServices::IsInCommonUDLFolder(const std::string& path)
{
    return IsPathDirectlyInFolder(path, commonUdlFolder) ? 1 : 0;
}

int FakeServices::AnswerFolder(const std::string& set, std::string& folder)
{
    // An empty `set` means no folder and leaves `folder` unchanged. Otherwise `set` itself is
    // returned as the folder.
    if (set.empty())
        return 0;
    folder = set;
    return 1;
}

QString ShippedCaption(int textId)
{
    std::string text;
    CLocalizeScript(ShippedIniPath()).GetCaption(textId, text);
    return QString::fromStdString(text);
}

std::optional<std::string> FakeDocumentUi::RunSaveFileDialog(QWidget*, const std::string& title,
                                                             const std::string& filter,
                                                             const std::string& proposal)
{
    // Every call is recorded. The answer is the next queued path, consumed in order; an empty
    // queue returns no path.
    proposals.push_back(proposal);
    lastTitle = title;
    lastFilter = filter;
    if (chosenPaths.empty())
        return std::nullopt;
    std::string path = chosenPaths.front();
    chosenPaths.pop_front();
    return path;
}

QAction* MenuEntryWithId(CMainFrame& frame, int id)
{
    // Searches only the entries directly under each top-level menu, matching the id stored in the
    // action's data; deeper submenus are not searched.
    for (QAction* menu : frame.menuBar()->actions())
        if (menu->menu())
            for (QAction* entry : menu->menu()->actions())
                if (entry->data().toInt() == id)
                    return entry;
    return nullptr;
}
