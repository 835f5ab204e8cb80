// On a volume whose driver gives every entry inode number 0 (some FUSE
// drivers do), the numbers tell no two entries apart: a marked folder is
// known by its token, a file by its size and time, and an entry recorded
// with a number is never taken for one the volume now shows without.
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
    bool StatusOf(const SaveEntry& entry, struct stat& status) override
    {
        if (!FailingSaveFileSystem::StatusOf(entry, status))
            return false;
        status.st_ino = 0;
        return true;
    }
};

TEST(ZeroInodeVolumeTest, AnEntryIsKnownByItsMarkOrItsSizeAndTimeAndNeverByAnInodeOfZero)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    for (const char* name : {"Photos", ".page.save-AbCdEf", ".page.save-GhIjKl"})
        fs::create_directory(root + "/" + name);
    std::ofstream(root + "/a.jpg") << "12345";
    std::ofstream(root + "/b.jpg") << "123456";
    const std::string token = MarkSaveFolder(root + "/.page.save-AbCdEf");
    const std::string other = MarkSaveFolder(root + "/.page.save-GhIjKl");
    ASSERT_FALSE(token.empty());
    ASSERT_FALSE(other.empty());

    FailingSaveFileSystem numbered;
    ZeroInodeFiles zero;
    const auto id = [&](ISaveFileSystem& files, const char* name, const std::string& mark = {}) {
        return IdentityOf(files, root + "/" + name, mark);
    };
    ASSERT_EQ(id(zero, "Photos").kind, EntryIdentity::Folder);
    EXPECT_EQ(id(zero, "Photos").inode, 0u);
    EXPECT_TRUE(IsSameEntry(id(zero, ".page.save-AbCdEf", token), id(zero, ".page.save-AbCdEf", token)));
    EXPECT_FALSE(IsSameEntry(id(zero, ".page.save-AbCdEf", token), id(zero, "Photos", token)));
    EXPECT_FALSE(IsSameEntry(id(zero, ".page.save-AbCdEf"), id(zero, ".page.save-GhIjKl")));
    EXPECT_TRUE(IsSameEntry(id(zero, "a.jpg"), id(zero, "a.jpg")));
    EXPECT_FALSE(IsSameEntry(id(zero, "a.jpg"), id(zero, "b.jpg")));
    // Recorded with the volume's numbers, seen as the volume shows 0.
    for (const char* name : {"Photos", "a.jpg"}) {
        EXPECT_TRUE(IsSameEntry(id(numbered, name), id(numbered, name))) << name;
        EXPECT_FALSE(IsSameEntry(id(numbered, name), id(zero, name))) << name;
        EXPECT_FALSE(IsSameEntry(id(zero, name), id(numbered, name))) << name;
    }
}

} // namespace
