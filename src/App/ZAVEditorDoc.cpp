/*
 * Holds one layout being edited, with its paper, edit mode, header texts, path and modified state,
 * and passes each open and save to the file-kinds object by the file's ending. OnOpenDocument runs
 * OpenByKind and OnSaveDocument runs SaveByKind inside a try block that turns thrown integers and
 * bad_alloc into one failure code, then reports that code with the system's reason. DoSave and
 * SaveAs choose the destination, going to the UI's dialogs when the current path cannot be reused.
 * During a load or save, the readers and writers note file entries in m_notedEntries.
 * KeepNotedLayoutEntries keeps only the entries for the path that finished. The static
 * s_openInProgress flag turns away an open that starts while another is running.
 */
#include "App/ZAVEditorDoc.h"

#include "App/AppSettings.h"
#include "App/DSCUSMFile.h"
#include "App/DocumentBuildMessages.h"
#include "App/DocumentHost.h"
#include "App/DocumentUi.h"
#include "App/LayoutFileKinds.h"
#include "App/LayoutFolderServices.h"
#include "App/MainMenu.h"
#include "App/MemoryCards.h"
#include "App/MessageBoxes.h"
#include "App/SaveDialogStart.h"
#include "Core/Files.h"
#include "Core/PaperRules.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Core/SystemFolders.h"
#include "Core/TempFolders.h"
#include "Platform/FileSystem.h"
#include "Platform/ShiftJis.h"
#include "Platform/SystemRefusal.h"
#include "Save/LayoutSave.h"
#include "Script/HeaderSection.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <utility>

// Static, so it covers every document at once. OpenGuard sets it for one OnOpenDocument, and any
// open that starts meanwhile returns false without doing anything.
int CZAVEditorDoc::s_openInProgress = 0;

namespace {

// Resource id of the bitmap that the insert-frame prototype falls back to when no picture in its
// temporary folder loads.
constexpr int kDefaultInsertPicture = 520;
// A DSC layout that comes up with this tool selected is switched to kBackgroundTool, both in
// NewDSCLayout and after an open.
constexpr int kInsertFrameTool = 6;
constexpr int kBackgroundTool = 7;
// Paper given to the layout, with direction 0 and margin 0, when SetPaper refuses the paper asked
// for.
constexpr int kFallbackPaper = 3;
// Roll length used when SetLayoutPaper is passed 0 and the script gives no length for the paper.
// The fallback paper uses it too.
constexpr int kDefaultRollLength = 500;
// "A file or folder of the same name already exists.", followed by the entry.
constexpr int kNameTakenText = 12;
// Another editor is saving the same layout.
constexpr int kAnotherEditorSavesText = 3430;
// "The file could not be opened: the temporary folder takes nothing more."
constexpr int kTempFolderRefusedText = 291;

// True only for a path strictly inside the temporary folder: the folder's text must be a prefix
// and the next character must be '/'. With temp "/t": "/t/a" is inside, while "/t" itself and
// "/tx/a" are not. An empty temp folder matches nothing.
bool IsInTempFolder(const std::string& path)
{
    const std::string temp = GetTempFolder();
    return !temp.empty() && path.size() > temp.size() && path.compare(0, temp.size(), temp) == 0 &&
           path[temp.size()] == '/';
}

// The wait cursor while it lives.
class WaitCursor
{
public:
    // Sets the cursor only when the application object is a QApplication, so a core-only
    // application gets no cursor call. The destructor restores only what was set, which keeps the
    // override stack balanced.
    WaitCursor() : m_shown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// The open-in-progress flag for the span of one open.
class OpenGuard
{
public:
    // Clears the flag to 0 on every way out, including exceptions; it does not restore the earlier
    // value. OnOpenDocument constructs it only after checking that the flag is 0.
    explicit OpenGuard(int& flag) : m_flag(flag) { m_flag = 1; }
    ~OpenGuard() { m_flag = 0; }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;

private:
    int& m_flag;
};

// Case-insensitive test of the name's ending against .bmp, .jpg and .jpeg.
bool IsPictureFile(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".bmp")) || lower.endsWith(QLatin1String(".jpg")) ||
           lower.endsWith(QLatin1String(".jpeg"));
}

// The last four characters lowercased, or the whole path when it is shorter. For example,
// "/a/B.ZVD" gives ".zvd". Only four-character endings can match.
std::string LastFour(const std::string& path)
{
    return AsciiLower(path.size() >= 4 ? path.substr(path.size() - 4) : path);
}

} // namespace

// Caption 7 sets the format for new item names and caption 11 the format for frame names, each
// only if the script has it. m_paperCommonRect is filled before m_paperMode becomes 1, because
// GetModePageRect reads it in mode 1. The starting paper comes from the single-layout defaults and
// is set without notifying.
CZAVEditorDoc::CZAVEditorDoc(IDocumentHost& host, ILayoutFolderServices& services, IDocumentUi& ui,
                             ILayoutFileKinds& fileKinds)
    : m_host(host), m_services(services), m_ui(ui), m_fileKinds(fileKinds)
{
    const CLocalizeScript script(m_host.GetLocalizeIniPath());
    std::string format;
    if (script.GetCaption(7, format))
        m_layout.SetNewItemName(format);
    if (script.GetCaption(11, format))
        m_layout.SetFrameNameFormat(format);
    script.GetPaperSizeString(m_paperSizes);
    m_decodeFolder = GetTempDecodeFolder(false);
    LoadInsertFramePrototype();
    m_paperCommonRect = PaperCommonRect();
    m_paperMode = 1;
    const AppSettings& settings = m_host.Settings();
    SetLayoutPaper(settings.GetSingleZAVDefaultPaperSize(), settings.GetSingleZAVDefaultPaperDirection(),
                   settings.GetSingleZAVDefaultPaperMargin(), 0, false);
}

// The decode folder's tree is deleted here and in ResetLayout, so each new layout starts with an
// empty one.
CZAVEditorDoc::~CZAVEditorDoc()
{
    m_paperSizes.clear();
    if (!m_decodeFolder.empty() && IsDirectory(m_decodeFolder))
        DeleteFolderTree(m_decodeFolder);
}

AppSettings& CZAVEditorDoc::Settings()
{
    return m_host.Settings();
}

// Looks for a saved insert-frame picture in the temporary folder. A folder whose chosen file fails
// to load is deleted. Then the setting is reset to 0, the names and range are cleared, the first
// buffer takes the built-in bitmap and the other three are released.
void CZAVEditorDoc::LoadInsertFramePrototype()
{
    const std::string folder = GetTempInsertFrameImageFolder(false);
    if (IsDirectory(folder)) {
        QString candidate;
        const QDir dir(QString::fromStdString(folder));
        // Entries are walked in name order. The candidate is assigned before the test, so it ends
        // at the first picture file, or at the last entry when none is a picture. An empty folder
        // leaves the candidate empty.
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            candidate = dir.filePath(entry);
            if (IsPictureFile(entry))
                break;
        }
        if (m_insertFramePrototype.LoadImage(candidate.toStdString()) == ImageLoadOk)
            return;
        DeleteFolderTree(folder);
    }
    m_host.Settings().SetInsertFrameImage(0);
    m_insertFramePrototype.SetImageFileName(std::string());
    m_insertFramePrototype.SetImageFileName2(std::string());
    m_insertFramePrototype.SetImageRange(RECT{0, 0, 0, 0});
    m_insertFramePrototype.GetImageBuffer1()->LoadBitmapResource(kDefaultInsertPicture);
    m_insertFramePrototype.GetImageBuffer2()->Release();
    m_insertFramePrototype.GetImageBuffer3()->Release();
    m_insertFramePrototype.GetImageBuffer4()->Release();
}

// Empty when the script has no caption with this id.
std::string CZAVEditorDoc::Caption(int textId) const
{
    std::string text;
    CLocalizeScript(m_host.GetLocalizeIniPath()).GetCaption(textId, text);
    return text;
}

// A text that fails IsValidHeaderText leaves the field unchanged and gives 0. A valid one is
// stored and gives 1.
int CZAVEditorDoc::SetHeaderText(std::string& field, std::string text)
{
    if (!IsValidHeaderText(text))
        return 0;
    field = std::move(text);
    return 1;
}

int CZAVEditorDoc::SetAuthor(std::string text)
{
    return SetHeaderText(m_author, std::move(text));
}

int CZAVEditorDoc::SetTitle(std::string text)
{
    return SetHeaderText(m_title, std::move(text));
}

int CZAVEditorDoc::SetComment(std::string text)
{
    return SetHeaderText(m_comment, std::move(text));
}

// An empty path clears m_pathName but keeps the window title. The memory card is remembered for
// every path, empty ones included, against the card roots as they are now.
void CZAVEditorDoc::SetPathName(const std::string& path)
{
    m_pathName = path;
    if (!path.empty())
        m_windowTitle = GetFileNameFromPath(path, true);
    m_card.Remember(path, m_host.GetMemoryCardRoots());
}

// Only a change between zero and non-zero updates the title, so going from 1 to 2 does not. The
// raw value is stored as given.
void CZAVEditorDoc::SetModifiedFlag(int modified)
{
    const bool changed = (modified != 0) != (m_modified != 0);
    m_modified = modified;
    if (changed)
        m_host.UpdateFrameTitle();
}

// The title is updated unconditionally because SetModifiedFlag updates it only on a change of
// state, while the path and title here may differ without one.
void CZAVEditorDoc::RestoreIdentity(const std::string& path, const std::string& windowTitle, bool modified)
{
    m_pathName = path;
    m_windowTitle = windowTitle;
    SetModifiedFlag(modified ? 1 : 0);
    m_host.UpdateFrameTitle();
}

// A later note for the same path replaces the earlier one. Notes stay pending until
// KeepNotedLayoutEntries or a clear.
void CZAVEditorDoc::NoteLayoutEntries(const std::string& path, LayoutEntries entries)
{
    m_notedEntries[path] = std::move(entries);
}

// For example, if a load noted entries for a and b and a is then kept, a's entries replace the
// known ones and b's are thrown away. If nothing was noted for the path, what was known of it is
// dropped. The pending notes are emptied in every case.
void CZAVEditorDoc::KeepNotedLayoutEntries(const std::string& path)
{
    const auto noted = m_notedEntries.find(path);
    if (noted != m_notedEntries.end())
        m_layoutEntries[path] = std::move(noted->second);
    else
        m_layoutEntries.erase(path);
    m_notedEntries.clear();
}

// Points into m_layoutEntries, so the pointer is valid only until that map next changes.
const CZAVEditorDoc::LayoutEntries* CZAVEditorDoc::KnownLayoutEntries(const std::string& path) const
{
    const auto found = m_layoutEntries.find(path);
    return found == m_layoutEntries.end() ? nullptr : &found->second;
}

void CZAVEditorDoc::KeepSaveStop(const SaveStop& stop)
{
    m_saveStop.Keep(stop);
}

// Hands over the kept stop and leaves an empty one. Both save paths call it first to drop a stale
// reason.
SaveStop CZAVEditorDoc::TakeSaveStop()
{
    return std::exchange(m_saveStop, SaveStop{});
}

// The order matters: known entries and the decode folder go first, then the mode returns to 1, and
// the layout is reset last.
void CZAVEditorDoc::ResetLayout()
{
    // Another layout from here on: what the document knew of files goes.
    m_layoutEntries.clear();
    if (!m_decodeFolder.empty() && IsDirectory(m_decodeFolder))
        DeleteFolderTree(m_decodeFolder);
    m_host.SelectMode(1);
    // The bar sets the mode through SetEditMode; without a bar it must still return to 1.
    if (m_paperMode != 1)
        SetEditMode(1);
    m_layout.Reset();
}

// A roll length of 0 means the default: 500, or the script's default length for a script roll
// paper. The length is narrowed to 16 bits for SetPaper. A refused paper is replaced by the
// fallback paper, and the call gives 0.
int CZAVEditorDoc::SetLayoutPaper(int paperSize, int direction, int margin, int rollLength, bool notify)
{
    if (rollLength == 0) {
        rollLength = kDefaultRollLength;
        int length = 0;
        if (IsScriptRollPaper(paperSize) &&
            CLocalizeScript(m_host.GetLocalizeIniPath()).GetDefaultRollPaperLength(paperSize, length))
            rollLength = length;
    }
    if (m_layout.SetPaper(paperSize, direction, margin, static_cast<std::int16_t>(rollLength), notify))
        return 1;
    // A refused paper would leave the page without one.
    m_layout.SetPaper(kFallbackPaper, 0, 0, kDefaultRollLength, notify);
    return 0;
}

void CZAVEditorDoc::RefreshView(bool reset)
{
    m_host.RefreshView(reset);
}

// The window title becomes caption 173, and the path and all three header texts are cleared.
void CZAVEditorDoc::EmptyPathAndTexts()
{
    m_windowTitle = Caption(173);
    m_pathName.clear();
    m_author.clear();
    m_title.clear();
    m_comment.clear();
}

// The mode bar is hidden only when the setting to show it is on, so a bar the user hid stays
// untouched. The paper is set without notifying, and the view is refreshed with reset afterwards.
bool CZAVEditorDoc::NewSingleLayout(int paperSize, int direction, int margin)
{
    ResetLayout();
    m_dscLayout = 0;
    EmptyPathAndTexts();
    SetLayoutPaper(paperSize, direction, margin, 0, false);
    RefreshView(true);
    SetModifiedFlag(0);
    if (m_host.Settings().GetShowChangeModeWindow())
        m_host.ShowModeBar(false);
    m_host.UpdateFrameTitle();
    return true;
}

// The new DSC layout gets one camera insert frame over the printable area. The mode bar is shown
// only when the setting allows it.
bool CZAVEditorDoc::NewDSCLayout(int direction)
{
    ResetLayout();
    m_dscLayout = 1;
    EmptyPathAndTexts();
    m_layout.SetPaperOrientation(direction, false);
    AddCameraInsertFrame();
    RefreshView(true);
    SetModifiedFlag(0);
    if (m_host.Settings().GetShowChangeModeWindow())
        m_host.ShowModeBar(true);
    if (m_layout.GetDragState().currentTool == kInsertFrameTool)
        m_host.SelectTool(kBackgroundTool);
    m_host.UpdateFrameTitle();
    return true;
}

// An editable frame type of 1 gives a DSC layout. Any other value gives a single layout on the
// default paper.
bool CZAVEditorDoc::NewDefaultLayout()
{
    const AppSettings& settings = m_host.Settings();
    if (settings.GetEditableFrameType() == 1)
        return NewDSCLayout(settings.GetDSCZAVDefaultPaperDirection());
    return NewSingleLayout(settings.GetSingleZAVDefaultPaperSize(),
                           settings.GetSingleZAVDefaultPaperDirection(),
                           settings.GetSingleZAVDefaultPaperMargin());
}

// Gives true whatever the layout calls give.
bool CZAVEditorDoc::OnNewDocument()
{
    NewDefaultLayout();
    return true;
}

// Frame number 1, labelled with caption 54, covering the printable rectangle. It is rotated when
// the orientation is 0 and appended after every existing item. Gives 1 when AddItem accepts it.
int CZAVEditorDoc::AddCameraInsertFrame()
{
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    frame->SetLabel(Caption(54));
    frame->SetRect(m_layout.GetPrintableRect());
    frame->SetImageMode(4);
    frame->SetImagePlacement(0);
    frame->SetImageRotation(0);
    if (m_layout.GetOrientation() == 0)
        frame->Rotate(true);
    frame->SetImageRange(RECT{0, 0, 0, 0});
    frame->SetDrawSuppressed(false);
    const int position = m_layout.GetItemCount(-1, -1, nullptr);
    return m_layout.AddItem(position, std::move(frame)) ? 1 : 0;
}

// Each of these three commands first asks about unsaved changes. Only then does it open the
// wizard, at page 1 for New, 3 for Open and 2 for New DSC.
void CZAVEditorDoc::OnFileNew()
{
    if (SaveModified())
        m_ui.RunNewWizard(*this, m_host.MainWindow(), 1);
}

void CZAVEditorDoc::OnFileOpen()
{
    if (SaveModified())
        m_ui.RunNewWizard(*this, m_host.MainWindow(), 3);
}

void CZAVEditorDoc::OnFileNewDSC()
{
    if (SaveModified())
        m_ui.RunNewWizard(*this, m_host.MainWindow(), 2);
}

// Fails by throwing one of the Document codes. The config-folder and missing-file checks come
// before ResetLayout, so those two failures leave the layout as it was. Recovery runs before the
// existence check because an interrupted save may have set the file aside. A reader result below 0
// becomes DocumentNotUsable and 0 becomes DocumentNotLoaded. A .usd is refused when it is named by
// a .usm in its folder or the editable type is 1; a .usm is refused when the type is 2.
int CZAVEditorDoc::OpenByKind(const std::string& path)
{
    if (m_services.IsInSiblingConfigUDLFolder(path))
        throw int{DocumentInConfigFolder};
    // A save cut off mid-swap may have the file set aside.
    m_fileKinds.RecoverInterruptedSave(path);
    if (!IsFile(path))
        throw int{DocumentFileMissing};
    ResetLayout();
    const std::string ending = LastFour(path);
    const int editable = m_host.Settings().GetEditableFrameType();
    int result = 0;
    if (ending == ".zvd") {
        result = LoadZvdDocument(path);
    } else if (ending == ".usd") {
        if (m_services.IsNamedByUsmInFolder(path) || editable == 1)
            throw int{DocumentNotUsable};
        SetDSCLayout(0);
        if (!LoadUsdLayout(path))
            throw int{DocumentCheckFailed};
        return 1;
    } else if (ending == ".fdp") {
        result = LoadFdpLayout(path);
    } else if (ending == ".usm") {
        if (editable == 2)
            throw int{DocumentNotUsable};
        result = LoadUsmLayout(path);
    } else {
        throw int{DocumentNotLoaded};
    }
    if (result < 0)
        throw int{DocumentNotUsable};
    if (result == 0)
        throw int{DocumentNotLoaded};
    return 1;
}

void CZAVEditorDoc::ShowBuildMessages(const BuildMessages& messages)
{
    messages.Show(m_host.GetLocalizeIniPath(), m_openingPath);
}

bool CZAVEditorDoc::OnOpenDocument(const std::string& path)
{
    if (s_openInProgress)
        return false;
    const OpenGuard guard(s_openInProgress);
    const WaitCursor wait;
    const FailedCheckTrail trail;
    // Drops a refusal left by an earlier operation, so the report below names only this open's
    // reason.
    TakeSystemRefusal();
    m_notedEntries.clear();
    m_openingPath = path;
    // m_openingPath names the file in build messages only while the open runs. It is cleared on
    // every way out.
    const auto forgetPath = qScopeGuard([this] { m_openingPath.clear(); });
    // View updates stay off while the layout is rebuilt. Both the success path and the failure
    // path turn them back on.
    m_host.SetViewUpdates(false);
    bool opened = false;
    std::optional<int> failure;
    try {
        OpenByKind(path);
        KeepNotedLayoutEntries(path);
        // Renumbering changes what is shown, so the view is refreshed without reset when any frame
        // got a new number.
        if (m_layout.RenumberInsertFrames(false))
            m_host.RefreshView(false);
        SetPathName(path);
        m_host.Settings().RecentFiles().AddRecentFile(path);
        SetModifiedFlag(0);
        m_host.UpdateFrameTitle();
        m_host.SetViewUpdates(true);
        if (m_host.Settings().GetShowChangeModeWindow())
            m_host.ShowModeBar(IsDSCLayout());
        if (IsDSCLayout() && m_layout.GetDragState().currentTool == kInsertFrameTool)
            m_host.SelectTool(kBackgroundTool);
        opened = true;
    } catch (int thrown) {
        failure = thrown;
    } catch (const std::bad_alloc&) {
        // Memory a file's content asked for and could not have: that file
        // cannot be opened, and the program goes on.
        failure = int{DocumentNotUsable};
    }
    // Runs whether the open succeeded or failed, so what the recovery step found is always told.
    m_fileKinds.TellRecoveryFindings();
    if (failure) {
        // Readers' own checks throw plain integers too; all end here.
        const int code = *failure;
        m_host.Settings().RecentFiles().RemoveRecentFile(path);
        // Only a failure that reached ResetLayout replaces the layout. It is replaced by a new
        // default layout marked modified. A missing file or a file in the config folder leaves the
        // old layout.
        if (code != DocumentFileMissing && code != DocumentInConfigFolder) {
            NewDefaultLayout();
            SetModifiedFlag(1);
            m_host.UpdateFrameTitle();
        }
        m_host.SetViewUpdates(true);
        const SystemRefusal refusal = TakeSystemRefusal();
        // Each failure code picks its own text id, and every other code, readers' own included,
        // falls to 25.
        int text = code == DocumentFileMissing      ? 150
                   : code == DocumentNotUsable      ? 202
                   : code == DocumentInConfigFolder ? 140
                                                    : 25;
        // Not a damaged file: the temporary folder took nothing more.
        if (text == 25 && IsWriteRefusal(refusal.error) && IsInTempFolder(refusal.path))
            text = kTempFolderRefusedText;
        ReportOperationEnd("open", path, text, FileAndReasonLines(path, refusal), MB_ICONSTOP, trail);
    }
    return opened;
}

// Fails by throwing: 0 for a general refusal, 1 for a read-only target, -1 when the writer gives
// 2. The companion folder is the path without its extension, for example "/d/a.zvd" gives "/d/a".
// An .fdp has none checked. For a .usm, each camera-set script must be writable as well.
int CZAVEditorDoc::SaveByKind(const std::string& path, const std::string& extension)
{
    const std::string ext = AsciiLower(extension);
    // The layout's own name goes into its script as Shift-JIS text (its
    // folder's and thumbnail's references): a name that is not UTF-8 cannot,
    // and the message says why.
    if (!IsValidUtf8(GetFileNameFromPath(path, true))) {
        // EILSEQ is noted as the reason, so the report gives the bad name's cause.
        NoteSystemRefusal(path, EILSEQ);
        throw 0;
    }
    if (IsReadOnlyFile(path))
        throw 1;
    const std::string companion = path.substr(0, path.size() - extension.size());
    // A companion folder the save could not clear away afterwards refuses the
    // save as a read-only file does.
    if (ext != ".fdp" && IsDirectory(companion)) {
        // A link there that may not be followed is in the way.
        SaveStop why;
        const std::string real = FollowChosenPath(companion, &why);
        if (real.empty()) {
            KeepSaveStop(why);
            throw 0;
        }
        if (!FolderTreeMayBeRemoved(real, &why)) {
            KeepSaveStop(why);
            throw 1;
        }
    }
    if (ext == ".usm")
        for (const std::string& member : CameraSetScriptPaths(path))
            if (IsReadOnlyFile(member))
                throw 1;
    int result = 0;
    if (ext == ".zvd")
        result = SaveZvdDocument(path);
    else if (ext == ".usd")
        result = SaveUsdLayout(path, 0);
    else if (ext == ".fdp")
        result = SaveFdpLayout(path);
    else if (ext == ".usm")
        result = SaveUsmLayout(path);
    else
        throw 0;
    if (result == 2)
        throw -1;
    if (result != 0)
        throw 0;
    return 0;
}

bool CZAVEditorDoc::OnSaveDocument(const std::string& path)
{
    // Asked before anything is written: the layout stays modified when the user keeps the photos.
    if (SaveDropsPhotos(m_layout, path) && !m_ui.AskSaveWithoutPhotos(path))
        return false;
    const WaitCursor wait;
    const FailedCheckTrail trail;
    const std::string extension = GetFileExtension(path);
    // Both stale reasons are dropped before the save, so the report names only this save's own.
    TakeSaveStop();
    TakeSystemRefusal();
    m_notedEntries.clear();
    // A path on a memory card that is not mounted is refused before anything is written.
    if (const std::string cardRoot =
            m_card.MissingCardRoot(path, m_host.GetMemoryCardRoots(), CurrentUserName());
        !cardRoot.empty()) {
        ReportOperationEnd("save", path, kCardNotFoundForSaveText, MissingCardLines(cardRoot, path),
                           MB_ICONSTOP, trail);
        return false;
    }
    std::optional<int> failure;
    try {
        SaveByKind(path, extension);
    } catch (int code) {
        failure = code;
    } catch (const std::bad_alloc&) {
        // Memory the save asked for and could not have: what it began is
        // undone, and the message says why.
        KeepSaveStop(SaveStop::Refused(path, ENOMEM));
        failure = 0;
    }
    // Every lock of the save is given back by now.
    m_fileKinds.TellRecoveryFindings();
    if (failure) {
        const int code = *failure;
        // A save that failed after it put its entries in place leaves them
        // the layout's own.
        if (m_notedEntries.count(path) != 0)
            KeepNotedLayoutEntries(path);
        m_host.Settings().RecentFiles().RemoveRecentFile(path);
        const std::string ext = AsciiLower(extension);
        // Text ids: a read-only target gives 180 for .zvd and .fdp and 198 otherwise, code -1
        // gives 245, and anything else 23.
        int text = 23;
        if (code == 1)
            text = (ext == ".zvd" || ext == ".fdp") ? 180 : 198;
        else if (code == -1)
            text = 245;
        // Why the save stopped, as the save layer said; a writer outside it
        // noted its reason.
        const SaveStop stop = TakeSaveStop();
        const SystemRefusal noted = TakeSystemRefusal();
        // The checks run in this order: another editor saving, then a pulled volume, then a name
        // in the way, then the general text. The stop's own reason is preferred over one noted
        // outside the save layer.
        if (stop.kind == SaveStop::Kind::SaveInProgress) {
            ReportOperationEnd("save", path, kAnotherEditorSavesText, stop.path, MB_ICONSTOP, trail);
            return false;
        }
        // A card pulled meanwhile shows as whatever step met it first (a
        // name that seemed taken, a file that seemed gone): the system's
        // reason tells it.
        const std::string pulledAt = stop.path.empty() ? path : stop.path;
        if (const int pulled = PulledVolumeReason(pulledAt)) {
            ReportOperationEnd("save", path, 23, FileAndReasonLines(path, SystemRefusal{pulledAt, pulled}),
                               MB_ICONSTOP, trail);
            return false;
        }
        // A name the save must make that something it did not make holds:
        // the message says which.
        if (stop.kind == SaveStop::Kind::EntryInTheWay) {
            ReportOperationEnd("save", path, kNameTakenText, stop.path, MB_ICONSTOP, trail);
            return false;
        }
        const SystemRefusal refusal = stop.Stopped() ? SystemRefusal{stop.path, stop.error} : noted;
        ReportOperationEnd("save", path, text, FileAndReasonLines(path, refusal), MB_ICONSTOP, trail);
        return false;
    }
    KeepNotedLayoutEntries(path);
    SetPathName(path);
    m_host.Settings().RecentFiles().AddRecentFile(path);
    SetModifiedFlag(0);
    m_host.UpdateFrameTitle();
    return true;
}

// The argument is ignored; m_pathName decides. The result is 0 when a check refuses, 1 after a
// save, or the select-save dialog's own result. The .fdp, .usd and .usm kinds are saved in place
// only when GetItemCount(-1, 1) is above 0; otherwise the dialog is asked.
int CZAVEditorDoc::DoSave(const std::string& /*path*/, bool replace)
{
    const int visible = m_layout.GetItemCount(-1, 1, nullptr);
    const std::string ending = LastFour(m_pathName);
    QWidget* parent = m_host.MainWindow();
    // A name without its folder would be written into the process's current
    // folder: it is asked for again instead.
    if (!IsAbsolutePathName(m_pathName))
        return m_ui.RunSelectSaveDialog(*this, parent, 0, std::string());
    if (ending == ".zvd") {
        if (m_services.IsInCommonUDLFolder(m_pathName))
            return m_ui.RunSelectSaveDialog(*this, parent, 0, std::string());
        if (CheckSaveDestination(".zvd", m_pathName, 1) != 0)
            return 0;
        return SaveAs(".zvd", m_pathName, replace) ? 1 : 0;
    }
    if ((ending == ".fdp" || ending == ".usd" || ending == ".usm") && visible > 0) {
        if (!CheckSavable())
            return 0;
        if (m_services.IsInCommonUDLFolder(m_pathName))
            return m_ui.RunSelectSaveDialog(*this, parent, 0, std::string());
        // The destination is checked against the path's own four-character ending, for example
        // ".usm".
        if (CheckSaveDestination(m_pathName.substr(m_pathName.size() - 4), m_pathName, 1) != 0)
            return 0;
        return OnSaveDocument(m_pathName) ? 1 : 0;
    }
    return m_ui.RunSelectSaveDialog(*this, parent, 0, std::string());
}

// Only .zvd is handled; any other extension gives false. When the current path does not end in the
// extension, a given path is ignored and the dialog proposes caption 173 as the name. A proposal
// inside a layout folder is moved to the documents folder.
bool CZAVEditorDoc::SaveAs(const std::string& extension, const std::string& givenPath, bool replace)
{
    if (AsciiLower(extension) != ".zvd")
        return false;
    std::string path = IsAbsolutePathName(givenPath) ? givenPath : std::string();
    bool proposeDefaultName = false;
    if (!EndsWithNoCase(m_pathName, extension)) {
        path.clear();
        proposeDefaultName = true;
    }
    if (!path.empty()) {
        if (CheckSaveDestination(".zvd", path, 1) != 0)
            return false;
    } else {
        const std::string documents = m_host.GetDocumentsFolder();
        std::string folder = IsAbsolutePathName(m_pathName) ? GetFolderFromPath(m_pathName) : std::string();
        if (folder.empty())
            folder = documents;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        const std::string name = proposeDefaultName ? Caption(173) : GetFileNameFromPath(m_pathName, false);
        const std::string firstProposal = folder + name + extension;
        const std::string filter = Caption(163) + " (*" + extension + ")";
        for (;;) {
            std::string proposal = firstProposal;
            if (IsInAnyLayoutFolder(m_services, proposal))
                proposal = CombinePath(documents, GetFileNameFromPath(proposal, true));
            const std::optional<std::string> chosen =
                m_ui.RunSaveFileDialog(m_host.MainWindow(), Caption(215), filter, proposal);
            if (!chosen)
                return false;
            const std::string absolute = AbsoluteChosenPath(*chosen, StartOfSaveDialog(proposal).folder);
            const int check = CheckSaveDestination(".zvd", absolute, 0);
            // No access ends the save. Any other failed check reopens the dialog with the first
            // proposal.
            if (check == SaveDestinationNoAccess)
                return false;
            if (check != SaveDestinationOk)
                continue;
            path = absolute;
            break;
        }
        // Trailing dots and blanks first, so that "abc.zvd. " saves as abc.zvd.
        while (!path.empty() && (path.back() == '.' || path.back() == ' '))
            path.pop_back();
        // The extension is removed and then added again in the spelling passed in. For example,
        // "x.ZVD" with ".zvd" passed becomes "x.zvd".
        if (EndsWithNoCase(path, extension))
            path.resize(path.size() - extension.size());
        while (!path.empty() && (path.back() == '.' || path.back() == ' '))
            path.pop_back();
        path += extension;
    }
    const WaitCursor wait;
    if (!OnSaveDocument(path))
        return false;
    if (replace)
        SetPathName(path);
    return true;
}

// An unmodified document goes on without asking. Otherwise the dialog is run in mode 1 with the
// file about to be opened, and any result but cancel goes on.
bool CZAVEditorDoc::SaveModified(const std::string& fileToOpen)
{
    if (!IsModified())
        return true;
    return m_ui.RunSelectSaveDialog(*this, m_host.MainWindow(), 1, fileToOpen) != kSaveDialogCancel;
}

// Gives 0 for a mode outside kFirstPaperMode to kLastPaperMode, and the mode stays unchanged.
int CZAVEditorDoc::SetEditMode(int mode)
{
    if (mode < kFirstPaperMode || mode > kLastPaperMode)
        return 0;
    m_paperMode = mode;
    m_host.RedrawToolBoxInfo();
    return 1;
}

int CZAVEditorDoc::SetDSCLayout(int value)
{
    m_dscLayout = value;
    return 1;
}

int CZAVEditorDoc::GetPageOrientation() const
{
    return m_layout.GetOrientation();
}

// Gives 0 for a null pointer or an unknown mode. Otherwise the whole row is copied, so params must
// have room for it; GetCurrentModeParams passes 14 ints.
int CZAVEditorDoc::GetPaperModeParams(int mode, int* params)
{
    PaperModeRow row{};
    if (!params || !::GetPaperModeParams(mode, &row))
        return 0;
    std::copy(row.begin(), row.end(), params);
    return 1;
}

bool CZAVEditorDoc::GetCurrentModeParams(std::array<int, 14>& params) const
{
    return GetPaperModeParams(m_paperMode, params.data()) != 0;
}

// Mode 0 gives the printable rectangle unturned and mode 1 the common rectangle. Modes 2 to
// kLastPaperMode take row entries 10 to 13 as left, top, right and bottom. Orientation 1 turns the
// rectangle in modes 1 and up.
bool CZAVEditorDoc::GetModePageRect(int mode, RECT& out) const
{
    RECT rect{};
    if (m_paperMode == 0) {
        out = m_layout.GetPrintableRect();
        return true;
    }
    if (m_paperMode == 1) {
        rect = m_paperCommonRect;
    } else if (m_paperMode >= 2 && m_paperMode <= kLastPaperMode) {
        PaperModeRow row{};
        if (!::GetPaperModeParams(mode, &row))
            return false;
        rect = RECT{row[10], row[11], row[12], row[13]};
    } else {
        return false;
    }
    out = m_layout.GetOrientation() == 1 ? TurnModeRect(rect) : rect;
    return true;
}

// A DSC layout needs at least one insert image frame; any other layout needs both print extents.
// Each refusal reports its own text. An empty title opens the header dialog, and its result
// decides.
bool CZAVEditorDoc::CheckSavable()
{
    if (IsDSCLayout()) {
        if (m_layout.GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>) == 0) {
            ReportOperationEnd("save", m_pathName, 10, {}, MB_ICONSTOP);
            return false;
        }
    } else {
        if (!m_layout.GetPrintLineExtent()) {
            ReportOperationEnd("save", m_pathName, 165, {}, MB_ICONSTOP);
            return false;
        }
        if (!m_layout.GetPrintStringExtent()) {
            ReportOperationEnd("save", m_pathName, 8, {}, MB_ICONSTOP);
            return false;
        }
    }
    if (m_title.empty())
        return m_ui.RunHeaderInfoDialog(*this, m_host.MainWindow());
    return true;
}

// Uses the injected access test when one is set, otherwise CheckTargetAccess. Messages get no
// owner until there is a main window.
SaveDestinationContext CZAVEditorDoc::DestinationContext()
{
    TargetAccessTest access = m_targetAccess;
    if (!access)
        access = [this](const std::string& path, std::uint32_t mask) {
            return CheckTargetAccess(path, mask);
        };
    QWidget* main = m_host.MainWindow();
    QWidget* owner = main ? MessageBoxOwner(main, QApplication::activeWindow()) : nullptr;
    return SaveDestinationContext{
        m_services,   m_host.GetLocalizeIniPath(), m_host.GetMemoryCardRoots(), std::move(access), owner,
        IsDSCLayout()};
}

int CZAVEditorDoc::CheckSaveDestination(const std::string& extension, const std::string& path, int inPlace)
{
    return ::CheckSaveDestination(DestinationContext(), extension, path, inPlace);
}

void CZAVEditorDoc::CollectUstLayoutNames(const std::string& drive, std::vector<std::string>& list) const
{
    ::CollectUstLayoutNames(drive, list);
}

bool CZAVEditorDoc::CheckTargetAccess(const std::string& path, std::uint32_t mask) const
{
    return ::CheckTargetAccess(path, mask);
}

// The readers give a negative value for an unusable file, 0 for a failed read and a positive value
// for success. OpenByKind maps these.
int CZAVEditorDoc::LoadZvdDocument(const std::string& path)
{
    return m_fileKinds.LoadZvdDocument(*this, path);
}

int CZAVEditorDoc::LoadUsdLayout(const std::string& path)
{
    return m_fileKinds.LoadUsdLayout(*this, path);
}

int CZAVEditorDoc::LoadFdpLayout(const std::string& path)
{
    return m_fileKinds.LoadFdpLayout(*this, path);
}

int CZAVEditorDoc::LoadUsmLayout(const std::string& path)
{
    return m_fileKinds.LoadUsmLayout(*this, path);
}

// The writers give 0 for success. SaveByKind turns 2 into -1 and any other non-zero value into 0.
int CZAVEditorDoc::SaveZvdDocument(const std::string& path)
{
    return m_fileKinds.SaveZvdDocument(*this, path);
}

int CZAVEditorDoc::SaveUsdLayout(const std::string& path, int printHandOver)
{
    return m_fileKinds.SaveUsdLayout(*this, path, printHandOver);
}

int CZAVEditorDoc::SaveFdpLayout(const std::string& path)
{
    return m_fileKinds.SaveFdpLayout(*this, path);
}

int CZAVEditorDoc::SaveUsmLayout(const std::string& path)
{
    return m_fileKinds.SaveUsmLayout(*this, path);
}

bool CZAVEditorDoc::HandlesCommand(int id) const
{
    return id == ID_FILE_NEW || id == ID_FILE_OPEN || id == ID_FILE_NEW_DSC || id == ID_FILE_SAVE;
}

void CZAVEditorDoc::OnCommand(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        OnFileNew();
        break;
    case ID_FILE_OPEN:
        OnFileOpen();
        break;
    case ID_FILE_NEW_DSC:
        OnFileNewDSC();
        break;
    case ID_FILE_SAVE:
        // Saves under the current path, replacing it. The result is not used: DoSave's dialogs and
        // reports already tell the user.
        DoSave(m_pathName, true);
        break;
    default:
        break;
    }
}
