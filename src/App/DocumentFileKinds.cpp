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
#include "Save/LayoutSave.h"
#include "Save/SaveFileSystem.h"
#include "Script/UDLScript.h"
#include "Script/ZAVScript.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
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
void RemoveSaveImageFolder()
{
    const std::string folder = GetTempSaveImageFolder(false);
    if (IsDirectory(folder))
        DeleteFolderTree(folder);
}

// Writes the layout file P and its companion folder: pictures, thumbnail and
// script, each into what the save layer staged for it. 0 saved, 1 failed.
template <class Script, class Export, class Build>
int SaveWithCompanion(CZAVEditorDoc& document, ISaveFileSystem& files, LayoutSaveStart start,
                      const std::string& path, CutOffFindings& found, Export exportImages, Build buildRecords)
{
    const std::string companion = CZAVEditorDoc::StripExtension(path);
    Script script;
    std::vector<std::string> images;
    std::vector<FrameImageRename> renames;

    LayoutSave save;
    save.kind = LayoutSaveKind::WithCompanion;
    save.savedPath = path;
    save.start = std::move(start);
    save.known = document.KnownLayoutEntries(path);
    save.check = [&] {
        const CLayoutManager* layout = document.GetLayoutManager();
        NullCheck(layout, 0);
        BoolCheck(layout->CheckItemImageFiles(), 0);
        BoolCheck(!companion.empty() && companion != path, 0);
    };
    save.end = RemoveSaveImageFolder;

    LayoutSaveEntry folder;
    folder.path = companion;
    folder.isFolder = true;
    // The pictures are made in a scratch folder inside the staged folder, on
    // the target's file system, so that placing one is a rename and an
    // unchanged one can be a link to the file it replaces.
    folder.scratch = kPictureWorkFolder;
    folder.write = [&](const StagedWrite& staged) {
        return exportImages(companion, images, staged.scratch) == 1 &&
               buildRecords(script, images, staged.path, renames) == 1;
    };
    folder.complete = [&](const StagedWrite& staged) {
        if (document.WriteLayoutThumbnail(CombinePath(staged.path, kThumbnailName)) != 1)
            return false;
        const std::uint64_t capacity = GetFolderFilesSize(staged.path);
        if (capacity > INT32_MAX)
            return false;
        script.SetCapacity(static_cast<std::int32_t>(capacity));
        return true;
    };
    // The user's entries in the previous folder are carried into the new one:
    // all but the thumbnail and the pictures the layout named as the
    // document opened or last saved it (of a folder the document never
    // knew, all but those the save writes anew).
    if (const LayoutEntryMap* known = save.known)
        folder.isOwn = [known](const std::string& entry, const KnownEntry& now) {
            const auto found = known->find(entry);
            return found != known->end() && IsKnownEntry(found->second, now);
        };

    LayoutSaveEntry file;
    file.path = path;
    // The script names its thumbnail relative to its own folder.
    file.names = CombinePath(companion, kThumbnailName);
    file.write = [&](const StagedWrite& staged) {
        script.SetThumbnail(staged.named);
        if (script.Write(staged.path) != 1)
            return false;
        script.Clear();
        return true;
    };
    save.entries = {std::move(folder), std::move(file)};

    const LayoutSaveResult result = SaveLayout(files, save);
    found = result.cutOff;
    document.KeepSaveStop(result.stop);
    if (!result.placed.empty())
        document.NoteLayoutEntries(path, result.placed);
    if (result.placedIn)
        for (const FrameImageRename& rename : renames) {
            rename.item->SetImageFileName(rename.path);
            rename.item->FollowCarriedPicture(rename.path);
        }
    return result.saved ? 0 : 1;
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
    return OpenedLayoutEntries(files, GetFolderFromPath(opened), entries);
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
    std::vector<std::string> inside;
    for (const std::string& name : named)
        inside.push_back(CombinePath(real, name));
    const std::vector<KnownEntry> entries = KnownEntriesIn(files, GetFolderFromPath(real), inside);
    bool any = false;
    for (std::size_t i = 0; i < inside.size(); ++i)
        if (entries[i].kind != EntryIdentity::None) {
            (*known)[inside[i]] = entries[i];
            any = true;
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

// What a cut-off save of the path may have replaced.
CutOffSave CutOffSaveOf(const std::string& path)
{
    const std::string extension = AsciiLower(GetFileExtension(path));
    CutOffSave cutOff;
    cutOff.targets.push_back(path);
    if (extension == ".fdp") {
        cutOff.targets.push_back(GetTempDecodeFolder(false));
    } else {
        cutOff.targets.push_back(CZAVEditorDoc::StripExtension(path));
        if (extension == ".usm")
            for (const std::string& member : CameraSetScriptPaths(path))
                cutOff.targets.push_back(member);
    }
    return cutOff;
}

} // namespace

DocumentFileKinds::DocumentFileKinds() : DocumentFileKinds(MakeFramePackageKit, SystemSaveFileSystem())
{
}

DocumentFileKinds::DocumentFileKinds(PackageKitFactory kits, ISaveFileSystem& files)
    : m_kits(std::move(kits)), m_files(files)
{
}

LayoutSaveStart DocumentFileKinds::StartOf(const std::string& savedPath) const
{
    return LayoutSaveStart{m_lockWait, CutOffSaveOf(savedPath)};
}

void DocumentFileKinds::RecoverInterruptedSave(const std::string& path)
{
    Found("open", path, RecoverLayoutBeforeOpen(m_files, path, StartOf(path)));
}

void DocumentFileKinds::Found(const char* operation, const std::string& path,
                              const std::optional<std::vector<std::string>>& kept)
{
    if (kept)
        m_found.push_back(CutOffFound{operation, path, *kept});
}

void DocumentFileKinds::TellRecoveryFindings()
{
    for (const CutOffFound& found : std::exchange(m_found, {})) {
        std::string named;
        for (const std::string& entry : found.kept)
            named += (named.empty() ? "" : "\n") + entry;
        ReportOperationEnd(found.operation, found.path, kSaveCutOffText, named, MB_ICONWARNING);
    }
}

int DocumentFileKinds::SaveZvdDocument(CZAVEditorDoc& document, const std::string& path)
{
    CutOffFindings found;
    const int saved = SaveWithCompanion<CZAVScript>(
        document, m_files, StartOf(path), path, found,
        [&](const std::string& companion, std::vector<std::string>& images, const std::string& work) {
            return document.ExportZvdFrameImages(companion, &images, work);
        },
        [&](CZAVScript& script, std::vector<std::string>& images, const std::string& staging,
            std::vector<FrameImageRename>& renames) {
            return document.BuildZvdRecords(script, path, &images, staging, &renames);
        });
    Found("save", path, found);
    return saved;
}

int DocumentFileKinds::SaveUsdLayout(CZAVEditorDoc& document, const std::string& path, int printHandOver)
{
    CutOffFindings found;
    const int saved = SaveWithCompanion<CUDLScript>(
        document, m_files, StartOf(path), path, found,
        [&](const std::string& companion, std::vector<std::string>& images, const std::string& work) {
            return document.ExportUsdFrameImages(companion, &images, printHandOver, work);
        },
        [&](CUDLScript& script, std::vector<std::string>& images, const std::string& staging,
            std::vector<FrameImageRename>& renames) {
            if (document.IsDSCLayout())
                return document.BuildDscUsdRecords(script, path, &images, printHandOver, staging, &renames);
            return document.BuildUsdRecords(script, path, &images, printHandOver, staging, &renames);
        });
    Found("save", path, found);
    return saved;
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
    const std::vector<KeptImageName> kept = NamedImageFrames(*layout);
    // The layout goes into the program's own work folder first, and the
    // package is made from it; the work folder then takes the place of the
    // decode folder, which every open builds anew.
    const std::string encode = GetTempEncodeFolder(false);
    const std::string decode = document.GetDecodeFolder();
    const bool camera = document.IsDSCLayout();
    const std::string layoutPath =
        CombinePath(encode, GetFileNameFromPath(path, false) + (camera ? ".usm" : ".usd"));

    LayoutSave save;
    save.kind = LayoutSaveKind::Package;
    save.savedPath = path;
    save.start = StartOf(path);
    save.known = document.KnownLayoutEntries(path);
    save.workFolder = encode;
    save.prepare = [&] {
        const int saved = camera ? document.SaveUsmLayout(layoutPath) : document.SaveUsdLayout(layoutPath, 0);
        if (saved != 0)
            throw saved == kCameraSetRefused ? kCameraSetRefused : 1;
    };
    LayoutSaveEntry package;
    package.path = path;
    package.write = [&](const StagedWrite& staged) {
        const std::unique_ptr<IPackageKit> kit = m_kits();
        NullCheck(kit.get(), 1);
        // A camera set's index is named "_0" whatever the digit of the
        // package's name; the kit reads the index that was written.
        errno = 0;
        const int packed = camera ? kit->PackageDSC(CameraSetIndexPath(layoutPath), staged.path)
                                  : kit->Package({layoutPath}, staged.path);
        // The kit names no reason; a volume that takes nothing more has one,
        // which the message gives below "could not save".
        if (packed != 0 && IsWriteRefusal(errno))
            NoteSystemRefusal(GetFolderFromPath(staged.staged), errno);
        return packed == 0 && IsFile(staged.path);
    };
    save.entries = {std::move(package)};
    save.workSwaps = {{encode, decode}};

    const LayoutSaveResult result = SaveLayout(m_files, save);
    Found("save", path, result.cutOff);
    document.KeepSaveStop(result.stop);
    if (!result.placed.empty())
        document.NoteLayoutEntries(path, result.placed);
    if (!result.placedIn) {
        for (const KeptImageName& named : kept)
            named.frame->SetImageFileName(named.name);
        return result.code == kCameraSetRefused ? kCameraSetRefused : 1;
    }
    // The files the layout was opened with lay in the folder just replaced;
    // what is carried is read from the new save from now on.
    for (const KeptImageName& named : NamedImageFrames(*layout)) {
        named.frame->SetImageFileName(ReplaceAll(named.frame->GetImageFileName(), encode, decode));
        named.frame->FollowCarriedPicture(named.frame->GetImageFileName());
    }
    if (!camera)
        document.FollowLayoutThumbnail(CombinePath(
            CZAVEditorDoc::StripExtension(CombinePath(decode, GetFileNameFromPath(layoutPath, true))),
            kThumbnailName));
    return result.saved ? 0 : 1;
}

int DocumentFileKinds::LoadFdpLayout(CZAVEditorDoc& document, const std::string& path)
{
    RememberOpenedEntries(document, m_files, path, {path});
    const std::string decode = document.GetDecodeFolder();
    // The unpack keeps a member file it finds there: what an earlier package
    // left would stand in for this one's, so an open that cannot empty the
    // folder is refused.
    if (IsDirectory(decode) && !RemoveWorkFolder(m_files, decode))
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
    CDSCUSMFile set;
    set.SetFileSystem(m_files);
    const std::string staging = GetTempSaveUSMFolder(false);
    const std::string source = staging + "usmtemp.usd";
    if (set.Init(&document, source, path) != 1)
        return 1;
    // Under the lock of the set's saves, once the set's own entries are
    // taken: what another user puts at the set's names from here on is never
    // taken for the set's.
    const int saved = set.Save(StartOf(set.GetIndexPath()), [&] {
        // The layout script names its text image by the set's own six
        // characters, so that every member names the one the set holds.
        document.SetCameraSetPrefix(set.GetSetPrefix());
        RemoveWorkFolder(m_files, staging);
        BoolCheck(document.SaveUsdLayout(source, 0) == 0, 0);
    });
    Found("save", set.GetIndexPath(), set.CutOffFound());
    if (const auto& placed = set.PlacedEntries())
        document.NoteLayoutEntries(path, *placed);
    if (saved < 0)
        return kCameraSetRefused;
    return saved == 1 ? 0 : 1;
}
