// What a save keeps beside a layout while it works is the user's alone: the
// journal, which holds the tokens only the save may know, the marks, and the
// folders it works in; a staging folder takes the mode the umask gives only
// as it is swapped in.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "Core/Path.h"
#include "Save/SaveJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(SaveFolderPrivacyTest, TheJournalMarksAndWorkFoldersOfASaveCutOffAfterItsJournalAreTheUsersAlone)
{
    for (const SaveKind& kind : kSaveKinds) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        f.MakePhotoPage();
        // A umask that would give others every right.
        const ScopedUmask umask(0);
        const std::string folder = f.Work() + "/lay";
        fs::create_directories(folder);
        const std::string path = folder + "/page" + kind.extension;
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        ChangeThePhoto(f);
        // The steps of a whole save, then the same save cut off right after
        // its journal was placed.
        f.files.Reset();
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        const std::string journal = SaveJournalPath(path);
        const std::vector<TakenStep> steps = f.files.Steps();
        const auto placed = std::find_if(steps.begin(), steps.end(), [&](const TakenStep& step) {
            return step.kind == SaveStep::PlaceJournal && step.to == journal;
        });
        ASSERT_NE(placed, steps.end());
        ChangeThePhoto(f, 0x00ffff);
        f.files.StopAfterChanges(placed->change + 1);
        kind.save(f.Doc(), path);
        EXPECT_TRUE(f.files.Crashed());
        f.files.Reset();

        ASSERT_TRUE(fs::exists(journal));
        EXPECT_EQ(ModeOf(journal), 0600u);
        int marks = 0;
        int folders = 0;
        for (const std::string& name : NamesIn(folder)) {
            const std::string entry = folder + "/" + name;
            if (!name.starts_with(".") || !fs::is_directory(entry))
                continue;
            ++folders;
            // The staged folder took its mode before the journal named it.
            const bool staged = name.find(".save-") != std::string::npos && !name.starts_with("..");
            EXPECT_EQ(ModeOf(entry), staged ? 0777u : 0700u) << name;
            for (const std::string& inner : NamesIn(entry))
                if (inner.starts_with(".zav-save-")) {
                    ++marks;
                    EXPECT_EQ(ModeOf(entry + "/" + inner), 0600u) << name;
                }
        }
        // The staging folder and the two set-aside folders, each marked.
        EXPECT_GE(folders, 3);
        EXPECT_EQ(marks, folders);

        // Completed, the new layout's folder has the mode the umask gives.
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path));
        EXPECT_EQ(ModeOf(CZAVEditorDoc::StripExtension(path)), 0777u);
    }
}

} // namespace
