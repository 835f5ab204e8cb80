// What another user moves after a save made or placed it: a new entry moved
// from its name after the save's last change fails the save, and the
// document does not take the moved entry for the layout's; a folder of the
// save's moved while it carried no mark (just made and not yet open, or
// unmarked to be removed) is still known to the next save's sweep.
// And what another user puts at the layout's names before the save acts: the
// save replaces only the entry the document opened or last saved there, or,
// for a name it never knew, the one that stood there when the save started.
#include "App/support/ActiveDocumentShell.h"
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/LayoutShape.h"

#include "Core/Path.h"
#include "Layout/LineItem.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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
        // (A package has no companion.)
        const CZAVEditorDoc::LayoutEntries* known = f.Doc().KnownLayoutEntries(path);
        ASSERT_NE(known, nullptr);
        ASSERT_TRUE(known->contains(target));
        EXPECT_EQ(known->at(target).kind, EntryIdentity::None);
        if (std::string(c.extension) != ".fdp") {
            const std::string stayed = c.companion ? path : CZAVEditorDoc::StripExtension(path);
            ASSERT_TRUE(known->contains(stayed));
            EXPECT_NE(known->at(stayed).kind, EntryIdentity::None);
        }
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
        EXPECT_EQ(RecoverCutOffSave(SystemSaveFileSystem(), path, {path, folder + "/page"}),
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

// The first step of a save that names a folder of its own beside the
// layout: its staging, made before anything is set aside.
SteppingFileSystem::When StagingNamedIn(const std::string& folder)
{
    return [folder](const TakenStep& step) {
        return step.kind == SaveStep::NameFolder && GetFolderFromPath(step.to) == folder;
    };
}

bool Exchange(const std::string& a, const std::string& b)
{
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

TEST(SaveMovedOnTest, APackageSaveReplacesOnlyThePackageTheDocumentOpenedOrSaved)
{
    struct Case
    {
        const char* what;
        // The document opened the package rather than saved it.
        bool opened;
        // The user's note exchanged with the package while the layout is
        // open, else right after the save made its staging.
        bool beforeTheSave;
    };
    const Case cases[] = {
        {"opened, exchanged before the save", true, true},
        {"opened, exchanged after the staging", true, false},
        {"saved, exchanged before the save", false, true},
        {"saved, exchanged after the staging", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealKindsFixture f;
        const std::string path = SavedOnceAndChanged(f, ".fdp");
        const std::string folder = GetFolderFromPath(path);
        const std::string package = ReadFileBytes(path);
        std::optional<RealKindsFixture> reader;
        if (c.opened) {
            reader.emplace();
            ASSERT_TRUE(reader->Doc().OnOpenDocument(path)) << MessagesText(reader->base.recorder.messages);
            ChangeThePhoto(*reader);
        }
        RealKindsFixture& saver = c.opened ? *reader : f;
        const UsersEntries users(folder);
        bool exchanged = false;
        if (c.beforeTheSave)
            exchanged = Exchange(path, users.note);
        else
            saver.files.After(StagingNamedIn(folder), [&](const TakenStep&) {
                if (!exchanged)
                    exchanged = Exchange(path, users.note);
            });
        EXPECT_FALSE(saver.Doc().OnSaveDocument(path));
        saver.files.Reset();
        ASSERT_TRUE(exchanged);
        EXPECT_EQ(ReadFileBytes(path), "the user's note");
        EXPECT_TRUE(ReadFileBytes(users.note) == package);
        EXPECT_TRUE(MessageNames(saver, path)) << MessagesText(saver.base.recorder.messages);
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
    }
}

TEST(SaveMovedOnTest, ASaveToNamesTheDocumentNeverKnewReplacesOnlyWhatStoodThereWhenItStarted)
{
    struct Case
    {
        const char* what;
        const char* extension;
        // A layout saved there before, by another document.
        bool layoutThere;
        // The companion folder rather than the layout file (or package).
        bool companion;
    };
    // Right after the save made its staging, the user's photo folder (for
    // a companion) or note (for a file) takes the name: exchanged with the
    // entry there, or moved to the name where nothing was.
    const Case cases[] = {
        {"the companion exchanged", ".zvd", true, true},
        {"the companion exchanged", ".usd", true, true},
        {"the script exchanged", ".usd", true, false},
        {"the package exchanged", ".fdp", true, false},
        {"a folder where no companion was", ".zvd", false, true},
        {"a file where no package was", ".fdp", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extension << ", " << c.what);
        RealKindsFixture other;
        other.MakePhotoPage(false);
        const std::string folder = other.Work() + "/lay";
        fs::create_directories(folder);
        const std::string path = folder + "/page" + c.extension;
        if (c.layoutThere) {
            ASSERT_TRUE(other.Doc().OnSaveDocument(path)) << MessagesText(other.base.recorder.messages);
        }
        const UsersEntries users(folder);
        const std::string target = c.companion ? CZAVEditorDoc::StripExtension(path) : path;
        const std::string usersEntry = c.companion ? users.photos : users.note;
        RealKindsFixture f;
        f.MakePhotoPage();
        bool moved = false;
        f.files.After(StagingNamedIn(folder), [&](const TakenStep&) {
            if (!moved)
                moved = c.layoutThere ? Exchange(target, usersEntry)
                                      : ::renameat2(AT_FDCWD, usersEntry.c_str(), AT_FDCWD, target.c_str(),
                                                    RENAME_NOREPLACE) == 0;
        });
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        f.files.Reset();
        ASSERT_TRUE(moved);
        EXPECT_TRUE(c.companion ? users.PhotosAt(target) : ReadFileBytes(target) == "the user's note");
        EXPECT_TRUE(MessageNames(f, target)) << MessagesText(f.base.recorder.messages);
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
    }
}

// A new camera layout with a line drawn at height `y`, which the set's text
// image shows.
void MakeCameraPage(RealKindsFixture& f, int y)
{
    ASSERT_TRUE(f.Doc().NewDSCLayout(0));
    auto line = std::make_unique<CLineItem>();
    line->SetWidth(8);
    line->SetRect(RECT{100, y, 900, y});
    ASSERT_TRUE(f.Layout().AddItem(0, std::move(line)));
}

TEST(SaveMovedOnTest, ACameraSetSaveReplacesOnlyTheSetsEntriesAsTheDocumentKnewThemOrAsTheSaveStarted)
{
    enum class Known { Opened, Saved, Never };
    struct Case
    {
        const char* what;
        Known known;
    };
    const Case cases[] = {
        {"a set the document opened", Known::Opened},
        {"a set the document saved there", Known::Saved},
        {"a set the document never knew", Known::Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealKindsFixture other;
        RealKindsFixture f;
        RealKindsFixture& first = c.known == Known::Saved ? f : other;
        const std::string folder = first.Work() + "/lay";
        fs::create_directories(folder);
        const std::string path = folder + "/ABCDEF_0.usm";
        const std::string images = CZAVEditorDoc::StripExtension(path);
        {
            const ActiveDocumentShell shell(first.Doc(), first.base.host.localizeIniPath);
            MakeCameraPage(first, 300);
            ASSERT_TRUE(first.Doc().OnSaveDocument(path)) << MessagesText(first.base.recorder.messages);
        }
        ASSERT_TRUE(fs::is_directory(images));
        const ActiveDocumentShell shell(f.Doc(), f.base.host.localizeIniPath);
        if (c.known == Known::Opened) {
            ASSERT_TRUE(f.Doc().OnOpenDocument(path)) << MessagesText(f.base.recorder.messages);
        } else if (c.known == Known::Never) {
            MakeCameraPage(f, 500);
        }
        auto line = std::make_unique<CLineItem>();
        line->SetWidth(8);
        line->SetRect(RECT{100, 700, 900, 700});
        ASSERT_TRUE(f.Layout().AddItem(0, std::move(line)));
        f.files.Reset();
        f.base.recorder.messages.clear();
        const UsersEntries users(folder);
        // Right after the save's second change: the first takes the set's
        // lock beside it, the second is its layout script's in the program's
        // own folder, long before the set's copy.
        bool exchanged = false;
        f.files.After(SteppingFileSystem::Change(2), [&](const TakenStep& step) {
            EXPECT_NE(GetFolderFromPath(step.path), folder) << step.Text();
            exchanged = Exchange(images, users.photos);
        });
        EXPECT_FALSE(f.Doc().OnSaveDocument(path));
        f.files.Reset();
        ASSERT_TRUE(exchanged);
        EXPECT_TRUE(users.PhotosAt(images));
        EXPECT_TRUE(MessageNames(f, images)) << MessagesText(f.base.recorder.messages);
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
    }
}

TEST(SaveMovedOnTest, ASaveToTheNameOfALayoutTheDocumentNeverKnewReplacesIt)
{
    for (const char* extension : {".zvd", ".usd", ".fdp"}) {
        SCOPED_TRACE(extension);
        RealKindsFixture other;
        other.MakePhotoPage(false);
        const std::string folder = other.Work() + "/lay";
        fs::create_directories(folder);
        const std::string path = folder + "/page" + extension;
        ASSERT_TRUE(other.Doc().OnSaveDocument(path)) << MessagesText(other.base.recorder.messages);
        RealKindsFixture before;
        ASSERT_TRUE(before.Doc().OnOpenDocument(path));

        // The new page, saved once where nothing was for what it reopens as.
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string alone = f.Work() + "/alone" + extension;
        ASSERT_TRUE(f.Doc().OnSaveDocument(alone)) << MessagesText(f.base.recorder.messages);
        RealKindsFixture expected;
        ASSERT_TRUE(expected.Doc().OnOpenDocument(alone));
        ASSERT_NE(LayoutShape(expected.Layout()), LayoutShape(before.Layout()));

        EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path)) << MessagesText(reader.base.recorder.messages);
        EXPECT_EQ(LayoutShape(reader.Layout()), LayoutShape(expected.Layout()));
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
    }
}

} // namespace
