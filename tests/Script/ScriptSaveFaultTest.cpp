/*
 * Checks that saving a layout script and an editor document replaces the old file whole or not at
 * all. SteppingFileSystem makes one step of the save fail in turn: the open, a write midway, the
 * sync or the rename. After each failure the earlier file must be there byte for byte, and the
 * folder must hold no new names. A save that succeeds must match its golden file, keep the file's
 * 0640 mode and leave only that one file in the folder.
 */
#include "Script/UDLScript.h"
#include "Script/ZAVScript.h"

#include "Platform/support/FolderNames.h"
#include "Save/support/SteppingFileSystem.h"
#include "Script/support/ScriptFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each entry pairs a save call with the file name it writes to and the fixture it must produce.
struct ScriptSave
{
    const char* what;
    const char* file;
    std::function<int(const std::string&)> write;
    const char* golden; // what a successful save writes
};

const ScriptSave kSaves[] = {
    {"layout script", "a.usd", [](const std::string& path) { return CUDLScript().Write(path); },
     "default-header.usd"},
    {"editor document", "a.zvd",
     [](const std::string& path) {
         CZAVScript document;
         document.SetDrawRecords({});
         return document.Write(path);
     },
     "plain.zvd"},
};

const WriteFault kFaults[] = {WriteFault::Open, WriteFault::MiddleWrite, WriteFault::Sync,
                              WriteFault::Rename};

TEST(ScriptSaveFault, AFailingStepKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    // Its CRLF line ends and bytes above 0x7F make the byte comparison fail if the file is
    // rewritten in any way.
    const std::string previous = "[HEADER]\r\nHdTitle=\"the previous good save\"\r\n; \x82\xA0\r\n";
    for (const ScriptSave& save : kSaves)
        for (const WriteFault fault : kFaults) {
            SCOPED_TRACE(std::string(save.what) + ", fault at " + WriteFaultName(fault));
            TempFolder folder;
            const std::string path = folder.File(save.file);
            WriteBytes(path, previous);
            const auto before = FolderNames(folder.Path());
            SteppingFileSystem calls;
            calls.FailWrite(fault);
            EXPECT_EQ(save.write(path), 0);
            // Shows that the fault was really hit; without this check a save that never reached
            // the failing step would still pass.
            EXPECT_GE(calls.Refusals(), 1);
            EXPECT_EQ(ReadBytes(path), previous);
            EXPECT_EQ(FolderNames(folder.Path()), before);
        }
}

TEST(ScriptSaveFault, ASuccessfulSaveReplacesTheFileAndKeepsItsPermissions)
{
    for (const ScriptSave& save : kSaves) {
        SCOPED_TRACE(save.what);
        TempFolder folder;
        const std::string path = folder.File(save.file);
        // A save that wrote over the file in place without shortening it would leave a tail of
        // these bytes, and the golden comparison would then fail.
        WriteBytes(path, std::string(5000, 'o')); // longer than the new contents
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        ASSERT_EQ(save.write(path), 1);
        EXPECT_EQ(ReadBytes(path), ReadBytes(FixturePath(save.golden)));
        EXPECT_EQ(FileMode(path), 0640u);
        EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{save.file});
    }
}

} // namespace
