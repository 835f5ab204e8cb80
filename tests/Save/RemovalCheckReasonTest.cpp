// The check that a folder set aside can be removed stops at the first look
// the system refuses, and names that look's own reason: a failing card (EIO),
// a short memory (ENOMEM) or a vanished volume (ENODEV) is never reported as
// "Permission denied". Each look of a clean check is refused in turn, with
// each of several errors.
#include "Save/HeldFolders.h"
#include "Save/SaveTargets.h"
#include "Save/support/SteppingFileSystem.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

SaveStop CheckWith(SteppingFileSystem& files, const std::string& root)
{
    HeldFolders place(files, root);
    return TreeMayBeRemoved(place, root + "/page", {"kept"});
}

TEST(RemovalCheckReason, EachRefusedLookStopsTheCheckWithItsOwnReason)
{
    ScratchFolder root;
    ASSERT_FALSE(root.Path().empty());
    root.Write("page/Image001.jpg", "picture");
    root.Write("page/THUMB.USF", "thumbnail");
    root.Write("page/Inner/deeper.bmp", "deeper");
    root.Write("page/kept/mine.txt", "the user's");

    // The looks of a check that goes through, each to be refused in turn.
    SteppingFileSystem files;
    ASSERT_FALSE(CheckWith(files, root.Path()).Stopped());
    std::vector<TakenStep> looks;
    for (const TakenStep& step : files.Steps())
        if (step.kind == SaveStep::CheckRemovable)
            looks.push_back(step);
    std::vector<std::string> calls;
    for (const TakenStep& look : looks)
        if (std::find(calls.begin(), calls.end(), look.call) == calls.end())
            calls.emplace_back(look.call);
    // The folder's status and its parent's, the rights on each folder, the
    // folder's opening and listing, and each entry's status.
    ASSERT_GE(looks.size(), 8u);
    for (const char* call : {"StatusAt", "AccessAt", "OpenFolderAt", "NamesIn"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call << " never looked";

    for (const TakenStep& look : looks)
        for (const int error : {EIO, ENOMEM, ENODEV}) {
            SCOPED_TRACE(std::string(look.call) + " " + look.path + " refused with " + std::strerror(error));
            SteppingFileSystem refusing;
            refusing.Refuse(
                [&](const TakenStep& step) {
                    return step.kind == SaveStep::CheckRemovable && step.ofKind == look.ofKind;
                },
                error);
            const SaveStop stop = CheckWith(refusing, root.Path());
            EXPECT_EQ(refusing.Refusals(), 1);
            ASSERT_TRUE(stop.Stopped());
            EXPECT_EQ(stop.kind, SaveStop::Kind::Refused);
            EXPECT_EQ(stop.error, error);
            // Named as the user knows it: the entry looked at, or the folder
            // whose rights were looked at.
            EXPECT_EQ(stop.path.rfind(root.Path(), 0), 0u) << stop.path;
            EXPECT_TRUE(stop.path == look.path || look.path.rfind(stop.path + "/", 0) == 0 ||
                        stop.path.rfind(look.path, 0) == 0)
                << stop.path;
        }
}

} // namespace
