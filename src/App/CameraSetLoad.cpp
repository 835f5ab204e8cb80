/*
 * Loads a camera layout set from its index file into the document, returning 1 on success and 0 on
 * the first failure. Each member script named by the index must be a bare name that resolves to a
 * file in the index's folder, and is read and checked against the document from last to first. All
 * checks share one seen list and one picture lookup. Only the script read last, the first
 * member's, is built, after the title and comment are set. A correction in any check or in the
 * build is reported through the build messages and stops the set's thumbnails being remembered.
 */
#include "App/CameraSetLoad.h"

#include "App/DocumentBuildMessages.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Script/ScriptPath.h"
#include "Script/UDLScript.h"
#include "Script/USMFile.h"

#include <memory>
#include <optional>

namespace {

// Big enough to tell the picture's sides apart; the pixels are not used.
constexpr int kProbeBox = 64;
constexpr const char* kThumbnailName = "THUMB.USF";

} // namespace

// On success `size` is the full picture size the reader reports, not the 64-pixel probe image; an
// unknown file kind, a non-zero read result or an invalid image gives false and leaves `size`
// untouched.
bool ScaledPictureProbe::ReadPictureSize(const std::string& path, SIZE& size)
{
    const std::optional<ImageFileKind> kind = ImageFileKindForLoad(path, false);
    if (!kind)
        return false;
    const std::unique_ptr<CImageFile> reader = CreateImageFile(*kind);
    // Measured as the set stores the picture, as its open reads it.
    reader->SetPictureReading(PictureReading::AsStored);
    CImage image;
    SIZE picture{0, 0};
    double scale = 0.0;
    if (reader->ReadScaled(path, &image, kProbeBox, kProbeBox, &picture, &scale, 0xFFFFFF, 1, nullptr) != 0 ||
        !image.IsValid())
        return false;
    size = picture;
    return true;
}

// Accepts only a single path component: "P1.UDL" passes, while "", ".", "..", "sub/P1.UDL" and
// "a\b" fail. The view of length 3 is needed so the NUL is one of the characters searched for.
bool IsBareMemberName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

int LoadCameraLayoutSet(CZAVEditorDoc& document, const std::string& indexPath, ICameraPictureProbe* probe)
{
    // Set before the index is read, so the document is in this mode even when loading then fails.
    document.SetDSCLayout(1);
    CUSMFile index;
    if (index.ReadIndex(indexPath) != 1)
        return 0;
    (void)index.GetClassification(); // every classification is accepted
    const std::string folder = ScriptFolderOf(indexPath);
    const CameraSetPictures pictures{folder, probe};
    std::vector<std::string> seen;
    bool corrected = false;
    CUDLScript script;
    // Runs from the last member down to 0 and clears the script only when i is not 0, so the
    // script left after the loop holds the first member.
    for (int i = index.GetCount() - 1; i >= 0; --i) {
        const std::string name = index.GetFilename(i);
        if (!IsBareMemberName(name))
            return 0;
        // The one rule of every stored reference: exact, else the one entry
        // that matches without regard to case.
        const std::string member = LookUpStoredReference(folder, name).path;
        if (!IsFile(member))
            return 0;
        if (script.Read(member) != 1)
            return 0;
        // Every member is checked with the same seen list, so each check also sees what earlier
        // checks recorded there.
        const int checked = document.CheckCameraLayoutScript(&script, &seen, &pictures);
        if (checked == CameraScriptCorrected)
            corrected = true;
        else if (checked != CameraScriptAccepted)
            return 0;
        if (i != 0)
            script.Clear();
    }
    seen.clear();
    BoolCheck(document.SetTitle(index.GetTitle()), 0);
    BoolCheck(document.SetComment(index.GetComment()), 0);
    const int built = document.BuildFromCameraLayoutScript(&script, &pictures);
    if (built == CameraScriptCorrected)
        corrected = true;
    else if (built != CameraScriptAccepted)
        return 0;
    // The set's thumbnails show its page only when nothing was corrected.
    const std::string images = GetFileNameFromPath(indexPath, false) + "/";
    // When anything was corrected this gives an empty path, so neither thumbnail from the set is
    // remembered.
    const auto inSet = [&](const std::string& name) {
        return corrected ? std::string() : LookUpStoredReference(folder, images + name).path;
    };
    document.RememberLayoutThumbnail(inSet(kThumbnailName), CZAVEditorDoc::ThumbnailKind::CameraSet);
    document.RememberCameraThumbnail(inSet(GetFileNameFromPath(indexPath, false) + ".ctf"));
    if (corrected) {
        BuildMessages messages;
        messages.corrected = true;
        document.ShowBuildMessages(messages);
    }
    return 1;
}
