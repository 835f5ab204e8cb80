// What a user makes in the editor comes back whole when the layout is saved
// and opened again: the captions of a photo frame with their font, a
// background picture byte for byte, and a text under its own name.
#include "App/ZAVEditorDoc.h"
#include "Dialogs/SetImageInfoDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadioButton>

#include <map>

namespace {

using ReopenedLayoutTest = ProgramTest;

// Every companion file the same name, byte for byte.
void ExpectSameCompanion(const std::map<QString, QByteArray>& saved,
                         const std::map<QString, QByteArray>& first)
{
    // Sizes are compared first, so a companion file that only the later save wrote still fails the
    // test even when every file of the first save is found.
    EXPECT_EQ(saved.size(), first.size());
    for (const auto& [name, bytes] : first) {
        const auto found = saved.find(name);
        // An ASSERT in this void helper returns only from the helper, so a missing file ends the
        // comparison and the calling test goes on.
        ASSERT_NE(found, saved.end()) << name.toStdString();
        EXPECT_TRUE(found->second == bytes)
            << name.toStdString() << ": " << found->second.size() << " bytes, first saved " << bytes.size();
    }
}

// Returns null for zero frames and for duplicates alike, so one ASSERT_NE covers both a lost frame
// and one created twice.
const CInsertImageFrameItem* OnlyFrame(CLayoutManager& layout)
{
    const auto frames = ItemsOf<CInsertImageFrameItem>(layout);
    return frames.size() == 1 ? frames.front() : nullptr;
}

TEST_F(ReopenedLayoutTest, CaptionsSwitchedOnInTheImageInformationDialogComeBackWithTheirFont)
{
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.15, 0.1), OnPage(0.8, 0.5));
    ASSERT_NE(OnlyFrame(Layout()), nullptr);

    // The three linked caption items must exist before saving, otherwise the reopened checks would
    // pass or fail for the wrong reason.
    ChooseWithModals(commands::kImageInfo, {SwitchOnCaptions({1120, 1123, 1125, 1122})});
    ASSERT_EQ(ItemsOf<CMacroStringItem>(Layout()).size(), 3u);

    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "captions");
    ASSERT_FALSE(path.empty());
    // Messages from the first session are dropped, so only what opening the saved file reports is
    // checked.
    ForgetMessages();
    StartProgram(path);
    // The streamed text is evaluated only when the expectation fails, that is when at least one
    // message exists, so front() is reached only on a non-empty list.
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    const CInsertImageFrameItem* frame = OnlyFrame(Layout());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetInfoFontKey(), "Mincho");
    EXPECT_EQ(frame->GetInfoFontName(), "IPAMincho");
    EXPECT_EQ(frame->GetInfoFontSize(), 1);
    EXPECT_TRUE(frame->ShowsExposureTime());
    EXPECT_TRUE(frame->ShowsISO());
    EXPECT_FALSE(frame->ShowsFNumber());
    EXPECT_FALSE(frame->ShowsFullPath());
    const CMacroStringItem* texts[] = {frame->GetLinkedText1(), frame->GetLinkedText2(),
                                       frame->GetLinkedText3()};
    // Index 0, 1 and 2 pair GetLinkedText1, 2 and 3 with macro kinds 0, 1 and 2, and each caption
    // must point back to this very frame.
    for (int kind = 0; kind < 3; ++kind) {
        ASSERT_NE(texts[kind], nullptr) << kind;
        EXPECT_EQ(texts[kind]->GetOwnerFrame(), frame);
        EXPECT_EQ(texts[kind]->GetMacroKind(), kind);
    }
    // Still three after reopening: loading the frame must not add captions beside the ones read
    // from the file.
    EXPECT_EQ(ItemsOf<CMacroStringItem>(Layout()).size(), 3u);
}

TEST_F(ReopenedLayoutTest, ABackgroundPictureIsSavedByteForByteAfterEveryReopening)
{
    // A picture with fine detail, which every new encoding would change.
    const QString pictures = QString::fromStdString(ScratchFolder()) + "pictures";
    QDir().mkpath(pictures);
    QImage image(320, 240, QImage::Format_RGB888);
    // A linear congruential generator fixed at seed 7 gives the same noisy picture on every run.
    std::uint32_t seed = 7;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Red takes the top 8 bits of the seed (0 to 255); for x=10, y=100 green is 110 and
            // blue is 300 & 0xFF = 44.
            image.setPixel(x, y, qRgb(static_cast<int>(seed >> 24), (x + y) & 0xFF, (y * 3) & 0xFF));
        }
    // Saved as uncompressed BMP, so the program does the only encoding of these pixels.
    ASSERT_TRUE(image.save(pictures + "/back.bmp", "BMP"));

    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kBackgroundTool);
    RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {ChoosePicture(pictures.toStdString())});
    ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);

    const std::string first = SaveLayout(*this, SaveTarget::EditorDocument, "background");
    ASSERT_FALSE(first.empty());
    const auto stored = CompanionFiles(first);
    // The background picture is expected among the companion files under this name, so the later
    // comparisons cover it.
    ASSERT_TRUE(stored.count(QStringLiteral("Image000.eff")));

    // Opened in a fresh program and saved under another name: every companion
    // file, the picture and the thumbnail, is the first save's byte for byte.
    StartProgram(first);
    const std::string second = SaveLayout(*this, SaveTarget::EditorDocument, "background2");
    ASSERT_FALSE(second.empty());
    ExpectSameCompanion(CompanionFiles(second), stored);
    // And so it stays on every later save.
    StartProgram(second);
    ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
    // Marked modified so that the in-place save has a change to write rather than standing as an
    // unchanged document.
    Document().SetModifiedFlag(1);
    // InPlace needs no name: it writes over the second save's own files, which are then compared
    // with the first save again.
    ASSERT_FALSE(SaveLayout(*this, SaveTarget::InPlace, std::string()).empty());
    ExpectSameCompanion(CompanionFiles(second), stored);
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
}

TEST_F(ReopenedLayoutTest, ATextIsListedUnderItsTextAtOnceAndAfterReopening)
{
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kTextTool);
    RunWithModals([&] { Drag(OnPage(0.2, 0.6), OnPage(0.8, 0.7)); },
                  {WriteInTextDialog(QStringLiteral("Summer 2026"))});
    const auto made = ItemsOf<CStringItem>(Layout());
    ASSERT_EQ(made.size(), 1u);
    // The item's label is its text, both right after the dialog and after reopening.
    EXPECT_EQ(made.front()->GetLabel(), "Summer 2026");

    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "text");
    ASSERT_FALSE(path.empty());
    StartProgram(path);
    const auto reopened = ItemsOf<CStringItem>(Layout());
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened.front()->GetLabel(), "Summer 2026");
}

} // namespace
