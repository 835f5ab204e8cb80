// What another user moves after a save made or placed it: a new entry moved
// from its name after the save's last change fails the save, and the
// document does not take the moved entry for the layout's; a folder of the
// save's moved while it carried no mark (just made and not yet open, or
// unmarked to be removed) is still known to the next save's sweep.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"

#include "App/SaveFileSystem.h"
#include "App/SaveJournal.h"
#include "Core/Path.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The user's own entries beside the layout: a folder of photos and a note.
struct UsersEntries
{
    explicit UsersEntries(const std::string& folder) : photos(folder + "/Photos"), note(folder + "/notes.txt")
    {
        fs::create_directories(photos);
        for (int i = 0; i < 3; ++i)
            std::ofstream(photos + "/photo" + std::to_string(i) + ".jpg") << "the user's photo " << i;
        std::ofstream(note) << "the user's note";
        content = Digest(ReadTree(photos));
    }
    // Every photo is there with its bytes, in the folder now at `at`.
    bool PhotosAt(const std::string& at) const { return Digest(ReadTree(at)) == content; }

    std::string photos;
    std::string note;
    SavedContent content;
};

bool MessageNames(const RealKindsFixture& f, const std::string& path)
{
    for (const RecordedMessage& message : f.base.recorder.messages)
        if (message.text.contains(QString::fromStdString(path)))
            return true;
    return false;
}

// A layout saved once by the document of `f` in a folder of its own, its
// photo changed since and the seam's log cleared: the layout's path.
std::string SavedOnceAndChanged(RealKindsFixture& f, const std::string& extension)
{
    f.MakePhotoPage();
    const std::string folder = f.Work() + "/lay";
    fs::create_directories(folder);
    const std::string path = folder + "/page" + extension;
    EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
    ChangeThePhoto(f);
    f.files.Reset();
    f.base.recorder.messages.clear();
    return path;
}

struct MovedOnCase
{
    const char* what;
    const char* extension;
    // The companion folder rather than the layout file (or package).
    bool companion;
    // Back to the name it was staged under, else exchanged with the user's
    // photo folder (a folder) or note (a file).
    bool renamedBack;
};

TEST(SaveMovedOnTest, ANewEntryMovedFromItsNameAfterTheSavesLastChangeFailsTheSaveAndStaysOutOfTheDocument)
{
    const MovedOnCase cases[] = {
        {"the companion exchanged with the user's folder", ".zvd", true, false},
        {"the companion renamed back to its staged name", ".usd", true, true},
        {"the script renamed back to its staged name", ".zvd", false, true},
        {"the script exchanged with the user's file", ".usd", false, false},
        {"the package exchanged with the user's file", ".fdp", false, false},
    };
    for (const MovedOnCase& c : cases) {
        SCOPED_TRACE(c.what);
        RealKindsFixture f;
        const std::string path = SavedOnceAndChanged(f, c.extension);
        const std::string folder = GetFolderFromPath(path);
        const UsersEntries users(folder);
        const std::string target = c.companion ? CZAVEditorDoc::StripExtension(path) : path;
        const std::string usersEntry = c.companion ? users.photos : users.note;
        // The name the new entry had before it went into place, and the move
        // right before the save's last look at its target.
        std::string staged;
        f.files.After(
            [&](const TakenStep& step) { return step.kind == SaveStep::SwapIn && step.to == target; },
            [&](const TakenStep& step) { staged = step.path; });
        bool moved = false;
        f.files.Before(
            [&](const TakenStep& step) { return step.kind == SaveStep::CheckPlaced && step.path == target; },
            [&](const TakenStep&) {
                if (!moved)
                    moved = c.renamedBack ? ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, staged.c_str(),
                                                        RENAME_NOREPLACE) == 0
                                          : ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD,
                                                        usersEntry.c_str(), RENAME_EXCHANGE) == 0;
            });
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        ASSERT_TRUE(moved);
        f.files.Reset();
        EXPECT_TRUE(MessageNames(f, target)) << MessagesText(f.base.recorder.messages);
        if (c.companion && !c.renamedBack) {
            EXPECT_TRUE(users.PhotosAt(target));
        } else if (!c.renamedBack) {
            EXPECT_EQ(ReadFileBytes(target), "the user's note");
        }
        // The document keeps the entry that stayed and knows of nothing at
        // the moved one's name: whatever stands there stops its next save.
        // (A package's save knows no entries of its layout.)
        if (std::string(c.extension) == ".fdp")
            continue;
        const CZAVEditorDoc::LayoutEntries* known = f.Doc().KnownLayoutEntries(path);
        ASSERT_NE(known, nullptr);
        EXPECT_EQ((c.companion ? known->companion : known->script).kind, EntryIdentity::None);
        EXPECT_NE((c.companion ? known->script : known->companion).kind, EntryIdentity::None);
        f.base.recorder.messages.clear();
        if (!c.renamedBack) {
            EXPECT_FALSE(f.Doc().OnSaveDocument(path));
            EXPECT_TRUE(c.companion ? users.PhotosAt(target) : ReadFileBytes(target) == "the user's note");
            continue;
        }
        EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        // The folder the save made took its staging mark back, so that the
        // save after it took it away.
        if (c.companion) {
            EXPECT_EQ(HiddenNames(GetFolderFromPath(path)), std::vector<std::string>{});
        }
    }
}

TEST(SaveMovedOnTest, AFolderMovedOnBetweenItsUnmarkingAndItsRemovalTakesItsMarksBack)
{
    // The journal's scratch folder, then the set-aside folders of the
    // companion and the script, each put back under its own name by another
    // user once it lost its mark.
    for (int folderNumber = 1; folderNumber <= 3; ++folderNumber) {
        SCOPED_TRACE(folderNumber);
        RealKindsFixture f;
        const std::string path = SavedOnceAndChanged(f, ".zvd");
        TakenStep unnamed;
        f.files.After(SteppingFileSystem::Of(SaveStep::UnnameFolder, folderNumber),
                      [&](const TakenStep& step) { unnamed = step; });
        std::string movedTo;
        f.files.After(SteppingFileSystem::Of(SaveStep::Unmark, folderNumber), [&](const TakenStep&) {
            if (::renameat2(AT_FDCWD, unnamed.to.c_str(), AT_FDCWD, unnamed.path.c_str(), RENAME_NOREPLACE) ==
                0)
                movedTo = unnamed.path;
        });
        f.Doc().OnSaveDocument(path);
        f.files.Reset();
        ASSERT_FALSE(movedTo.empty());
        ASSERT_TRUE(fs::is_directory(movedTo));
        EXPECT_FALSE(SaveMarkToken(SystemSaveFileSystem(), movedTo).empty()) << movedTo;
        RealKindsFixture next;
        ASSERT_TRUE(next.Doc().OnOpenDocument(path));
        EXPECT_TRUE(next.Doc().OnSaveDocument(path)) << MessagesText(next.base.recorder.messages);
        EXPECT_EQ(HiddenNames(GetFolderFromPath(path)), std::vector<std::string>{});
    }
}

TEST(SaveMovedOnTest, AnEmptyFolderWithTheStickyBitOfASavesMakingIsSweptAndAPlainOneStays)
{
    struct Case
    {
        const char* what;
        mode_t mode;
        bool swept;
    };
    const Case cases[] = {
        {"made by a save and renamed before it was opened", 01755, true},
        {"the user's own", 0755, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealKindsFixture f;
        const std::string folder = f.Work() + "/lay";
        fs::create_directories(folder);
        const std::string path = folder + "/page.zvd";
        const std::string found = folder + "/.page.old-Ab12Cd";
        ASSERT_EQ(::mkdir(found.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(found.c_str(), c.mode), 0);
        EXPECT_EQ(FinishInterruptedSave(SystemSaveFileSystem(), path, {path, folder + "/page"}),
                  SaveRecovery::Nothing);
        EXPECT_EQ(fs::exists(found), !c.swept);
    }
}

TEST(SaveMovedOnTest, AFolderRenamedBeforeTheSaveOpenedItIsSweptByTheNextSave)
{
    // The set-aside folders of the companion and of the script, and the
    // journal's scratch folder, each renamed to its own name right after it
    // was made.
    for (int folderNumber = 2; folderNumber <= 4; ++folderNumber) {
        SCOPED_TRACE(folderNumber);
        RealKindsFixture f;
        const std::string path = SavedOnceAndChanged(f, ".zvd");
        std::string movedTo;
        f.files.After(SteppingFileSystem::Of(SaveStep::MakeFolder, folderNumber), [&](const TakenStep& step) {
            ASSERT_TRUE(IsMakingName(step.path));
            const std::string own = step.path.substr(0, step.path.size() - 1);
            if (::renameat2(AT_FDCWD, step.path.c_str(), AT_FDCWD, own.c_str(), RENAME_NOREPLACE) == 0)
                movedTo = own;
        });
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        EXPECT_FALSE(f.base.recorder.messages.empty());
        f.files.Reset();
        ASSERT_FALSE(movedTo.empty());
        ASSERT_TRUE(fs::is_empty(movedTo));
        RealKindsFixture next;
        ASSERT_TRUE(next.Doc().OnOpenDocument(path));
        EXPECT_TRUE(next.Doc().OnSaveDocument(path)) << MessagesText(next.base.recorder.messages);
        EXPECT_EQ(HiddenNames(GetFolderFromPath(path)), std::vector<std::string>{});
        // The sticky bit was the folder's only until the save had it: the
        // companion it placed has the mode of a plain new folder.
        struct stat st;
        ASSERT_EQ(::stat(CZAVEditorDoc::StripExtension(path).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_ISVTX, 0u);
    }
}

} // namespace
