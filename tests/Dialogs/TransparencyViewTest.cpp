/*
 * Tests the view that loads a background item's working bitmap, edits its 8-bit transparency mask
 * with rectangle and ellipse shapes, renders it zoomed and scrolled over white or a checker, and
 * commits the mask back to the item. Items are built from synthetic pixels whose colour (ColorAt)
 * and mask (Pattern) both depend only on position, so after any rotation the expected value
 * follows from StoredPoint. Recording progress and wait-feedback classes count what the view
 * opens. Picture, mask and display buffers are bottom-up, so every helper flips y before indexing.
 */
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/LocalizeScript.h"
#include "Dialogs/TransparencyPictureView.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/BitmapInfo.h"
#include "ImageProcessing/ImageIcon.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Save/support/SteppingFileSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

using Alpha = std::function<int(int x, int y)>;

// Spreads mask values over 0 to 255; for example, (1, 1) gives 7 + 13 + 1 = 21.
int Pattern(int x, int y)
{
    return (x * 7 + y * 13 + (x * y) % 5) & 0xFF;
}

std::uint32_t ColorAt(int x, int y)
{
    // Packs x * 3 into the low byte, y * 5 into the middle byte and x + y into the third byte,
    // each masked to 8 bits; for example, (10, 20) gives 30, 100 and 30.
    return static_cast<std::uint32_t>((x * 3) & 0xFF) | (static_cast<std::uint32_t>((y * 5) & 0xFF) << 8) |
           (static_cast<std::uint32_t>((x + y) & 0xFF) << 16);
}

// Bottom-up 32-bit pixels whose fourth byte is the alpha.
std::vector<std::uint8_t> Pixels(int w, int h, const Alpha& alpha)
{
    // Rows are stored with no padding; top-down row y is written at row h - 1 - y, so the first
    // row in memory is the picture's bottom line. memcpy stores v in host byte order.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = ColorAt(x, y) | (static_cast<std::uint32_t>(alpha(x, y)) << 24);
            std::memcpy(&bytes[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4], &v, 4);
        }
    return bytes;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into a byte vector, which is empty if the file cannot be opened.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask byte at top-down (x, y) of the view.
int MaskAt(const CTransparencyMask& picture, int x, int y)
{
    // Mask rows are GetStride bytes apart and bottom-up; with a height of 170, view row 0 is mask
    // row 169.
    return picture.GetMask()[static_cast<std::size_t>(picture.GetHeight() - 1 - y) * picture.GetStride() + x];
}

// The stored picture's (x, y) for the turned picture's (x, y); W x H stored.
POINT StoredPoint(int rotation, int x, int y, int W, int H)
{
    // Maps a point in the turned picture back to the stored picture. With W = 401 and H = 300, the
    // turned point (0, 0) maps to (0, 299) for rotation 1, to (400, 299) for rotation 2 and to
    // (400, 0) for rotation 3.
    switch (rotation) {
    case 1:
        return POINT{y, H - 1 - x};
    case 2:
        return POINT{W - 1 - x, H - 1 - y};
    case 3:
        return POINT{W - 1 - y, x};
    default:
        return POINT{x, y};
    }
}

// The constructor increments and the destructor decrements the shared open count, so a count of 0
// after a shape shows that every progress object was destroyed. onPos runs after each position is
// recorded, which lets tests inspect the view, post events or throw in the middle of filtering.
class RecordingProgress : public IFilterProgress
{
public:
    RecordingProgress(std::vector<std::string>& texts, std::vector<int>& positions, int& open)
        : m_texts(texts), m_positions(positions), m_open(open)
    {
        ++m_open;
    }
    ~RecordingProgress() override { --m_open; }
    void SetText(const std::string& text) override { m_texts.push_back(text); }
    void SetPos(int percent) override
    {
        m_positions.push_back(percent);
        if (onPos)
            onPos();
    }
    std::function<void()> onPos;

private:
    std::vector<std::string>& m_texts;
    std::vector<int>& m_positions;
    int& m_open;
};

// Counts BeginWait and EndWait calls, so tests can check that waits are balanced and how many were
// started.
class CountingWait : public IWaitFeedback
{
public:
    void BeginWait() override { ++begun; }
    void EndWait() override { ++ended; }
    void KeepPainted() override {}
    int begun = 0;
    int ended = 0;
};

// Counts mouse presses separately from User events, so input dropped during filtering can be told
// apart from other events that still arrive.
class InputCounter : public QWidget
{
public:
    int presses = 0;
    int userEvents = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            ++userEvents;
        return QWidget::event(e);
    }
};

class TransparencyViewTest : public ::testing::Test
{
protected:
    // A background item whose working file is a w x h 32-bit bitmap with the alpha.
    std::unique_ptr<CBackgroundImageFrameItem> MakeItem(int w, int h, const Alpha& alpha, int rotation)
    {
        // Each item gets a new source file name from m_count. After loading, the item's working
        // file is overwritten with the raw 32-bit pixels, alpha included, so the view reads the
        // Pattern mask; the rotation is set last.
        const std::string source =
            app.TempFolder().toStdString() + "/source" + std::to_string(++m_count) + ".bmp";
        const std::vector<std::uint8_t> pixels = Pixels(w, h, alpha);
        EXPECT_EQ(CBMPFile().WriteBuffer(source, pixels.data(), nullptr, w, h), 0);
        auto item = std::make_unique<CBackgroundImageFrameItem>();
        EXPECT_EQ(item->LoadImage(source), ImageLoadOk);
        EXPECT_EQ(CBMPFile().WriteRaw32(item->GetImageFileName2(), pixels.data(), w, h), 0);
        item->SetImageRotation(rotation);
        return item;
    }

    // The progress factory copies the fixture's onPos when it creates each progress object, so
    // onPos must be set before the shape is applied.
    std::unique_ptr<CTransparencyPictureView> MakeView(int width = 300, int height = 200)
    {
        auto view = std::make_unique<CTransparencyPictureView>(app.shell);
        view->resize(width, height);
        view->SetProgressFactory([this](QWidget*) {
            auto progress = std::make_unique<RecordingProgress>(texts, positions, openProgress);
            progress->onPos = onPos;
            return progress;
        });
        return view;
    }

    StartedApp app;
    std::vector<std::string> texts;
    std::vector<int> positions;
    int openProgress = 0;
    std::function<void()> onPos;

private:
    int m_count = 0;
};

// The colour the view shows at a window point (its display image is bottom-up).
std::uint32_t ShownPixel(const CTransparencyPictureView& view, int x, int y)
{
    // The top byte is dropped, leaving only the three colour bytes for comparison.
    const CImage& d = view.DisplayImage();
    std::uint32_t v = 0;
    std::memcpy(&v, d.GetBits() + static_cast<std::size_t>(d.GetHeight() - 1 - y) * d.GetRowBytes() + x * 4,
                4);
    return v & 0xFFFFFF;
}

} // namespace

TEST_F(TransparencyViewTest, LoadingTurnsPixelsAndMaskLikeTheItemAndKeepsAnUndoCopy)
{
    // An odd width of 401 makes the mask's aligned stride differ from its width, while the pixel
    // rows stay unpadded.
    const int W = 401, H = 300;
    for (int rotation = 0; rotation < 4; ++rotation) {
        auto item = MakeItem(W, H, Pattern, rotation);
        auto view = MakeView();
        ASSERT_EQ(view->SetItem(item.get()), 1);
        const CTransparencyMask& picture = view->Picture();
        const bool swapped = rotation % 2 == 1;
        ASSERT_EQ(picture.GetWidth(), swapped ? H : W);
        ASSERT_EQ(picture.GetHeight(), swapped ? W : H);
        EXPECT_EQ(picture.GetStride(), AlignRowBytes(picture.GetWidth()));
        EXPECT_EQ(picture.GetRotation(), rotation);
        bool same = true;
        for (int y = 0; y < picture.GetHeight() && same; ++y)
            for (int x = 0; x < picture.GetWidth() && same; ++x) {
                const POINT s = StoredPoint(rotation, x, y, W, H);
                const auto* px =
                    picture.GetPixels() +
                    (static_cast<std::size_t>(picture.GetHeight() - 1 - y) * picture.GetWidth() + x) * 4;
                std::uint32_t v = 0;
                std::memcpy(&v, px, 4);
                same = MaskAt(picture, x, y) == Pattern(s.x, s.y) && (v & 0xFFFFFF) == ColorAt(s.x, s.y);
                EXPECT_TRUE(same) << "rotation " << rotation << " at " << x << "," << y;
            }
        // Right after loading, the undo copy equals the mask byte for byte.
        EXPECT_EQ(std::memcmp(picture.GetMask(), picture.GetUndoMask(),
                              static_cast<std::size_t>(picture.GetStride()) * picture.GetHeight()),
                  0);
    }
}

TEST_F(TransparencyViewTest, AnItemWithoutWorkingFileFailsSilentlyAndAnUnreadableOneIsReported)
{
    auto view = MakeView();
    // An item that was never loaded has no working file; loading it is expected to fail silently.
    CBackgroundImageFrameItem empty;
    try {
        view->SetItem(&empty);
        FAIL() << "no failure";
    } catch (enumErrorID id) {
        EXPECT_EQ(id, ErrorIdSilent);
    }
    auto item = MakeItem(200, 200, Pattern, 0);
    // A file that starts like a bitmap but is not a valid one has to be reported, and no picture
    // is left loaded.
    std::ofstream(item->GetImageFileName2(), std::ios::binary | std::ios::trunc) << "BM not a bitmap";
    try {
        view->SetItem(item.get());
        FAIL() << "no failure";
    } catch (enumErrorID id) {
        EXPECT_EQ(id, ErrorIdReported);
    }
    EXPECT_FALSE(view->Picture().IsLoaded());
}

TEST_F(TransparencyViewTest, ShapesMergeByModeAndLevelInsideTheirRectangleOnly)
{
    struct Case
    {
        int tool, mode, ratio;
        bool camera;
        std::function<int(int before)> inside;
    };
    // Mode 0 raises the mask to at least the level's value and mode 1 lowers it to at most that
    // value: 30 gives 77 and 70 gives 178. With the camera layout the level is ignored, and mode 0
    // gives 255 while mode 1 gives 0.
    const Case cases[] = {
        {0, 0, 100, false, [](int) { return 255; }},
        {0, 1, 0, false, [](int) { return 0; }},
        {0, 1, 30, false, [](int before) { return std::min(before, 77); }},
        {0, 0, 70, false, [](int before) { return std::max(before, 178); }},
        {0, 0, 30, true, [](int) { return 255; }},
        {0, 1, 30, true, [](int) { return 0; }},
    };
    // The right and bottom edges are exclusive, so columns 20 to 60 and rows 30 to 69 are changed.
    const RECT shape{20, 30, 61, 70};
    for (const Case& c : cases) {
        app.Document().SetDSCLayout(c.camera ? 1 : 0);
        auto item = MakeItem(200, 170, Pattern, 0);
        auto view = MakeView();
        view->SetItem(item.get());
        view->SetTool(c.tool);
        view->SetMode(c.mode);
        view->SetTransparencyLevel(c.ratio);
        view->SetBlurAmount(0);
        ASSERT_EQ(view->ApplyTransparencyTool(shape), 1);
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool inside = x >= shape.left && x < shape.right && y >= shape.top && y < shape.bottom;
                const int want = inside ? c.inside(Pattern(x, y)) : Pattern(x, y);
                ASSERT_EQ(MaskAt(view->Picture(), x, y), want)
                    << "mode " << c.mode << " ratio " << c.ratio << " at " << x << "," << y;
            }
    }
    // Resets the layout so that later tests see the default again.
    app.Document().SetDSCLayout(0);
}

TEST_F(TransparencyViewTest, AShapeNearTheTopLeftLandsThereAndAFeatheredOneIsClippedAtTheEdges)
{
    // An all-zero mask makes any change caused by the shape stand out.
    auto item = MakeItem(
        200, 170, [](int, int) { return 0; }, 0);
    auto view = MakeView();
    view->SetItem(item.get());
    view->SetBlurAmount(0);
    view->ApplyTransparencyTool(RECT{10, 5, 0, 0}); // dragged up and left: normalised
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(MaskAt(view->Picture(), x, y), (x < 10 && y < 5) ? 255 : 0) << x << "," << y;

    auto feathered = MakeView();
    feathered->SetItem(item.get());
    feathered->SetTool(CTransparencyPictureView::ToolEllipse);
    feathered->SetBlurAmount(50);
    // The ellipse spans x 10 to 130, so its centre is at (70, 65), and its right edge plus the
    // 50-pixel margin ends at x = 180.
    ASSERT_EQ(feathered->ApplyTransparencyTool(RECT{10, 10, 130, 120}), 1);
    const CTransparencyMask& p = feathered->Picture();
    EXPECT_GT(MaskAt(p, 0, 0), 0);     // the fade reaches past the picture's corner
    EXPECT_GE(MaskAt(p, 70, 65), 250); // the ellipse's centre
    EXPECT_GT(MaskAt(p, 175, 65), 0);  // inside the 50-pixel margin
    EXPECT_EQ(MaskAt(p, 181, 65), 0);  // beyond it
}

TEST_F(TransparencyViewTest, OnlyABlurAboveOneShowsTheProgressWhichFollowsTheFilter)
{
    auto item = MakeItem(300, 200, Pattern, 0);
    // With blurs of 0 and 1 the view must record no text and no positions.
    for (const int blur : {0, 1}) {
        auto view = MakeView();
        view->SetItem(item.get());
        view->SetBlurAmount(blur);
        view->ApplyTransparencyTool(RECT{50, 50, 120, 100});
        EXPECT_TRUE(texts.empty()) << blur;
        EXPECT_TRUE(positions.empty()) << blur;
    }
    auto view = MakeView();
    view->SetItem(item.get());
    view->SetBlurAmount(20);
    bool openDuring = false;
    // Checks that the progress is still open at the moment a position is reported.
    onPos = [&] { openDuring = view->IsProgressOpen(); };
    view->ApplyTransparencyTool(RECT{50, 50, 120, 100});
    std::string caption;
    // The caption is looked up under id 148 in the shipped script file, and the test expects
    // exactly that one text.
    CLocalizeScript(ShippedIniPath()).GetCaption(148, caption);
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(texts, std::vector<std::string>{caption});
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(openDuring);
    EXPECT_EQ(openProgress, 0);
    EXPECT_FALSE(view->IsProgressOpen());
    // Only progress events move it.
    positions.clear();
    // With no progress open, a progress message returns 0 and moves nothing.
    EXPECT_EQ(view->SendFilterMessage(UM_FILTERPROGRESS, 2, 40), 0);
    EXPECT_TRUE(positions.empty());
}

TEST_F(TransparencyViewTest, InputQueuedWhileAShapeIsFeatheredIsDroppedAndOtherEventsStillArrive)
{
    auto item = MakeItem(300, 200, Pattern, 0);
    auto view = MakeView();
    view->SetItem(item.get());
    view->SetBlurAmount(20);
    InputCounter counter;
    counter.resize(50, 50);
    counter.show();
    bool posted = false;
    // Posts one mouse press and one User event during the first position report only; the posted
    // flag stops any repeat.
    onPos = [&] {
        if (posted)
            return;
        posted = true;
        QCoreApplication::postEvent(&counter,
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    };
    view->ApplyTransparencyTool(RECT{50, 50, 120, 100});
    // Delivers whatever is still queued once the shape has finished: the press must already have
    // been dropped, while the User event still arrives once.
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(counter.userEvents, 1);
}

TEST_F(TransparencyViewTest, ZoomStepsFitAndStopAtTheEnds)
{
    auto item = MakeItem(200, 200, Pattern, 0);
    auto view = MakeView(250, 250);
    view->SetItem(item.get());
    // A 200-pixel picture fits a 250-pixel view at 100; in a 1700-pixel view, fitting stops at
    // 800, and zooming in from there stays at 800.
    view->FitZoom();
    EXPECT_EQ(view->GetZoom(), 100);
    view->resize(1700, 1700);
    view->FitZoom();
    EXPECT_EQ(view->GetZoom(), 800);
    view->ZoomIn(POINT{850, 850});
    EXPECT_EQ(view->GetZoom(), 800);
    // From 10, zooming out stays at 10, while zooming in goes to 25.
    view->SetZoom(10, 0, 0);
    view->ZoomOut(POINT{10, 10});
    EXPECT_EQ(view->GetZoom(), 10);
    view->ZoomIn(POINT{850, 850});
    EXPECT_EQ(view->GetZoom(), 25);
}

TEST_F(TransparencyViewTest, AutoScrollMovesOnlyWhereTheBarCanAndStartsItsTimerOnce)
{
    auto item = MakeItem(1000, 800, Pattern, 0);
    auto view = MakeView(300, 200);
    view->SetItem(item.get());
    view->SetZoom(100, 0, 0);
    ASSERT_TRUE(view->Geometry().Bar(WM_HSCROLL).inUse);
    // With the origin already at 0, a point to the left of the window cannot scroll, so it returns
    // 0 and starts no timer.
    EXPECT_EQ(view->AutoScroll(POINT{-5, 50}, 1), 0);
    EXPECT_FALSE(view->IsTimerRunning(1));
    EXPECT_FALSE(view->IsAutoScrolling());
    // A point beyond the bottom-right corner scrolls both axes and returns 4 | 8, moving the
    // origin by 10 on each axis. The later point above and to the left returns 1 | 2 and brings x
    // back to 0.
    EXPECT_EQ(view->AutoScroll(POINT{view->ClientWidth() + 5, view->ClientHeight() + 5}, 1), 4 | 8);
    EXPECT_EQ(view->Geometry().GetScrollOrigin().x, 10);
    EXPECT_EQ(view->Geometry().GetScrollOrigin().y, 10);
    EXPECT_TRUE(view->IsAutoScrolling());
    EXPECT_TRUE(view->IsTimerRunning(1));
    EXPECT_EQ(view->AutoScroll(POINT{-1, -1}, 1), 1 | 2);
    EXPECT_EQ(view->Geometry().GetScrollOrigin().x, 0);
    // Back inside: the flag clears, and the next tick stops the timer.
    EXPECT_EQ(view->AutoScroll(POINT{20, 20}, 1), 0);
    EXPECT_FALSE(view->IsAutoScrolling());
    view->OnTimer(1);
    EXPECT_FALSE(view->IsTimerRunning(1));
}

TEST_F(TransparencyViewTest, ScrolledRenderingEqualsAFullRenderPixelForPixel)
{
    auto item = MakeItem(1000, 800, Pattern, 0);
    struct Step
    {
        unsigned bar;
        int code, position;
    };
    // The steps mix thumb drags, line steps and page steps, including positions past the end of
    // each bar.
    const Step steps[] = {
        {WM_VSCROLL, SB_THUMBTRACK, 3},    {WM_VSCROLL, SB_THUMBTRACK, 17},
        {WM_HSCROLL, SB_THUMBTRACK, 9},    {WM_VSCROLL, SB_THUMBTRACK, 5},
        {WM_HSCROLL, SB_THUMBTRACK, 2},    {WM_VSCROLL, SB_LINEDOWN, 0},
        {WM_HSCROLL, SB_PAGEDOWN, 0},      {WM_VSCROLL, SB_THUMBTRACK, 1000},
        {WM_HSCROLL, SB_THUMBTRACK, 5000}, {WM_VSCROLL, SB_THUMBTRACK, 990},
        {WM_HSCROLL, SB_THUMBTRACK, 690},  {WM_VSCROLL, SB_LINEUP, 0},
    };
    // Odd view sizes together with two zooms and both backgrounds exercise partial-pixel edges
    // during incremental scrolling.
    for (const int zoom : {100, 400}) {
        for (const bool checker : {false, true}) {
            auto view = MakeView(301, 203);
            view->SetItem(item.get());
            view->SetZoom(zoom, 0, 0);
            view->SetChecker(checker);
            const CImage& display = view->DisplayImage();
            const std::size_t bytes = static_cast<std::size_t>(display.GetRowBytes()) * display.GetHeight();
            int index = 0;
            for (const Step& s : steps) {
                view->OnScroll(s.bar, s.code, s.position);
                // Copies the incrementally updated buffer before RenderAll redraws that same
                // buffer in place for the comparison.
                const std::vector<std::uint8_t> incremental(display.GetBits(), display.GetBits() + bytes);
                view->RenderAll();
                ASSERT_EQ(std::memcmp(incremental.data(), display.GetBits(), bytes), 0)
                    << "zoom " << zoom << " checker " << checker << " step " << index;
                ++index;
            }
        }
    }
}

TEST_F(TransparencyViewTest, AScrollOfMoreThanAWindowRendersEverythingAndASmallOneMovesWhatIsThere)
{
    auto item = MakeItem(1000, 800, Pattern, 0);
    auto view = MakeView(300, 200);
    view->SetItem(item.get());
    view->SetZoom(100, 0, 0);
    // The buffer is painted magenta, which no picture pixel here produces, so any pixel still
    // magenta after a scroll was moved rather than redrawn.
    auto& display = const_cast<CImage&>(view->DisplayImage());
    const auto countMagenta = [&] {
        int n = 0;
        for (int y = 0; y < display.GetHeight(); ++y)
            for (int x = 0; x < display.GetWidth(); ++x) {
                std::uint32_t v = 0;
                std::memcpy(
                    &v, display.GetBits() + static_cast<std::size_t>(y) * display.GetRowBytes() + x * 4, 4);
                n += (v & 0xFFFFFF) == 0xFF00FF;
            }
        return n;
    };
    display.FillRect(0, 0, display.GetWidth(), display.GetHeight(), RGB(255, 0, 255));
    view->OnScroll(WM_VSCROLL, SB_THUMBTRACK, 5);
    EXPECT_GT(countMagenta(), 0); // moved, not redrawn
    display.FillRect(0, 0, display.GetWidth(), display.GetHeight(), RGB(255, 0, 255));
    // Scrolling further than the window height leaves nothing worth moving, so every pixel is
    // redrawn.
    view->OnScroll(WM_VSCROLL, SB_THUMBTRACK, 5 + view->ClientHeight() + 1);
    EXPECT_EQ(countMagenta(), 0);
}

TEST_F(TransparencyViewTest, PixelsAreDrawnThroughTheMaskOverWhiteOrTheChecker)
{
    auto item = MakeItem(170, 160, Pattern, 0);
    auto view = MakeView(300, 200);
    view->SetItem(item.get());
    view->SetZoom(100, 0, 0);
    const POINT o = view->Geometry().GetOffset();
    // The 170 x 160 picture is centred in the 300 x 200 view: (300 - 170) / 2 = 65 and (200 - 160)
    // / 2 = 20.
    ASSERT_EQ(o.x, 65);
    ASSERT_EQ(o.y, 20);
    const auto shown = [&](int x, int y) { return ShownPixel(*view, x, y); };
    // The mask weights the background, so 255 shows the background alone and 0 shows the picture
    // pixel alone; each byte is blended separately with truncating division.
    const auto blend = [](std::uint32_t s, std::uint32_t b, int m) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t c = (((s >> shift) & 0xFF) * (255 - m) + ((b >> shift) & 0xFF) * m) / 255;
            out |= c << shift;
        }
        return out;
    };
    for (const bool checker : {false, true}) {
        view->SetChecker(checker);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 170; ++x) {
                // The checker uses 8-pixel squares in picture coordinates; light squares are white
                // and dark squares are 0xCCCCCC.
                const bool light = ((x / 8 + y / 8) % 2) == 0;
                const std::uint32_t ground = !checker || light ? 0xFFFFFFu : 0xCCCCCCu;
                ASSERT_EQ(shown(o.x + x, o.y + y), blend(ColorAt(x, y), ground, Pattern(x, y)))
                    << checker << " " << x << "," << y;
            }
        // Pixels to the left of and beyond the picture are filled with 0xABABAB.
        EXPECT_EQ(shown(o.x - 1, o.y), 0xABABABu);
        for (const int id : {kCheckerBitmapId, kGridRowBitmapId, kGridColumnBitmapId})
            EXPECT_FALSE(LoadBitmapResourcePicture(id).isNull()) << id;
        EXPECT_EQ(shown(o.x + 170, o.y + 159), 0xABABABu);
    }
}

TEST_F(TransparencyViewTest, TheGridAt800PercentDotsEveryPicturePixelBorder)
{
    // Part of a 160 x 160 picture at 800 %, scrolled to its top-left corner.
    auto item = MakeItem(
        160, 160, [](int, int) { return 0; }, 0);
    auto view = MakeView(1000, 1000);
    view->SetItem(item.get());
    // At 800 the 160-pixel picture is 1280 pixels wide, larger than the view, so it is scrolled
    // rather than centred, and the offset is 0.
    view->SetZoom(800, 0, 0);
    const POINT o = view->Geometry().GetOffset();
    ASSERT_EQ(o.x, 0);
    ASSERT_EQ(o.y, 0);
    const auto shown = [&](int x, int y) { return ShownPixel(*view, x, y); };
    for (int k = 0; k < 20; ++k) {
        // A vertical border at 70 + 8k: black on even rows, white on odd ones.
        EXPECT_EQ(shown(o.x + 8 * k, o.y + 3), 0xFFFFFFu);
        // Picture pixel k covers window columns 8k to 8k + 7. With a zero mask, a point 5 pixels
        // into a cell shows ColorAt unblended, away from the grid dots.
        EXPECT_EQ(shown(o.x + 8 * k, o.y + 4), 0x000000u);
        EXPECT_EQ(shown(o.x + 3 + 8 * k, o.y + 8 * k), 0xFFFFFFu);
        EXPECT_EQ(shown(o.x + 4 + 8 * k, o.y + 8 * k), 0x000000u);
        // Inside a picture pixel: its colour.
        EXPECT_EQ(shown(o.x + 8 * k + 5, o.y + 8 * 2 + 5), ColorAt(k, 2));
    }
}

TEST_F(TransparencyViewTest, UndoSwapsOneStepAndTheCheckerSwitchIgnoresItsCurrentValue)
{
    auto item = MakeItem(200, 170, Pattern, 0);
    auto view = MakeView();
    CountingWait wait;
    view->SetWaitFeedback(&wait);
    view->SetItem(item.get());
    const CTransparencyMask& p = view->Picture();
    const std::size_t bytes = static_cast<std::size_t>(p.GetStride()) * p.GetHeight();
    const std::vector<std::uint8_t> original(p.GetMask(), p.GetMask() + bytes);

    view->Undo(); // before any edit: two equal copies
    EXPECT_EQ(std::memcmp(p.GetMask(), original.data(), bytes), 0);

    view->SetBlurAmount(0);
    // SaveUndo keeps the current mask before the edit; each Undo then swaps the mask with that
    // copy, so a second Undo brings the edit back.
    view->SaveUndo();
    view->ApplyTransparencyTool(RECT{10, 10, 50, 50});
    const std::vector<std::uint8_t> edited(p.GetMask(), p.GetMask() + bytes);
    ASSERT_NE(edited, original);
    view->Undo();
    EXPECT_EQ(std::memcmp(p.GetMask(), original.data(), bytes), 0);
    view->Undo();
    EXPECT_EQ(std::memcmp(p.GetMask(), edited.data(), bytes), 0);
    EXPECT_EQ(wait.begun, wait.ended);

    const int before = wait.begun;
    // Setting false, which the view already shows, begins no wait; turning the checker on begins
    // exactly one; setting true again begins none.
    view->SetChecker(false);
    EXPECT_EQ(wait.begun, before);
    view->SetChecker(true);
    EXPECT_TRUE(view->IsCheckerOn());
    EXPECT_EQ(wait.begun, before + 1);
    view->SetChecker(true);
    EXPECT_EQ(wait.begun, before + 1);
}

TEST_F(TransparencyViewTest, CommitWritesTheEditedMaskThatLoadsBackAtEveryRotation)
{
    struct Size
    {
        int w, h;
    };
    // One odd and one even size check the stride padding in both the reload and the item's stored
    // mask.
    for (const Size size : {Size{401, 301}, Size{402, 300}}) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            auto item = MakeItem(size.w, size.h, Pattern, rotation);
            auto view = MakeView();
            view->SetItem(item.get());
            view->SetBlurAmount(0);
            // A hard rectangle is applied first, then a blurred mode 1 ellipse at level 60, so the
            // committed mask holds both full and partial values.
            view->ApplyTransparencyTool(RECT{5, 7, 61, 40});
            view->SetMode(1);
            view->SetTransparencyLevel(60);
            view->SetTool(CTransparencyPictureView::ToolEllipse);
            view->SetBlurAmount(6);
            view->ApplyTransparencyTool(RECT{100, 90, 170, 200});
            const CTransparencyMask& p = view->Picture();
            const int width = p.GetWidth(), height = p.GetHeight();
            std::vector<int> edited;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    edited.push_back(MaskAt(p, x, y));
            // The edited mask is read back three ways: by a fresh view, from the item's mask plane
            // in stored orientation, and from the page the item draws.
            ASSERT_EQ(view->CommitToItem(), 1);

            auto again = MakeView();
            again->SetItem(item.get());
            const CTransparencyMask& q = again->Picture();
            ASSERT_EQ(q.GetWidth(), width);
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    mismatches += MaskAt(q, x, y) != edited[static_cast<std::size_t>(y) * width + x];
            EXPECT_EQ(mismatches, 0) << size.w << "x" << size.h << " rotation " << rotation;

            // The item's own picture (not scaled at this size) carries the same mask.
            CImage* loaded = item->GetImageBuffer1();
            ASSERT_EQ(loaded->GetWidth(), size.w);
            PageBuffer plane(loaded->GetMaskPlane());
            ASSERT_TRUE(plane);
            mismatches = 0;
            // The plane is W x H in stored orientation and bottom-up with no padding, so each
            // turned point is mapped through StoredPoint.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const POINT s = StoredPoint(rotation, x, y, size.w, size.h);
                    mismatches += plane.get()[static_cast<std::size_t>(size.h - 1 - s.y) * size.w + s.x] !=
                                  edited[static_cast<std::size_t>(y) * width + x];
                }
            EXPECT_EQ(mismatches, 0) << size.w << "x" << size.h << " rotation " << rotation;

            // The page shows it: the item drawn at one layout unit per pixel over green.
            item->SetRect(RECT{0, 0, width, height});
            CImage page;
            ASSERT_TRUE(page.Create(width, height));
            page.FillRect(0, 0, width, height, RGB(0, 255, 0));
            const POINT origin{0, 0};
            ASSERT_TRUE(item->Draw(&page, 1.0f, &origin, true));
            mismatches = 0;
            // Only every third pixel in each direction is sampled, to keep the page check short.
            for (int y = 0; y < height; y += 3)
                for (int x = 0; x < width; x += 3) {
                    const POINT s = StoredPoint(rotation, x, y, size.w, size.h);
                    const int m = edited[static_cast<std::size_t>(y) * width + x];
                    std::uint32_t want = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        // The green page background has 255 only in its middle byte, so that is
                        // the only byte where the blend adds anything.
                        const std::uint32_t ground = shift == 8 ? 255 : 0;
                        want |= ((((ColorAt(s.x, s.y) >> shift) & 0xFF) * (255 - m) + ground * m) / 255)
                                << shift;
                    }
                    std::uint32_t got = 0;
                    std::memcpy(&got,
                                page.GetBits() +
                                    static_cast<std::size_t>(height - 1 - y) * page.GetRowBytes() + x * 4,
                                4);
                    mismatches += (got & 0xFFFFFF) != want;
                }
            EXPECT_EQ(mismatches, 0) << "page " << size.w << "x" << size.h << " rotation " << rotation;
        }
    }
}

TEST_F(TransparencyViewTest, AFailedWriteThrowsAndLeavesTheItemAndItsFileAsTheyWere)
{
    // Rotation 1 makes the commit turn the mask back before writing it.
    auto item = MakeItem(401, 300, Pattern, 1);
    auto view = MakeView();
    view->SetItem(item.get());
    view->SetBlurAmount(0);
    view->ApplyTransparencyTool(RECT{0, 0, 100, 100});
    const std::vector<std::uint8_t> fileBefore = ReadBytes(item->GetImageFileName2());
    CImage* loaded = item->GetImageBuffer1();
    const bool hadMask = loaded->HasMask();
    std::vector<std::uint8_t> maskBefore;
    if (hadMask) {
        PageBuffer plane(loaded->GetMaskPlane());
        maskBefore.assign(plane.get(), plane.get() + static_cast<std::size_t>(401) * 300);
    }
    // Building the display image first makes the item hold a turned copy, so the test can check
    // that the failed commit keeps it.
    ASSERT_TRUE(item->BuildDisplayImage(1, false));
    // The working file's folder is everything before the last '/', and its regular files are
    // counted before and after the commit.
    const std::string folder = item->GetImageFileName2().substr(0, item->GetImageFileName2().rfind('/'));
    const auto countFiles = [&] {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file();
        return files;
    };
    const int filesBefore = countFiles();
    {
        // The rename that would put the staged file in place fails.
        SteppingFileSystem failing;
        failing.StepWrites();
        // Only calls recorded as the writer's Rename are refused, so all writes before the final
        // rename succeed.
        failing.Refuse([](const TakenStep& step) { return step.IsWritersCall("Rename"); });
        try {
            view->CommitToItem();
            ADD_FAILURE() << "no failure";
        } catch (enumErrorID id) {
            EXPECT_EQ(id, ErrorIdReported);
        }
        EXPECT_GE(failing.Refusals(), 1);
    }
    // The working file must be byte-for-byte unchanged after the failed commit.
    EXPECT_EQ(ReadBytes(item->GetImageFileName2()), fileBefore);
    EXPECT_EQ(loaded->HasMask(), hadMask);
    if (hadMask) {
        PageBuffer plane(loaded->GetMaskPlane());
        EXPECT_EQ(std::memcmp(plane.get(), maskBefore.data(), maskBefore.size()), 0);
    }
    EXPECT_TRUE(item->GetImageBuffer2()->IsValid()); // the turned copy was kept too
    EXPECT_EQ(countFiles(), filesBefore);            // no temporary file left behind
}

TEST_F(TransparencyViewTest, ADraggedRectangleIsAppliedWhereItWasDrawnAndLeavesNoOutline)
{
    auto item = MakeItem(1000, 800, Pattern, 0);
    auto view = MakeView(300, 200);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->SetItem(item.get());
    // At 200 each window pixel is half a picture pixel, which gives the mapping checked below.
    view->SetZoom(200, 0, 0);
    view->SetBlurAmount(0);
    QWidget* target = view.get();
    // The timer posts the moves and the release while the view's drag loop, started by the press
    // below, is running.
    QTimer::singleShot(0, target, [target] {
        QTest::mouseMove(target, QPoint(60, 45));
        QTest::mouseMove(target, QPoint(81, 51));
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(81, 51));
    });
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    // Window (20, 15)-(81, 51) at 200 % is picture (10, 7)-(40, 25).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Only the rectangle's pixels become 255; every other pixel keeps its Pattern value.
            const bool inside = x >= 10 && x < 40 && y >= 7 && y < 25;
            ASSERT_EQ(MaskAt(view->Picture(), x, y), inside ? 255 : Pattern(x, y)) << x << "," << y;
        }
    EXPECT_FALSE(view->IsTracking());
    const CImage& display = view->DisplayImage();
    const std::size_t bytes = static_cast<std::size_t>(display.GetRowBytes()) * display.GetHeight();
    // Matching a full redraw shows that no outline was left in the display.
    const std::vector<std::uint8_t> shown(display.GetBits(), display.GetBits() + bytes);
    view->RenderAll();
    EXPECT_EQ(std::memcmp(shown.data(), display.GetBits(), bytes), 0);
    // Undo restores the dragged area, so the drag saved an undo copy before changing the mask.
    view->Undo();
    EXPECT_EQ(MaskAt(view->Picture(), 10, 7), Pattern(10, 7));
}

TEST_F(TransparencyViewTest, DraggingPastTheRightEdgeScrollsAndKeepsTheStartCornerOnItsPixel)
{
    auto item = MakeItem(1000, 800, Pattern, 0);
    auto view = MakeView(300, 200);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->SetItem(item.get());
    view->SetZoom(100, 0, 0);
    view->SetBlurAmount(0);
    QWidget* target = view.get();
    // The release point lies 5 pixels past the right edge, so the drag triggers auto-scrolling.
    const int beyond = view->ClientWidth() + 5;
    QTimer::singleShot(0, target, [target, beyond] {
        QTest::mouseMove(target, QPoint(100, 50));
        QTest::mouseMove(target, QPoint(beyond, 50));
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(beyond, 50));
    });
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    // The final scroll origin converts the window release point into picture column scrolled +
    // beyond, the exclusive right edge.
    const int scrolled = view->Geometry().GetScrollOrigin().x;
    EXPECT_GE(scrolled, 10);
    EXPECT_EQ(MaskAt(view->Picture(), 20, 30), 255);
    EXPECT_EQ(MaskAt(view->Picture(), 19, 30), Pattern(19, 30));
    // The shape covers columns 20 to scrolled + beyond - 1, so the start corner stays on picture
    // pixel 20 even though the view scrolled.
    EXPECT_EQ(MaskAt(view->Picture(), scrolled + beyond - 1, 30), 255);
    EXPECT_EQ(MaskAt(view->Picture(), scrolled + beyond, 30), Pattern(scrolled + beyond, 30));
    EXPECT_FALSE(view->IsTimerRunning(CTransparencyPictureView::kTrackerTimer));
}

TEST_F(TransparencyViewTest, ClicksOfTheZoomToolsAndTheScrollBarsReachTheView)
{
    auto item = MakeItem(1000, 800, Pattern, 0);
    auto view = MakeView(300, 200);
    view->SetItem(item.get());
    view->SetZoom(100, 0, 0);
    view->SetTool(CTransparencyPictureView::ToolZoomIn);
    // A zoom-in click doubles 100 to 200 and centres the clicked picture pixel, give or take one.
    view->OnLButtonDown(POINT{100, 100});
    EXPECT_EQ(view->GetZoom(), 200);
    // Picture pixel (100, 100) is now in the middle of the window.
    const POINT middle = view->ClientToPicture(POINT{view->ClientWidth() / 2, view->ClientHeight() / 2});
    EXPECT_NEAR(middle.x, 100, 1);
    EXPECT_NEAR(middle.y, 100, 1);
    view->SetTool(CTransparencyPictureView::ToolZoomOut);
    view->OnLButtonDblClk(POINT{10, 10}); // not a zoom-out click
    EXPECT_EQ(view->GetZoom(), 200);
    view->OnLButtonDown(POINT{10, 10});
    EXPECT_EQ(view->GetZoom(), 100);

    // Whichever bar comes first is used, and its orientation decides which message and which
    // origin axis are checked.
    auto* bar = view->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    const unsigned message = bar->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    const int before =
        message == WM_HSCROLL ? view->Geometry().GetScrollOrigin().x : view->Geometry().GetScrollOrigin().y;
    // A page step on the bar must reach the view, moving the origin by exactly one scroll page and
    // keeping the bar's value equal to it.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int after =
        message == WM_HSCROLL ? view->Geometry().GetScrollOrigin().x : view->Geometry().GetScrollOrigin().y;
    EXPECT_EQ(after, before + view->Geometry().GetScrollPage(message));
    EXPECT_EQ(bar->value(), after);
}

TEST_F(TransparencyViewTest, AnEmptyShapeChangesNothingWhateverTheBlur)
{
    auto item = MakeItem(200, 170, Pattern, 0);
    auto view = MakeView();
    view->SetItem(item.get());
    const CTransparencyMask& p = view->Picture();
    const std::size_t bytes = static_cast<std::size_t>(p.GetStride()) * p.GetHeight();
    const std::vector<std::uint8_t> before(p.GetMask(), p.GetMask() + bytes);
    for (const int tool : {CTransparencyPictureView::ToolRectangle, CTransparencyPictureView::ToolEllipse})
        for (const int blur : {0, 50}) {
            view->SetTool(tool);
            view->SetBlurAmount(blur);
            // Shapes with zero height or zero width return 1 but change no mask byte, whatever the
            // tool and blur.
            EXPECT_EQ(view->ApplyTransparencyTool(RECT{5, 5, 5, 20}), 1);
            EXPECT_EQ(view->ApplyTransparencyTool(RECT{5, 5, 40, 5}), 1);
        }
    EXPECT_EQ(std::memcmp(p.GetMask(), before.data(), bytes), 0);
}

TEST_F(TransparencyViewTest, AFailureInAHandlerIsReportedAndEndsTheRunningDialogWithThree)
{
    auto item = MakeItem(300, 200, Pattern, 0);
    QDialog dialog;
    // The dialog owns the view as its child, so the view is deleted with the dialog.
    auto* view = new CTransparencyPictureView(app.shell, &dialog);
    view->resize(300, 200);
    view->SetItem(item.get());
    dialog.setModal(true);
    dialog.show();
    // A zoom outside the seven steps is an internal failure: silent, but it ends the dialog.
    view->SetZoom(300, 0, 0);
    view->SetTool(CTransparencyPictureView::ToolZoomIn);
    view->OnLButtonDown(POINT{10, 10});
    EXPECT_EQ(app.shell.errorCodes, std::vector<int>{ErrorIdSilent});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 3);
}

TEST_F(TransparencyViewTest, AShapeThatFailsLeavesTheMaskAsItWasAndClosesItsProgress)
{
    auto item = MakeItem(300, 200, Pattern, 0);
    auto view = MakeView();
    view->SetItem(item.get());
    view->SetBlurAmount(20);
    // Throwing from the first position report aborts the shape in the middle of filtering.
    onPos = [] { throw ErrorIdReported; };
    const CTransparencyMask& p = view->Picture();
    const std::size_t bytes = static_cast<std::size_t>(p.GetStride()) * p.GetHeight();
    const std::vector<std::uint8_t> before(p.GetMask(), p.GetMask() + bytes);
    // The error leaves the view, yet the mask must be unchanged and every progress object closed.
    EXPECT_THROW(view->ApplyTransparencyTool(RECT{50, 50, 120, 100}), enumErrorID);
    EXPECT_EQ(std::memcmp(p.GetMask(), before.data(), bytes), 0);
    EXPECT_EQ(openProgress, 0);
    EXPECT_FALSE(view->IsProgressOpen());
}

TEST_F(TransparencyViewTest, AnAutomaticRotationTurnsThePictureAsTheFrameShowsIt)
{
    struct Case
    {
        int orientation; // of the page: 0 landscape, 1 portrait
        RECT frame;
        int rotation;
    };
    const Case cases[] = {
        {1, RECT{0, 0, 100, 100}, 3}, // square frame on a portrait page: three quarter turns
        {0, RECT{0, 0, 100, 100}, 0}, // on a landscape page: none
        {0, RECT{0, 0, 100, 300}, 1}, // a tall frame for a wide picture on a landscape page
        {1, RECT{0, 0, 300, 100}, 0}, // a wide frame for a wide picture on a portrait page
    };
    for (const Case& c : cases) {
        // The picture is wider than it is tall, 401 x 300, and the automatic setting leaves the
        // rotation to the view, decided by the frame's shape and the page orientation.
        auto item = MakeItem(401, 300, Pattern, CImageFrameItem::kAutomaticRotation);
        item->SetRect(c.frame);
        ASSERT_TRUE(item->SetOrientation(c.orientation));
        auto view = MakeView();
        view->SetItem(item.get());
        EXPECT_EQ(view->Picture().GetRotation(), c.rotation) << c.orientation << " " << c.frame.bottom;
        EXPECT_EQ(view->Picture().GetWidth(), c.rotation % 2 ? 300 : 401);
    }
}

TEST_F(TransparencyViewTest, CommitScalesTheMaskIntoTheItemsReducedPicture)
{
    // 1000 x 900 is shown through an 800 x 720 copy.
    auto item = MakeItem(
        1000, 900, [](int, int) { return 0; }, 2);
    auto view = MakeView();
    view->SetItem(item.get());
    view->SetBlurAmount(0);
    // The turned picture's top-left quarter is the stored picture's bottom-right one.
    view->ApplyTransparencyTool(RECT{0, 0, 500, 450});
    ASSERT_EQ(view->CommitToItem(), 1);
    CImage* loaded = item->GetImageBuffer1();
    // The reduced copy is 0.8 of the stored size. The turned rectangle 0..500 x 0..450 is the
    // stored area 500..1000 x 450..900, which scales to 400..800 x 360..720 in the copy.
    ASSERT_EQ(loaded->GetWidth(), 800);
    ASSERT_EQ(loaded->GetHeight(), 720);
    PageBuffer plane(loaded->GetMaskPlane());
    // The plane is 800 wide and bottom-up, so row y is found at 719 - y.
    const auto at = [&](int x, int y) { return plane.get()[static_cast<std::size_t>(719 - y) * 800 + x]; };
    // The first two samples lie inside the scaled quarter and the last three lie outside it; (397,
    // 357) sits just past its top-left corner.
    EXPECT_EQ(at(790, 710), 255);
    EXPECT_EQ(at(402, 362), 255);
    EXPECT_EQ(at(397, 357), 0);
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(790, 10), 0);
}
