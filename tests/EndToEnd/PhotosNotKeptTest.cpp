// A layout whose frames hold photos, saved as a kind that keeps none of them
// (the layout script, the packaged frame file), is written only when the user
// says so: Cancel writes nothing and leaves the layout modified, Save writes it.
#include "App/MainFrame.h"
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "Layout/InsertImageFrameItem.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

constexpr int kPhotosNotKeptText = 3471;

struct KindCase
{
    SaveTarget target;
    const char* name;
    const char* extension;
};

class PhotosNotKeptTest : public ProgramTest
{
protected:
    // The program started on a postcard whose one photo frame holds a photo.
    void StartWithAPhoto()
    {
        const std::string photos = MakeDetailedPicture(ScratchFolder(), "photo", 300, 200, 5);
        StartProgram();
        NewPostcardLayout(*this);
        Choose(commands::kInsertFrameTool);
        Drag(OnPage(0.15, 0.1), OnPage(0.8, 0.45));
        ChooseWithModals(commands::kApplyImage, {ChoosePicture(photos)});
        const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_FALSE(frames.front()->GetImageFileName().empty());
    }
};

class PhotosNotKeptKindTest : public PhotosNotKeptTest, public ::testing::WithParamInterface<KindCase>
{
};

// The entries of the folder that the save would have written into, by name.
QStringList Entries(const std::string& folder)
{
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

TEST_P(PhotosNotKeptKindTest, TheSaveAsksFirstAndCancelWritesNothing)
{
    const KindCase kind = GetParam();
    StartWithAPhoto();
    SetLayoutInformation(*this, QStringLiteral("Photos"), QStringLiteral("Kim"), QStringLiteral("frames"));
    ASSERT_TRUE(Document().IsModified());

    // Cancel: the question was the last window; nothing was written.
    PlannedSave cancelled = PlanSave(*this, kind.target, kind.name);
    ASSERT_FALSE(cancelled.handlers.empty());
    const auto asked = std::make_shared<QString>();
    cancelled.handlers.back() = [asked](QWidget& modal) {
        Shot(QStringLiteral("photos-not-kept-question"));
        AnswerPhotosQuestion(false, asked)(modal);
    };
    ChooseWithModals(commands::kSaveAsRegister, cancelled.handlers);
    const std::string target = *cancelled.path;
    ASSERT_FALSE(target.empty());
    EXPECT_TRUE(asked->startsWith(ShippedCaption(kPhotosNotKeptText))) << asked->toStdString();
    EXPECT_TRUE(asked->endsWith(QString::fromStdString(target))) << asked->toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target))) << target;
    const std::string folder = QFileInfo(QString::fromStdString(target)).absolutePath().toStdString();
    EXPECT_FALSE(Entries(folder).join(' ').contains(QString::fromLatin1(kind.name)))
        << Entries(folder).join(' ').toStdString();
    EXPECT_TRUE(Document().IsModified());
    EXPECT_TRUE(Frame().isWindowModified()) << "the title lost its *";
    EXPECT_NE(Document().GetPathName(), target);

    // Save: written, and the layout is saved.
    const std::string saved = SaveLayout(*this, kind.target, kind.name);
    ASSERT_EQ(saved, target);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(saved)).isFile());
    EXPECT_TRUE(QString::fromStdString(saved).endsWith(QString::fromLatin1(kind.extension)));
    EXPECT_FALSE(Document().IsModified());
    EXPECT_FALSE(Frame().isWindowModified());
}

// The editor's own document keeps the photos: nothing is asked.
TEST_F(PhotosNotKeptTest, TheEditorsDocumentKeepsThePhotosAndAsksNothing)
{
    StartWithAPhoto();
    // SaveLayout's handlers end with the file dialog; a question would be a window too many.
    const std::string saved = SaveLayout(*this, SaveTarget::EditorDocument, "kept");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(saved)).isFile());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhotosNotKeptKindTest,
                         ::testing::Values(KindCase{SaveTarget::SharedLayoutFolder, "shared", ".usd"},
                                           KindCase{SaveTarget::PackagedFrame, "pack", ".fdp"}));

} // namespace
