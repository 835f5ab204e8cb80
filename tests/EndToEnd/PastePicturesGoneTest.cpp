// The clipboard outlives the program (every desktop's clipboard manager keeps
// it), but the picture files its block names went with the program's
// temporary folder: a paste in the next program says the file is not found
// and pastes nothing, rather than the bare "an error occurred".
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/InsertImageFrameItem.h"

namespace {

constexpr int kEditCopy = 57634;
constexpr int kEditPaste = 57637;
constexpr int kGeneralErrorText = 24;
constexpr int kFileNotFoundText = 150;

using PastePicturesGoneTest = ProgramTest;

TEST_F(PastePicturesGoneTest, APasteWhosePicturesWentWithTheLastProgramSaysTheFileIsNotFound)
{
    const std::string photos = MakeDetailedPicture(ScratchFolder(), "photo", 300, 200, 5);
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.2, 0.2), OnPage(0.7, 0.5));
    ChooseWithModals(commands::kApplyImage, {ChoosePicture(photos)});
    const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_FALSE(frames.front()->GetImageFileName().empty());
    Choose(kEditCopy);

    // Within the same program the copy pastes with its picture.
    ForgetMessages();
    Choose(kEditPaste);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 2u);
    EXPECT_FALSE(ItemsOf<CInsertImageFrameItem>(Layout()).front()->GetImageFileName().empty());

    // The program ends (its temporary folder with it) and starts again.
    FinishProgram();
    StartProgram();
    NewPostcardLayout(*this);
    ForgetMessages();
    Choose(kEditPaste);
    EXPECT_TRUE(SawMessage(kFileNotFoundText));
    EXPECT_FALSE(SawMessage(kGeneralErrorText));
    EXPECT_TRUE(ItemsOf<CInsertImageFrameItem>(Layout()).empty());
    EXPECT_FALSE(Document().IsModified());
}

} // namespace
