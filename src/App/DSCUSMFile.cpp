/*
 * Sets the camera set's fixed order of paper variants and the naming and fitting steps of
 * CDSCUSMFile, along with free functions that build a throwaway set only to read its paths. Init
 * stores the document for the index texts and for fitting, runs the base initialisation, registers
 * the variants in kCameraVariants order, and names a text image only when the layout has
 * camera-drawn content. The names come from the index path: the thumbnail is the index file's name
 * with ".ctf", and the text image is the six-character set prefix with ".eff" in the temporary
 * folder. The free functions pass a null document, which leaves the render flag at 0 and the texts
 * empty.
 */
#include "App/DSCUSMFile.h"

#include "App/CtfFile.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Path.h"
#include "Layout/BackgroundImageFrameItem.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The camera papers in the order their member scripts are written; the first
// is the paper a camera layout is designed on.
constexpr std::array<DSCPaperVariant, 8> kCameraVariants{{
    {17, 2},
    {17, 0},
    {18, 0},
    {18, 2},
    {16, 0},
    {16, 2},
    {0, 0},
    {0, 2},
}};
// The written order is the sets' own; the papers are the camera papers.
static_assert(std::is_permutation(kCameraVariants.begin(), kCameraVariants.end(),
                                  kCameraPaperVariants.begin()));
// The design paper must also come first, so reordering kCameraVariants so that another pair leads
// breaks the build.
static_assert(kCameraVariants[0] == kCameraPaperVariants[0]);

} // namespace

std::string CDSCUSMFile::DocumentTexts::GetTitle() const
{
    // Empty when Init was given no document, as in the path-only helpers below.
    return document ? document->GetTitle() : std::string();
}

std::string CDSCUSMFile::DocumentTexts::GetComment() const
{
    return document ? document->GetComment() : std::string();
}

CDSCUSMFile::CDSCUSMFile() = default;

CDSCUSMFile::~CDSCUSMFile() = default;

int CDSCUSMFile::Init(CZAVEditorDoc* document, const std::string& sourceScriptPath,
                      const std::string& destinationPath)
{
    m_editorDocument = document;
    m_texts.document = document;
    m_destinationPath = destinationPath;
    // When this fails, variants are not added, but the document pointers are already set.
    const int result = CUSMFile::Init(&m_texts, sourceScriptPath, destinationPath);
    if (result != 1)
        return result;
    AddPaperVariants();
    // Reset first, so a second Init on the same object does not keep an earlier flag or path.
    m_renderFlag = 0;
    m_textImagePath.clear();
    if (document && HasCameraDrawnContent(*document->GetLayoutManager()))
        m_renderFlag = 1;
    if (m_renderFlag == 1)
        return MakeEffFileName(m_textImagePath);
    return 1;
}

int CDSCUSMFile::TakeTitleAndComment()
{
    const int result = CUSMFile::TakeTitleAndComment();
    if (result != 1)
        return result;
    m_header.classification = 0.01;
    std::string folder;
    std::string name;
    // Both the member folder and the index path are needed; the thumbnail path is the member
    // folder joined with the index's name plus ".ctf".
    if (!GetMemberFolder(folder) || !MakeCtfFileName(name))
        return 0;
    m_header.cameraThumbnail = CombinePath(folder, name);
    return 1;
}

int CDSCUSMFile::MakeIndexFileName(const std::string& destinationPath)
{
    const int result = BuildIndexPath(destinationPath, "_0");
    if (result != 1)
        return result;
    std::string temp;
    if (GetTempFolder(temp) != 1)
        return 0;
    // The index name is placed in the parent of the temporary folder, beside it and not inside it,
    // which is where the save reads the members and the index from.
    m_tempIndexPath = CombinePath(GetFolderFromPath(temp), GetFileNameFromPath(GetIndexPath(), true));
    return 1;
}

int CDSCUSMFile::FitObjects(const DSCPaperVariant& pair, std::span<UDLDrawRecord> records,
                            std::int32_t& rollLength)
{
    // Without a document, returns 0 and leaves rollLength untouched.
    if (!m_editorDocument)
        return 0;
    RecordSize frame;
    RecordSize picture;
    // The result is ignored; with no background frame both sizes stay zero.
    GetBackgroundFrameSizes(frame, picture);
    return FitObjectsToPaper(pair, records, frame, picture, rollLength,
                             m_editorDocument->GetLayoutManager()->GetPaperSizeIndex());
}

int CDSCUSMFile::AddPaperVariants()
{
    // The index lists the variants in the order they are added here.
    for (const DSCPaperVariant& pair : kCameraVariants)
        AddPaperPair(pair);
    return 1;
}

int CDSCUSMFile::AddPaperPair(const DSCPaperVariant& pair)
{
    AddVariant(pair);
    return 1;
}

int CDSCUSMFile::MakeEffFileName(std::string& path)
{
    std::string temp;
    if (GetTempFolder(temp) != 1)
        return 0;
    path = CombinePath(temp, GetSetPrefix() + ".eff");
    return 1;
}

int CDSCUSMFile::MakeCtfFileName(std::string& name) const
{
    // With no index path yet, returns 0 and leaves `name` unchanged.
    if (GetIndexPath().empty())
        return 0;
    name = GetFileNameFromPath(GetIndexPath(), false) + "." + "ctf";
    return 1;
}

int CDSCUSMFile::GetBackgroundFrameSizes(RecordSize& frameSize, RecordSize& pictureSize) const
{
    frameSize = RecordSize{};
    pictureSize = RecordSize{};
    if (!m_editorDocument)
        return 1;
    // Only the first background frame item counts; the loop stops at it.
    for (const auto& item : m_editorDocument->GetLayoutManager()->GetItems()) {
        const auto* background = dynamic_cast<const CBackgroundImageFrameItem*>(item.get());
        if (!background)
            continue;
        RECT rect{};
        background->GetRect(&rect, false);
        frameSize = RecordSize{rect.right - rect.left, rect.bottom - rect.top};
        const SIZE picture = background->GetPictureSize();
        pictureSize = RecordSize{picture.cx, picture.cy};
        const int rotation = background->GetImageRotation();
        // Rotations 1 and 3 are quarter turns, so a 400×300 picture is reported as 300×400.
        if (rotation == 1 || rotation == 3)
            std::swap(pictureSize.width, pictureSize.height);
        break;
    }
    return 1;
}

std::string CDSCUSMFile::GetSetPrefix() const
{
    return FirstSixOf(GetFileNameFromPath(GetIndexPath(), false));
}

std::string CameraSetIndexPath(const std::string& destinationPath)
{
    CDSCUSMFile set;
    if (set.Init(static_cast<CZAVEditorDoc*>(nullptr), std::string(), destinationPath) != 1)
        return {};
    return set.GetIndexPath();
}

std::vector<std::string> CameraSetScriptPaths(const std::string& indexPath)
{
    CDSCUSMFile set;
    std::vector<std::string> names;
    if (set.Init(static_cast<CZAVEditorDoc*>(nullptr), std::string(), indexPath) != 1 ||
        set.MakeUsdFileName(names) != 1)
        return {};
    const std::string folder = GetFolderFromPath(indexPath);
    for (std::string& name : names)
        name = folder.empty() ? name : CombinePath(folder, name);
    return names;
}

std::vector<std::string> CameraSetEntryPaths(const std::string& destinationPath)
{
    CDSCUSMFile set;
    std::string images;
    if (set.Init(static_cast<CZAVEditorDoc*>(nullptr), std::string(), destinationPath) != 1 ||
        !set.GetMemberFolder(images))
        return {};
    std::vector<std::string> paths = CameraSetScriptPaths(set.GetIndexPath());
    if (paths.empty())
        return {};
    // The image folder comes first and the index last; Save treats the first entry as the folder.
    paths.insert(paths.begin(), images);
    paths.push_back(set.GetIndexPath());
    return paths;
}
