// The one entry of the save layer as a document calls it, on a package save
// (one file and a work folder of the program's): what the save reports for
// each way it ends, what it leaves on the disk, and that the document's end
// of it runs once the save holds the lock and before it gives the lock back.
#include "Save/support/SteppingFileSystem.h"

#include "Core/Path.h"
#include "Platform/SaveNames.h"
#include "Save/HeldFolders.h"
#include "Save/LayoutSave.h"
#include "Save/SaveLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct SaveFolder
{
    SaveFolder()
    {
        std::string pattern = testing::TempDir() + "save-entry-XXXXXX";
        path = ::mkdtemp(pattern.data()) ? fs::canonical(pattern).string() : std::string();
    }
    ~SaveFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

enum class Stop { None, WriterRefuses, WriterThrows, PrepareThrows, LockHeld };

struct EndCase
{
    const char* name;
    Stop stop;
    bool saved;
    // The code the result carries: what the document's hook threw.
    int code;
    bool writerRuns;
    // Whether the document's end runs: only for a save that took the lock.
    bool ends;
};

} // namespace

TEST(SaveEntryTest, TheResultTheDiskAndTheDocumentsEndByHowTheSaveStops)
{
    constexpr int kRefused = 2;
    const EndCase cases[] = {
        {"written", Stop::None, true, 0, true, true},
        {"the writer refuses", Stop::WriterRefuses, false, 0, true, true},
        {"the writer stops it with its code", Stop::WriterThrows, false, kRefused, true, true},
        {"the preparation stops it with its code", Stop::PrepareThrows, false, kRefused, false, true},
        {"another editor holds the lock", Stop::LockHeld, false, 0, false, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string layout = CombinePath(folder.path, "Layout.fdp");
        const std::string work = CombinePath(folder.path, "work");
        const std::string decode = CombinePath(folder.path, "decode");
        Write(layout, "previous package");
        ASSERT_TRUE(fs::create_directory(decode));
        Write(CombinePath(decode, "inner.usd"), "previous inner layout");

        SteppingFileSystem files;
        std::unique_ptr<HeldFolders> otherFolders;
        std::unique_ptr<SaveLock> other;
        if (c.stop == Stop::LockHeld) {
            otherFolders = std::make_unique<HeldFolders>(files, folder.path);
            other = std::make_unique<SaveLock>(*otherFolders);
            ASSERT_TRUE(LockSave(*other, layout, {}).IsHeld());
        }
        bool writerRan = false;
        int ends = 0;
        bool endedBeforeUnlock = false;

        LayoutSave save;
        save.kind = LayoutSaveKind::Package;
        save.savedPath = layout;
        save.start.lockWait = std::chrono::milliseconds(20);
        save.workFolder = work;
        save.prepare = [&] {
            if (c.stop == Stop::PrepareThrows)
                throw kRefused;
            Write(CombinePath(work, "inner.usd"), "new inner layout");
        };
        LayoutSaveEntry package;
        package.path = layout;
        package.write = [&](const StagedWrite& staged) {
            writerRan = true;
            if (c.stop == Stop::WriterThrows)
                throw kRefused;
            Write(staged.path, "new package");
            return c.stop != Stop::WriterRefuses;
        };
        save.entries = {package};
        save.workSwaps = {{work, decode}};
        save.end = [&] {
            ++ends;
            endedBeforeUnlock = files.PathsOf(SaveStep::Unlock).empty();
        };

        const LayoutSaveResult result = SaveLayout(files, save);
        // For the message, which names the layout another editor saves.
        EXPECT_EQ(result.stop.kind == SaveStop::Kind::SaveInProgress ? result.stop.path : std::string(),
                  c.stop == Stop::LockHeld ? layout : std::string());
        EXPECT_EQ(result.saved, c.saved);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.placedIn, c.saved);
        EXPECT_EQ(writerRan, c.writerRuns);
        EXPECT_EQ(ends, c.ends ? 1 : 0);
        EXPECT_TRUE(!c.ends || endedBeforeUnlock);

        // The new package and inner layout together, or the previous ones;
        // the staging and the work folder gone either way.
        EXPECT_EQ(Read(layout), c.saved ? "new package" : "previous package");
        EXPECT_EQ(Read(CombinePath(decode, "inner.usd")),
                  c.saved ? "new inner layout" : "previous inner layout");
        std::set<std::string> expected{"Layout.fdp", "decode"};
        if (c.stop == Stop::LockHeld)
            expected.insert(SaveLockName(layout));
        EXPECT_EQ(NamesIn(folder.path), expected);
        // What the document records is the package as it now stands.
        if (c.saved) {
            ASSERT_EQ(result.placed.size(), 1u);
            const auto placed = result.placed.find(layout);
            ASSERT_NE(placed, result.placed.end());
            struct stat now;
            ASSERT_EQ(::stat(layout.c_str(), &now), 0);
            EXPECT_EQ(placed->second.kind, EntryIdentity::File);
            EXPECT_EQ(placed->second.inode, static_cast<std::uint64_t>(now.st_ino));
        } else {
            EXPECT_TRUE(result.placed.empty());
        }
    }
}
