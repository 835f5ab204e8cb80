// Writing a camera layout set: the text image and the camera thumbnail in the
// set's temporary folder, the members and the index beside it, the byte total,
// and the staged copy to the destination that keeps the previous set whole
// until the new one is complete.
#include "App/CarriedFrameImage.h"
#include "App/CtfFile.h"
#include "App/DSCUSMFile.h"
#include "App/SaveChecks.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/ProfileReader.h"
#include "Platform/ProfileWriter.h"
#include "Platform/RegularFile.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SavePlace.h"
#include "Save/StagedSave.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr const char* kThumbnailName = "THUMB.USF";
constexpr int kFirstTextImageQuality = 100;
constexpr int kTextImageSampling = 1;
constexpr int kCtfQuality = 70;
constexpr int kThumbSampling = 1;
constexpr int kThumbQuality = 90;
// Raised when no quality brings the text image under the limit.
constexpr int kTextImageTooLarge = 2;

void Require(int result)
{
    if (result != 1)
        throw int{result};
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : CombinePath(folder, name);
}

// Through the atomic writer, so that a full or pulled card fails the copy
// without leaving a part of the file.
bool CopyWholeFile(const std::string& from, const std::string& to)
{
    return CopyRegularFile(from, to, CopyTarget::Staged);
}

bool IsSetImageFile(const std::string& name)
{
    const std::string extension = AsciiLower(GetFileExtension(name));
    return extension == ".eff" || extension == ".ctf" || extension == ".usf";
}

// The files (not folders) directly in the folder whose names pass, sorted.
std::vector<std::string> FileNamesIn(const std::string& folder, bool (*wanted)(const std::string&))
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        const std::string name = it->path().filename().string();
        if (wanted(name))
            names.push_back(name);
    }
    BoolCheck(!error, 0);
    std::sort(names.begin(), names.end());
    return names;
}

// The set's entry at the path as the save took it when it started, which is
// of the kind given or was not there yet: anything else (the user's folder at
// a member's name, say) is never the set's, and stops the save, as does a
// path the save did not start with (a link changed since).
KnownEntry KnownOfKind(const std::map<std::string, KnownEntry>& taken, const std::string& path,
                       EntryIdentity::Kind kind)
{
    const auto known = taken.find(path);
    if (known == taken.end() || (known->second.kind != EntryIdentity::None && known->second.kind != kind)) {
        NoteEntryInTheWay(path);
        throw 0;
    }
    return known->second;
}

} // namespace

int CDSCUSMFile::Save()
{
    int result = 1;
    try {
        NullCheck(m_editorDocument, 0);
        if (!m_toReplace)
            Require(TakeEntriesToReplace());
        std::string temp;
        Require(GetTempFolder(temp));
        if (!IsDirectory(temp))
            BoolCheck(CreateFolderPath(temp), 0);
        int quality = kFirstTextImageQuality;
        if (m_renderFlag == 1)
            RenderTextImage(std::string(), quality);
        std::string ctfName;
        BoolCheck(MakeCtfFileName(ctfName), 0);
        m_cameraThumbnailPath = CombinePath(temp, ctfName);
        BoolCheck(WriteCtf(m_cameraThumbnailPath, kCtfQuality) == 1, 0);
        BoolCheck(WriteThumbIndex() == 1, 0);
        // The shared steps, with the total required too: an index left at 0
        // would tell the camera nothing of the set's size.
        Require(Export());
        Require(TakeTitleAndComment());
        Require(WriteIndex());
        Require(FinishIndex());

        if (ReadProfileInt(m_tempIndexPath, "HEADER", "HdCapability", 0) > kCameraSetSizeLimit) {
            if (m_renderFlag == 1) {
                RenderTextImage(m_tempIndexPath, quality);
                // Each member's total counted the first, larger text image.
                for (const std::string& member : m_header.fileNames)
                    Require(UpdateUsdCapacity(member));
            }
            Require(FinishIndex());
        }
        Require(CopyPackageFiles());
    } catch (int code) {
        result = code == kTextImageTooLarge ? -1 : 0;
    } catch (enumErrorID) {
        result = 0;
    } catch (const std::bad_alloc&) {
        result = 0;
    }
    const std::string exportFolder = GetFolderFromPath(m_tempIndexPath);
    if (!m_tempIndexPath.empty() && IsDirectory(exportFolder))
        DeleteFolderTree(exportFolder);
    return result;
}

int CDSCUSMFile::TakeEntriesToReplace()
{
    try {
        NullCheck(m_editorDocument, 0);
        ISaveFileSystem& files = m_files ? *m_files : SystemSaveFileSystem();
        SavePlace place(files, GetFolderFromPath(SaveJournalPath(GetIndexPath())));
        const std::vector<std::string> paths = CameraSetEntryPaths(GetIndexPath());
        BoolCheck(!paths.empty(), 0);
        std::map<std::string, KnownEntry> taken;
        // An entry reached through a symbolic link is replaced where the
        // link leads.
        for (const std::string& path : paths) {
            const std::string target = FollowChosenPath(path);
            BoolCheck(!target.empty(), 0);
            taken[target] = m_editorDocument->EntryToReplace(m_destinationPath, place, target);
        }
        m_toReplace = std::move(taken);
    } catch (int code) {
        return code;
    }
    return 1;
}

void CDSCUSMFile::RenderTextImage(const std::string& indexPath, int& quality)
{
    NullCheck(m_editorDocument, 0);
    // A set reopened unchanged keeps its frame image; the file was within the
    // limit when it was written, and a set over it now is rendered smaller.
    if (indexPath.empty()) {
        if (const auto carried = CarriedFrameImage(*m_editorDocument->GetLayoutManager())) {
            BoolCheck(WriteFileAtomically(m_textImagePath, carried->data(), carried->size()), 0);
            return;
        }
    }
    const int rendered = m_editorDocument->GetLayoutManager()->RenderStringItems(
        m_textImagePath, indexPath, kTextImageSampling, &quality, 1);
    if (rendered == -3)
        throw int{kTextImageTooLarge};
    BoolCheck(rendered >= 0, 0);
}

int CDSCUSMFile::FinishIndex()
{
    try {
        BoolCheck(!m_tempIndexPath.empty(), 0);
        BoolCheck(WriteProfileValue(m_tempIndexPath, "HEADER", "HdCapability", "0"), 0);
        std::string temp;
        Require(GetTempFolder(temp));
        std::uint64_t total = GetFolderFilesSize(temp) + GetFileSizeOfPath(m_tempIndexPath);
        for (const std::string& member : m_header.fileNames)
            total += GetFileSizeOfPath(member);
        // The number replaces the one character "0", as in the members.
        const std::string first = std::to_string(total);
        const std::string second = std::to_string(total + first.size() - 1);
        total += second.size() - 1;
        BoolCheck(total <= static_cast<std::uint64_t>(INT32_MAX), 0);
        BoolCheck(WriteProfileValue(m_tempIndexPath, "HEADER", "HdCapability", std::to_string(total)), 0);
    } catch (int code) {
        return code;
    }
    return 1;
}

int CDSCUSMFile::WriteCtf(const std::string& path, int quality)
{
    if (!m_editorDocument || path.empty())
        return 0;
    if (IsFile(path) && !ForceDeleteFile(path))
        return 0;
    if (const auto carried =
            m_editorDocument->TakeOpenedCameraThumbnail(m_renderFlag == 1 ? m_textImagePath : std::string()))
        return WriteFileAtomically(path, carried->data(), carried->size()) ? 1 : 0;
    CCtfFile ctf;
    ctf.Init(m_editorDocument->GetLayoutManager(), path, m_textImagePath, quality);
    return ctf.Make() == 1 ? 1 : 0;
}

int CDSCUSMFile::WriteThumbIndex()
{
    std::string temp;
    if (GetTempFolder(temp) != 1 || m_sourceScriptPath.empty() || !m_editorDocument)
        return 0;
    // Decoding and encoding again would change a thumbnail the page still matches.
    if (const auto carried = m_editorDocument->TakeOpenedThumbnail(CZAVEditorDoc::ThumbnailKind::CameraSet))
        return WriteFileAtomically(CombinePath(temp, kThumbnailName), carried->data(), carried->size()) ? 1
                                                                                                        : 0;
    // The thumbnail the document wrote beside the source script.
    const std::string source = CombinePath(CZAVEditorDoc::StripExtension(m_sourceScriptPath), kThumbnailName);
    CImage image;
    if (image.LoadJpeg(source) != ImageFileOk || !image.IsValid())
        return 0;
    return CJpegFile().WriteImage(CombinePath(temp, kThumbnailName), &image, kThumbSampling, kThumbQuality) ==
                   ImageFileOk
               ? 1
               : 0;
}

int CDSCUSMFile::CopyPackageFiles()
{
    ISaveFileSystem& files = m_files ? *m_files : SystemSaveFileSystem();
    try {
        std::string temp;
        Require(GetTempFolder(temp));
        BoolCheck(IsDirectory(temp), 0);
        std::string imageFolder;
        BoolCheck(GetMemberFolder(imageFolder), 0);
        const std::string destination = GetFolderFromPath(m_indexPath);

        // Every step from here on acts in the folders opened now.
        SavePlace place(files, GetFolderFromPath(SaveJournalPath(m_indexPath)));
        // The set's own entries as the save took them: the swap sets aside
        // only these, and stops where anything else has taken one of their
        // names since.
        BoolCheck(m_toReplace.has_value(), 0);
        const std::string imageTarget = FollowChosenPath(imageFolder);
        BoolCheck(!imageTarget.empty(), 0);
        const KnownEntry knownImages = KnownOfKind(*m_toReplace, imageTarget, EntryIdentity::Folder);
        // The members, then the index: only what this set wrote goes to the card.
        struct SetFile
        {
            std::string name;
            std::string real;
            KnownEntry known;
        };
        std::vector<SetFile> setFiles;
        std::vector<std::string> names;
        for (const std::string& member : m_header.fileNames)
            names.push_back(GetFileNameFromPath(member, true));
        names.push_back(GetFileNameFromPath(m_tempIndexPath, true));
        for (const std::string& name : names) {
            const std::string real = FollowChosenPath(InFolder(destination, name));
            BoolCheck(!real.empty(), 0);
            setFiles.push_back(SetFile{name, real, KnownOfKind(*m_toReplace, real, EntryIdentity::File)});
        }

        // Everything is copied under staging names first: a card that fills
        // up or is pulled out meanwhile costs only the staging. An image
        // folder reached through a link is staged beside its target, on its
        // own file system.
        StagingFolder staging(place);
        BoolCheck(staging.Make(m_indexPath), 0);
        std::optional<StagingFolder> imageStaging;
        StagingFolder* imageBeside = &staging;
        if (GetFolderFromPath(imageTarget) != GetFolderFromPath(imageFolder)) {
            imageStaging.emplace(place);
            BoolCheck(imageStaging->Make(imageTarget), 0);
            imageBeside = &*imageStaging;
        }
        // Named by its path in the journal, and written through the staging
        // folder's handle: a name another user exchanged meanwhile never
        // leads the copies into another folder.
        const std::string imagesName = GetFileNameFromPath(imageFolder, true);
        const std::string stagedImages = CombinePath(imageBeside->Path(), imagesName);
        const std::string imagesWritten = CombinePath(imageBeside->WritePath(), imagesName);
        BoolCheck(CreateFolderPath(imagesWritten), 0);
        // Marked as the save's own, so that on a card mounted again the new
        // image folder is told from the previous one.
        BoolCheck(!MarkSaveFolder(files, imagesWritten).empty(), 0);
        for (const std::string& name : FileNamesIn(temp, IsSetImageFile))
            BoolCheck(CopyWholeFile(CombinePath(temp, name), CombinePath(imagesWritten, name)), 0);
        const std::string exportFolder = GetFolderFromPath(m_tempIndexPath);
        for (const SetFile& file : setFiles)
            BoolCheck(
                CopyWholeFile(InFolder(exportFolder, file.name), CombinePath(staging.WritePath(), file.name)),
                0);

        // Into place: the image folder first and the index last, so that no
        // index names files that are not there yet; all recorded beside the
        // index first, so that a card pulled or a crash mid-way is completed
        // or undone when the set is next opened or registered. A member
        // reached through a symbolic link is replaced from a copy staged
        // beside its target, on its own file system.
        std::vector<std::unique_ptr<StagingFolder>> besideLinks;
        SaveSwap swap(place, SaveJournalPath(m_indexPath));
        // Each staged entry by its target, for what the save placed.
        std::map<std::string, std::string> stagedFor{{imageTarget, stagedImages}};
        BoolCheck(swap.Add(stagedImages, imageTarget, knownImages), 0);
        for (const auto& [name, real, known] : setFiles) {
            std::string staged = CombinePath(staging.Path(), name);
            if (real != InFolder(destination, name)) {
                auto& beside = besideLinks.emplace_back(std::make_unique<StagingFolder>(place));
                BoolCheck(beside->Make(real), 0);
                const std::string copy = CombinePath(beside->Path(), GetFileNameFromPath(real, true));
                BoolCheck(CopyWholeFile(CombinePath(staging.WritePath(), name),
                                        CombinePath(beside->WritePath(), GetFileNameFromPath(real, true))),
                          0);
                swap.RemoveWhenDone(beside->Path());
                staged = copy;
            }
            BoolCheck(swap.Add(staged, real, known), 0);
            stagedFor[real] = staged;
        }
        swap.RemoveWhenDone(staging.Path());
        if (imageStaging)
            swap.RemoveWhenDone(imageStaging->Path());
        // The swap moves or removes every staging from here on.
        swap.Hold(staging.HandOver());
        if (imageStaging)
            swap.Hold(imageStaging->HandOver());
        for (const auto& beside : besideLinks)
            swap.Hold(beside->HandOver());
        BoolCheck(swap.Swap(), 0);
        const bool asideRemoved = swap.Finish();
        std::map<std::string, KnownEntry> placed;
        for (const auto& [target, staged] : stagedFor)
            if (const auto entry = swap.Placed(staged))
                placed[target] = *entry;
        if (placed.size() == stagedFor.size())
            m_placed = std::move(placed);
        staging.SwapDone();
        if (imageStaging)
            imageStaging->SwapDone();
        for (const auto& beside : besideLinks)
            beside->SwapDone();
        // The set is in place, but a copy of the previous one that stays
        // beside it must not pass for a clean save.
        BoolCheck(asideRemoved, 0);
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CDSCUSMFile::MakeCameraFileNames()
{
    try {
        BoolCheck(IsFile(m_indexPath), 0);
        std::vector<std::string> names;
        Require(MakeUsdFileName(names));
        const std::string destination = GetFolderFromPath(m_indexPath);
        for (const std::string& name : names)
            BoolCheck(IsFile(InFolder(destination, name)), 0);
        std::string imageFolder;
        BoolCheck(GetMemberFolder(imageFolder), 0);
        // A set without drawn content has no text image.
        if (m_renderFlag == 1)
            BoolCheck(IsFile(CombinePath(imageFolder, GetSetPrefix() + ".eff")), 0);
        std::string ctfName;
        BoolCheck(MakeCtfFileName(ctfName), 0);
        BoolCheck(IsFile(CombinePath(imageFolder, ctfName)), 0);
        BoolCheck(IsFile(CombinePath(imageFolder, kThumbnailName)), 0);
    } catch (int code) {
        return code;
    }
    return 1;
}
