#include "Platform/SystemRefusal.h"
#include "Platform/FileSystem.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(SystemRefusal, ANoteIsTakenOnceAndOnlyByItsOwnThread)
{
    TakeSystemRefusal();
    NoteSystemRefusal("/a/b", EROFS);
    std::thread other([] {
        // A worker neither sees nor clears the user-interface thread's note,
        // and its own stays with it.
        EXPECT_TRUE(TakeSystemRefusal().Empty());
        NoteSystemRefusal("/worker", ENOSPC);
    });
    other.join();
    const SystemRefusal taken = TakeSystemRefusal();
    EXPECT_EQ(taken.path, "/a/b");
    EXPECT_EQ(taken.error, EROFS);
    EXPECT_TRUE(TakeSystemRefusal().Empty());
}

TEST(SystemRefusal, AnEntryReachedThroughAFoldersHandleIsNamedByTheFoldersPath)
{
    const ScratchFolder scratch;
    const int folder = ::open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const std::string handle = "/proc/self/fd/" + std::to_string(folder);
    TakeSystemRefusal();
    NoteSystemRefusal(handle + "/.pictures", ENOSPC);
    EXPECT_EQ(TakeSystemRefusal().path, scratch.Path() + "/.pictures");
    NoteSystemRefusal(handle, EACCES);
    EXPECT_EQ(TakeSystemRefusal().path, scratch.Path());
    ::close(folder);
}

TEST(SystemRefusal, TheReasonIsTheSystemsOwnText)
{
    EXPECT_EQ(SystemErrorText(0), "");
    EXPECT_EQ(SystemErrorText(ENOSPC), std::strerror(ENOSPC));
    EXPECT_FALSE(SystemErrorText(EROFS).empty());
}

// A folder that cannot be made names the folder it was to be made in, with
// the reason; a name already taken is the caller's to handle and noted not.
TEST(SystemRefusal, AFolderThatCannotBeMadeNamesItsParentAndWhy)
{
    ScratchFolder scratch;
    TakeSystemRefusal();
    EXPECT_FALSE(MakeFolder(scratch / "missing/inner"));
    const SystemRefusal missing = TakeSystemRefusal();
    EXPECT_EQ(missing.path, scratch / "missing");
    EXPECT_EQ(missing.error, ENOENT);

    ASSERT_TRUE(MakeFolder(scratch / "taken"));
    EXPECT_FALSE(MakeFolder(scratch / "taken"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(TakeSystemRefusal().Empty());
}

} // namespace
