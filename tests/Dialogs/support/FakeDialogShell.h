// A shell that records the boxes it was asked for, over its own settings and
// an optional document.
#pragma once

#include "App/AppSettings.h"
#include "App/LayoutFolders.h"
#include "Dialogs/DialogShell.h"

#include <QKeyEvent>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Each override either answers from a public field that the test fills in, or appends its
// arguments to a public vector that the test reads afterwards. Some overrides fall back to
// IDialogShell's own answer when their field is empty or no document is set.
class FakeDialogShell : public IDialogShell
{
public:
    // When appSettings is set it takes precedence over the shell's own settings.
    AppSettings& Settings() override { return appSettings ? *appSettings : settings; }
    std::string GetLocalizeIniPath() override { return localizeIniPath; }
    QFont GetUIFont() override { return font; }
    CZAVEditorDoc* GetActiveEditorDoc() override { return document; }
    QWidget* MainWindow() override { return mainWindow; }
    void ReportErrorCode(int errorId) override { errorCodes.push_back(errorId); }
    void ShowLocalizedMessage(int textId, unsigned type) override { messages.emplace_back(textId, type); }
    // The wizard's calls on the document, in order.
    bool NewSingleLayout(int paperSize, int direction, int margin) override
    {
        // Each document call is stored as one string, with its arguments separated by spaces. For
        // example, (4, 1, 10) is stored as "NewSingleLayout 4 1 10". The call always reports
        // success.
        documentCalls.push_back("NewSingleLayout " + std::to_string(paperSize) + " " +
                                std::to_string(direction) + " " + std::to_string(margin));
        return true;
    }
    bool NewDSCLayout(int direction) override
    {
        documentCalls.push_back("NewDSCLayout " + std::to_string(direction));
        return true;
    }
    void SetDSCLayout(int value) override
    {
        documentCalls.push_back("SetDSCLayout " + std::to_string(value));
    }
    void InitialFrameUpdate() override { documentCalls.push_back("InitialFrameUpdate"); }

    // --- The tool box and the paper-mode bar: what reached the view ---
    void RouteCommand(int id) override { commands.push_back(id); }
    void ForwardKeyToView(const QKeyEvent& event) override
    {
        // Only key presses are recorded; releases and other event types are dropped.
        if (event.type() == QEvent::KeyPress)
            keys.push_back(event.key());
    }
    int SendLayoutRedraw(int kind, CLayoutItem* item) override
    {
        redraws.emplace_back(kind, item);
        // Every redraw is recorded and answered with 0.
        return 0;
    }
    void SendLayoutChanged(int kind, int lParam) override { layoutChanges.emplace_back(kind, lParam); }

    AppSettings settings;
    // When set, the settings answered instead (a started application's).
    AppSettings* appSettings = nullptr;
    std::string localizeIniPath;
    QFont font;
    CZAVEditorDoc* document = nullptr;
    QWidget* mainWindow = nullptr;
    std::vector<int> errorCodes;
    std::vector<std::pair<int, unsigned>> messages;
    std::vector<int> commands;
    std::vector<int> keys;
    std::vector<std::pair<int, CLayoutItem*>> redraws;
    std::vector<std::pair<int, int>> layoutChanges;

    void ShowMessageText(const std::string& text, unsigned type) override
    {
        textMessages.emplace_back(text, type);
    }
    // Each choice in the file chooser takes the next answer; none left:
    // cancelled. A file the taker refuses leaves the chooser open for the next.
    std::optional<std::string> ChooseOpenFile(QWidget*, const std::string& filterName,
                                              const std::string& patterns, const FileTaker& take) override
    {
        // The filter is recorded even when no answer is given.
        fileFilters.emplace_back(filterName, patterns);
        // Refused answers are consumed. For example, with {a, b} queued and a refused, a is
        // dropped and b is returned, leaving the queue empty.
        while (!chosenFiles.empty()) {
            std::string chosen = chosenFiles.front();
            chosenFiles.pop_front();
            // An empty taker accepts any answer.
            if (!take || take(chosen))
                return chosen;
        }
        return std::nullopt;
    }

    std::vector<std::pair<std::string, unsigned>> textMessages;
    std::deque<std::string> chosenFiles;
    std::vector<std::pair<std::string, std::string>> fileFilters;
    std::vector<std::string> documentCalls;

    // --- The existing-layout page ---
    std::vector<std::string> GetRecentFileList() override { return recentFiles; }
    int RemoveRecentFile(const std::string& path) override
    {
        // Only the first matching entry is removed, answering 1; a path not in the list answers 0.
        const auto found = std::find(recentFiles.begin(), recentFiles.end(), path);
        if (found == recentFiles.end())
            return 0;
        recentFiles.erase(found);
        return 1;
    }
    int GetUDLFolder(std::string& folder) override { return AnswerFolder(udlFolder, folder); }
    int GetCommonUDLFolder(std::string& folder) override { return AnswerFolder(commonUdlFolder, folder); }
    int IsInSiblingConfigUDLFolder(const std::string& path) override
    {
        // The answer is 1 only when IsPathDirectlyInFolder places the path in configUdlFolder.
        return IsPathDirectlyInFolder(path, configUdlFolder) ? 1 : 0;
    }
    std::vector<std::string> GetMemoryCardRoots() override { return cardRoots; }
    // The position in `paperList`; without one, the document's answer.
    int FindPaperSizeEntry(int code) override
    {
        if (paperList.empty())
            return IDialogShell::FindPaperSizeEntry(code);
        const auto found = std::find(paperList.begin(), paperList.end(), code);
        // For example, with paperList {9, 4, 11}, code 4 gives 1 and code 5 gives -1.
        return found == paperList.end() ? -1 : static_cast<int>(found - paperList.begin());
    }
    // Recorded; with a document, it does the work too.
    bool OnOpenDocument(const std::string& path) override
    {
        documentCalls.push_back("OnOpenDocument " + path);
        // Without a document, the answer is openSucceeds and no file is read.
        return document ? IDialogShell::OnOpenDocument(path) : openSucceeds;
    }
    void SetModifiedFlag(int modified) override
    {
        documentCalls.push_back("SetModifiedFlag " + std::to_string(modified));
        // The call is recorded first and then passed on to the base class.
        IDialogShell::SetModifiedFlag(modified);
    }

    std::vector<std::string> recentFiles;
    std::string udlFolder, commonUdlFolder, configUdlFolder;
    std::vector<std::string> cardRoots;
    std::vector<int> paperList;
    bool openSucceeds = true;

    // --- The image browser ---
    // `programFolder` when set, else the running program's.
    std::string GetProgramFolder() override
    {
        return programFolder.empty() ? IDialogShell::GetProgramFolder() : programFolder;
    }
    std::string programFolder;

private:
    // An empty value answers 0 and leaves the folder untouched; any other value is copied out and
    // answers 1.
    static int AnswerFolder(const std::string& value, std::string& folder)
    {
        if (value.empty())
            return 0;
        folder = value;
        return 1;
    }
};
