// A save again over a layout whose folder of pictures must be set aside first
// checks that the folder can be removed later. A look of that check that the
// system refuses (a failing card, short memory, a vanished volume) stops the
// save with the message that names the file and that look's own reason, and
// the previous save stays.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"
#include "Core/Path.h"
#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <string>
#include <vector>

namespace {

constexpr int kSaveFailedText = 23;

struct Saved
{
    std::string path;
    std::string folder;
};

// The layout saved once, then changed so that the next save writes anew.
Saved SavedOnceAndChanged(RealKindsFixture& f, const DocumentSaveKind& kind)
{
    Saved saved{f.Work() + kind.file, {}};
    saved.folder = GetFolderFromPath(saved.path);
    if (kind.camera)
        EXPECT_TRUE(f.Doc().NewDSCLayout(0));
    else
        f.MakePhotoPage();
    EXPECT_TRUE(f.Doc().OnSaveDocument(saved.path)) << MessagesText(f.base.recorder.messages);
    if (kind.camera)
        EXPECT_TRUE(f.Doc().NewDSCLayout(1));
    else
        ChangeThePhoto(f, 0xff0000);
    f.base.recorder.messages.clear();
    return saved;
}

TEST(SetAsideRefusalReason, EachRefusedLookOfTheRemovalCheckIsNamedWithItsOwnReason)
{
    int kindsChecked = 0;
    for (const DocumentSaveKind& kind : kDocumentSaveKinds) {
        SCOPED_TRACE(kind.name);
        // How many looks the check takes in a save that goes through.
        int looks = 0;
        {
            RealKindsFixture f;
            const Saved saved = SavedOnceAndChanged(f, kind);
            f.files.Reset();
            ASSERT_TRUE(f.Doc().OnSaveDocument(saved.path)) << MessagesText(f.base.recorder.messages);
            for (const TakenStep& step : f.files.Steps())
                looks += step.kind == SaveStep::CheckRemovable;
        }
        if (looks == 0)
            continue; // this kind sets no folder aside
        ++kindsChecked;
        // Every look with one error, the errors taken in turn, so that each
        // kind of look meets more than one (the save layer's own tests try
        // every error at every look).
        for (int look = 1; look <= looks; ++look) {
            const int errors[] = {EIO, ENOMEM, ENODEV};
            const int error = errors[(look + kindsChecked) % 3];
            SCOPED_TRACE("look " + std::to_string(look) + " refused with " + SystemErrorText(error));
            RealKindsFixture f;
            const Saved saved = SavedOnceAndChanged(f, kind);
            const SavedContent before = Digest(ReadTree(saved.folder));
            f.files.Refuse(SteppingFileSystem::Of(SaveStep::CheckRemovable, look), error);
            EXPECT_FALSE(f.Doc().OnSaveDocument(saved.path));
            ASSERT_EQ(f.files.Refusals(), 1);
            ASSERT_EQ(f.base.MessageIds(), std::vector<int>{kSaveFailedText})
                << MessagesText(f.base.recorder.messages);
            const QString text = f.base.recorder.messages.front().text;
            EXPECT_TRUE(text.contains(QString::fromStdString(saved.path))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromStdString(SystemErrorText(error)))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromStdString(SystemErrorText(EACCES))))
                << text.toStdString();
            EXPECT_EQ(Digest(ReadTree(saved.folder)), before);
        }
    }
    EXPECT_GE(kindsChecked, 2) << "the layouts with a folder of pictures set it aside";
}

} // namespace
