// The lock of a layout's saves, by what stands at its name: each case gives
// one outcome, leaves what it should on the disk, and notes the reason the
// save's message names.
#include "Save/support/SteppingFileSystem.h"

#include "Core/Path.h"
#include "Platform/SaveNames.h"
#include "Save/SaveLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Makes a fresh, uniquely named temporary folder for each case and removes it and everything in it
// when the case ends, so no lock or user entry carries over to the next case.
struct LockFolder
{
    LockFolder()
    {
        std::string pattern = testing::TempDir() + "save-lock-XXXXXX";
        // mkdtemp fills in the XXXXXX of the buffer in place and returns null on failure; the path
        // is then left empty, which the loop asserts against before using it.
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~LockFolder()
    {
        // The error-code overload keeps remove_all from throwing inside a destructor, for example
        // when the folder was never made.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// What the reason of a lock not had names.
enum class Named { Nothing, Folder, FixedLock, Layout };

// One row of the table: how to set up the folder, and the outcome and stop reason the lock must
// then report.
struct LockCase
{
    const char* name;
    // Puts what stands at the lock's name, or on the way to its folder,
    // before the save asks; false to skip the case (then `why` says why).
    std::function<bool(SteppingFileSystem& files, const std::string& layout, std::string& why)> arrange;
    // Compared with the result's outcome; rows expecting Held also have the lock file itself
    // checked.
    SaveLockOutcome outcome;
    // The reason the save's message names: its kind, its entry and the
    // system's error.
    SaveStop::Kind stop;
    // Which path the stop must name; the loop maps it to a real path, and Nothing maps to an empty
    // string.
    Named named;
    // The errno the stop must carry, 0 when the lock is held.
    int error;
    // Held at a name of the user's own beside the fixed one.
    bool ownName;
};

// The fixed lock name lies in the layout's own folder, so for <tmp>/save-lock-ab12cd/Layout.usd it
// is <tmp>/save-lock-ab12cd/ joined with SaveLockName(layout).
std::string FixedLock(const std::string& layout)
{
    return CombinePath(GetFolderFromPath(layout), SaveLockName(layout));
}

// Setup for the free case: it leaves the fresh folder untouched and never skips.
bool Nothing(SteppingFileSystem&, const std::string&, std::string&)
{
    return true;
}

// The save's look at the folder itself, which stands for the way there.
SteppingFileSystem::When LookAt(const std::string& folder)
{
    // True only for a Look step on exactly this path, so a refusal keyed to it hits the look at
    // the folder and no step inside it.
    return [folder](const TakenStep& step) { return step.kind == SaveStep::Look && step.path == folder; };
}

} // namespace

TEST(SaveLockTest, OutcomeByWhatStandsAtTheLocksName)
{
    // Another editor's lock: folders of its own, as a second editor has,
    // and an open file description locked on the file.
    std::unique_ptr<HeldFolders> otherFolders;
    // Declared outside the table so that the lock taken during setup is still held when the case's
    // own lock tries; the loop resets both at the end of every case.
    std::unique_ptr<SaveLock> other;
    const LockCase cases[] = {
        {"free", Nothing, SaveLockOutcome::Held, SaveStop::Kind::None, Named::Nothing, 0, false},
        {"held by another editor",
         [&](SteppingFileSystem& files, const std::string& layout, std::string&) {
             // A second HeldFolders over the same files gives the other lock folders apart from
             // those the case's own lock uses.
             otherFolders = std::make_unique<HeldFolders>(files, GetFolderFromPath(layout));
             other = std::make_unique<SaveLock>(*otherFolders);
             // If the other lock fails to take hold, setup returns false with an empty reason, and
             // the loop's check on the reason then fails the case instead of skipping it.
             return LockSave(*other, layout, {}).IsHeld();
         },
         SaveLockOutcome::HeldByAnotherSave, SaveStop::Kind::SaveInProgress, Named::Layout, EAGAIN, false},
        {"a folder of the user's at the name",
         [](SteppingFileSystem&, const std::string& layout, std::string&) {
             return ::mkdir(FixedLock(layout).c_str(), 0755) == 0;
         },
         SaveLockOutcome::NameTaken, SaveStop::Kind::EntryInTheWay, Named::FixedLock, EEXIST, false},
        {"a file of the user's with bytes in it",
         [](SteppingFileSystem&, const std::string& layout, std::string&) {
             // The temporary stream is destroyed at the end of this statement, which flushes and
             // closes the file before its size is read.
             std::ofstream(FixedLock(layout)) << "not a lock";
             return fs::file_size(FixedLock(layout)) != 0;
         },
         SaveLockOutcome::NameTaken, SaveStop::Kind::EntryInTheWay, Named::FixedLock, EEXIST, false},
        {"another user's file at the name",
         [](SteppingFileSystem&, const std::string& layout, std::string& why) {
             // Only the superuser may chown to another uid, so without it the case is skipped with
             // a reason rather than failed.
             if (::geteuid() != 0) {
                 why = "only the superuser may give a file to another user";
                 return false;
             }
             const std::string fixed = FixedLock(layout);
             // O_EXCL makes setup fail if anything already stands at the name, so the file at the
             // name is known to be the empty one made here.
             const int fd = ::open(fixed.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
             // The expected result is Held at a name of the lock's own, and after the case the
             // loop checks that this file still has the uid 65534 and is empty.
             return fd >= 0 && ::close(fd) == 0 && ::chown(fixed.c_str(), 65534, 65534) == 0;
         },
         SaveLockOutcome::Held, SaveStop::Kind::None, Named::Nothing, 0, true},
        {"refused by the folder",
         [](SteppingFileSystem& files, const std::string&, std::string&) {
             // EACCES from the lock step must come back as Refused, naming the folder, with no
             // change recorded.
             files.Refuse(SteppingFileSystem::Of(SaveStep::Lock, 1), EACCES);
             return true;
         },
         SaveLockOutcome::Refused, SaveStop::Kind::Refused, Named::Folder, EACCES, false},
        {"on a volume turned read-only",
         [](SteppingFileSystem& files, const std::string&, std::string&) {
             files.Refuse(SteppingFileSystem::Of(SaveStep::Lock, 1), EROFS);
             return true;
         },
         SaveLockOutcome::Refused, SaveStop::Kind::Refused, Named::Folder, EROFS, false},
        {"the folder is not there",
         [](SteppingFileSystem&, const std::string& layout, std::string&) {
             // Removing the layout's folder itself is the one case expected to give NoFolder with
             // ENOENT.
             return ::rmdir(GetFolderFromPath(layout).c_str()) == 0;
         },
         SaveLockOutcome::NoFolder, SaveStop::Kind::Refused, Named::Folder, ENOENT, false},
        // The way to the folder refused is no folder missing.
        {"the way to the folder out of descriptors",
         [](SteppingFileSystem& files, const std::string& layout, std::string&) {
             // EMFILE on the look at the folder must be reported as Refused, not NoFolder: only a
             // folder that is really missing gives NoFolder.
             files.Refuse(LookAt(GetFolderFromPath(layout)), EMFILE);
             return true;
         },
         SaveLockOutcome::Refused, SaveStop::Kind::Refused, Named::Folder, EMFILE, false},
        {"the way to the folder not to be searched",
         [](SteppingFileSystem& files, const std::string& layout, std::string&) {
             files.Refuse(LookAt(GetFolderFromPath(layout)), EACCES);
             return true;
         },
         SaveLockOutcome::Refused, SaveStop::Kind::Refused, Named::Folder, EACCES, false},
        {"the folder reached through another user's link",
         [](SteppingFileSystem&, const std::string& layout, std::string& why) {
             if (::geteuid() != 0) {
                 why = "only the superuser may give a link to another user";
                 return false;
             }
             const std::string folder = GetFolderFromPath(layout);
             const std::string real = folder + "-real";
             // Replaces the folder with a symlink to a sibling folder and gives the link to
             // another uid; lchown changes the link rather than its target.
             return ::mkdir(real.c_str(), 0755) == 0 && ::rmdir(folder.c_str()) == 0 &&
                    ::symlink(real.c_str(), folder.c_str()) == 0 &&
                    ::lchown(folder.c_str(), 65534, 65534) == 0;
         },
         SaveLockOutcome::Refused, SaveStop::Kind::EntryInTheWay, Named::Folder, EEXIST, false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        LockFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string layout = CombinePath(folder.path, "Layout.usd");
        SteppingFileSystem files;
        std::string why;
        if (!c.arrange(files, layout, why)) {
            // A skip must say why; setup that returns false with no reason fails the test.
            ASSERT_FALSE(why.empty()) << "the case could not be set up";
            std::cout << "[  SKIPPED ] case \"" << c.name << "\": " << why << "\n";
            continue;
        }
        {
            // Inner scope, so that place and lock are destroyed before the other user's entry is
            // checked and the folder is cleaned.
            HeldFolders place(files, folder.path);
            SaveLock lock(place);
            // The lock gets 30 ms to wait, within which a lock already held by another editor must
            // be reported.
            const SaveLockResult result = LockSave(lock, layout, std::chrono::milliseconds(30));
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(result.IsHeld(), lock.IsHeld());
            if (result.IsHeld()) {
                const std::string held = lock.Path();
                EXPECT_EQ(GetFolderFromPath(held), folder.path);
                // Any name other than the fixed one counts as the lock's own name, and only the
                // other-user-file case expects one.
                EXPECT_EQ(held != FixedLock(layout), c.ownName) << held;
                struct stat st;
                ASSERT_EQ(::lstat(held.c_str(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(st.st_uid, ::geteuid());
                // The 07777 mask keeps the setuid, setgid and sticky bits, so the mode must be
                // exactly 0644 with none of them set.
                EXPECT_EQ(st.st_mode & 07777, 0644u);
                // Releasing the lock must also remove its file.
                EXPECT_TRUE(lock.Release());
                EXPECT_FALSE(fs::exists(held));
            }

            // The reason the save's message names, and the result's own.
            const SaveStop stop = LockStop(result, layout);
            const std::string named = c.named == Named::Folder      ? folder.path
                                      : c.named == Named::FixedLock ? FixedLock(layout)
                                      : c.named == Named::Layout    ? layout
                                                                    : std::string();
            EXPECT_EQ(stop.Stopped(), !result.IsHeld());
            EXPECT_EQ(stop.kind, c.stop);
            EXPECT_EQ(stop.path, named);
            EXPECT_EQ(stop.error, c.error);
            // For a save already in progress, only the stop built by LockStop is compared, not the
            // result's own reason.
            if (c.outcome != SaveLockOutcome::HeldByAnotherSave) {
                EXPECT_EQ(result.why.kind, c.stop);
                EXPECT_EQ(result.why.path, named);
            }
            // Refused, or no folder to take it in: nothing changed.
            if (c.outcome == SaveLockOutcome::Refused || c.outcome == SaveLockOutcome::NoFolder) {
                EXPECT_TRUE(files.Changes().empty()) << files.Changes().front().Text();
            }
        }
        // Another user's entry is left as it was.
        if (c.ownName) {
            struct stat st;
            ASSERT_EQ(::lstat(FixedLock(layout).c_str(), &st), 0);
            // The other user's file keeps its owner and its zero size after the lock is taken and
            // released beside it.
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_size, 0);
        }
        // The other lock is dropped before the folders it was made with.
        other.reset();
        otherFolders.reset();
        std::error_code ignored;
        // Only the symlink case makes the -real folder beside the temporary one, outside what
        // LockFolder removes; in every other case this call finds nothing.
        fs::remove_all(folder.path + "-real", ignored);
    }
}
