// What a staged save leaves on disk beyond the bytes: the modes of what it
// made, an old version it could not clear away, symbolic links it saves
// through, and the states one swap ends in.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"
#include "Save/support/SteppingFileSystem.h"

#include "Core/Files.h"
#include "Core/ProgramLog.h"
#include "Layout/InsertImageFrameItem.h"
#include "Save/HeldFolders.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"
#include "Save/StagedSave.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Every entry below the folder with its mode, hidden ones included.
std::map<std::string, unsigned> ModesBelow(const std::string& folder)
{
    std::map<std::string, unsigned> modes;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        modes[fs::relative(entry.path(), folder).string()] = ModeOf(entry.path().string());
    return modes;
}

TEST(StagedSaveTest, WhatASaveMakesTakesTheModesOfTheUmaskAlsoInASharedFolder)
{
    for (const mode_t mask : {022, 002, 077}) {
        for (const SaveKind& kind : kSaveKinds) {
            SCOPED_TRACE(std::to_string(mask) + kind.extension);
            RealKindsFixture f;
            f.MakePhotoPage();
            // Like the shared layout folder: open to every user, sticky.
            const std::string shared = f.Work() + "/shared";
            ASSERT_TRUE(fs::create_directory(shared));
            fs::permissions(shared, static_cast<fs::perms>(01777));
            const std::string path = shared + "/page" + kind.extension;
            const ScopedUmask umask(mask);
            // The first save and one that replaces it.
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                ASSERT_EQ(kind.save(f.Doc(), path), 0);
                EXPECT_EQ(ModeOf(shared + "/page"), 0777u & ~mask);
                EXPECT_EQ(ModeOf(path), 0666u & ~mask);
                const std::map<std::string, unsigned> modes = ModesBelow(shared + "/page");
                EXPECT_GE(modes.size(), 2u);
                for (const auto& [name, mode] : modes)
                    EXPECT_EQ(mode, 0666u & ~mask) << name;
                ChangeThePhoto(f, 0xff0000 + round);
            }
            ASSERT_EQ(f.Doc().SaveFdpLayout(shared + "/page.fdp"), 0);
            EXPECT_EQ(ModeOf(shared + "/page.fdp"), 0666u & ~mask);
        }
    }
}

// Turns a just-saved companion folder into one that a save could not clear
// away afterwards.
struct Obstacle
{
    const char* what;
    std::function<void(const std::string& companion)> make;
};

const Obstacle kObstacles[] = {
    {"a read-only file",
     [](const std::string& c) { fs::permissions(c + "/THUMB.USF", static_cast<fs::perms>(0444)); }},
    {"the folder itself read-only",
     [](const std::string& c) { fs::permissions(c, static_cast<fs::perms>(0555)); }},
};

void MakeWritableAgain(const std::string& folder)
{
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
}

TEST(StagedSaveTest, ACompanionFolderThatCouldNotBeClearedAwayFailsTheSaveAndStaysAsItWas)
{
    for (const SaveKind& kind : kSaveKinds) {
        for (const Obstacle& obstacle : kObstacles) {
            SCOPED_TRACE(std::string(kind.extension) + ", " + obstacle.what);
            RealKindsFixture f;
            f.MakePhotoPage();
            const std::string folder = f.Work() + "/lay";
            const std::string path = folder + "/page" + kind.extension;
            ASSERT_EQ(kind.save(f.Doc(), path), 0);
            obstacle.make(folder + "/page");
            const std::map<std::string, std::string> before = ReadTree(folder);
            const std::map<std::string, unsigned> modes = ModesBelow(folder);
            ChangeThePhoto(f, 0xff0000);

            // No success with a stale copy of the previous save beside it:
            // the save fails before it touches anything.
            EXPECT_EQ(kind.save(f.Doc(), path), 1);
            EXPECT_EQ(ReadTree(folder), before);
            EXPECT_EQ(ModesBelow(folder), modes);
            MakeWritableAgain(folder + "/page");
        }
    }
}

TEST(StagedSaveTest, AnOldVersionThatCannotBeRemovedAfterTheSwapIsNoSuccess)
{
    const std::function<int(CZAVEditorDoc&, const std::string&)> saves[] = {
        kSaveKinds[0].save, kSaveKinds[1].save,
        [](CZAVEditorDoc& d, const std::string& p) { return d.SaveFdpLayout(p); }};
    const char* extensions[] = {".zvd", ".usd", ".fdp"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(extensions[i]);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string path = f.Work() + "/lay/page" + extensions[i];
        ASSERT_EQ(saves[i](f.Doc(), path), 0);
        ChangeThePhoto(f, 0xff0000);
        // The first removal of a set-aside folder, not that of the
        // journal's scratch folder before it.
        f.files.failOnlyWhere = ".old-";
        f.files.FailAt(FailingSaveFileSystem::DeleteStep, 1);
        EXPECT_EQ(saves[i](f.Doc(), path), 1);
        EXPECT_TRUE(f.files.Failed());
        f.files.FailAt(FailingSaveFileSystem::None, 0);
        f.files.failOnlyWhere.clear();
    }
}

TEST(StagedSaveTest, TheFoldersMadeOnTheWayToAFailedSaveGoThroughTheSeamDeepestFirst)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string made = f.Work() + "/new";
    const std::string path = made + "/deeper/page.usd";
    f.files.Reset();
    f.files.FailAt(FailingSaveFileSystem::SyncStep, 1);
    EXPECT_NE(kSaveKinds[1].save(f.Doc(), path), 0);
    EXPECT_TRUE(f.files.Failed());
    f.files.FailAt(FailingSaveFileSystem::None, 0);
    std::vector<std::string> madeParents;
    std::vector<std::string> removed;
    for (const TakenStep& step : f.files.Steps()) {
        if (step.kind == SaveStep::MakeParent)
            madeParents.push_back(step.path);
        if (step.kind == SaveStep::RemoveParent)
            removed.push_back(step.path);
    }
    EXPECT_EQ(madeParents, (std::vector<std::string>{made, made + "/deeper"}));
    EXPECT_EQ(removed, (std::vector<std::string>{made + "/deeper", made}));
    EXPECT_FALSE(fs::exists(made));
}

TEST(StagedSaveTest, TheCheckThatTheFolderSetAsideMayGoIsTakenThroughTheSeamAndFailsTheSaveThere)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string path = f.Work() + "/lay/page.zvd";
    const std::string companion = f.Work() + "/lay/page";
    ASSERT_EQ(kSaveKinds[0].save(f.Doc(), path), 0);
    const std::map<std::string, std::string> before = ReadTree(f.Work() + "/lay");
    ChangeThePhoto(f, 0xff0000);
    f.files.Reset();
    int refusals = 0;
    f.files.Refuse([&](const TakenStep& step) {
        if (refusals != 0 || step.kind != SaveStep::CheckRemovable || step.path.rfind(companion, 0) != 0)
            return false;
        ++refusals;
        return true;
    });
    EXPECT_EQ(kSaveKinds[0].save(f.Doc(), path), 1);
    EXPECT_EQ(refusals, 1) << "the save never checked the folder through the seam";
    EXPECT_EQ(ReadTree(f.Work() + "/lay"), before);
    // Every entry of the folder and the folder itself were looked at
    // through the seam, the pictures among them.
    f.files.Reset();
    EXPECT_EQ(kSaveKinds[0].save(f.Doc(), path), 0);
    std::set<std::string> looked;
    for (const TakenStep& step : f.files.Steps())
        if (step.kind == SaveStep::CheckRemovable)
            looked.insert(step.path);
    EXPECT_EQ(looked.count(companion), 1u);
    EXPECT_EQ(looked.count(companion + "/THUMB.USF"), 1u);
}

// The tree test as another user sees it: a child process that runs as
// "nobody" answers for the folder.
bool RemovableByNobody(const std::string& folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped ? (FolderTreeMayBeRemoved(folder) ? 0 : 1) : 2);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "could not become another user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(StagedSaveTest, AFolderAnotherUserCannotWriteIsNotRemovableForThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may act as another user";
    struct Case
    {
        const char* what;
        bool ownedByNobody;
        unsigned companionMode;
        unsigned parentMode;
        bool removable;
    } cases[] = {
        {"the user's own tree", true, 0755, 0777, true},
        {"another's tree, not writable", false, 0755, 0777, false},
        {"another's tree open to all, in a sticky folder", false, 0777, 01777, false},
        {"another's tree open to all, in an open folder", false, 0777, 0777, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealKindsFixture f;
        const std::string parent = f.Work() + "/shared";
        const std::string companion = parent + "/page";
        fs::create_directories(companion + "/sub");
        std::ofstream(companion + "/THUMB.USF") << "thumb";
        std::ofstream(companion + "/sub/a.jpg") << "a";
        // Every folder up to the work folder must let the child through.
        for (fs::path p = f.Work(); p != p.parent_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(parent, static_cast<fs::perms>(c.parentMode));
        fs::permissions(companion, static_cast<fs::perms>(c.companionMode));
        fs::permissions(companion + "/sub", static_cast<fs::perms>(c.companionMode));
        if (c.ownedByNobody) {
            for (const std::string& p :
                 {companion, companion + "/THUMB.USF", companion + "/sub", companion + "/sub/a.jpg"})
                ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(RemovableByNobody(companion), c.removable);
        // The superuser itself may remove every one of them.
        EXPECT_TRUE(FolderTreeMayBeRemoved(companion));
    }
}

TEST(StagedSaveTest, ASaveThroughSymbolicLinksWritesTheirTargetsAndKeepsTheLinks)
{
    for (const SaveKind& kind : kSaveKinds) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string folder = f.Work() + "/lay";
        const std::string elsewhere = f.Work() + "/elsewhere";
        fs::create_directories(folder);
        fs::create_directories(elsewhere + "/pictures");
        ASSERT_EQ(kind.save(f.Doc(), elsewhere + "/real" + kind.extension), 0);
        // The document and its companion folder both reached through links.
        const std::string path = folder + "/page" + kind.extension;
        fs::create_symlink(elsewhere + "/real" + kind.extension, path);
        fs::create_directory_symlink("../elsewhere/pictures", folder + "/page");
        const std::string before = ReadFileBytes(path);

        ChangeThePhoto(f, 0xff0000);
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_TRUE(fs::is_symlink(folder + "/page"));
        EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"page", "page" + std::string(kind.extension)}));
        EXPECT_NE(ReadFileBytes(elsewhere + "/real" + kind.extension), before);
        const std::vector<std::string> pictures = NamesIn(elsewhere + "/pictures");
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), "THUMB.USF"), pictures.end());
        // Nothing set aside or staged stays in either folder.
        EXPECT_EQ(NamesIn(elsewhere),
                  (std::vector<std::string>{"pictures", "real", "real" + std::string(kind.extension)}));

        RealKindsFixture reopened;
        const int loaded = kind.extension == std::string(".zvd") ? reopened.Doc().LoadZvdDocument(path)
                                                                 : reopened.Doc().LoadUsdLayout(path);
        EXPECT_EQ(loaded, 1);
    }
}

TEST(StagedSaveTest, APackageSavedThroughASymbolicLinkKeepsTheLink)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string elsewhere = f.Work() + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(f.Work() + "/lay");
    const std::string path = f.Work() + "/lay/page.fdp";
    // A link to a package not made yet, then to the one just made.
    fs::create_symlink(elsewhere + "/real.fdp", path);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(f.Doc().SaveFdpLayout(path), 0);
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(NamesIn(f.Work() + "/lay"), std::vector<std::string>{"page.fdp"});
        EXPECT_EQ(NamesIn(elsewhere), std::vector<std::string>{"real.fdp"});
        RealKindsFixture reopened;
        EXPECT_EQ(reopened.Doc().LoadFdpLayout(path), 1);
    }
}

// One folder staged to take the place of "lay/page", recorded in the
// journal of "lay/page.usd", every step through the stepping seam; the
// program's log kept in the work folder.
struct PageSwap
{
    PageSwap()
    {
        GetProgramLog().SetFolder(Work());
        fs::create_directories(Page());
        std::ofstream(Page() + "/a.txt") << "previous";
        place.emplace(files, Folder());
        staging.emplace(*place);
        EXPECT_FALSE(staging->Make(Page()).Stopped());
        std::ofstream(staging->WritePath() + "/a.txt") << "new";
        staged = staging->Path();
        swap.emplace(*place, Journal());
        EXPECT_FALSE(swap->Add(staged, Page(), KnownEntryIn(*place, Page())).Stopped());
        swap->Hold(staging->HandOver());
    }
    ~PageSwap()
    {
        swap.reset();
        GetProgramLog().SetFolder(std::string());
    }

    std::string Work() const { return work.path().toStdString(); }
    std::string Folder() const { return Work() + "/lay"; }
    std::string Page() const { return Folder() + "/page"; }
    std::string Journal() const { return SaveJournalPath(Folder() + "/page.usd"); }
    std::string Log() const { return ReadFileBytes(Work() + "/" + ProgramLog::kFileName); }
    // What is at the page now: its file, or nothing.
    std::string Content() const
    {
        return fs::exists(Page() + "/a.txt") ? ReadFileBytes(Page() + "/a.txt") : std::string();
    }
    // Refuses every step of the kind while `refusing` is set.
    void RefuseWhileSet(SaveStep kind)
    {
        files.Refuse([this, kind](const TakenStep& step) { return refusing && step.kind == kind; });
    }

    QTemporaryDir work;
    SteppingFileSystem files;
    std::optional<HeldFolders> place;
    std::optional<StagingFolder> staging;
    std::optional<SaveSwap> swap;
    std::string staged;
    bool refusing = true;
};

TEST(StagedSaveTest, ASwapThatWentWellEndsDoneWithOnlyTheNewFolderLeft)
{
    PageSwap s;
    EXPECT_EQ(s.swap->CurrentState(), SaveSwap::State::Unstarted);
    ASSERT_FALSE(s.swap->Swap().Stopped());
    EXPECT_EQ(s.swap->CurrentState(), SaveSwap::State::Moving);
    EXPECT_TRUE(fs::exists(s.Journal()));
    ASSERT_FALSE(s.swap->Finish().Stopped());
    EXPECT_EQ(s.swap->CurrentState(), SaveSwap::State::Done);
    EXPECT_EQ(s.swap->Reason(), "");
    // No staging, set-aside folder, mark or journal stays.
    EXPECT_EQ(NamesIn(s.Folder()), std::vector<std::string>{"page"});
    EXPECT_EQ(ReadTree(s.Page()), (std::map<std::string, std::string>{{"a.txt", "new"}}));
    const auto placed = s.swap->Placed(s.staged);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->kind, EntryIdentity::Folder);
}

// Calls out of order: the last call fails with a reason in every build,
// never an abort; whatever the swap changed is put back, and a swap that
// changed nothing ends Failed.
TEST(StagedSaveTest, ACallOutOfOrderIsAFailedSaveWithItsReason)
{
    struct Case
    {
        const char* what;
        // The calls; the last one's answer.
        std::function<SaveStop(PageSwap&)> calls;
        SaveSwap::State ends;
        const char* content;
        // The staging the swap never acted on stays for the next save's sweep.
        bool stagingStays;
    } cases[] = {
        {"finish before the swap", [](PageSwap& s) { return s.swap->Finish(); }, SaveSwap::State::Failed,
         "previous", true},
        {"the swap twice",
         [](PageSwap& s) {
             EXPECT_FALSE(s.swap->Swap().Stopped());
             return s.swap->Swap();
         },
         SaveSwap::State::Undone, "previous", false},
        {"finish after a failed swap",
         [](PageSwap& s) {
             s.RefuseWhileSet(SaveStep::SwapIn);
             EXPECT_TRUE(s.swap->Swap().Stopped());
             EXPECT_EQ(s.swap->Reason(), "") << "a refused step is no failed check";
             return s.swap->Finish();
         },
         SaveSwap::State::Undone, "previous", false},
        {"finish twice",
         [](PageSwap& s) {
             EXPECT_FALSE(s.swap->Swap().Stopped());
             EXPECT_FALSE(s.swap->Finish().Stopped());
             return s.swap->Finish();
         },
         SaveSwap::State::Done, "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageSwap s;
        EXPECT_TRUE(c.calls(s).Stopped());
        EXPECT_EQ(s.swap->CurrentState(), c.ends);
        const std::string reason = s.swap->Reason();
        EXPECT_NE(reason, "");
        EXPECT_NE(s.Log().find(reason), std::string::npos) << s.Log();
        // A later call is refused as well.
        EXPECT_TRUE(s.swap->Finish().Stopped());
        EXPECT_EQ(s.swap->CurrentState(), c.ends);
        EXPECT_EQ(s.Content(), c.content);
        EXPECT_FALSE(fs::exists(s.Journal()));
        EXPECT_EQ(NamesIn(s.Folder()).size(), c.stagingStays ? 2u : 1u);
    }
}

// A clear-up, or an undo, that leaves part of the save behind: the swap
// ends Failed, its journal stays, and the next open completes the save.
TEST(StagedSaveTest, AClearUpOrUndoThatLeftSomethingEndsFailedAndKeepsItsJournal)
{
    struct Case
    {
        const char* what;
        std::function<SaveStop(PageSwap&)> calls;
        const char* content;
        // Whether Placed still knows the new folder at its target.
        bool placed;
    } cases[] = {
        {"the set-aside folder could not be emptied",
         [](PageSwap& s) {
             EXPECT_FALSE(s.swap->Swap().Stopped());
             s.RefuseWhileSet(SaveStep::EmptyFolder);
             return s.swap->Finish();
         },
         "new", true},
        {"the previous folder could not be put back",
         [](PageSwap& s) {
             s.RefuseWhileSet(SaveStep::SwapIn);
             s.RefuseWhileSet(SaveStep::PutBack);
             EXPECT_TRUE(s.swap->Swap().Stopped());
             return s.swap->Finish();
         },
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageSwap s;
        EXPECT_TRUE(c.calls(s).Stopped());
        EXPECT_EQ(s.swap->CurrentState(), SaveSwap::State::Failed);
        EXPECT_NE(s.swap->Reason(), "");
        EXPECT_EQ(s.swap->Placed(s.staged).has_value(), c.placed);
        // Failed is final: the swap's end puts nothing back.
        s.swap.reset();
        EXPECT_EQ(s.Content(), c.content);
        EXPECT_TRUE(fs::exists(s.Journal()));

        s.refusing = false;
        SaveLock lock(*s.place);
        EXPECT_EQ(FinishInterruptedSave(*s.place, lock, s.Folder() + "/page.usd",
                                        {s.Page(), s.Folder() + "/page.usd"}),
                  SaveRecovery::RolledForward);
        EXPECT_EQ(s.Content(), "new");
        EXPECT_EQ(NamesIn(s.Folder()), std::vector<std::string>{"page"});
    }
}

// The journal written but not known afterwards (the look at it refused):
// nothing may move, since the save could neither name the moves nor remove
// that journal at its end.
TEST(StagedSaveTest, AJournalTheSwapCannotKnowOnceWrittenStopsItBeforeTheFirstMove)
{
    PageSwap s;
    bool placed = false;
    s.files.After(SteppingFileSystem::Of(SaveStep::PlaceJournal, 1),
                  [&](const TakenStep&) { placed = true; });
    s.files.Refuse([&](const TakenStep& step) {
        return s.refusing && placed && step.kind == SaveStep::Look && step.path == s.Journal();
    });
    EXPECT_TRUE(s.swap->Swap().Stopped());
    EXPECT_EQ(s.swap->CurrentState(), SaveSwap::State::Undone);
    EXPECT_NE(s.swap->Reason().find(s.Journal()), std::string::npos) << s.swap->Reason();
    EXPECT_TRUE(s.files.PathsOf(SaveStep::SetAside).empty());
    EXPECT_TRUE(s.files.PathsOf(SaveStep::SwapIn).empty());
    EXPECT_EQ(s.Content(), "previous");
    // The journal it could not know stays, for the next open.
    EXPECT_TRUE(fs::exists(s.Journal()));
    s.swap.reset();
    s.refusing = false;
    SaveLock lock(*s.place);
    FinishInterruptedSave(*s.place, lock, s.Folder() + "/page.usd", {s.Page(), s.Folder() + "/page.usd"});
    EXPECT_EQ(s.Content(), "previous");
    EXPECT_EQ(NamesIn(s.Folder()), std::vector<std::string>{"page"});
}

} // namespace
