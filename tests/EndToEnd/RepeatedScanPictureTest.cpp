// A layout whose photo was replaced by a progressive JPEG repeating a scan
// twenty thousand times opens with that photo dropped, as a damaged one is:
// its frame stays empty and the correction message names the layout and the
// photo as a picture that could not be read.
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "ImageProcessing/support/PhotoJpeg.h"
#include "Layout/InsertImageFrameItem.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kCorrectedText = 169;
constexpr int kPictureUnreadableText = 25;

using RepeatedScanPictureTest = ProgramTest;

TEST_F(RepeatedScanPictureTest, ALayoutNamingAPhotoThatRepeatsAScanOpensWithThePhotoDropped)
{
    const std::string photos = MakeDetailedPicture(ScratchFolder(), "photo", 300, 200, 5);
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.2, 0.2), OnPage(0.7, 0.5));
    ChooseWithModals(commands::kApplyImage, {ChoosePicture(photos)});
    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "scans");
    ASSERT_FALSE(path.empty());
    FinishProgram();

    std::string photo;
    for (const auto& entry : fs::directory_iterator(path.substr(0, path.size() - 4)))
        if (entry.path().filename().string().rfind("Image", 0) == 0)
            photo = entry.path().string();
    ASSERT_FALSE(photo.empty()) << "the layout keeps no photo beside it";
    std::string extension = fs::path(photo).extension().string();
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_EQ(extension, ".jpg") << "the photo is read as a JPEG file: " << photo;
    const std::vector<std::uint8_t> repeated = RepeatedScanJpeg(320, 240, 20000);
    ASSERT_FALSE(repeated.empty());
    {
        std::ofstream out(photo, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(repeated.data()),
                  static_cast<std::streamsize>(repeated.size()));
        ASSERT_TRUE(out.good());
    }

    ForgetMessages();
    StartProgram(path);
    EXPECT_EQ(Document().GetPathName(), path);
    const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames.front()->GetImageFileName().empty());
    EXPECT_EQ(Below(*this, kCorrectedText), path + "\n" + photo + "\n  " + FirstLine(kPictureUnreadableText))
        << AllMessages(*this);
    FinishProgram();
}

} // namespace
