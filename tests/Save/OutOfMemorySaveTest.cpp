// A writer that cannot have the memory it asks for, in a save of each kind:
// the save ends with its message and the reason, the previous layout stays
// whole, nothing of the save is left beside it or in the program's work
// folder, and the next save goes on.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"
#include "Core/Path.h"
#include "Core/TempFolders.h"
#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedText = 23;

class OutOfMemorySaveTest : public ::testing::TestWithParam<int>
{
};

TEST_P(OutOfMemorySaveTest, AWriterOutOfMemoryEndsTheSaveWithItsMessageAndLeavesThePreviousLayoutWhole)
{
    const DocumentSaveKind& kind = kDocumentSaveKinds[GetParam()];
    const bool package = std::string(kind.name) == "fdp";
    RealKindsFixture f;
    const std::string path = SavedAndChanged(f, kind);
    ASSERT_FALSE(path.empty());
    const std::string folder = GetFolderFromPath(path);
    const SavedContent before = Digest(ReadTree(folder));
    const std::vector<std::string> namesBefore = NamesIn(folder);

    // The package's writer is the kit's; the others write through the
    // atomic writer's calls, the first of which in the layout's folder (a
    // picture's, a camera set's member's) finds no memory. The layout
    // script's picture of a text answers that as a plain failure of its own,
    // so its save names no reason.
    const bool reasonNamed = std::string(kind.name) != "usd";
    bool thrown = false;
    if (package) {
        f.kit.outOfMemory.insert("Package");
    } else {
        f.files.StepWrites();
        f.files.Before(
            [&](const TakenStep& step) {
                return !thrown && step.IsWritersCall("Open") && step.path.rfind(folder + "/", 0) == 0;
            },
            [&](const TakenStep&) {
                thrown = true;
                throw std::bad_alloc();
            });
    }
    f.base.recorder.messages.clear();
    EXPECT_FALSE(f.Doc().OnSaveDocument(path));
    f.files.StepWrites(false);
    f.files.Reset();
    if (package) {
        EXPECT_NE(std::find(f.kit.calls.begin(), f.kit.calls.end(), "Package"), f.kit.calls.end());
        f.kit.outOfMemory.clear();
    } else {
        ASSERT_TRUE(thrown) << "no writer of the save wrote in the layout's folder";
    }

    ASSERT_EQ(f.base.MessageIds(), std::vector<int>{kSaveFailedText})
        << MessagesText(f.base.recorder.messages);
    const QString text = f.base.recorder.messages.front().text;
    EXPECT_TRUE(text.contains(QString::fromStdString(path))) << text.toStdString();
    EXPECT_EQ(text.contains(QString::fromStdString(SystemErrorText(ENOMEM))), reasonNamed)
        << text.toStdString();
    EXPECT_EQ(Digest(ReadTree(folder)), before);
    EXPECT_EQ(NamesIn(folder), namesBefore);
    // The program's own work folder the package is made from goes with it.
    EXPECT_FALSE(fs::exists(GetTempEncodeFolder(false)));

    f.base.recorder.messages.clear();
    EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
    EXPECT_NE(Digest(ReadTree(folder)), before);
}

// Memory the document's own part of a save could not have, outside the
// save layer: the save ends with its message, not the program.
TEST(OutOfMemorySaveDocumentTest, AnOutOfMemoryOutsideTheLayerEndsTheSaveWithItsMessage)
{
    DocumentFixture f;
    const std::string path = f.Work() + "/page.usd";
    f.kinds.duringSave = [] { throw std::bad_alloc(); };
    f.document->SetModifiedFlag(1);
    EXPECT_FALSE(f.document->OnSaveDocument(path));
    ASSERT_EQ(f.MessageIds(), std::vector<int>{kSaveFailedText}) << MessagesText(f.recorder.messages);
    EXPECT_TRUE(f.recorder.messages.front().text.contains(QString::fromStdString(SystemErrorText(ENOMEM))))
        << f.recorder.messages.front().text.toStdString();
    EXPECT_TRUE(f.document->IsModified());
    EXPECT_FALSE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutOfMemorySaveTest,
                         ::testing::Range(0, static_cast<int>(std::size(kDocumentSaveKinds))),
                         [](const auto& info) { return std::string(kDocumentSaveKinds[info.param].name); });

} // namespace
