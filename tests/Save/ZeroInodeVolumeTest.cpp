// On a volume whose driver gives every entry inode number 0 (some FUSE
// drivers do), the numbers tell no two entries apart: a marked folder is
// known by its token, also while the save holds it open, a file by its size
// and time, and an entry recorded with a number is never taken for one the
// volume now shows without.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"

#include "App/DocumentFileKinds.h"
#include "Core/SameEntry.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveIdentity.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Inode 0 in every look, by a name or through a handle, as such a driver
// answers them all; its change times in whole seconds, as many give them, so
// that entries changed together share theirs whatever the clock's tick.
class ZeroInodeFiles : public FailingSaveFileSystem
{
public:
    int StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status) override
    {
        if (const int error = FailingSaveFileSystem::StatusAt(step, entry, status); error != 0)
            return error;
        status.st_ino = 0;
        status.st_ctim.tv_nsec = 0;
        return 0;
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
    const std::string token = MarkSaveFolder(SystemSaveFileSystem(), root + "/.page.save-AbCdEf");
    const std::string other = MarkSaveFolder(SystemSaveFileSystem(), root + "/.page.save-GhIjKl");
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
    // A folder of the save's held open, at a name: known by its mark, since
    // the folders marked together show one change time.
    HeldFolders place(zero, root);
    const UniqueFd held = place.OpenFolder(root + "/.page.save-AbCdEf");
    ASSERT_TRUE(held.IsOpen());
    EXPECT_TRUE(IsHeldEntryAt(place, held.Get(), root + "/.page.save-AbCdEf", token));
    for (const char* name : {".page.save-GhIjKl", "Photos", "a.jpg"})
        EXPECT_FALSE(IsHeldEntryAt(place, held.Get(), root + "/" + name, token)) << name;
}

// A layout saved on such a volume, and its save cut off right after the
// previous companion folder went into its set-aside folder.
class ZeroInodeSaveTest : public ::testing::Test
{
protected:
    ZeroInodeSaveTest() : kinds(MakeFramePackageKit, files)
    {
        f.MakePhotoPage();
        EXPECT_EQ(kinds.SaveZvdDocument(f.Doc(), path), 0);
        previous = ReadTree(folder);
        fs::copy(folder, pristine, fs::copy_options::recursive);
        ChangeThePhoto(f);
        // The whole save once, for its steps and what it leaves.
        files.StopAfterChanges(-1);
        EXPECT_EQ(kinds.SaveZvdDocument(f.Doc(), path), 0);
        const std::vector<TakenStep> steps = files.Steps();
        saved = ReadTree(folder);
        const auto setAside = std::find_if(steps.begin(), steps.end(), [&](const TakenStep& step) {
            return step.kind == SaveStep::SetAside && step.path == folder + "/page";
        });
        EXPECT_NE(setAside, steps.end());
        m_setAside = setAside != steps.end() ? setAside->change : 0;
    }

    // The previous save back on the volume, and the new one cut off after
    // the previous companion folder was set aside: the set-aside folder.
    std::string CutOffAfterTheSetAside()
    {
        fs::remove_all(folder);
        fs::copy(pristine, folder, fs::copy_options::recursive);
        files.StopAfterChanges(m_setAside);
        kinds.SaveZvdDocument(f.Doc(), path);
        EXPECT_TRUE(files.Crashed());
        files.StopAfterChanges(-1);
        for (const std::string& name : NamesIn(folder))
            if (name.starts_with(".page.old-") && fs::is_directory(folder + "/" + name + "/page"))
                return folder + "/" + name;
        ADD_FAILURE() << "no previous companion folder set aside";
        return {};
    }

    RealKindsFixture f;
    ZeroInodeFiles files;
    DocumentFileKinds kinds;
    const std::string folder = f.Work() + "/card";
    const std::string path = folder + "/page.zvd";
    const std::string pristine = f.Work() + "/pristine";
    SavedContent previous;
    SavedContent saved;

private:
    int m_setAside = 0;
};

TEST_F(ZeroInodeSaveTest, ASaveCutOffAfterThePreviousFolderWasSetAsideOpensAsThePreviousOrTheNewOne)
{
    ASSERT_FALSE(CutOffAfterTheSetAside().empty());
    kinds.RecoverInterruptedSave(path);
    const SavedContent content = ReadTree(folder);
    EXPECT_TRUE(content == previous || content == saved);
    EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
    RealKindsFixture reader;
    EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
    EXPECT_TRUE(reader.base.recorder.messages.empty());
}

TEST_F(ZeroInodeSaveTest, AnUnmarkedFolderOfTheUsersWhereThePreviousFolderWasSetAsideIsNeverTakenForIt)
{
    // The user cleared the save's hidden folders away and keeps a folder of
    // their own under the set-aside folder's name, holding one of the same
    // name as the previous folder: nothing tells it from that on this volume
    // but the mark it lacks.
    const std::string aside = CutOffAfterTheSetAside();
    ASSERT_FALSE(aside.empty());
    for (const std::string& name : NamesIn(folder))
        if (name.starts_with(".page.save-") || name.starts_with(".page.old-"))
            fs::remove_all(folder + "/" + name);
    fs::create_directories(aside + "/page");
    std::ofstream(aside + "/page/photo.jpg") << "the user's photo";

    kinds.RecoverInterruptedSave(path);
    EXPECT_EQ(ReadFileBytes(aside + "/page/photo.jpg"), "the user's photo");
    EXPECT_FALSE(fs::exists(folder + "/page"));
}

} // namespace
