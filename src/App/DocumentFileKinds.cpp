#include "App/DocumentFileKinds.h"

#include "App/AppSettings.h"
#include "App/CameraSetLoad.h"
#include "App/DSCUSMFile.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/TempFolders.h"
#include "Layout/ImageFrameItem.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemRefusal.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"
#include "Save/SavePlace.h"
#include "Save/SaveSession.h"
#include "Save/StagedSave.h"
#include "Script/UDLScript.h"
#include "Script/ZAVScript.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr const char* kThumbnailName = "THUMB.USF";
constexpr const char* kPictureWorkFolder = ".pictures";
constexpr int kCameraSetRefused = 2;
// "The file could not be saved.": the nearest of the program's texts to a
// save of this layout that was cut off earlier and stays as it is.
constexpr int kSaveCutOffText = 23;

// Removes the frame-image staging of the editor's temporary folder at the end
// of a save, whatever the outcome.
class SaveImageCleanup
{
public:
    SaveImageCleanup() = default;
    ~SaveImageCleanup()
    {
        const std::string folder = GetTempSaveImageFolder(false);
        if (IsDirectory(folder))
            DeleteFolderTree(folder);
    }
    SaveImageCleanup(const SaveImageCleanup&) = delete;
    SaveImageCleanup& operator=(const SaveImageCleanup&) = delete;
};

// The user's entries in the layout's folder at `companion` (`known`, the
// layout's own), which the save carries into its new folder `staged`: all
// but the thumbnail and the pictures the layout named as the document
// opened or last saved it; of a folder the document never knew, all but
// those the save writes anew.
bool UsersEntriesOf(CZAVEditorDoc& document, SavePlace& place, const std::string& path,
                    const std::string& companion, const KnownEntry& known, const std::string& staged,
                    FolderEntries& entries)
{
    if (known.kind != EntryIdentity::Folder)
        return true;
    const UniqueFd previous = OpenKnownEntry(place, companion, known);
    // Another folder there stops the swap, which names it.
    if (!previous.IsOpen())
        return true;
    const CZAVEditorDoc::LayoutEntries* layout = document.KnownLayoutEntries(path);
    const auto isOwn = [&](const std::string& name, const KnownEntry& now) {
        if (!layout) {
            struct stat st;
            return place.Status(CombinePath(staged, name), st);
        }
        const auto found = layout->find(CombinePath(companion, name));
        return found != layout->end() && IsKnownEntry(found->second, now);
    };
    return UsersEntriesToCarry(place, previous.Get(), companion, staged, isOwn, entries);
}

// Writes the layout file P and its companion folder: pictures, thumbnail and
// script are made under fresh names beside them and swapped in together, so a
// failure at any step leaves the previous save as it was. 0 saved, 1 failed.
template <class Script, class Export, class Build>
int SaveWithCompanion(CZAVEditorDoc& document, SavePlace& place, const std::string& path, Export exportImages,
                      Build buildRecords)
{
    const SaveImageCleanup cleanup;
    try {
        // A journal of the user's that stays at the name (one that could not
        // be applied) is in the way before anything is staged; another's
        // entry there is not (the save writes its journal beside it).
        const std::string journal = SaveJournalPath(path);
        if (UsersJournalAt(place, journal))
            NoteEntryInTheWay(journal);
        BoolCheck(!UsersJournalAt(place, journal), 0);
        const CLayoutManager* layout = document.GetLayoutManager();
        NullCheck(layout, 0);
        BoolCheck(layout->CheckItemImageFiles(), 0);
        const std::string companion = CZAVEditorDoc::StripExtension(path);
        BoolCheck(!companion.empty() && companion != path, 0);

        // Through a symbolic link the link's target is replaced and the link
        // stays; each staging lies beside its own target, on its file system.
        const std::string companionTarget = FollowChosenPath(companion);
        const std::string fileTarget = FollowChosenPath(path);
        BoolCheck(!companionTarget.empty() && !fileTarget.empty(), 0);
        const KnownEntry knownCompanion = document.EntryToReplace(path, place, companionTarget);
        const KnownEntry knownScript = document.EntryToReplace(path, place, fileTarget);

        StagingFolder staging(place);
        BoolCheck(staging.Make(companionTarget), 0);
        std::optional<StagingFolder> scriptStaging;
        StagingFolder* scriptBeside = &staging;
        if (GetFolderFromPath(fileTarget) != GetFolderFromPath(companionTarget)) {
            scriptStaging.emplace(place);
            BoolCheck(scriptStaging->Make(fileTarget), 0);
            scriptBeside = &*scriptStaging;
        }
        // The pictures are made inside the staging folder, on the target's
        // file system, so that placing one is a rename and an unchanged one
        // can be a link to the file it replaces.
        // Written through the staging folder's handle: a name another user
        // exchanged meanwhile never leads the writers into another folder.
        const std::string written = staging.WritePath();
        const std::string work = CombinePath(written, kPictureWorkFolder);
        BoolCheck(MakeParentFolders(place.Seam(), SaveStep::MakeWork, work), 0);
        std::vector<std::string> images;
        BoolCheck(exportImages(companion, images, work) == 1, 0);
        Script script;
        std::vector<FrameImageRename> renames;
        BoolCheck(buildRecords(script, images, written, renames) == 1, 0);
        BoolCheck(place.DeleteTree(SaveStep::RemoveWork, work) && !PathExists(work), 0);
        BoolCheck(document.WriteLayoutThumbnail(CombinePath(written, kThumbnailName)) == 1, 0);
        const std::uint64_t capacity = GetFolderFilesSize(written);
        BoolCheck(capacity <= INT32_MAX, 0);
        script.SetCapacity(static_cast<std::int32_t>(capacity));
        const std::string stagedScript = scriptBeside->SiblingFile(GetFileExtension(path));
        BoolCheck(!stagedScript.empty(), 0);
        // Written through the handle of the folder the save opened, so that
        // a folder exchanged meanwhile never takes the script while the empty
        // file the save made is swapped in. The script names its thumbnail
        // relative to its own folder: through the same handle, where one
        // folder holds both (else both by their paths).
        std::string scriptWritten = place.ThroughHandle(stagedScript);
        std::string thumbnail = place.ThroughHandle(CombinePath(companion, kThumbnailName));
        if (GetFolderFromPath(scriptWritten) != GetFolderFromPath(GetFolderFromPath(thumbnail))) {
            scriptWritten = stagedScript;
            thumbnail = CombinePath(companion, kThumbnailName);
        }
        script.SetThumbnail(thumbnail);
        BoolCheck(script.Write(scriptWritten) == 1, 0);
        script.Clear();

        // The folder first and the script last, both recorded beside the
        // layout before either moves.
        const std::string stagedFolder = staging.Path();
        // What the save wrote is the layout's own from now on.
        std::vector<std::string> writtenNames;
        if (const auto names = place.List(stagedFolder))
            for (const FolderEntry& entry : *names)
                if (!IsSaveMarkName(entry.name))
                    writtenNames.push_back(entry.name);
        FolderEntries previousEntries;
        BoolCheck(UsersEntriesOf(document, place, path, companionTarget, knownCompanion, stagedFolder,
                                 previousEntries),
                  0);
        SaveSwap swap(place, journal);
        BoolCheck(swap.Add(stagedFolder, companionTarget, knownCompanion, std::move(previousEntries)), 0);
        BoolCheck(swap.Add(stagedScript, fileTarget, knownScript), 0);
        swap.RemoveWhenDone(staging.Path());
        if (scriptStaging)
            swap.RemoveWhenDone(scriptStaging->Path());
        // The swap moves or removes the staging from here on.
        swap.Hold(staging.HandOver());
        if (scriptStaging)
            swap.Hold(scriptStaging->HandOver());
        BoolCheck(swap.Swap(), 0);
        const bool asideRemoved = swap.Finish();
        const auto placedCompanion = swap.Placed(stagedFolder);
        const auto placedScript = swap.Placed(stagedScript);
        if (placedCompanion && placedScript) {
            CZAVEditorDoc::LayoutEntries placed{{fileTarget, *placedScript},
                                                {companionTarget, *placedCompanion}};
            for (const std::string& name : writtenNames)
                placed[CombinePath(companionTarget, name)] =
                    KnownEntryIn(place, CombinePath(companionTarget, name));
            document.NoteLayoutEntries(path, std::move(placed));
        }
        staging.SwapDone();
        if (scriptStaging)
            scriptStaging->SwapDone();
        for (const FrameImageRename& rename : renames) {
            rename.item->SetImageFileName(rename.path);
            rename.item->FollowCarriedPicture(rename.path);
        }
        // The new save is in place, but a copy of the previous one that stays
        // beside it must not pass for a clean save, nor one another user
        // moved on from its name since.
        BoolCheck(asideRemoved, 0);
    } catch (int) {
        return 1;
    }
    return 0;
}

struct KeptImageName
{
    CImageFrameItem* frame;
    std::string name;
};

std::vector<KeptImageName> NamedImageFrames(const CLayoutManager& layout)
{
    std::vector<KeptImageName> named;
    for (const auto& item : layout.GetItems())
        if (auto* frame = dynamic_cast<CImageFrameItem*>(item.get()))
            if (!frame->GetImageFileName().empty())
                named.push_back(KeptImageName{frame, frame->GetImageFileName()});
    return named;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A name the kit gives for a file of the package, which must stay inside the
// folder it is joined to.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The layout's own entries (`entries`, by name) as they are when the layout
// at `path` is opened, for the saves of it that follow.
std::optional<CZAVEditorDoc::LayoutEntries> OpenedEntries(ISaveFileSystem& files, const std::string& path,
                                                          const std::vector<std::string>& entries)
{
    const std::string opened = FollowSymbolicLinks(path);
    if (opened.empty() || entries.empty())
        return std::nullopt;
    SavePlace place(files, GetFolderFromPath(opened));
    CZAVEditorDoc::LayoutEntries known;
    for (const std::string& entry : entries) {
        const std::string real = FollowSymbolicLinks(entry);
        if (real.empty())
            return std::nullopt;
        known[real] = KnownEntryIn(place, real);
    }
    return known;
}

void RememberOpenedEntries(CZAVEditorDoc& document, ISaveFileSystem& files, const std::string& path,
                           const std::vector<std::string>& entries)
{
    if (auto known = OpenedEntries(files, path, entries))
        document.NoteLayoutEntries(path, std::move(*known));
}

// A layout file opened with its companion folder: the folder's entries the
// layout names (its thumbnail and its pictures) join `known`, the script's
// and the folder's own as the open began. A folder at the companion's name
// that holds none of them is a folder of the user's that only shares the
// name: it is known as no entry of the layout's, so that a save takes the
// name for taken.
void RememberOpenedLayout(CZAVEditorDoc& document, ISaveFileSystem& files, const std::string& path,
                          std::optional<CZAVEditorDoc::LayoutEntries> known)
{
    const std::string companion = CZAVEditorDoc::StripExtension(path);
    const std::string real = FollowSymbolicLinks(companion);
    if (!known || real.empty() || known->count(real) == 0)
        return;
    std::vector<std::string> named{kThumbnailName};
    if (const CLayoutManager* layout = document.GetLayoutManager())
        for (const KeptImageName& frame : NamedImageFrames(*layout))
            if (GetFolderFromPath(frame.name) == companion)
                named.push_back(GetFileNameFromPath(frame.name, true));
    SavePlace place(files, GetFolderFromPath(real));
    bool any = false;
    for (const std::string& name : named) {
        const std::string inside = CombinePath(real, name);
        const KnownEntry entry = KnownEntryIn(place, inside);
        if (entry.kind != EntryIdentity::None) {
            (*known)[inside] = entry;
            any = true;
        }
    }
    if ((*known)[real].kind == EntryIdentity::Folder && !any)
        (*known)[real] = KnownEntry{};
    document.NoteLayoutEntries(path, std::move(*known));
}

// A layout file's own entries: the file and its companion folder.
std::vector<std::string> WithCompanion(const std::string& path)
{
    return {path, CZAVEditorDoc::StripExtension(path)};
}

// Completes or undoes a cut-off save of the path before it is opened or saved.
SaveRecovery RecoverSave(SavePlace& files, const std::string& path, std::vector<std::string>* kept)
{
    const std::string extension = AsciiLower(GetFileExtension(path));
    std::vector<std::string> targets{path};
    if (extension == ".fdp") {
        targets.push_back(GetTempDecodeFolder(false));
    } else {
        targets.push_back(CZAVEditorDoc::StripExtension(path));
        if (extension == ".usm")
            for (const std::string& member : CameraSetScriptPaths(path))
                targets.push_back(member);
    }
    return FinishInterruptedSave(files, path, targets, kept);
}

// Before an open or a save: a cut-off save of the layout is completed or
// undone in the session's folders.
void RecoverCutOffSave(SavePlace& place, const std::string& path)
{
    std::vector<std::string> kept;
    const SaveRecovery outcome = RecoverSave(place, path, &kept);
    if (outcome != SaveRecovery::Ignored && outcome != SaveRecovery::Unfinished)
        return;
    // An earlier save of this layout was cut off and its record does not
    // fit what is on the disk now: the user learns what stays, once, since
    // the record is set aside and the next save goes on.
    std::string named;
    for (const std::string& entry : kept)
        named += (named.empty() ? "" : "\n") + entry;
    ReportOperationEnd("open", path, kSaveCutOffText, named, MB_ICONWARNING);
}

} // namespace

DocumentFileKinds::DocumentFileKinds() : DocumentFileKinds(MakeFramePackageKit, SystemSaveFileSystem())
{
}

DocumentFileKinds::DocumentFileKinds(PackageKitFactory kits, ISaveFileSystem& files)
    : m_kits(std::move(kits)), m_files(files), m_lockWait(kSaveLockWait)
{
}

void DocumentFileKinds::RecoverInterruptedSave(const std::string& path)
{
    SaveSession session(m_files, path);
    session.RecoverBeforeOpen(m_lockWait, RecoverCutOffSave);
}

void DocumentFileKinds::RecoverInterruptedSave(SavePlace& place, const std::string& path)
{
    RecoverCutOffSave(place, path);
}

int DocumentFileKinds::SaveZvdDocument(CZAVEditorDoc& document, const std::string& path)
{
    // The recovery and the save act in the folders opened now, under the
    // lock of the layout's saves.
    SaveSession session(m_files, path);
    if (!session.BeginSave(m_lockWait, RecoverCutOffSave))
        return 1;
    return SaveWithCompanion<CZAVScript>(
        document, session.Place(), path,
        [&](const std::string& companion, std::vector<std::string>& images, const std::string& work) {
            return document.ExportZvdFrameImages(companion, &images, work);
        },
        [&](CZAVScript& script, std::vector<std::string>& images, const std::string& staging,
            std::vector<FrameImageRename>& renames) {
            return document.BuildZvdRecords(script, path, &images, staging, &renames);
        });
}

int DocumentFileKinds::SaveUsdLayout(CZAVEditorDoc& document, const std::string& path, int printHandOver)
{
    // The recovery and the save act in the folders opened now, under the
    // lock of the layout's saves.
    SaveSession session(m_files, path);
    if (!session.BeginSave(m_lockWait, RecoverCutOffSave))
        return 1;
    return SaveWithCompanion<CUDLScript>(
        document, session.Place(), path,
        [&](const std::string& companion, std::vector<std::string>& images, const std::string& work) {
            return document.ExportUsdFrameImages(companion, &images, printHandOver, work);
        },
        [&](CUDLScript& script, std::vector<std::string>& images, const std::string& staging,
            std::vector<FrameImageRename>& renames) {
            if (document.IsDSCLayout())
                return document.BuildDscUsdRecords(script, path, &images, printHandOver, staging, &renames);
            return document.BuildUsdRecords(script, path, &images, printHandOver, staging, &renames);
        });
}

int DocumentFileKinds::LoadZvdDocument(CZAVEditorDoc& document, const std::string& path)
{
    try {
        auto opened = OpenedEntries(m_files, path, WithCompanion(path));
        CZAVScript script;
        if (!script.Read(path))
            return 0;
        const int editable = document.Settings().GetEditableFrameType();
        const bool camera = script.GetDSCFlag() != 0;
        if ((editable == 1 && !camera) || (editable == 2 && camera))
            return -1;
        const int built = document.BuildFromZvdScript(script);
        script.Clear();
        if (built != 1)
            return 0;
        RememberOpenedLayout(document, m_files, path, std::move(opened));
        document.RememberLayoutThumbnail(CombinePath(CZAVEditorDoc::StripExtension(path), kThumbnailName));
        return 1;
    } catch (int) {
        return 0;
    }
}

int DocumentFileKinds::LoadUsdLayout(CZAVEditorDoc& document, const std::string& path)
{
    try {
        auto opened = OpenedEntries(m_files, path, WithCompanion(path));
        CUDLScript script;
        if (!script.Read(path))
            return 0;
        const int built = document.BuildFromLayoutScript(script);
        script.Clear();
        if (built != 0)
            return 0;
        RememberOpenedLayout(document, m_files, path, std::move(opened));
        document.RememberLayoutThumbnail(CombinePath(CZAVEditorDoc::StripExtension(path), kThumbnailName));
        return 1;
    } catch (int) {
        return 0;
    }
}

int DocumentFileKinds::SaveFdpLayout(CZAVEditorDoc& document, const std::string& path)
{
    CLayoutManager* layout = document.GetLayoutManager();
    if (!layout)
        return 1;
    // The lock of the package's saves, held to the end of this one.
    SaveSession session(m_files, path);
    if (!session.BeginSave(m_lockWait, RecoverCutOffSave))
        return 1;
    const std::vector<KeptImageName> kept = NamedImageFrames(*layout);
    // The program's own work folder, made afresh: each of its steps is one
    // of the save's.
    const std::string encode = GetTempEncodeFolder(false);
    SavePlace encodePlace(m_files, GetFolderFromPath(encode));
    encodePlace.DeleteTree(SaveStep::RemoveWork, encode);

    int result = 0;
    try {
        BoolCheck(MakeParentFolders(m_files, SaveStep::MakeWork, encode), 1);
        // Through a symbolic link the link's target is replaced and the link
        // stays. The package replaced is the one there now, or the one the
        // document opened or saved there.
        const std::string target = FollowChosenPath(path);
        BoolCheck(!target.empty(), 1);
        SavePlace place(m_files, GetFolderFromPath(SaveJournalPath(path)));
        const KnownEntry previous = document.EntryToReplace(path, place, target);

        const bool camera = document.IsDSCLayout();
        const std::string layoutPath =
            CombinePath(encode, GetFileNameFromPath(path, false) + (camera ? ".usm" : ".usd"));
        const int saved = camera ? document.SaveUsmLayout(layoutPath) : document.SaveUsdLayout(layoutPath, 0);
        if (saved != 0)
            throw saved == kCameraSetRefused ? kCameraSetRefused : 1;

        // The package is made beside the target and takes its place only when
        // complete, so the previous package stays until then.
        StagingFolder staging(place);
        BoolCheck(staging.Make(target), 1);
        const std::string package = CombinePath(staging.Path(), GetFileNameFromPath(path, true));
        // Made through the staging folder's handle, moved by its name.
        const std::string packageWritten = CombinePath(staging.WritePath(), GetFileNameFromPath(path, true));
        const std::unique_ptr<IPackageKit> kit = m_kits();
        NullCheck(kit.get(), 1);
        // A camera set's index is named "_0" whatever the digit of the
        // package's name; the kit reads the index that was written.
        errno = 0;
        const int packed = camera ? kit->PackageDSC(CameraSetIndexPath(layoutPath), packageWritten)
                                  : kit->Package({layoutPath}, packageWritten);
        // The kit names no reason; a volume that takes nothing more has one,
        // which the message gives below "could not save".
        if (packed != 0 && IsWriteRefusal(errno))
            NoteSystemRefusal(staging.Path(), errno);
        BoolCheck(packed == 0, 1);
        BoolCheck(IsFile(packageWritten), 1);

        // The package's swap is recorded beside it. The work folder is the
        // program's own and every open builds it anew: its swap needs no
        // journal, goes in after the package and is undone before it.
        const std::string decode = document.GetDecodeFolder();
        SaveSwap swap(place, SaveJournalPath(path));
        SaveSwap work(place, std::string());
        BoolCheck(swap.Add(package, target, previous) && work.Add(encode, decode), 1);
        swap.RemoveWhenDone(staging.Path());
        // The package's swap removes the staging from here on.
        swap.Hold(staging.HandOver());
        BoolCheck(swap.Swap() && work.Swap(), 1);
        // The package's last look comes after the last change of the save.
        const bool workDone = work.Finish();
        const bool packageDone = swap.Finish();
        if (const auto placed = swap.Placed(package))
            document.NoteLayoutEntries(path, CZAVEditorDoc::LayoutEntries{{target, *placed}});
        staging.SwapDone();
        // The files the layout was opened with lay in the folder just
        // replaced; what is carried is read from the new save from now on.
        for (const KeptImageName& named : NamedImageFrames(*layout)) {
            named.frame->SetImageFileName(ReplaceAll(named.frame->GetImageFileName(), encode, decode));
            named.frame->FollowCarriedPicture(named.frame->GetImageFileName());
        }
        if (!camera)
            document.FollowLayoutThumbnail(CombinePath(
                CZAVEditorDoc::StripExtension(CombinePath(decode, GetFileNameFromPath(layoutPath, true))),
                kThumbnailName));
        if (!packageDone || !workDone)
            return 1;
    } catch (int code) {
        result = code == kCameraSetRefused ? kCameraSetRefused : 1;
    }
    if (result != 0) {
        for (const KeptImageName& named : kept)
            named.frame->SetImageFileName(named.name);
        encodePlace.DeleteTree(SaveStep::RemoveWork, encode);
    }
    return result;
}

int DocumentFileKinds::LoadFdpLayout(CZAVEditorDoc& document, const std::string& path)
{
    RememberOpenedEntries(document, m_files, path, {path});
    const std::string decode = document.GetDecodeFolder();
    // The unpack keeps a member file it finds there: what an earlier package
    // left would stand in for this one's, so an open that cannot empty the
    // folder is refused.
    SavePlace work(m_files, GetFolderFromPath(decode));
    if (IsDirectory(decode) && !work.DeleteTree(SaveStep::RemoveWork, decode))
        return 0;
    CreateFolderPath(decode);

    const std::unique_ptr<IPackageKit> kit = m_kits();
    if (!kit)
        return 0;
    kit->Open(path);
    std::int8_t classification = 0;
    if (kit->GetClassification(classification) != 0)
        return 0;
    const int editable = document.Settings().GetEditableFrameType();
    std::string name;
    switch (classification) {
    case 0:
        if (editable == 1)
            return -1;
        if (kit->GetLayoutFileName(0, name) != 0 || !IsPlainFileName(name))
            return 0;
        break;
    case 1:
        return -1;
    case 2:
        if (editable == 2)
            return -1;
        if (kit->GetIndexFileName(name) != 0 || !IsBareMemberName(name))
            return 0;
        break;
    default:
        return 0;
    }
    const std::unique_ptr<IPackageKit> unpacker = m_kits();
    int warning = 0;
    if (!unpacker)
        return 0;
    errno = 0;
    if (unpacker->Unpackage(path, decode, warning) != 0) {
        // The kit names no reason; a work folder that takes nothing has one.
        if (IsWriteRefusal(errno))
            NoteSystemRefusal(decode, errno);
        return 0;
    }
    if (classification == 2) {
        document.SetDSCLayout(1);
        return document.LoadUsmLayout(CombinePath(decode, name));
    }
    document.SetDSCLayout(0);
    return document.LoadUsdLayout(CombinePath(decode, name));
}

int DocumentFileKinds::LoadUsmLayout(CZAVEditorDoc& document, const std::string& path)
{
    RememberOpenedEntries(document, m_files, path, CameraSetEntryPaths(path));
    return LoadCameraLayoutSet(document, path);
}

int DocumentFileKinds::SaveUsmLayout(CZAVEditorDoc& document, const std::string& path)
{
    const std::string index = CameraSetIndexPath(path);
    // The lock of the set's saves, held to the end of this one.
    SaveSession session(m_files, index);
    if (!session.BeginSave(m_lockWait, RecoverCutOffSave))
        return 1;
    try {
        CDSCUSMFile set;
        set.SetFileSystem(m_files);
        const std::string staging = GetTempSaveUSMFolder(false);
        const std::string source = staging + "usmtemp.usd";
        BoolCheck(set.Init(&document, source, path) == 1, 0);
        // Before the layout script's save: what another user puts at the
        // set's names from here on is never taken for the set's.
        BoolCheck(set.TakeEntriesToReplace() == 1, 0);
        // The layout script names its text image by the set's own six
        // characters, so that every member names the one the set holds.
        document.SetCameraSetPrefix(set.GetSetPrefix());
        SavePlace work(m_files, GetFolderFromPath(NormalPath(staging)));
        work.DeleteTree(SaveStep::RemoveWork, staging);
        BoolCheck(document.SaveUsdLayout(source, 0) == 0, 0);
        const int saved = set.Save();
        if (const auto& placed = set.PlacedEntries())
            document.NoteLayoutEntries(path, *placed);
        if (saved < 0)
            return kCameraSetRefused;
        return saved == 1 ? 0 : 1;
    } catch (int) {
        return 1;
    }
}
