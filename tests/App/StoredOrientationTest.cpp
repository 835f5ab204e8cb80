// A layout whose stored photo records an orientation (as layouts written
// before orientations were applied do, and as any program that copies a
// camera's file into a layout leaves it) is shown as the layout means it: it
// opens without a message, its page is drawn as with a photo that records
// none, pixel for pixel, and it is saved again byte for byte.
#include "App/support/FileKindsFakes.h"

#include "ImageProcessing/support/OrientedPictures.h"
#include "Jpeg/EffFormat.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Script/UDLScript.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reports one fixed moment on every call, so whatever reads the default clock during a save gets
// the same value in each save; the byte-for-byte comparisons of saved folders below depend on
// that.
class FixedEffClock : public CEffClock
{
public:
    EffDateTime Now() const override { return EffDateTime{2026, 4, 1, 9, 30, 0}; }
};

// A photo's stream with fine detail, as a camera writes it, recording nothing.
std::vector<std::uint8_t> DetailedPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    std::uint32_t seed = 4242;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step from the fixed seed 4242, so the photo comes out the same
            // on every run.
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t rgb = FixtureQuadrantColour(width, height, x, y);
            // Red keeps the top four bits of the quadrant colour and takes its low four from the
            // seed's top four. For example, a red byte of 0xC3 with seed >> 28 equal to 0x7 gives
            // 0xC0 | 0x7 = 0xC7. Neighbouring pixels therefore differ slightly, giving the encoder
            // fine detail that a second encoding would change.
            image.setPixel(x, y,
                           qRgb(static_cast<int>((rgb >> 16) & 0xF0) | static_cast<int>(seed >> 28),
                                static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(image.save(&buffer, "JPG", 90));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Parent folders are made first, so a path inside a folder that does not exist yet, such as
    // .../page/Image000.jpg, can be written.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This ASSERT returns only from this helper, not from the calling test.
    ASSERT_TRUE(out.good()) << path;
}

// Every file of the folder the same, byte for byte, by name.
void ExpectSameTree(const std::map<std::string, std::string>& now,
                    const std::map<std::string, std::string>& before)
{
    // Comparing the sizes catches extra files in now; the loop below catches missing or changed
    // ones.
    EXPECT_EQ(now.size(), before.size());
    for (const auto& [name, bytes] : before) {
        const auto found = now.find(name);
        ASSERT_NE(found, now.end()) << name;
        // Contents are compared whole, but only their sizes are printed on failure.
        EXPECT_TRUE(found->second == bytes)
            << name << ": " << found->second.size() << " bytes, were " << bytes.size();
    }
}

class StoredOrientationTest : public ::testing::Test
{
protected:
    StoredOrientationTest() { SetDefaultEffClock(&m_clock); }
    // The clock is a member destroyed with the fixture, so the default is cleared here and no
    // later test is left holding its address.
    ~StoredOrientationTest() override { SetDefaultEffClock(nullptr); }

    void Open(const std::string& path)
    {
        // Cleared first, so only messages raised by this open count.
        f.base.recorder.messages.clear();
        ASSERT_TRUE(f.Doc().OnOpenDocument(path)) << path;
        // gtest evaluates the streamed message only when the expectation fails, so front() is read
        // only when there is at least one message.
        EXPECT_TRUE(f.base.recorder.messages.empty()) << f.base.recorder.messages.front().text.toStdString();
    }

    // The page as the view draws it.
    std::vector<std::uint8_t> DrawnPage()
    {
        CImage canvas;
        // The page is drawn on a 1600 by 1600 canvas from origin 0,0.
        EXPECT_TRUE(canvas.Create(1600, 1600));
        const POINT origin{0, 0};
        f.Layout().DrawPage(&canvas, &origin);
        const auto* bits = static_cast<const std::uint8_t*>(canvas.GetBits());
        // The copy takes row bytes times height, so every byte of the canvas buffer, row padding
        // included, takes part in the comparison.
        return std::vector<std::uint8_t>(bits, bits + std::size_t(canvas.GetRowBytes()) * canvas.GetHeight());
    }

    // Against the page with the photo that records no orientation (the first).
    void ExpectPageAsUpright(const FixtureOrientation& o)
    {
        const std::vector<std::uint8_t> page = DrawnPage();
        // The run with value 1 stores the reference page; later runs compare against it. If value
        // 1 were not visited first, m_upright would be empty and every comparison would fail.
        if (o.value == 1)
            m_upright = page;
        else
            EXPECT_TRUE(page == m_upright)
                << "the page differs from the one with a photo recording no orientation";
    }

    // Scans all layout items with dynamic_cast and counts the matches. The item is returned only
    // when exactly one matches; otherwise the count check fails and nullptr comes back, which
    // callers stop on with ASSERT_NE.
    template <class Item> const Item* Only()
    {
        const Item* found = nullptr;
        int count = 0;
        for (const auto& item : f.Layout().GetItems())
            if (const auto* typed = dynamic_cast<const Item*>(item.get())) {
                found = typed;
                ++count;
            }
        EXPECT_EQ(count, 1);
        return count == 1 ? found : nullptr;
    }

    RealKindsFixture f;

private:
    FixedEffClock m_clock;
    std::vector<std::uint8_t> m_upright;
};

TEST_F(StoredOrientationTest, AnEditorDocumentsPhotoIsShownAsStoredAndSavedAgainByteForByte)
{
    const std::vector<std::uint8_t> photo = DetailedPhoto(320, 240);
    const std::string source = f.Work() + "/photo.jpg";
    // The source photo already records orientation 1, the value treated as recording none.
    WriteBytes(source, FixtureWithExifOrientation(photo, 1));
    ASSERT_TRUE(f.Doc().NewSingleLayout(3, 0, 0));
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    ASSERT_EQ(frame->LoadImage(source), ImageLoadOk);
    frame->SetRect(RECT{100, 100, 500, 400});
    frame->SetImageRange(RECT{40, 20, 280, 200});
    frame->SetImageRotation(1);
    ASSERT_TRUE(f.Layout().AddItem(0, std::move(frame)));
    const std::string made = f.Work() + "/made";
    fs::create_directories(made);
    // This one save, with picture size, range and rotation as set above, is the starting point
    // every orientation below is copied from.
    ASSERT_EQ(f.kinds.SaveZvdDocument(f.Doc(), made + "/page.zvd"), 0);

    for (const FixtureOrientation& o : FixtureOrientations()) {
        SCOPED_TRACE(o.name);
        const std::string folder = f.Work() + "/o" + std::to_string(o.value);
        // Each orientation gets a fresh copy of the same save in its own folder, so runs do not
        // affect one another.
        fs::copy(made, folder, fs::copy_options::recursive);
        // Only the stored photo changes between runs: the same pixels, recording o.value.
        WriteBytes(folder + "/page/Image000.jpg", FixtureWithExifOrientation(photo, o.value));
        // The snapshot is taken after the photo is replaced, so the later comparison requires the
        // recorded orientation to survive the save untouched.
        const auto written = ReadTree(folder);
        Open(folder + "/page.zvd");
        const CInsertImageFrameItem* opened = Only<CInsertImageFrameItem>();
        ASSERT_NE(opened, nullptr);
        // The size stays 320 by 240 whatever orientation is recorded: the stored pixels are used
        // as they lie.
        EXPECT_EQ(opened->GetPictureSize().cx, 320);
        EXPECT_EQ(opened->GetPictureSize().cy, 240);
        RECT range{};
        opened->GetImageRange(&range);
        EXPECT_EQ(range, (RECT{40, 20, 280, 200}));
        EXPECT_EQ(opened->GetImageRotation(), 1);
        ExpectPageAsUpright(o);
        ASSERT_EQ(f.kinds.SaveZvdDocument(f.Doc(), folder + "/page.zvd"), 0);
        // Every file must match the snapshot byte for byte, including the stored photo with its
        // recorded orientation.
        ExpectSameTree(ReadTree(folder), written);
    }
}

TEST_F(StoredOrientationTest, ALayoutScriptsPicturesAreShownAsStoredAndSavedTheSame)
{
    const std::vector<std::uint8_t> photo = DetailedPhoto(320, 240);
    ASSERT_TRUE(f.Doc().NewSingleLayout(3, 0, 0));
    // The records below are placed relative to the printable rectangle so that they lie on the
    // page.
    const RECT p = f.Layout().GetPrintableRect();
    std::map<std::string, std::string> savedUpright;
    for (const FixtureOrientation& o : FixtureOrientations()) {
        SCOPED_TRACE(o.name);
        const std::string folder = f.Work() + "/o" + std::to_string(o.value);
        // Each orientation writes its own picture and script in a folder of its own.
        const std::string picture = folder + "/pictures/photo.jpg";
        WriteBytes(picture, FixtureWithExifOrientation(photo, o.value));
        // A photo frame and a background, each turned a quarter, over the same photo.
        UDLDrawRecord frame;
        frame.type = UDLDrawPicture;
        frame.picture =
            UDLPicturePart{picture, 1, p.left + 20, p.top + 20, p.left + 320, p.top + 260, 3, 1, 4};
        UDLDrawRecord background;
        background.type = UDLDrawPicture;
        background.picture =
            UDLPicturePart{picture, 0, p.left + 20, p.top + 300, p.left + 260, p.top + 620, 1, 0, 4};
        CUDLScript script;
        script.SetPaperSize(3);
        script.SetMarginMode(0);
        script.SetDirection(0);
        ASSERT_EQ(script.SetAuthor("Author"), 1);
        script.SetDrawRecords({frame, background});
        // Write returns 1 on success, as SetAuthor does.
        ASSERT_EQ(script.Write(folder + "/page.usd"), 1);

        Open(folder + "/page.usd");
        const CBackgroundImageFrameItem* back = Only<CBackgroundImageFrameItem>();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPictureSize().cx, 320);
        EXPECT_EQ(back->GetPictureSize().cy, 240);
        const CInsertImageFrameItem* photoFrame = Only<CInsertImageFrameItem>();
        ASSERT_NE(photoFrame, nullptr);
        EXPECT_EQ(photoFrame->GetPictureSize().cx, 320);
        ExpectPageAsUpright(o);

        const std::string saved = folder + "/saved";
        fs::create_directories(saved);
        // The layout is saved into a separate folder, so its files can be compared with those of
        // the upright run without the script and source picture.
        ASSERT_EQ(f.kinds.SaveUsdLayout(f.Doc(), saved + "/page.usd", 0), 0);
        const auto files = ReadTree(saved);
        // Saves must not depend on the recorded orientation: every later run's files must equal
        // those of the value-1 run, which has to come first.
        if (o.value == 1)
            savedUpright = files;
        else
            ExpectSameTree(files, savedUpright);
    }
}

} // namespace
