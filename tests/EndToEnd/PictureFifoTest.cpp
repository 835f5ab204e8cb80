// A layout whose picture's name holds a FIFO (the user's own, or a whole
// companion folder of FIFOs put in its place) opens at once instead of
// waiting for good for a writer: the photo's frame stays empty and the
// correction message names the layout and that picture as one that could not
// be read; a background that cannot be read refuses the layout, as a damaged
// one does.
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/ImageFrameItem.h"
#include "support/HangWatchdog.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kCorrectedText = 169;
constexpr int kPictureUnreadableText = 25;

void MakeFifo(const std::string& path)
{
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

using PictureFifoTest = ProgramTest;

TEST_F(PictureFifoTest, ALayoutWhosePictureIsAFifoOpensAtOnceNamingThatPicture)
{
    struct Case
    {
        const char* what;
        SaveTarget target;
        // Every file of the companion folder becomes a FIFO, and one more is
        // added; else only the photo.
        bool wholeFolder;
    } cases[] = {
        {"the photo of an editor document", SaveTarget::EditorDocument, false},
        {"a companion folder of FIFOs, editor document", SaveTarget::EditorDocument, true},
        {"a companion folder of FIFOs, shared layout", SaveTarget::SharedLayoutFolder, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "photo" + std::to_string(round);
        const std::string pictures = MakeDetailedPicture(ScratchFolder(), name, 300, 200, 5);
        StartProgram();
        NewPostcardLayout(*this);
        if (c.target == SaveTarget::SharedLayoutFolder) {
            // Its photo frames stay empty for the photo application: the
            // picture it names is its background's.
            Choose(commands::kBackgroundTool);
            RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {ChoosePicture(pictures)});
            SetLayoutInformation(*this, QStringLiteral("Fifo"), QStringLiteral("Kim"),
                                 QStringLiteral("pipes"));
        } else {
            Choose(commands::kInsertFrameTool);
            Drag(OnPage(0.2, 0.2), OnPage(0.7, 0.5));
            ChooseWithModals(commands::kApplyImage, {ChoosePicture(pictures)});
        }
        const std::string path = SaveLayout(*this, c.target, "fifo" + std::to_string(round++));
        ASSERT_FALSE(path.empty());
        FinishProgram();

        const std::string companion = fs::path(path).replace_extension().string();
        std::string photo;
        std::vector<std::string> fifos;
        std::string listed;
        for (const auto& entry : fs::directory_iterator(companion)) {
            const std::string file = entry.path().filename().string();
            listed += file + " ";
            if (!entry.is_regular_file() || file == "THUMB.USF")
                continue;
            photo = entry.path().string();
            fifos.push_back(photo);
        }
        ASSERT_EQ(fifos.size(), 1u) << "the picture the layout keeps beside it: " << listed;
        if (c.wholeFolder) {
            for (const auto& entry : fs::directory_iterator(companion))
                if (entry.is_regular_file() && entry.path() != photo)
                    fifos.push_back(entry.path().string());
            fifos.push_back(companion + "/Image999.jpg");
        }

        for (const std::string& fifo : fifos)
            MakeFifo(fifo);
        ForgetMessages();
        {
            const HangWatchdog watchdog("the open of " + path, fifos, std::chrono::seconds(10));
            StartProgram(path);
            EXPECT_FALSE(watchdog.Fired()) << "the open waited on a FIFO";
        }
        if (c.target == SaveTarget::SharedLayoutFolder) {
            // A background that cannot be read refuses the layout, as a
            // damaged one does.
            EXPECT_EQ(Below(*this, kPictureUnreadableText), path) << AllMessages(*this);
            EXPECT_TRUE(Document().GetPathName().empty());
            FinishProgram();
            continue;
        }
        EXPECT_EQ(Document().GetPathName(), path);
        for (const CImageFrameItem* frame : ItemsOf<CImageFrameItem>(Layout()))
            EXPECT_TRUE(frame->GetImageFileName().empty());
        const std::optional<std::string> below = Below(*this, kCorrectedText);
        ASSERT_TRUE(below.has_value()) << AllMessages(*this);
        EXPECT_EQ(below->rfind(path + "\n", 0), 0u) << *below;
        EXPECT_NE(below->find("\n" + photo + "\n  " + FirstLine(kPictureUnreadableText)), std::string::npos)
            << *below;
        FinishProgram();
    }
}

} // namespace
