/*
 * Drives the editing view through real Qt events and checks what the layout manager, the document,
 * the host and the screen end up holding. The fixture builds a document, a fake host and a view
 * subclass. The host records forwarded layout messages, routed commands and item-list rebuilds.
 * The view subclass lets a test set the pointer and key flags that the auto-scroll timer reads.
 * Installed registers itself as the layout manager's host and shell, so layout code reaches this
 * view and document. One test starts the whole application to see messages reach the real main
 * frame. The last tests call PaintDisplayImage directly on several surfaces.
 */
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/MenuDisplay.h"
#include "App/ZAVEditorView.h"
#include "App/support/DocumentFakes.h"
#include "Core/Files.h"
#include "Core/TempFolders.h"
#include "ImageProcessing/ImageFile.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/LayoutManagerMenus.h"
#include "Layout/LineItem.h"
#include "Layout/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace {

// The main frame, the tool box and the router as the view sees them.
class FakeViewHost : public IEditorViewHost
{
public:
    // Builds the same main menu skeleton the application uses, so the SubMenuAt paths in the tests
    // reach sub-menus at the positions the view greys.
    FakeViewHost()
    {
        const MenuModel menu = BuildMainMenuSkeleton();
        for (const MenuEntry& top : menu.entries)
            FillQMenu(*bar.addMenu(QString()), top.items);
    }
    // Messages are kept in arrival order with their lParam, so tests can check the order of kinds
    // and compare whole pairs.
    void ForwardLayoutChanged(int kind, int lParam) override { forwarded.emplace_back(kind, lParam); }
    // Clearing withMenu hands the view a null menu bar, which is how the last menu test reaches
    // the view's no-menu path.
    QMenuBar* MainMenuBar() override { return withMenu ? &bar : nullptr; }
    void RebuildItemList() override { ++itemListRebuilds; }
    void RouteCommand(int id) override { routed.push_back(id); }

    // Drops each lParam so tests can search and order by kind alone.
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const auto& f : forwarded)
            kinds.push_back(f.first);
        return kinds;
    }
    // True if any message of this kind arrived since the last clear of forwarded.
    bool Forwarded(int kind) const
    {
        const std::vector<int> kinds = Kinds();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }

    // Owns the menus built in the constructor; it lives exactly as long as the host.
    QMenuBar bar;
    bool withMenu = true;
    std::vector<std::pair<int, int>> forwarded;
    int itemListRebuilds = 0;
    std::vector<int> routed;
};

// The pointer and buttons the auto-scroll timer reads, as a test sets them.
class TestView : public CZAVEditorView
{
public:
    using CZAVEditorView::CZAVEditorView;
    // Both overrides feed OnTimer. A test can then hold the button and park the pointer outside
    // the client without real input.
    int GetKeyFlags() override { return keyFlags; }
    POINT GetCursorClientPos() override { return cursor; }
    int keyFlags = 0;
    POINT cursor{};
};

// The layout manager reaches the view, the document and the texts through these.
class Installed : public ILayoutManagerHost, public ILayoutShell
{
public:
    // Registration is global, so only one Installed should exist at a time. The destructor clears
    // both registrations before the view and document it points at are destroyed.
    Installed(ILayoutView* view, ILayoutDocument* document, std::string ini)
        : m_view(view), m_document(document), m_ini(std::move(ini))
    {
        SetLayoutManagerHost(this);
        SetLayoutShell(this);
    }
    ~Installed() override
    {
        SetLayoutManagerHost(nullptr);
        SetLayoutShell(nullptr);
    }
    ILayoutView* GetActiveEditorView() override { return m_view; }
    bool HasMainWindow() override { return true; }
    ILayoutToolBox* GetToolBox() override { return nullptr; }
    ILayoutDocument* GetActiveEditorDoc() override { return m_document; }
    std::string GetLocalizeIniPath() override { return m_ini; }

private:
    ILayoutView* m_view;
    ILayoutDocument* m_document;
    std::string m_ini;
};

class EditorViewTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: fx, then host, then view, then installed. The view
    // needs the document and host, and installed needs the view's address, so that order must
    // stay.
    EditorViewTest() : view(*fx.document, host), installed(&view, fx.document.get(), fx.host.localizeIniPath)
    {
        // The frame name format and the paper are set before the first fit, so ApplyZoomMode
        // measures this paper.
        Layout().SetFrameNameFormat("Frame%d");
        Layout().SetPaper(3, 0, 0, 500, false);
        view.resize(400, 300);
        view.show();
        // Waits for exposure so the viewport has its real size when ApplyZoomMode(true) fits the
        // page to it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.ApplyZoomMode(true);
        // Drops the messages sent during setup; each test then sees only what its own actions
        // forward.
        host.forwarded.clear();
    }

    CLayoutManager& Layout() { return *fx.document->GetLayoutManager(); }
    QWidget* Port() { return view.viewport(); }

    // Free zoom at a scale, scrolled by an offset.
    void ZoomAndScroll(float scale, SIZE scroll)
    {
        // Free mode keeps later renders and resizes from refitting the scale. Resetting the view
        // offset and centring first makes the scroll offset land at a known position.
        view.Model().SetZoomMode(EditorViewModel::ZoomMode::Free);
        Layout().SetZoom(scale, true);
        const POINT origin{0, 0};
        Layout().SetViewOffset(&origin);
        view.ScrollToViewCentre();
        view.OnScrollBy(scroll, true);
        view.RenderOffscreen(false);
        // Renders so the display image matches the new zoom, then forgets the messages that
        // zooming sent.
        host.forwarded.clear();
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The global position is mapped from the viewport, so local and global points agree. The
        // event goes synchronously to the viewport, where the view takes mouse input.
        QMouseEvent event(type, QPointF(at), Port()->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(Port(), &event);
    }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // The button is NoButton but buttons holds LeftButton, which is how Qt reports a move with the
    // left button held.
    void Move(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        // The midpoint move gives each drag two moves. For example, (60,50) to (260,190) passes
        // through (160,120).
        Move(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        Move(to);
        Release(to);
    }

    // The layout rectangle under two client points, as the page shows it.
    RECT PageRectUnder(QPoint a, QPoint b)
    {
        // Maps client points to layout units on its own, apart from the view. It adds the scroll,
        // subtracts the page origin and the margin offset, then unscales, so the frame test checks
        // the view's own mapping.
        const POINT scroll = view.GetScrollPosition();
        const POINT origin = Layout().GetOrigin();
        const POINT margin = Layout().GetMarginOffset(true);
        POINT p0{a.x() + scroll.x - origin.x - margin.x, a.y() + scroll.y - origin.y - margin.y};
        POINT p1{b.x() + scroll.x - origin.x - margin.x, b.y() + scroll.y - origin.y - margin.y};
        Layout().UnscalePoint(&p0, -1.0f);
        Layout().UnscalePoint(&p1, -1.0f);
        return RECT{p0.x, p0.y, p1.x, p1.y};
    }

    DocumentFixture fx;
    FakeViewHost host;
    TestView view;
    Installed installed;
};

// In fit-whole-paper mode the page height leaves at least 30 pixels of the client free. The origin
// is centred but never below 15: a 400-wide client and a 200-wide page give 100. The display image
// is client-sized, and neither scroll bar has any range.
TEST_F(EditorViewTest, OpensFittingTheWholePaperCentredInTheClient)
{
    EXPECT_TRUE(view.IsFitWholePaper());
    RECT page;
    Layout().GetRect(&page, true);
    const SIZE client = view.Sizes().client;
    EXPECT_LE(page.bottom - page.top, client.cy - 30);
    EXPECT_EQ(Layout().GetOrigin().x, std::max(15, (client.cx - (page.right - page.left)) / 2));
    EXPECT_EQ(view.DisplayImage().GetWidth(), client.cx);
    EXPECT_EQ(view.DisplayImage().GetHeight(), client.cy);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
}

TEST_F(EditorViewTest, TheFrameToolMakesAFrameAtThePageRectangleUnderThePointer)
{
    struct Case
    {
        float scale;
        SIZE scroll;
    };
    // Two scales with different scrolls, so the expected rectangle tests both the scaling and the
    // scroll offset.
    for (const Case& c : {Case{1.0f, SIZE{120, 200}}, Case{0.45f, SIZE{40, 60}}}) {
        ZoomAndScroll(c.scale, c.scroll);
        // The expected rectangle depends on the exact scroll, so a clamped scroll must stop the
        // case here.
        ASSERT_EQ(view.GetScrollPosition(), (POINT{c.scroll.cx, c.scroll.cy})) << c.scale;
        Layout().DeleteAllItems();
        // Clears the flag so that the check below proves the drag itself set it.
        fx.document->SetModifiedFlag(0);
        Layout().GetDragState().currentTool = 6;
        const QPoint from(60, 50), to(260, 190);
        const RECT expected = PageRectUnder(from, to);
        Drag(from, to);

        ASSERT_EQ(Layout().GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>), 1) << c.scale;
        RECT r;
        Layout().GetItemAt(0)->GetRect(&r, false);
        EXPECT_EQ(r, expected) << c.scale;
        EXPECT_TRUE(host.Forwarded(3));
        EXPECT_TRUE(host.Forwarded(1));
        const std::vector<int> kinds = host.Kinds();
        // Kind 3 must be forwarded before kind 1; the index of the first of each is compared.
        EXPECT_LT(std::find(kinds.begin(), kinds.end(), 3) - kinds.begin(),
                  std::find(kinds.begin(), kinds.end(), 1) - kinds.begin());
        EXPECT_TRUE(fx.document->IsModified());
        // After the frame is made, the current tool is 3, not 6.
        EXPECT_EQ(Layout().GetDragState().currentTool, 3);
    }
}

TEST_F(EditorViewTest, DeleteRemovesTheSelectedFrame)
{
    Layout().GetDragState().currentTool = 6;
    Drag(QPoint(130, 60), QPoint(250, 200));
    ASSERT_EQ(Layout().GetItemCount(-1, -1, nullptr), 1);
    host.forwarded.clear();
    // Gives the view focus before the key click, the state the view has when the user presses
    // Delete.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 0);
    EXPECT_TRUE(host.Forwarded(3));
    EXPECT_TRUE(fx.document->IsModified());
}

TEST_F(EditorViewTest, TheWheelDoesNothingDuringADrag)
{
    ZoomAndScroll(1.0f, SIZE{0, 100});
    const auto wheel = [this] {
        // An angle delta of -120 is one wheel notch; outside a drag it raises the vertical scroll
        // position.
        QWheelEvent event(QPointF(100, 100), Port()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Port(), &event);
    };
    // Tool 3 with a press and a move puts the layout in its dragging state, which the assert
    // confirms before the wheel.
    Layout().GetDragState().currentTool = 3;
    Press(QPoint(100, 100));
    Move(QPoint(120, 130));
    ASSERT_TRUE(Layout().GetDragState().dragging);
    wheel();
    EXPECT_EQ(view.GetScrollPosition().y, 100);
    Release(QPoint(120, 130));
    // Without a drag the same wheel scrolls.
    wheel();
    EXPECT_GT(view.GetScrollPosition().y, 100);
}

TEST_F(EditorViewTest, DraggingOutScrollsOneLinePerTickUpToTheLimitAndStopsTheTimer)
{
    ZoomAndScroll(1.0f, SIZE{0, 0});
    const SIZE client = view.Sizes().client;
    const POINT limit = view.Model().ScrollLimit(client);
    const int line = view.Model().GetScrollSizes().line.cx;
    // At least two lines of horizontal room, so the loop below runs for more than one tick.
    ASSERT_GT(limit.x, 2 * line);
    Layout().GetDragState().currentTool = 3;
    Press(QPoint(100, 100));
    // A first move inside the client starts the drag before the pointer leaves the view.
    Move(QPoint(110, 110));

    // Out to the left at the far left: nothing scrolls and the timer stays off.
    Move(QPoint(-20, 110));
    EXPECT_EQ(view.GetScrollPosition().x, 0);
    EXPECT_FALSE(view.IsAutoScrollTimerActive());

    // Out to the right: one line now, then one per tick.
    Move(QPoint(client.cx + 20, 110));
    EXPECT_EQ(view.GetScrollPosition().x, line);
    EXPECT_TRUE(view.IsAutoScrollTimerActive());
    // OnTimer reads these overrides, not the real mouse, so the test holds the button and keeps
    // the pointer 20 pixels past the right edge.
    view.keyFlags = MK_LBUTTON;
    view.cursor = POINT{client.cx + 20, 110};
    int ticks = 0;
    // Capped at 1000 ticks, so a timer that never stops fails the test instead of hanging it.
    while (view.IsAutoScrollTimerActive() && ticks < 1000) {
        const int before = view.GetScrollPosition().x;
        view.OnTimer(CZAVEditorView::kAutoScrollTimer);
        // Delivers events the tick posted to the viewport before the position is read.
        QCoreApplication::sendPostedEvents(Port());
        const int after = view.GetScrollPosition().x;
        // Each tick moves one line to the right, clamped at the limit.
        EXPECT_EQ(after, std::min(before + line, limit.x));
        ++ticks;
    }
    EXPECT_EQ(view.GetScrollPosition().x, limit.x);
    EXPECT_FALSE(view.IsAutoScrollTimerActive());
    // The loop starts one line in, so ceil((limit-line)/line) ticks reach the limit, and one more
    // tick finds no room and stops the timer. With a limit of 50 and a line of 20, the position
    // goes 20, 40, 50, 50: three ticks.
    EXPECT_EQ(ticks, (limit.x - line + line - 1) / line + 1);

    // Back out to the left scrolls again, until the far left stops the timer.
    Move(QPoint(-20, 110));
    // Leaving to the left scrolls one line back at once and restarts the timer.
    EXPECT_EQ(view.GetScrollPosition().x, limit.x - line);
    EXPECT_TRUE(view.IsAutoScrollTimerActive());
    // Jumps back to the far left, so the next move out to the left has no room and the timer
    // stops.
    view.OnScrollBy(SIZE{-limit.x, 0}, true);
    Move(QPoint(-20, 110));
    EXPECT_EQ(view.GetScrollPosition().x, 0);
    EXPECT_FALSE(view.IsAutoScrollTimerActive());

    // The button-up stops a running timer.
    Move(QPoint(client.cx + 20, 110));
    EXPECT_TRUE(view.IsAutoScrollTimerActive());
    Release(QPoint(client.cx + 20, 110));
    EXPECT_FALSE(view.IsAutoScrollTimerActive());
}

TEST_F(EditorViewTest, ARightClickOnAFrameOffersTheFrameMenuAndRoutesTheChoice)
{
    Layout().GetDragState().currentTool = 6;
    Drag(QPoint(130, 60), QPoint(250, 200));
    std::vector<MenuModel> shown;
    // The runner records each menu and returns 32853 as the chosen command, which the view must
    // then route to the host.
    view.SetMenuRunner([&shown](const MenuModel& menu, QPoint) {
        shown.push_back(menu);
        return 32853;
    });
    const QPoint at(190, 130);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Port()->mapToGlobal(at));
    QApplication::sendEvent(Port(), &event);

    ASSERT_EQ(shown.size(), 1u);
    // The frame menu must have the layout skeleton's ids in order. Its first text is non-empty, so
    // the texts were filled in.
    const MenuModel skeleton = BuildLayoutMenuSkeleton(MenuInsertFrame);
    ASSERT_EQ(shown[0].entries.size(), skeleton.entries.size());
    for (std::size_t i = 0; i < skeleton.entries.size(); ++i)
        EXPECT_EQ(shown[0].entries[i].id, skeleton.entries[i].id) << i;
    EXPECT_FALSE(shown[0].entries[0].text.empty());
    EXPECT_EQ(host.routed, std::vector<int>{32853});

    // Off every item the page's menu shows the view's zoom mode.
    shown.clear();
    // (5,5) lies in the grey around the fitted page, off every item.
    const QPoint away(5, 5);
    QContextMenuEvent outside(QContextMenuEvent::Mouse, away, Port()->mapToGlobal(away));
    QApplication::sendEvent(Port(), &outside);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(shown[0].Find(32804), nullptr);
    EXPECT_TRUE(shown[0].Find(32804)->checked);
    EXPECT_FALSE(shown[0].Find(32803)->checked);
}

TEST_F(EditorViewTest, ContentChangesKeepTheModifiedFlagTrueToTheEdits)
{
    // The flag is cleared first, so the checks below compare against this saved state.
    fx.document->SetModifiedFlag(0);
    Layout().GetDragState().currentTool = 6;
    Drag(QPoint(130, 60), QPoint(250, 200));
    EXPECT_TRUE(fx.document->IsModified());
    Layout().Undo();
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 0);
    // Undoing the only edit returns to the saved state, so the flag clears as well as the item.
    EXPECT_FALSE(fx.document->IsModified());
    Layout().Undo(); // the redo
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 1);
    EXPECT_TRUE(fx.document->IsModified());
}

TEST_F(EditorViewTest, LayoutMessagesOutsideTheKindsAreStillForwarded)
{
    // 0, 6, 7 and 0x1234 each still go to the host once, with their lParam unchanged, and the view
    // returns 0.
    for (int kind : {0, 6, 7, 0x1234}) {
        host.forwarded.clear();
        EXPECT_EQ(view.OnLayoutChanged(kind, 9), 0);
        ASSERT_EQ(host.forwarded.size(), 1u) << kind;
        EXPECT_EQ(host.forwarded[0], std::make_pair(kind, 9));
    }
}

TEST_F(EditorViewTest, RedrawMessagesZeroAndThreeDoNothing)
{
    const auto mark = [this] {
        // Paint a spot into the kept image and grey a sub-menu by hand.
        view.GetKeptImage()->FillRect(0, 0, 4, 4, 0x0000FF);
        // The red spot and the enabled sub-menu are marks that only a re-render or a menu update
        // would undo.
        SubMenuAt(host.bar, {1, 11})->menuAction()->setEnabled(true);
    };
    const auto marked = [this] {
        const std::uint8_t* bits = view.DisplayImage().GetBits();
        const int rowBytes = view.DisplayImage().GetRowBytes();
        // The image is stored bottom-up, so the top row is the last in memory. Bytes go blue,
        // green, red, so the spot reads as byte 2 0xFF and byte 0 0.
        const std::uint8_t* top = bits + std::size_t(view.DisplayImage().GetHeight() - 1) * rowBytes;
        return top[2] == 0xFF && top[0] == 0;
    };
    ASSERT_EQ(Layout().GetItemCount(1, -1, nullptr), 0);
    // Kinds 0 and 3 must leave both marks; kinds 1 and 2 must re-render over the spot and grey the
    // sub-menu again.
    for (int kind : {0, 3}) {
        mark();
        view.OnLayoutRedraw(kind, 0);
        EXPECT_TRUE(marked()) << kind;
        EXPECT_TRUE(SubMenuAt(host.bar, {1, 11})->menuAction()->isEnabled()) << kind;
    }
    for (int kind : {1, 2}) {
        mark();
        view.OnLayoutRedraw(kind, 0);
        EXPECT_FALSE(marked()) << kind;
        EXPECT_FALSE(SubMenuAt(host.bar, {1, 11})->menuAction()->isEnabled()) << kind;
    }
    // Redraw messages are handled in the view and never forwarded.
    EXPECT_TRUE(host.forwarded.empty());
}

TEST_F(EditorViewTest, AnEmptyClientRendersNothingAndKeepsTheImages)
{
    const int width = view.DisplayImage().GetWidth();
    const int height = view.DisplayImage().GetHeight();
    const float scale = Layout().GetScale();
    // With a zero-size client the scale stays unchanged, rendering does nothing, UpdateScrollSizes
    // returns 0, and both images keep their previous size.
    view.resize(0, 0);
    EXPECT_FLOAT_EQ(Layout().GetScale(), scale);
    view.RenderOffscreen(true);
    EXPECT_EQ(view.UpdateScrollSizes(), 0);
    EXPECT_EQ(view.DisplayImage().GetWidth(), width);
    EXPECT_EQ(view.DisplayImage().GetHeight(), height);
    EXPECT_EQ(view.WorkImage().GetWidth(), width);
}

TEST_F(EditorViewTest, AResizeKeepsTheZoomMode)
{
    // Fit page follows the client.
    const float fitted = Layout().GetScale();
    // A larger client gives a larger fitted scale, and the display image follows the new client
    // width.
    view.resize(600, 500);
    EXPECT_TRUE(view.IsFitWholePaper());
    EXPECT_GT(Layout().GetScale(), fitted);
    EXPECT_EQ(view.DisplayImage().GetWidth(), view.Sizes().client.cx);

    // Free zoom keeps the scale and the page point at the centre.
    ZoomAndScroll(1.0f, SIZE{150, 250});
    const POINT centre = Layout().GetViewOffset();
    view.resize(500, 420);
    EXPECT_FLOAT_EQ(Layout().GetScale(), 1.0f);
    EXPECT_FALSE(view.IsFitWholePaper());
    EXPECT_FALSE(view.IsFitToPaperWidth());
    const POINT after = Layout().GetViewOffset();
    // Recentring after the resize may round, so the page point at the centre may move by one unit.
    EXPECT_LE(std::abs(after.x - centre.x), 1);
    EXPECT_LE(std::abs(after.y - centre.y), 1);

    // Fit width follows the new width.
    view.Model().SetZoomMode(EditorViewModel::ZoomMode::FitWidth);
    // Passing false applies the fit-width mode just set. A narrower client must then give a
    // smaller scale.
    view.ApplyZoomMode(false);
    const float wide = Layout().GetScale();
    view.resize(350, 420);
    EXPECT_TRUE(view.IsFitToPaperWidth());
    EXPECT_LT(Layout().GetScale(), wide);
}

TEST_F(EditorViewTest, TheDisplayImageHoldsThePageOnGrey)
{
    const CImage& image = view.DisplayImage();
    const std::uint8_t* bits = image.GetBits();
    ASSERT_NE(bits, nullptr);
    // The top-left corner is the grey around the page; the page's centre is not.
    const std::uint8_t* top = bits + std::size_t(image.GetHeight() - 1) * image.GetRowBytes();
    EXPECT_EQ(top[0], 0xA8);
    EXPECT_EQ(top[1], 0xA8);
    EXPECT_EQ(top[2], 0xA8);
    RECT page;
    Layout().GetRect(&page, true);
    const int cx = (page.left + page.right) / 2, cy = (page.top + page.bottom) / 2;
    // Row height-1-cy in memory is client row cy, and each pixel takes 4 bytes, so this is the
    // page centre.
    const std::uint8_t* centre =
        bits + std::size_t(image.GetHeight() - 1 - cy) * image.GetRowBytes() + cx * 4;
    EXPECT_NE(centre[0], 0xA8);
    // What the window shows is that image, the right way up.
    const QImage shown = Port()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(0xA8, 0xA8, 0xA8));
    // The window pixel is compared with the image's bytes read in reverse, as red, green, blue;
    // this proves the paint turns the bottom-up image upright.
    EXPECT_EQ(QColor(shown.pixel(cx, cy)), QColor(centre[2], centre[1], centre[0]));
}

// What the editing view shows: the page on the grey around it, a line, a
// frame and the selected frame's handles, fitted and then zoomed in and
// scrolled.
TEST_F(EditorViewTest, ThePageAsTheUserSeesItFittedAndZoomedAndScrolled)
{
    // A small client keeps the reference pictures small; the refit applies the new size.
    view.resize(200, 150);
    view.ApplyZoomMode(true);
    const RECT p = Layout().GetPrintableRect();
    auto line = std::make_unique<CLineItem>();
    line->SetWidth(20);
    line->SetRect(RECT{p.left + 100, p.top + 150, p.left + 900, p.top + 150});
    ASSERT_TRUE(Layout().AddItem(-1, std::move(line)));
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    frame->SetRect(RECT{p.left + 200, p.top + 300, p.left + 800, p.top + 700});
    CInsertImageFrameItem* selected = frame.get();
    ASSERT_TRUE(Layout().AddItem(-1, std::move(frame)));
    selected->SetSelected(true);
    // Items added here draw only once their suppression is cleared.
    for (const auto& item : Layout().GetItems())
        item->SetDrawSuppressed(false);
    struct Case
    {
        const char* reference;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"app/editing-view-fitted", [&] { view.RenderOffscreen(false); }},
        {"app/editing-view-zoomed-scrolled",
         [&] {
             ZoomAndScroll(0.25f, SIZE{30, 20});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        c.show();
        // Tolerance 0: the display image must match the reference exactly.
        EXPECT_TRUE(
            referencetest::MatchesReference(referencetest::PictureOf(view.DisplayImage()), c.reference, 0));
    }
}

// An empty frame shows what the settings choose for empty frames, on the
// page as in the layout thumbnail: the standard samples (the thumbnail's one
// default picture), the user's chosen picture, grey, or nothing; the page
// follows a change of the setting at once.
TEST_F(EditorViewTest, AnEmptyFrameShowsTheSettingsStandInOnThePageAndInTheThumbnail)
{
    view.resize(200, 150);
    view.ApplyZoomMode(true);
    const RECT p = Layout().GetPrintableRect();
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    frame->SetRect(RECT{p.left + 200, p.top + 300, p.left + 1800, p.top + 1500});
    CInsertImageFrameItem* empty = frame.get();
    ASSERT_TRUE(Layout().AddItem(-1, std::move(frame)));
    empty->SetDrawSuppressed(false);

    // The user's picture: flat blue, its top-left quarter orange, so that a turn shows.
    const std::string folder = GetTempInsertFrameImageFolder(true);
    ASSERT_FALSE(folder.empty());
    const std::string chosen = folder + "chosen.bmp";
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(30, 90, 200));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, qRgb(240, 150, 20));
    ASSERT_TRUE(picture.save(QString::fromStdString(chosen), "BMP"));
    ASSERT_EQ(fx.document->GetInsertFramePrototype().LoadImage(chosen), ImageLoadOk);
    // Later documents of this process start without a chosen picture.
    struct RemovedAfter
    {
        std::string folder;
        ~RemovedAfter() { DeleteFolderTree(folder); }
    } removed{folder};

    // A point of the frame in its lower right quarter, clear of its number and edges.
    RECT shownFrame{};
    empty->GetScaledRect(&shownFrame, Layout().GetScale());
    const POINT origin = view.Model().DrawOrigin(Layout());
    const POINT margin = Layout().GetMarginOffset(true);
    // Takes the point three quarters across and down the frame as drawn. A frame drawn 100 wide
    // from left 40 gives 40+75 plus the origin and margin.
    const int px = origin.x + margin.x + shownFrame.left + (shownFrame.right - shownFrame.left) * 3 / 4;
    const int py = origin.y + margin.y + shownFrame.top + (shownFrame.bottom - shownFrame.top) * 3 / 4;
    // The same point of the thumbnail: the page at 160 pixels on its longer side.
    const SIZE paper = Layout().GetPaperSize();
    const PageMargins margins = Layout().GetMargins();
    // Scales the page so its longer side is 160 pixels; a longer side of 2000 layout units gives t
    // = 0.08.
    const double t = 160.0 / std::max(paper.cx, paper.cy);
    // The frame is 1600 by 1200 layout units, so its three-quarter point lies 1200 right and 900
    // down from its corner, plus the margins and the printable offset.
    const int tx = int((margins.left + p.left + 200 + 1600 * 3 / 4) * t);
    const int ty = int((margins.top + p.top + 300 + 1200 * 3 / 4) * t);
    const std::string thumbnailPath = fx.Work() + "/THUMB.USF";

    struct Case
    {
        int setting;
        const char* name;
        QColor inFrame; // invalid: the samples, not one flat colour
    };
    const Case cases[] = {{0, "samples", QColor()},
                          {1, "chosen", QColor(30, 90, 200)},
                          {2, "grey", QColor(160, 160, 160)},
                          {3, "nothing", QColor(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting changes, then the page renders again with no other step, so the page must
        // follow the change at once.
        fx.host.settings.SetInsertFrameImage(c.setting);
        view.RenderOffscreen(false);
        const QImage page = referencetest::PictureOf(view.DisplayImage());
        EXPECT_TRUE(referencetest::MatchesReference(page, std::string("app/empty-frame-page-") + c.name, 0));
        // WriteLayoutThumbnail reports success as 1. The file is read back as JPEG, which is why
        // the match below allows 3.
        ASSERT_EQ(fx.document->WriteLayoutThumbnail(thumbnailPath), 1);
        QImage thumbnail;
        ASSERT_TRUE(thumbnail.load(QString::fromStdString(thumbnailPath), "JPG"));
        EXPECT_TRUE(referencetest::MatchesReference(thumbnail,
                                                    std::string("app/empty-frame-thumbnail-") + c.name, 3));
        const QColor onPage = page.pixelColor(px, py);
        const QColor inThumbnail = thumbnail.pixelColor(tx, ty);
        if (c.inFrame.isValid()) {
            EXPECT_EQ(onPage, c.inFrame) << onPage.name().toStdString();
            // Each channel is allowed 4 of JPEG error in the thumbnail, while the page must match
            // exactly.
            EXPECT_NEAR(inThumbnail.red(), c.inFrame.red(), 4);
            EXPECT_NEAR(inThumbnail.green(), c.inFrame.green(), 4);
            EXPECT_NEAR(inThumbnail.blue(), c.inFrame.blue(), 4);
        } else {
            // With setting 0 the page point must equal none of the flat colours of the other three
            // settings.
            for (const QColor flat : {cases[1].inFrame, cases[2].inFrame, cases[3].inFrame})
                EXPECT_NE(onPage, flat) << "the samples, not a flat stand-in";
        }
    }
}

TEST_F(EditorViewTest, TheWindowStaysOpaqueWhenFeedbackIsDrawnIntoTheKeptImage)
{
    const auto everyPixelOpaque = [this] {
        const CImage& image = view.DisplayImage();
        for (int row = 0; row < image.GetHeight(); ++row) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image.GetBits() +
                                                                      std::size_t(row) * image.GetRowBytes());
            for (int x = 0; x < image.GetWidth(); ++x)
                if (line[x] >> 24 != 0xFF)
                    return false;
        }
        return true;
    };
    // What the window's surface holds after a paint, fourth bytes included
    // (pixel() would report them 0xFF on a 32-bit surface whatever they are).
    const auto shownAt = [this](QPoint p) {
        Port()->repaint();
        const QPoint at = Port()->mapTo(Port()->window(), p);
        // Grabs the window's real surface rather than the widget, so the bytes reaching the screen
        // are checked, fourth byte included.
        const QImage surface = Port()->screen()->grabWindow(Port()->window()->winId()).toImage();
        EXPECT_EQ(surface.depth(), 32);
        return reinterpret_cast<const QRgb*>(surface.constScanLine(at.y()))[at.x()];
    };
    // The render leaves the kept image opaque: the paint copies it as it is.
    ASSERT_TRUE(everyPixelOpaque());
    EXPECT_EQ(shownAt(QPoint(1, 1)), qRgb(0xA8, 0xA8, 0xA8));
    // The drawing routines leave the fourth byte 0, as the drag feedback does.
    view.GetKeptImage()->FillRect(0, 0, 4, 4, 0x0000FF);
    ASSERT_FALSE(everyPixelOpaque());
    // The kept image now holds fourth bytes of 0, yet the window still shows opaque red.
    EXPECT_EQ(shownAt(QPoint(1, 1)), qRgb(0xFF, 0, 0));
    // Rendered again, opaque again.
    view.OnLayoutRedraw(1, 0);
    EXPECT_TRUE(everyPixelOpaque());
    EXPECT_EQ(shownAt(QPoint(1, 1)), qRgb(0xA8, 0xA8, 0xA8));
}

TEST_F(EditorViewTest, MenuStatesGreyTheMainMenusSubMenusByPosition)
{
    struct Where
    {
        std::initializer_list<int> path;
        int firstCommand;
    };
    // Confirms that each path reaches a sub-menu that opens with the given command, so the checks
    // below grey the intended menus.
    for (const Where& w : {Where{{1, 10}, 32782}, Where{{1, 11}, 32786}, Where{{1, 12}, 32788},
                           Where{{2, 5}, 32880}, Where{{3, 0, 13}, 32873}}) {
        QMenu* menu = SubMenuAt(host.bar, w.path);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().front()->data().toInt(), w.firstCommand);
    }
    view.UpdateMenuState();
    // With no items, the sub-menus at {1,10} and {2,5} are greyed.
    EXPECT_FALSE(SubMenuAt(host.bar, {1, 10})->menuAction()->isEnabled());
    EXPECT_FALSE(SubMenuAt(host.bar, {2, 5})->menuAction()->isEnabled());
    Layout().GetDragState().currentTool = 6;
    Drag(QPoint(130, 60), QPoint(250, 200));
    // After the drag creates a frame, {1,10} and {3,0,13} are enabled.
    EXPECT_TRUE(SubMenuAt(host.bar, {1, 10})->menuAction()->isEnabled());
    EXPECT_TRUE(SubMenuAt(host.bar, {3, 0, 13})->menuAction()->isEnabled());
    // Without a menu nothing happens.
    host.withMenu = false;
    // Only a return without a crash is checked.
    view.UpdateMenuState();
}

} // namespace

namespace {

TEST(EditorViewInAppTest, TheApplicationAnswersWithItsViewAndRelaysItsMessagesToTheMainFrame)
{
    EnsureApp();
    // The setting is passed to the application's environment before InitInstance.
    AppFolders folders({"ShowOpeningFirst=0"});
    FakeAppUi ui;
    FakeServices services;
    MessageRecorder recorder;
    CZAVEditorApp app(folders.Environment(), ui, services);
    ASSERT_TRUE(app.InitInstance(std::nullopt));
    CZAVEditorView* view = app.GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app.GetActiveEditorView(), view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.GetMainFrame()));
    ASSERT_NE(ui.toolBox, nullptr);
    // Drops the tool box calls made at startup, so only those caused by the drag are checked.
    ui.toolBox->calls.clear();

    CLayoutManager& layout = *app.GetDocument()->GetLayoutManager();
    layout.GetDragState().currentTool = 6;
    RECT page;
    layout.GetRect(&page, true);
    const POINT scroll = view->GetScrollPosition();
    // The press is 20 pixels inside the page's top-left corner, moved into client coordinates by
    // subtracting the scroll.
    const QPoint from(page.left - scroll.x + 20, page.top - scroll.y + 20);
    const QPoint to(from.x() + 60, from.y() + 50);
    QWidget* port = view->viewport();
    const auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), port->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(layout.GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>), 1);
    EXPECT_TRUE(app.GetDocument()->IsModified());
    // Kind 3 rebuilds the tool box's list, as the main frame does it.
    const std::vector<std::string>& calls = ui.toolBox->calls;
    // The frame's forwarded messages reached the real main frame, which asked the tool box to
    // rebuild its list.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UpdateList 1"), calls.end());
    // The real main menu's Edit > Order follows the new selection.
    QMenu* order = SubMenuAt(*app.MainMenuBar(), {1, 10});
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->actions().front()->data().toInt(), 32782);
    EXPECT_TRUE(order->menuAction()->isEnabled());
    app.ExitInstance();
    // ExitInstance clears the active view that the layout manager reaches through the application.
    EXPECT_EQ(app.GetActiveEditorView(), nullptr);
}

} // namespace

namespace {

// A 5 x 3 picture whose pixels tell their column and row apart, with the
// fourth byte left 0 as a plain copy leaves it.
void FillNumbered(CImage& image)
{
    // Row r is stored at memory row 2-r because the image is bottom-up. Green is 0x10 times the
    // column and blue is 0x40 times the row, so column 2, row 1 is 0x00002040.
    image.Create(5, 3);
    for (int row = 0; row < 3; ++row) {
        auto* line =
            reinterpret_cast<std::uint32_t*>(image.GetBits() + std::size_t(2 - row) * image.GetRowBytes());
        for (int x = 0; x < 5; ++x)
            line[x] = std::uint32_t(0x10 * x) << 8 | std::uint32_t(0x40 * row);
    }
}

// The same picture with every fourth byte 0xFF, as the view's render leaves it.
void FillNumberedOpaque(CImage& image)
{
    // Sets every fourth byte. Rows are not flipped here, since all rows are covered.
    FillNumbered(image);
    for (int row = 0; row < 3; ++row) {
        auto* line =
            reinterpret_cast<std::uint32_t*>(image.GetBits() + std::size_t(row) * image.GetRowBytes());
        for (int x = 0; x < 5; ++x)
            line[x] |= 0xFF000000u;
    }
}

TEST(PaintDisplayImageTest, EverySurfaceShowsTheTopRowOnTopAndOpaque)
{
    EnsureApp();
    // Unknown must show pixels whose fourth byte is 0 as opaque; Opaque is told that every fourth
    // byte is already 0xFF.
    for (const DisplayAlpha alpha : {DisplayAlpha::Unknown, DisplayAlpha::Opaque}) {
        SCOPED_TRACE(alpha == DisplayAlpha::Opaque ? "known opaque" : "fourth bytes 0");
        CImage image;
        if (alpha == DisplayAlpha::Opaque)
            FillNumberedOpaque(image);
        else
            FillNumbered(image);
        struct Surface
        {
            const char* name;
            QImage::Format format; // Invalid: a pixmap
            qreal scale;
        };
        for (const Surface& s :
             {Surface{"rgb32", QImage::Format_RGB32, 1.0},
              Surface{"premultiplied", QImage::Format_ARGB32_Premultiplied, 1.0},
              Surface{"rgb888", QImage::Format_RGB888, 1.0}, Surface{"scaled", QImage::Format_RGB32, 2.0},
              Surface{"pixmap", QImage::Format_Invalid, 1.0}}) {
            QImage shown;
            const QPoint at(3, 2);
            if (s.format == QImage::Format_Invalid) {
                QPixmap pixmap(12, 10);
                pixmap.fill(Qt::black);
                QPainter painter(&pixmap);
                // The pixmap case has no scale; it covers a painter on a native pixmap.
                PaintDisplayImage(painter, image, at, alpha);
                painter.end();
                shown = pixmap.toImage();
            } else {
                shown = QImage(24, 20, s.format);
                shown.fill(Qt::black);
                QPainter painter(&shown);
                // Scale 2 makes each source pixel cover 2 by 2, so the checks sample at (at +
                // offset) times 2. Column 4, row 2 is read at (14,8).
                painter.scale(s.scale, s.scale);
                PaintDisplayImage(painter, image, at, alpha);
            }
            for (int row = 0; row < 3; ++row) {
                for (int x = 0; x < 5; ++x) {
                    const QPoint p((at.x() + x) * s.scale, (at.y() + row) * s.scale);
                    const QRgb pixel = shown.pixel(p);
                    // Every shown pixel must be opaque, even when the source fourth byte is 0.
                    EXPECT_EQ(qAlpha(pixel), 255) << s.name;
                    EXPECT_EQ(qGreen(pixel), 0x10 * x) << s.name << " " << x << "," << row;
                    EXPECT_EQ(qBlue(pixel), 0x40 * row) << s.name << " " << x << "," << row;
                }
            }
            // Nothing beyond the picture is touched.
            EXPECT_EQ(shown.pixel(int((at.x() + 5) * s.scale), int(at.y() * s.scale)), qRgb(0, 0, 0))
                << s.name;
            EXPECT_EQ(shown.pixel(int(at.x() * s.scale), int((at.y() + 3) * s.scale)), qRgb(0, 0, 0))
                << s.name;
        }
    }
}

TEST(PaintDisplayImageTest, ThePainterClipIsKept)
{
    CImage image;
    FillNumbered(image);
    QImage shown(10, 10, QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    // The clip allows only columns 0 and 1. Column 1 must show green 0x10, and column 3 must stay
    // black.
    painter.setClipRect(QRect(0, 0, 2, 10));
    PaintDisplayImage(painter, image, QPoint(0, 0));
    painter.end();
    EXPECT_EQ(qGreen(shown.pixel(1, 0)), 0x10);
    EXPECT_EQ(shown.pixel(3, 0), qRgb(0, 0, 0));
}

} // namespace
