// A card pulled while a save swaps its layout in (the driver of a real exFAT
// card killed at each step of the swap, after which every call there fails
// as on a reader that lost its card): the save ends with the system's
// reason, never as a name taken by something else.
#include "App/support/FileKindsFakes.h"
#include "App/support/FuseVolume.h"
#include "App/support/ImageVolume.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsSwapStep(const TakenStep& step)
{
    static const SaveStep kSwap[] = {SaveStep::WriteJournal,    SaveStep::PlaceJournal, SaveStep::SetAside,
                                     SaveStep::SwapIn,          SaveStep::Carry,        SaveStep::SyncFolder,
                                     SaveStep::RemoveAfterSwap, SaveStep::RemoveJournal};
    return step.kind && step.change != 0 &&
           std::find(std::begin(kSwap), std::end(kSwap), *step.kind) != std::end(kSwap);
}

// The page saved on the card, then changed for a second save.
void SavedOnceThenChanged(RealKindsFixture& f, const DocumentSaveKind& kind, const std::string& path)
{
    if (kind.camera) {
        ASSERT_TRUE(f.Doc().NewDSCLayout(0));
    } else {
        f.MakePhotoPage();
    }
    ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
    if (kind.camera) {
        ASSERT_TRUE(f.Doc().NewDSCLayout(1));
    } else {
        ChangeThePhoto(f, 0x0000ff);
    }
    f.files.Reset();
}

class CardPulledSaveTest : public ::testing::TestWithParam<int>
{
};

TEST_P(CardPulledSaveTest, AtEachStepOfTheSwapTheSaveEndsWithTheSystemsReason)
{
    const DocumentSaveKind& kind = kDocumentSaveKinds[GetParam()];
    const ImageVolumeKind& exfat = ImageVolumeKinds()[0];
    // The swap's steps of a second save, counted on a card that stays.
    std::vector<std::pair<int, std::string>> pulls;
    {
        RealKindsFixture f;
        const ImageVolume volume(exfat, f.Work());
        if (!volume.Refusal().empty())
            GTEST_SKIP() << "no exFAT card could be mounted here: " << volume.Refusal();
        const std::string path = volume.MountPoint() + kind.file;
        ASSERT_NO_FATAL_FAILURE(SavedOnceThenChanged(f, kind, path));
        ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        // Each kind of step at its first and last time: a set of many
        // members repeats the same steps for each.
        std::map<std::string, std::pair<int, int>> firstAndLast;
        for (const TakenStep& step : f.files.Steps())
            if (IsSwapStep(step))
                firstAndLast.try_emplace(step.Name(), step.number, step.number).first->second.second =
                    step.number;
        for (const auto& [name, numbers] : firstAndLast) {
            pulls.emplace_back(numbers.first, name);
            if (numbers.second != numbers.first)
                pulls.emplace_back(numbers.second, name);
        }
    }
    ASSERT_FALSE(pulls.empty()) << "the save swapped nothing in";
    for (const auto& [pull, what] : pulls) {
        SCOPED_TRACE(testing::Message() << "card pulled before step " << pull << ": " << what);
        RealKindsFixture f;
        const ImageVolume volume(exfat, f.Work());
        ASSERT_EQ(volume.Refusal(), "");
        const std::string path = volume.MountPoint() + kind.file;
        ASSERT_NO_FATAL_FAILURE(SavedOnceThenChanged(f, kind, path));
        f.files.Before([&, pull = pull](const TakenStep& step) { return step.number == pull; },
                       [&](const TakenStep&) { EXPECT_TRUE(KillFuseDriverOf(volume.MountPoint())); });
        f.base.recorder.messages.clear();
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        ASSERT_EQ(f.base.recorder.messages.size(), 1u);
        const QString text = f.base.recorder.messages[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(std::strerror(ENOTCONN))))
            << "message: " << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CardPulledSaveTest, ::testing::Values(0, 3),
                         [](const auto& info) { return std::string(kDocumentSaveKinds[info.param].name); });

} // namespace
