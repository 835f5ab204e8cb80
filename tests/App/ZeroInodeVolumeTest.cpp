// On a volume whose driver gives every entry inode number 0 (some FUSE
// drivers do), the numbers tell no two entries apart: a folder without a
// save's mark is then known by nothing, never taken for another folder, and
// a file by its size and time; a marked folder by its token.
#include "App/support/FileKindsFakes.h"

#include "App/SaveFileSystem.h"
#include "Core/SameEntry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ZeroInodeFiles : public FailingSaveFileSystem
{
public:
    bool Status(const std::string& path, struct stat& status) override
    {
        if (!FailingSaveFileSystem::Status(path, status))
            return false;
        status.st_ino = 0;
        return true;
    }
};

TEST(ZeroInodeVolumeTest, NoEntryIsKnownByAnInodeOfZero)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    for (const char* name : {"Photos", "Other", ".page.save-AbCdEf"})
        fs::create_directory(root + "/" + name);
    std::ofstream(root + "/a.jpg") << "12345";
    std::ofstream(root + "/b.jpg") << "123456";
    const std::string token = MarkSaveFolder(root + "/.page.save-AbCdEf");
    ASSERT_FALSE(token.empty());

    for (const bool inodesKept : {true, false}) {
        SCOPED_TRACE(inodesKept ? "the volume's numbers recorded" : "no numbers recorded");
        ZeroInodeFiles files;
        files.inodesKept = inodesKept;
        const auto id = [&](const char* name, const std::string& mark = {}) {
            return IdentityOf(files, root + "/" + name, mark);
        };
        ASSERT_EQ(id("Photos").kind, EntryIdentity::Folder);
        EXPECT_EQ(id("Photos").inode, 0u);
        EXPECT_FALSE(IsSameEntry(id("Photos"), id("Other")));
        EXPECT_FALSE(IsSameEntry(id("Other"), id("Photos")));
        // Nothing tells an unmarked folder again, itself included.
        EXPECT_FALSE(IsSameEntry(id("Photos"), id("Photos")));
        EXPECT_FALSE(IsSameEntry(id(".page.save-AbCdEf", token), id("Photos", token)));
        EXPECT_TRUE(IsSameEntry(id(".page.save-AbCdEf", token), id(".page.save-AbCdEf", token)));
        EXPECT_TRUE(IsSameEntry(id("a.jpg"), id("a.jpg")));
        EXPECT_FALSE(IsSameEntry(id("a.jpg"), id("b.jpg")));
    }
}

} // namespace
