// A layout of every kind saved on a real exFAT or NTFS volume, mounted through
// its FUSE driver with the default options (every entry 0777, modes fixed) and
// with umask=022: a first save, then the changed page saved twice. Each save
// reports what is on the disk, leaves nothing of itself, and the layout
// reopens as saved. Skipped, with the reason, where no image can be mounted.
#include "App/support/FileKindsFakes.h"
#include "App/support/ImageVolume.h"
#include "App/support/InterruptedSave.h"
#include "App/support/LayoutShape.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

using VolumeAndKind = std::tuple<int, int>;

class ForeignVolumeSaveTest : public ::testing::TestWithParam<VolumeAndKind>
{
};

// The page changed for the `round`-th save.
void Change(RealKindsFixture& f, const DocumentSaveKind& kind, int round)
{
    if (kind.camera) {
        ASSERT_TRUE(f.Doc().NewDSCLayout(round % 2));
    } else {
        ChangeThePhoto(f, round == 1 ? 0xff0000 : 0x0000ff);
    }
}

// Every name the program makes beside a layout begins with a dot, in each
// folder from the save's own up to the volume.
std::vector<std::string> LeftoversUpTo(const std::string& folder, const std::string& top)
{
    std::vector<std::string> left;
    for (fs::path at = folder;; at = at.parent_path()) {
        for (const std::string& name : HiddenNames(at.string()))
            left.push_back((at / name).string());
        if (at.string() == top || at == at.parent_path())
            break;
    }
    return left;
}

TEST_P(ForeignVolumeSaveTest,
       ALayoutSavedNewThenChangedTwiceIsInPlaceEachTimeWithNothingLeftAndReopensAsSaved)
{
    const ImageVolumeKind& volumeKind = ImageVolumeKinds()[std::get<0>(GetParam())];
    const DocumentSaveKind& kind = kDocumentSaveKinds[std::get<1>(GetParam())];
    RealKindsFixture f;
    const ImageVolume volume(volumeKind, f.Work());
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no " << volumeKind.name << " image could be mounted here: " << volume.Refusal();
    const std::string path = volume.MountPoint() + kind.file;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (kind.camera) {
        ASSERT_TRUE(f.Doc().NewDSCLayout(0));
    } else {
        f.MakePhotoPage();
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "save " << round + 1);
        if (round > 0) {
            ASSERT_NO_FATAL_FAILURE(Change(f, kind, round));
        }
        f.base.recorder.messages.clear();
        ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        EXPECT_TRUE(f.base.recorder.messages.empty()) << MessagesText(f.base.recorder.messages);
        EXPECT_EQ(LeftoversUpTo(folder, volume.MountPoint()), std::vector<std::string>{});

        // Opened afresh, it is the page saved: the page the same save on the
        // system's own volume opens as.
        const SavedContent onVolume = Digest(ReadTree(folder));
        const std::string reference = f.Work() + "/reference" + std::to_string(round) + kind.file;
        ASSERT_TRUE(f.Doc().OnSaveDocument(reference)) << MessagesText(f.base.recorder.messages);
        RealKindsFixture reader;
        ASSERT_TRUE(reader.Doc().OnOpenDocument(path)) << MessagesText(reader.base.recorder.messages);
        EXPECT_TRUE(reader.base.recorder.messages.empty()) << MessagesText(reader.base.recorder.messages);
        RealKindsFixture referenceReader;
        ASSERT_TRUE(referenceReader.Doc().OnOpenDocument(reference));
        EXPECT_EQ(LayoutShape(reader.Layout(), true), LayoutShape(referenceReader.Layout(), true));
        EXPECT_EQ(Digest(ReadTree(folder)), onVolume) << "opening changed the saved layout";
        EXPECT_EQ(LeftoversUpTo(folder, volume.MountPoint()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, ForeignVolumeSaveTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(ImageVolumeKinds().size())),
                       ::testing::Range(0, static_cast<int>(std::size(kDocumentSaveKinds)))),
    [](const auto& info) {
        const ImageVolumeKind& volume = ImageVolumeKinds()[std::get<0>(info.param)];
        return std::string(volume.name) + volume.optionsName + "_" +
               kDocumentSaveKinds[std::get<1>(info.param)].name;
    });

} // namespace
