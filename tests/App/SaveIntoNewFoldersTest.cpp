// A new layout saved into folders that do not exist yet, in a folder every
// user may write: another user who swaps a folder the save has just made for
// a link of theirs gets nothing made or written in their folder, and the save
// says which folder stopped it and why. Without them, the same save makes
// the folders and opens again.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedText = 23;
constexpr int kNameTakenText = 12;
constexpr uid_t kOtherUser = 65534;

TEST(SaveIntoNewFoldersTest, AFolderTheSaveMadeSwappedForAnotherUsersLinkStopsTheSaveWithItsName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give entries to other users";
    for (const SaveKind& kind : kSaveKinds) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string work = fs::canonical(f.Work()).string();
        const std::string shared = work + "/shared";
        const std::string theirs = work + "/theirs";
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        fs::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
        const std::string newdir = shared + "/newdir";
        const std::string path = newdir + "/sub/page" + kind.extension;
        f.base.recorder.messages.clear();
        TakeSystemRefusal();
        bool moved = false;
        f.files.After(
            [&](const TakenStep& step) {
                return !moved && step.kind == SaveStep::MakeParent && step.path == newdir;
            },
            [&](const TakenStep&) {
                moved = true;
                fs::rename(newdir, shared + "/set-aside");
                fs::create_symlink(theirs, newdir);
                ASSERT_EQ(::lchown(newdir.c_str(), kOtherUser, kOtherUser), 0);
            });
        const bool saved = f.Doc().OnSaveDocument(path);
        EXPECT_TRUE(moved);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(fs::is_empty(theirs));
        // The folders are made as the save takes its lock: the link stands
        // there before the staging is made, and is named as in the way, or
        // with the reason the folder's making gave.
        ASSERT_EQ(f.base.MessageIds().size(), 1u);
        const QString text = f.base.recorder.messages.front().text;
        if (f.base.MessageIds().front() == kNameTakenText) {
            EXPECT_TRUE(text.contains(QString::fromStdString(newdir))) << text.toStdString();
        } else {
            ASSERT_EQ(f.base.MessageIds(), std::vector<int>{kSaveFailedText});
            const QString below = text.mid(text.indexOf(QStringLiteral("\n\n")) + 2);
            EXPECT_TRUE(below.startsWith(QString::fromStdString(path + "\n" + newdir + ": ")))
                << below.toStdString();
            EXPECT_GT(below.size(), QString::fromStdString(path + "\n" + newdir + ": ").size());
        }

        // The other user gone, the same save makes the folders and reopens.
        fs::remove(newdir);
        f.base.recorder.messages.clear();
        EXPECT_TRUE(f.Doc().OnSaveDocument(path));
        EXPECT_TRUE(f.base.recorder.messages.empty());
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
        EXPECT_TRUE(reader.base.recorder.messages.empty());
        EXPECT_TRUE(fs::is_empty(theirs));
    }
}

} // namespace
