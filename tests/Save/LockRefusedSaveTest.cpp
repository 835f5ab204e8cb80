// A save whose way to the lock of the layout's saves is refused stops there,
// before any change, with the reason the system gave: it never runs without
// its lock, and the previous save stays as it was.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"
#include "Core/Path.h"
#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedText = 23;
constexpr int kNameTakenText = 12;

struct WayCase
{
    const char* what;
    // The system's error met on the way to the lock's folder, through the
    // seam; 0: a link of another user's on the way instead.
    int error;
};

class LockRefusedSaveTest : public ::testing::TestWithParam<int>
{
};

TEST_P(LockRefusedSaveTest, ASaveThatCannotReachItsLockIsRefusedWithItsReasonAndWritesNothing)
{
    const DocumentSaveKind& kind = kDocumentSaveKinds[GetParam()];
    const WayCase cases[] = {
        {"out of descriptors on the way", EMFILE},
        {"a folder on the way not to be searched", EACCES},
        {"another user's link on the way", 0},
    };
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == 0 && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] case \"" << c.what << "\": only the superuser may give a link away\n";
            continue;
        }
        RealKindsFixture f;
        const std::string saved = SavedAndChanged(f, kind);
        ASSERT_FALSE(saved.empty());
        const std::string folder = GetFolderFromPath(saved);
        // Saved again through the folder as the user names it.
        std::string path = saved;
        std::string refused = folder;
        if (c.error == 0) {
            refused = f.Work() + "/via";
            ASSERT_EQ(::symlink(folder.c_str(), refused.c_str()), 0);
            ASSERT_EQ(::lchown(refused.c_str(), 65534, 65534), 0);
            path = CombinePath(refused, GetFileNameFromPath(saved, true));
        } else {
            f.files.Refuse(
                [&](const TakenStep& step) { return step.kind == SaveStep::Look && step.path == folder; },
                c.error);
        }
        const SavedContent before = Digest(ReadTree(folder));
        f.files.Reset();
        f.base.recorder.messages.clear();
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        EXPECT_TRUE(f.files.Changes().empty()) << f.files.Changes().front().Text();
        EXPECT_EQ(Digest(ReadTree(folder)), before);
        ASSERT_EQ(f.base.MessageIds(), std::vector<int>{c.error == 0 ? kNameTakenText : kSaveFailedText})
            << MessagesText(f.base.recorder.messages);
        const QString text = f.base.recorder.messages.front().text;
        EXPECT_TRUE(text.contains(QString::fromStdString(refused))) << text.toStdString();
        if (c.error != 0) {
            EXPECT_TRUE(text.contains(QString::fromStdString(refused + ": " + SystemErrorText(c.error))))
                << text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LockRefusedSaveTest,
                         ::testing::Range(0, static_cast<int>(std::size(kDocumentSaveKinds))),
                         [](const auto& info) { return std::string(kDocumentSaveKinds[info.param].name); });

} // namespace
