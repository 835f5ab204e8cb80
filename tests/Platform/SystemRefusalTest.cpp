#include "Platform/SystemRefusal.h"
#include "Platform/FileSystem.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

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
