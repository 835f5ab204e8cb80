// A layout of every kind saved on a real exFAT or NTFS volume, mounted through
// its FUSE driver with the default options (every entry 0777, modes fixed) and
// with umask=022: a first save, then the changed page saved twice. Each save
// reports what is on the disk, leaves nothing of itself, and the layout
// reopens as saved. Skipped, with the reason, where no image can be mounted.
#include "App/support/ImageVolume.h"
#include "App/support/VolumeSaves.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using VolumeAndKind = std::tuple<int, int>;

class ForeignVolumeSaveTest : public ::testing::TestWithParam<VolumeAndKind>
{
};

TEST_P(ForeignVolumeSaveTest,
       ALayoutSavedNewThenChangedTwiceIsInPlaceEachTimeWithNothingLeftAndReopensAsSaved)
{
    const ImageVolumeKind& volumeKind = ImageVolumeKinds()[std::get<0>(GetParam())];
    const DocumentSaveKind& kind = kDocumentSaveKinds[std::get<1>(GetParam())];
    RealKindsFixture f;
    const ImageVolume volume(volumeKind, f.Work());
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no " << volumeKind.name << " image could be mounted here: " << volume.Refusal();
    SaveNewThenChangedTwice(f, kind, volume.MountPoint());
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
