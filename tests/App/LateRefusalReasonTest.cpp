// A volume that turns read-only late in a save, after everything was staged:
// the step that meets it (the journal's write or its placing, the swap's
// first move) is refused with the system's own error. The save fails with
// the message that names the file and the system's reason, and the previous
// save stays.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"
#include "Core/Path.h"
#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSaveFailedText = 23;

class LateRefusalReasonTest : public ::testing::TestWithParam<int>
{
};

TEST_P(LateRefusalReasonTest, AReadOnlyVolumeMetAfterStagingIsNamedAsTheReason)
{
    const DocumentSaveKind& kind = kDocumentSaveKinds[GetParam()];
    const std::pair<const char*, SaveStep> lateSteps[] = {
        {"the journal's write", SaveStep::WriteJournal},
        {"the journal's placing", SaveStep::PlaceJournal},
        {"the swap's first move", SaveStep::SwapIn},
    };
    for (const auto& [what, late] : lateSteps) {
        SCOPED_TRACE(what);
        RealKindsFixture f;
        const std::string path = f.Work() + kind.file;
        const std::string folder = GetFolderFromPath(path);
        if (kind.camera)
            ASSERT_TRUE(f.Doc().NewDSCLayout(0));
        else
            f.MakePhotoPage();
        ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        if (kind.camera)
            ASSERT_TRUE(f.Doc().NewDSCLayout(1));
        else
            ChangeThePhoto(f, 0xff0000);
        const SavedContent before = Digest(ReadTree(folder));
        f.base.recorder.messages.clear();
        bool refused = false;
        f.files.Refuse(
            [&](const TakenStep& step) {
                // The layout's own steps, not those of the work files it
                // is built from in the program's temporary folder.
                if (refused || step.kind != late || step.path.rfind(folder + "/", 0) != 0)
                    return false;
                refused = true;
                return true;
            },
            EROFS);
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        ASSERT_TRUE(refused) << "the save took no such step";
        ASSERT_EQ(f.base.MessageIds(), std::vector<int>{kSaveFailedText})
            << MessagesText(f.base.recorder.messages);
        const QString text = f.base.recorder.messages.front().text;
        EXPECT_TRUE(text.contains(QString::fromStdString(path))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(SystemErrorText(EROFS)))) << text.toStdString();
        EXPECT_EQ(Digest(ReadTree(folder)), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LateRefusalReasonTest,
                         ::testing::Range(0, static_cast<int>(std::size(kDocumentSaveKinds))),
                         [](const auto& info) { return std::string(kDocumentSaveKinds[info.param].name); });

} // namespace
