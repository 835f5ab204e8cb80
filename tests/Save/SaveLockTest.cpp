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

struct LockFolder
{
    LockFolder()
    {
        std::string pattern = testing::TempDir() + "save-lock-XXXXXX";
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~LockFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

struct LockCase
{
    const char* name;
    // Puts what stands at the lock's name before the save asks; false to
    // skip the case (then `why` says why).
    std::function<bool(SteppingFileSystem& files, const std::string& layout, std::string& why)> arrange;
    SaveLockOutcome outcome;
    int error;
    // Held at a name of the user's own beside the fixed one.
    bool ownName;
};

std::string FixedLock(const std::string& layout)
{
    return CombinePath(GetFolderFromPath(layout), SaveLockName(layout));
}

bool Nothing(SteppingFileSystem&, const std::string&, std::string&)
{
    return true;
}

} // namespace

TEST(SaveLockTest, OutcomeByWhatStandsAtTheLocksName)
{
    // Another editor's lock: folders of its own, as a second editor has,
    // and an open file description locked on the file.
    std::unique_ptr<HeldFolders> otherFolders;
    std::unique_ptr<SaveLock> other;
    const LockCase cases[] = {
        {"free", Nothing, SaveLockOutcome::Held, 0, false},
        {"held by another editor",
         [&](SteppingFileSystem& files, const std::string& layout, std::string&) {
             otherFolders = std::make_unique<HeldFolders>(files, GetFolderFromPath(layout));
             other = std::make_unique<SaveLock>(*otherFolders);
             return LockSave(*other, layout, {}).IsHeld();
         },
         SaveLockOutcome::HeldByAnotherSave, 0, false},
        {"a folder of the user's at the name",
         [](SteppingFileSystem&, const std::string& layout, std::string&) {
             return ::mkdir(FixedLock(layout).c_str(), 0755) == 0;
         },
         SaveLockOutcome::NameTaken, 0, false},
        {"a file of the user's with bytes in it",
         [](SteppingFileSystem&, const std::string& layout, std::string&) {
             std::ofstream(FixedLock(layout)) << "not a lock";
             return fs::file_size(FixedLock(layout)) != 0;
         },
         SaveLockOutcome::NameTaken, 0, false},
        {"another user's file at the name",
         [](SteppingFileSystem&, const std::string& layout, std::string& why) {
             if (::geteuid() != 0) {
                 why = "only the superuser may give a file to another user";
                 return false;
             }
             const std::string fixed = FixedLock(layout);
             const int fd = ::open(fixed.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
             return fd >= 0 && ::close(fd) == 0 && ::chown(fixed.c_str(), 65534, 65534) == 0;
         },
         SaveLockOutcome::Held, 0, true},
        {"refused by the folder",
         [](SteppingFileSystem& files, const std::string&, std::string&) {
             files.Refuse(SteppingFileSystem::Of(SaveStep::Lock, 1), EACCES);
             return true;
         },
         SaveLockOutcome::Refused, EACCES, false},
        {"on a volume turned read-only",
         [](SteppingFileSystem& files, const std::string&, std::string&) {
             files.Refuse(SteppingFileSystem::Of(SaveStep::Lock, 1), EROFS);
             return true;
         },
         SaveLockOutcome::Refused, EROFS, false},
        {"the folder is not there",
         [](SteppingFileSystem&, const std::string& layout, std::string&) {
             return ::rmdir(GetFolderFromPath(layout).c_str()) == 0;
         },
         SaveLockOutcome::Refused, ENOENT, false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        LockFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string layout = CombinePath(folder.path, "Layout.usd");
        SteppingFileSystem files;
        std::string why;
        if (!c.arrange(files, layout, why)) {
            ASSERT_FALSE(why.empty()) << "the case could not be set up";
            std::cout << "[  SKIPPED ] case \"" << c.name << "\": " << why << "\n";
            continue;
        }
        {
            HeldFolders place(files, folder.path);
            SaveLock lock(place);
            const SaveLockResult result = LockSave(lock, layout, std::chrono::milliseconds(30));
            EXPECT_EQ(result.outcome, c.outcome);
            EXPECT_EQ(result.IsHeld(), lock.IsHeld());
            if (c.outcome == SaveLockOutcome::Refused) {
                EXPECT_EQ(result.error, c.error);
                EXPECT_EQ(result.path, folder.path);
            }
            if (c.outcome == SaveLockOutcome::NameTaken) {
                EXPECT_EQ(result.path, FixedLock(layout));
            }
            if (result.IsHeld()) {
                const std::string held = lock.Path();
                EXPECT_EQ(GetFolderFromPath(held), folder.path);
                EXPECT_EQ(held != FixedLock(layout), c.ownName) << held;
                struct stat st;
                ASSERT_EQ(::lstat(held.c_str(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(st.st_uid, ::geteuid());
                EXPECT_EQ(st.st_mode & 07777, 0644u);
                EXPECT_TRUE(lock.Release());
                EXPECT_FALSE(fs::exists(held));
            }

            // The reason the save's message names.
            const SaveStop stop = LockStop(result, layout);
            const auto pathOf = [&](SaveStop::Kind kind) {
                return stop.kind == kind ? stop.path : std::string();
            };
            EXPECT_EQ(pathOf(SaveStop::Kind::SaveInProgress),
                      c.outcome == SaveLockOutcome::HeldByAnotherSave ? layout : std::string());
            EXPECT_EQ(pathOf(SaveStop::Kind::EntryInTheWay),
                      c.outcome == SaveLockOutcome::NameTaken ? FixedLock(layout) : std::string());
            EXPECT_EQ(stop.Stopped(), !result.IsHeld());
            if (c.outcome == SaveLockOutcome::Refused) {
                EXPECT_EQ(pathOf(SaveStop::Kind::Refused), folder.path);
                EXPECT_EQ(stop.error, c.error);
            }
        }
        // Another user's entry is left as it was.
        if (c.ownName) {
            struct stat st;
            ASSERT_EQ(::lstat(FixedLock(layout).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_size, 0);
        }
        other.reset();
        otherFolders.reset();
    }
}
