/*
 * Shows and edits the transparency mask of an image-frame item. SetItem loads the picture into
 * m_picture and sizes m_geometry, which holds zoom, scroll and client size. m_renderer draws the
 * picture, mask and optional checker into the off-screen m_display image, and paintEvent only
 * copies that image to the screen. A left press dispatches on the tool: freehand pens, polygon
 * points, zoom, or a rubber band through m_tracker. A finished shape saves the undo copy, then
 * ApplyTransparencyTool merges a feathered coverage into the mask and redraws. Handlers run inside
 * Guarded, which turns a thrown enumErrorID into an error report. Timers keep auto-scroll going
 * while a drag is held past the window edge.
 */
#include "Dialogs/TransparencyPictureView.h"

#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/ProgressDialog.h"
#include "Dialogs/QtWaitFeedback.h"
#include "Dialogs/TransparencyShapes.h"
#include "Layout/ImageFrameItem.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// The cursor picture is a resource named by the id, with its hot spot at the top left. If it is
// missing, the standard shape is used instead.
QCursor LoadViewCursor(int id, Qt::CursorShape fallback)
{
    const QPixmap picture(QStringLiteral(":/cursors/%1.png").arg(id));
    if (picture.isNull())
        return QCursor(fallback);
    return QCursor(picture, 0, 0);
}

POINT ToPoint(const QPointF& p)
{
    return POINT{static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

// Half-open: a point on the right or bottom edge is outside.
bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Swallows the user's mouse and key input while the queue is emptied.
class InputDropper : public QObject
{
public:
    // Consumes the listed key and mouse events. Anything else, such as paint and timer events,
    // passes on, so the window still repaints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

// Catches only enumErrorID; any other exception leaves the handler.
template <typename Body> void CTransparencyPictureView::Guarded(Body&& body)
{
    try {
        body();
    } catch (enumErrorID id) {
        ReportFailure(id);
    }
}

CTransparencyPictureView::CTransparencyPictureView(IDialogShell& shell, QWidget* parent)
    : QWidget(parent), m_shell(shell),
      m_progressFactory([this](QWidget* owner) { return CreateFilterProgress(m_shell, owner); }),
      m_ownWait(std::make_unique<CQtWaitFeedback>())
{
    setObjectName(QStringLiteral("CTransparencyPictureView"));
    setWindowTitle(QStringLiteral("CTransparencyPictureView"));
    setProperty("controlId", kTransparencyViewId);
    // paintEvent covers every pixel: the display copy, or the workspace colour when there is no
    // display, plus the corner between two visible bars. So Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Moves without a pressed button must reach OnMouseMove, which draws the polygon's rubber
    // line.
    setMouseTracking(true);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar->hide();
    m_vbar->hide();
    // Bar actions are turned into scroll codes by OnBarAction, so the bars scroll through the same
    // geometry path as everything else.
    connect(m_hbar, &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(m_hbar, WM_HSCROLL, action); });
    connect(m_vbar, &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(m_vbar, WM_VSCROLL, action); });
    // With null, the view's own feedback is installed, so m_wait is never null from here on.
    SetWaitFeedback(nullptr);
    Reset();
}

CTransparencyPictureView::~CTransparencyPictureView()
{
    Reset();
}

void CTransparencyPictureView::SetWaitFeedback(IWaitFeedback* feedback)
{
    // The mask object gets the same feedback, so its long operations show the same wait cursor.
    m_wait = feedback ? feedback : m_ownWait.get();
    m_picture.SetWaitFeedback(m_wait);
}

int CTransparencyPictureView::Create(QWidget* parent, int x, int y)
{
    // A null parent throws a reported error. The 1x1 size is a start only; the real size comes
    // later through resizeEvent and OnSize.
    BoolCheck(parent != nullptr, ErrorIdReported);
    setParent(parent);
    setGeometry(x, y, 1, 1);
    show();
    return 1;
}

// Called by the constructor, the destructor and SetItem. Ratio goes back to 100 and blur to 50,
// and every timer is stopped and forgotten. The bar pointers are checked because the bars are
// created in the constructor.
void CTransparencyPictureView::Reset()
{
    m_display.Release();
    m_picture.Reset();
    m_geometry.Reset();
    m_item = nullptr;
    m_tool = 0;
    m_checker = false;
    m_mode = 0;
    m_inputState = InputIdle;
    m_tracking = false;
    m_autoScroll = false;
    m_progress.reset();
    m_square = false;
    m_redraw = false;
    m_ratio = 100;
    m_blur = 50;
    for (auto& [id, timer] : m_timers)
        timer.stop();
    m_timers.clear();
    if (m_hbar)
        m_hbar->hide();
    if (m_vbar)
        m_vbar->hide();
}

int CTransparencyPictureView::SetItem(CImageFrameItem* item)
{
    Reset();
    // A null item, or one whose second image file name is empty, is refused with a silent error.
    NullCheck(item, ErrorIdSilent);
    BoolCheck(!item->GetImageFileName2().empty(), ErrorIdSilent);
    m_item = item;
    m_zoomInCursor = LoadViewCursor(300, Qt::CrossCursor);
    m_zoomOutCursor = LoadViewCursor(301, Qt::CrossCursor);
    m_noZoomCursor = LoadViewCursor(303, Qt::ForbiddenCursor);
    // If loading throws, the item is dropped again before rethrowing, so the view stays in its
    // reset state.
    try {
        m_picture.Load(*item);
    } catch (...) {
        m_item = nullptr;
        throw;
    }
    m_geometry.SetPictureSize(m_picture.GetWidth(), m_picture.GetHeight());
    // Rendering is enabled before OnSize so that OnSize draws the first display at once.
    m_redraw = true;
    OnSize();
    return 1;
}

int CTransparencyPictureView::SetTool(int tool)
{
    // These setters only store the value; it counts at the next press or shape.
    m_tool = tool;
    return 1;
}

int CTransparencyPictureView::SetTransparencyLevel(int ratio)
{
    m_ratio = ratio;
    return 1;
}

int CTransparencyPictureView::SetBlurAmount(int blur)
{
    m_blur = blur;
    return 1;
}

int CTransparencyPictureView::SetMode(int mode)
{
    m_mode = mode;
    return 1;
}

bool CTransparencyPictureView::IsCameraDocument() const
{
    CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
    return document && document->IsDSCLayout();
}

int CTransparencyPictureView::GetFillLevel() const
{
    // The fill level depends on the ratio, the mode and whether the active document is a camera
    // layout.
    return TransparencyFillLevel(m_ratio, m_mode, IsCameraDocument());
}

// --- Shapes ---------------------------------------------------------------------

int CTransparencyPictureView::MakeRectangleMask(const RECT& shape, const RECT&, PageBuffer& coverage,
                                                int level)
{
    // An empty or inverted shape gives 0 and no coverage, so ApplyTransparencyTool merges nothing.
    if (shape.right <= shape.left || shape.bottom <= shape.top)
        return 0; // nothing to cover
    // The coverage is built from the shape's size and m_blur, with this view receiving the
    // progress messages.
    coverage = MakeSymmetricCoverage(SymmetricShape::Rectangle, shape.right - shape.left,
                                     shape.bottom - shape.top, m_blur, level, this);
    return 1;
}

int CTransparencyPictureView::MakeEllipseMask(const RECT& shape, const RECT&, PageBuffer& coverage, int level)
{
    if (shape.right <= shape.left || shape.bottom <= shape.top)
        return 0; // nothing to cover
    coverage = MakeSymmetricCoverage(SymmetricShape::Ellipse, shape.right - shape.left,
                                     shape.bottom - shape.top, m_blur, level, this);
    return 1;
}

// The shape is normalized first, and d, the blur clamped to 0..100, is the feather margin on every
// side. Example: shape (10,20)-(50,40) with blur 5 gives a work rect of 50 by 30, merged at
// (5,15). The redraw area (5,15)-(55,45) is clipped to the picture.
int CTransparencyPictureView::ApplyTransparencyTool(RECT shape)
{
    BoolCheck(m_picture.IsLoaded(), ErrorIdReported);
    shape = RECT{std::min(shape.left, shape.right), std::min(shape.top, shape.bottom),
                 std::max(shape.left, shape.right), std::max(shape.top, shape.bottom)};
    const int d = std::clamp(m_blur, 0, 100);
    struct ProgressCloser
    {
        std::unique_ptr<IFilterProgress>& progress;
        ~ProgressCloser() { progress.reset(); }
    } closer{m_progress};
    // A progress window is shown only when the feather is wider than 1.
    if (d > 1) {
        m_progress = m_progressFactory(this);
        if (m_progress)
            m_progress->SetText(LocalizedText(m_shell, kFeatherProgressTextId));
    }
    if (m_tool == ToolFirstStamp + 2) {
        // The heart needs at least two pixels each way.
        if (shape.right - shape.left < 2)
            ++shape.right;
        if (shape.bottom - shape.top < 2)
            ++shape.bottom;
    }
    const RECT work{0, 0, (shape.right - shape.left) + 2 * d, (shape.bottom - shape.top) + 2 * d};
    const int level = GetFillLevel();
    PageBuffer coverage;
    int made = 0;
    if (m_tool == ToolRectangle)
        made = MakeRectangleMask(shape, work, coverage, level);
    else if (m_tool == ToolEllipse)
        made = MakeEllipseMask(shape, work, coverage, level);
    else
        made = MakeToolCoverage(m_tool, shape, work, coverage, level);
    if (made && coverage)
        MergeCoverage(m_picture.GetMask(), m_picture.GetWidth(), m_picture.GetHeight(), m_picture.GetStride(),
                      coverage.get(), work.right, work.bottom, shape.left - d, shape.top - d, m_mode);
    coverage.reset();

    const RECT grown{std::max(0, shape.left - d), std::max(0, shape.top - d),
                     std::min(m_picture.GetWidth(), shape.right + d),
                     std::min(m_picture.GetHeight(), shape.bottom + d)};
    // At 100% zoom or more only the touched area is rendered; below 100% the whole display is
    // rendered again.
    if (GetZoom() >= 100)
        Render(RenderArea, grown.left, grown.top, grown.right, grown.bottom);
    else
        RenderAll();
    // Clicks and keys that queued up during the long operation are thrown away instead of acting
    // on the new mask.
    DropPendingInput();
    m_progress.reset();
    update();
    return 1;
}

void CTransparencyPictureView::DrawCheckerBackground(CImage* image, const RECT& rect)
{
    if (image)
        m_renderer.DrawCheckerBackground(*image, m_geometry, rect);
}

void CTransparencyPictureView::DropPendingInput()
{
    // The filter lives on the stack and is removed before returning. A single processEvents pass
    // empties the queue of input while paints and timers still run.
    InputDropper dropper;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    app->installEventFilter(&dropper);
    QCoreApplication::processEvents();
    app->removeEventFilter(&dropper);
}

// --- Geometry ----------------------------------------------------------------------

void CTransparencyPictureView::SetZoom(int zoom, int x, int y)
{
    // Redraw is off while the zoom is stored, the bars are laid out and the view is centred, so no
    // half-updated state gets rendered. OnSize then fits the display to the new client size and
    // renders once.
    OnSetRedraw(false);
    m_geometry.StoreZoom(zoom);
    LayoutScrollBars();
    CenterOn(x, y);
    OnSetRedraw(true);
    OnSize();
}

void CTransparencyPictureView::ZoomIn(POINT point)
{
    // At the zoom limit NextZoomIn returns the current zoom and nothing happens. Otherwise the
    // clicked point, in picture coordinates, becomes the new centre.
    const int next = m_geometry.NextZoomIn();
    if (next == GetZoom())
        return;
    const POINT p = ClientToPicture(point);
    SetZoom(next, p.x, p.y);
}

void CTransparencyPictureView::ZoomOut(POINT point)
{
    const int next = m_geometry.NextZoomOut();
    if (next == GetZoom())
        return;
    const POINT p = ClientToPicture(point);
    SetZoom(next, p.x, p.y);
}

void CTransparencyPictureView::FitZoom()
{
    // Zoom 10 is set first so that the bars and client size are laid out for it before
    // ComputeFitZoom reads the geometry.
    SetZoom(10, 0, 0);
    SetZoom(m_geometry.ComputeFitZoom(), 0, 0);
}

int CTransparencyPictureView::ScrollBy(unsigned message, int code, int position, int flag)
{
    // A nonzero flag ignores the request. 0 also comes back when the geometry did not move, and
    // then the bars are left untouched.
    if (flag)
        return 0;
    if (!m_geometry.ScrollBy(message, code, position))
        return 0;
    SyncScrollBars();
    return 1;
}

void CTransparencyPictureView::CenterOn(int x, int y)
{
    m_geometry.CenterOn(x, y);
    SyncScrollBars();
}

// A point past an edge scrolls that way by 10 scroll positions unless the view is already at that
// end. The bits are 1 left, 2 up, 4 right, 8 down. Example: (-3, 50) when not at the left start
// steps -10 and returns 1. A point inside the client area clears m_autoScroll, and OnTimer then
// stops the timer. A point exactly on the right or bottom edge changes neither.
int CTransparencyPictureView::AutoScroll(POINT point, int timerId)
{
    int directions = 0;
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    const auto step = [this](unsigned bar, int by) {
        ScrollBy(bar, SB_THUMBPOSITION, m_geometry.Bar(bar).pos + by, 0);
    };
    if (point.x < 0 && !m_geometry.IsAtScrollStart(WM_HSCROLL)) {
        step(WM_HSCROLL, -10);
        directions |= 1;
    } else if (point.x > cw && !m_geometry.IsAtScrollEnd(WM_HSCROLL)) {
        step(WM_HSCROLL, 10);
        directions |= 4;
    }
    if (point.y < 0 && !m_geometry.IsAtScrollStart(WM_VSCROLL)) {
        step(WM_VSCROLL, -10);
        directions |= 2;
    } else if (point.y > ch && !m_geometry.IsAtScrollEnd(WM_VSCROLL)) {
        step(WM_VSCROLL, 10);
        directions |= 8;
    }
    if (directions) {
        RenderAll();
        update();
        if (!m_autoScroll) {
            m_autoScroll = true;
            StartViewTimer(timerId);
        }
    } else if (point.x >= 0 && point.y >= 0 && point.x < cw && point.y < ch) {
        m_autoScroll = false;
    }
    return directions;
}

int CTransparencyPictureView::Render(int kind, int left, int top, int right, int bottom)
{
    // Returns 1 without drawing while rendering is off or there is no display. Only RenderArea
    // passes the area rectangle on.
    if (!m_redraw || !m_display.IsValid())
        return 1;
    const RECT area{left, top, right, bottom};
    return m_renderer.Render(m_display, m_geometry, m_picture, m_checker, kind,
                             kind == RenderArea ? &area : nullptr);
}

int CTransparencyPictureView::RenderAll()
{
    if (!m_redraw || !m_display.IsValid())
        return 1;
    // RenderArea with a null area renders the whole display.
    return m_renderer.Render(m_display, m_geometry, m_picture, m_checker, RenderArea, nullptr);
}

void CTransparencyPictureView::DrawPixelGrid(CImage* image, int left, int top, int right, int bottom)
{
    // The pixel grid is drawn only from 800% zoom up.
    if (image && GetZoom() >= 800)
        m_renderer.DrawPixelGrid(*image, m_geometry, left, top, right, bottom);
}

// --- History, commit, switches ---------------------------------------------------------

int CTransparencyPictureView::Undo()
{
    SwapUndo();
    // The swapped mask can differ anywhere, so the whole display is rendered again.
    RenderAll();
    update();
    return 1;
}

int CTransparencyPictureView::CommitToItem()
{
    // Without an item the commit throws a reported error.
    NullCheck(m_item, ErrorIdReported);
    return m_picture.CommitToItem(*m_item);
}

void CTransparencyPictureView::SetChecker(bool on)
{
    // Turning the checker to the value it already has does nothing. Otherwise the wait scope shows
    // the wait cursor during the full render, and also clears it if the render throws.
    if (on == m_checker)
        return;
    TransparencyWaitScope wait(m_wait);
    m_checker = on;
    RenderAll();
    update();
}

int CTransparencyPictureView::OnFilterProgress(int event, int percent)
{
    // Only event 1 moves the progress bar. The return value is always 0.
    if (event == 1 && m_progress)
        m_progress->SetPos(percent);
    return 0;
}

intptr_t CTransparencyPictureView::SendFilterMessage(unsigned message, intptr_t wParam, intptr_t lParam)
{
    // Any other message is ignored and returns 0.
    if (message != UM_FILTERPROGRESS)
        return 0;
    return OnFilterProgress(static_cast<int>(wParam), static_cast<int>(lParam));
}

// --- Window ---------------------------------------------------------------------------------

void CTransparencyPictureView::LayoutScrollBars()
{
    // The bars take room from the client area, which decides whether they are
    // needed: settle it from the bare window, then with the bars it asked for.
    const int extentV = m_vbar->sizeHint().width();
    const int extentH = m_hbar->sizeHint().height();
    bool horizontal = false;
    bool vertical = false;
    // Bars are only ever added within one layout, never removed, so at most three passes settle
    // it. Example: a picture a little taller than the window needs a vertical bar in pass 0. Its
    // width then makes a horizontal bar needed in pass 1, and pass 2 changes nothing.
    for (int pass = 0; pass < 3; ++pass) {
        m_geometry.SetClientSize(width() - (vertical ? extentV : 0), height() - (horizontal ? extentH : 0));
        m_geometry.UpdateScrollBars();
        const bool h = m_geometry.Bar(WM_HSCROLL).inUse;
        const bool v = m_geometry.Bar(WM_VSCROLL).inUse;
        if (h == horizontal && v == vertical)
            break;
        horizontal = horizontal || h;
        vertical = vertical || v;
    }
    // OnSize returns at once while m_laying is set, so events from showing or moving the bars
    // cannot start a nested layout.
    m_laying = true;
    m_hbar->setVisible(horizontal);
    m_vbar->setVisible(vertical);
    if (horizontal)
        m_hbar->setGeometry(0, height() - extentH, width() - (vertical ? extentV : 0), extentH);
    if (vertical)
        m_vbar->setGeometry(width() - extentV, 0, extentV, height() - (horizontal ? extentH : 0));
    m_laying = false;
    SyncScrollBars();
}

void CTransparencyPictureView::SyncScrollBars()
{
    // Signals are blocked so that setting the range and value here does not come back through
    // OnBarAction. The line step equals the page size, and each step is at least 1.
    for (auto [bar, message] : {std::pair{m_hbar, WM_HSCROLL}, std::pair{m_vbar, WM_VSCROLL}}) {
        const TransparencyScrollBar& model = m_geometry.Bar(message);
        const QSignalBlocker block(bar);
        bar->setRange(0, model.LastPos());
        bar->setPageStep(std::max(1, model.page));
        bar->setSingleStep(std::max(1, model.page));
        bar->setValue(model.pos);
        bar->setSliderPosition(model.pos);
    }
}

void CTransparencyPictureView::OnBarAction(QScrollBar* bar, unsigned message, int action)
{
    // Qt actions are mapped to scroll codes; any other action, such as no action, is ignored.
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        code = SB_THUMBPOSITION;
        break;
    default:
        return;
    }
    // The slider's position is read after Qt has applied the action.
    const int position = bar->sliderPosition();
    OnScroll(message, code, position);
    // The bar shows what the view decided, not what it would have done itself.
    bar->setSliderPosition(m_geometry.Bar(message).pos);
}

void CTransparencyPictureView::OnScroll(unsigned message, int code, int position)
{
    Guarded([&] {
        // Scrolling is ignored while a shape is being tracked or no picture is loaded. Only the
        // kind of render that fits the scrolled direction is drawn.
        if (m_tracking || !m_picture.IsLoaded())
            return;
        if (!ScrollBy(message, code, position, 0))
            return;
        Render(message == WM_VSCROLL ? RenderAfterVerticalScroll : RenderAfterHorizontalScroll, 0, 0, 0, 0);
        update();
    });
}

void CTransparencyPictureView::OnSize()
{
    Guarded([&] {
        if (m_laying || !m_picture.IsLoaded())
            return;
        LayoutScrollBars();
        // The client size is kept at least 1 by 1, so the display is never created empty.
        const int cw = std::max(1, ClientWidth());
        const int ch = std::max(1, ClientHeight());
        // The display is created again only when the client size changed. A failed creation throws
        // a reported error.
        if (!m_display.IsValid() || m_display.GetWidth() != cw || m_display.GetHeight() != ch)
            BoolCheck(m_display.Create(cw, ch), ErrorIdReported);
        RenderAll();
        update();
    });
}

void CTransparencyPictureView::OnLButtonDown(POINT point)
{
    Guarded([&] {
        // A press outside the picture's client rectangle does nothing.
        if (!m_picture.IsLoaded() || !Contains(GetPictureClientRect(), point))
            return;
        setFocus(Qt::MouseFocusReason);
        if (m_tool >= ToolFirstPen && m_tool <= ToolLastPen)
            BeginFreehand(point);
        else if (m_tool == ToolPolygon)
            AddPolygonPoint(point);
        else if (m_tool == ToolZoomIn)
            ZoomIn(point);
        else if (m_tool == ToolZoomOut)
            ZoomOut(point);
        else
            TrackShape(point);
        // TrackShape returns only when the rubber band is finished, so auto-scroll and the tracker
        // timer can be shut down here for every tool.
        m_autoScroll = false;
        StopViewTimer(kTrackerTimer);
        m_tracker.SetValue(0);
    });
}

void CTransparencyPictureView::OnMouseMove(POINT point)
{
    Guarded([&] {
        // Moves count only while a polygon or freehand input is open.
        if (m_inputState == InputPolygon)
            TrackPolygonLine(point);
        else if (m_inputState == InputFreehand)
            ContinueFreehand(point);
    });
}

void CTransparencyPictureView::OnLButtonUp(POINT point)
{
    Guarded([&] {
        if (m_inputState == InputFreehand)
            EndFreehand(point);
        if (m_tool == ToolPolygon)
            m_autoScroll = false;
    });
}

void CTransparencyPictureView::OnRButtonDown(POINT point)
{
    Guarded([&] {
        // The right button removes the last polygon point, and only while a polygon is open.
        if (m_inputState == InputPolygon)
            RemoveLastPolygonPoint(point);
    });
}

void CTransparencyPictureView::OnLButtonDblClk(POINT point)
{
    // Qt delivers a double-click in place of the second press. For the polygon and zoom-in tools
    // it is replayed as a press, so the second click still adds a point or zooms again.
    Guarded([&] {
        if (m_inputState == InputPolygon)
            EndPolygon(point);
        else if (m_tool == ToolPolygon || m_tool == ToolZoomIn)
            OnLButtonDown(point);
    });
}

void CTransparencyPictureView::OnTimer(int timerId)
{
    Guarded([&] {
        // While auto-scrolling, a mouse move is posted at the current cursor position, so the
        // scrolling goes on even when the mouse stands still. Once auto-scroll ends, the timer
        // stops itself.
        if (m_autoScroll) {
            PostMouseMoveAtCursor();
            if (timerId == kTrackerTimer)
                TrackerForceNotify(true);
        } else {
            if (timerId == kTrackerTimer)
                TrackerForceNotify(false);
            StopViewTimer(timerId);
        }
    });
}

bool CTransparencyPictureView::IsTimerRunning(int timerId) const
{
    const auto it = m_timers.find(timerId);
    return it != m_timers.end() && it->second.isActive();
}

void CTransparencyPictureView::StartViewTimer(int timerId)
{
    // Fires every 100 ms; starting a timer that already runs restarts it.
    m_timers[timerId].start(100, this);
}

void CTransparencyPictureView::StopViewTimer(int timerId)
{
    const auto it = m_timers.find(timerId);
    if (it != m_timers.end())
        it->second.stop();
}

void CTransparencyPictureView::PostMouseMoveAtCursor()
{
    const QPointF local = mapFromGlobal(QCursor::pos());
    // The event is queued, not sent, and carries the buttons and modifiers held right now.
    QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseMove, local, QCursor::pos(), Qt::NoButton,
                                                      QGuiApplication::mouseButtons(),
                                                      QGuiApplication::queryKeyboardModifiers()));
}

void CTransparencyPictureView::TrackerForceNotify(bool on)
{
    m_tracker.SetValue(on ? 1 : 0);
}

void CTransparencyPictureView::TrackShape(POINT point)
{
    // The carry is reset so that rounding left over from an earlier drag does not shift this one.
    m_tracking = true;
    m_carryX = m_carryY = 0;
    m_tracker.EmptyRect();
    // Tracking and the square constraint are cleared on every exit, including a throw.
    struct TrackingEnd
    {
        CTransparencyPictureView& view;
        ~TrackingEnd()
        {
            view.m_tracking = false;
            view.m_square = false;
        }
    } end{*this};
    const int changed = m_tracker.TrackRubberBand(this, point, true);
    if (changed) {
        const Rect r = m_tracker.m_rect;
        // The rectangle is normalized, mapped to picture coordinates and constrained. An empty
        // result saves no undo copy and changes nothing.
        RECT picture = ClientToPictureRect(RECT{std::min(r.left, r.right), std::min(r.top, r.bottom),
                                                      std::max(r.left, r.right), std::max(r.top, r.bottom)});
        picture = ConstrainDraggedShape(r, picture);
        if (picture.right > picture.left && picture.bottom > picture.top) {
            SaveUndo();
            ApplyTransparencyTool(picture);
        }
    }
    // The outline was drawn into the display image: draw it clean.
    RenderAll();
    update();
}

// Draws with an XOR pen, so drawing the same outline a second time removes it. The outline is
// clipped to the picture's client rectangle. Pen, brush, mix mode and clip are all restored
// afterwards.
int CTransparencyPictureView::OnTrackerDraw(TrackerDrawArgs& args)
{
    if (!m_display.IsValid() || !m_picture.IsLoaded())
        return 0;
    RECT r{std::min(args.rect.left, args.rect.right), std::min(args.rect.top, args.rect.bottom),
           std::max(args.rect.left, args.rect.right), std::max(args.rect.top, args.rect.bottom)};
    r = SnapRect(r);
    // Example: a drag from (10,10) to (40,25) is 30 by 15, so the side is 15 and the right edge
    // becomes 25.
    if (m_square) {
        // The longer side is cut to the shorter, keeping the corner the drag started from.
        const int side = std::min(r.right - r.left, r.bottom - r.top);
        if (args.rect.right < args.rect.left)
            r.left = r.right - side;
        else
            r.right = r.left + side;
        if (args.rect.bottom < args.rect.top)
            r.top = r.bottom - side;
        else
            r.bottom = r.top + side;
    }
    const RECT clip = GetPictureClientRect();
    CRgn region;
    region.CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    m_display.SelectClipRgn(&region);
    const CImagePen pen = m_display.SelectObject(CImagePen{PS_SOLID, 2, 0x808080});
    const CImageBrush brush = m_display.SelectObject(CImageBrush{0, true});
    const int mix = m_display.SetROP2(R2_XORPEN);
    if (m_tool == ToolRectangle)
        m_display.GetDC()->Rectangle(r.left, r.top, r.right, r.bottom);
    else if (m_tool == ToolEllipse)
        m_display.Ellipse(r.left, r.top, r.right, r.bottom);
    else
        DrawShapeOutline(m_tool, r);
    m_display.SetROP2(mix);
    m_display.SelectObject(brush);
    m_display.SelectObject(pen);
    m_display.SelectClipRgn(nullptr);
    // The repainted area is grown by 2 on every side to cover the 2-pixel pen.
    update(QRect(r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 4));
    return 0;
}

void CTransparencyPictureView::OnTrackerChanged(const Rect&, CTracker& tracker)
{
    Guarded([&] {
        const POINT before = m_geometry.GetScrollOrigin();
        // The anchor is moved only when AutoScroll actually scrolled.
        if (!AutoScroll(POINT{tracker.m_rect.right, tracker.m_rect.bottom}, kTrackerTimer))
            return;
        // The anchor stays on its picture point: it moves by the scrolled
        // distance in window pixels, the fraction carried to the next scroll.
        const POINT after = m_geometry.GetScrollOrigin();
        // Example: at zoom factor 1.5, a scroll of 3 gives 4.5, so the anchor moves 4 and 0.5 is
        // carried. The next scroll of 3 then gives 5.
        const double dx = (after.x - before.x) * GetZoomFactor() + m_carryX;
        const double dy = (after.y - before.y) * GetZoomFactor() + m_carryY;
        const int moveX = static_cast<int>(dx);
        const int moveY = static_cast<int>(dy);
        m_carryX = dx - moveX;
        m_carryY = dy - moveY;
        // The anchor moves against the scroll, so it stays over the same picture point.
        tracker.m_rect.left -= moveX;
        tracker.m_rect.top -= moveY;
        // The display was drawn again: the old outline is gone from it.
        tracker.EmptyRect();
    });
}

void CTransparencyPictureView::ReportFailure(int errorId)
{
    m_shell.ReportErrorCode(errorId);
    // A failure also closes the surrounding dialog with result 3, but only when it is visible and
    // modal.
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog->isVisible() && dialog->isModal())
        dialog->done(3);
}

void CTransparencyPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_display.IsValid())
        m_display.BitBltToCDC(&painter, 0, 0, m_display.GetWidth(), m_display.GetHeight(), 0, 0, SRCCOPY);
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    // The workspace colour fills the whole widget only while there is no display to copy.
    const QColor workspace(GetRValue(kTransparencyWorkspaceColor), GetGValue(kTransparencyWorkspaceColor),
                           GetBValue(kTransparencyWorkspaceColor));
    if (!m_display.IsValid())
        painter.fillRect(rect(), workspace);
    else if (m_hbar->isVisible() && m_vbar->isVisible())
        painter.fillRect(cw, ch, width() - cw, height() - ch, palette().window());
}

void CTransparencyPictureView::resizeEvent(QResizeEvent*)
{
    OnSize();
}

void CTransparencyPictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(ToPoint(event->position()));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(ToPoint(event->position()));
}

void CTransparencyPictureView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(ToPoint(event->position()));
}

void CTransparencyPictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(ToPoint(event->position()));
}

void CTransparencyPictureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(ToPoint(event->position()));
}

void CTransparencyPictureView::timerEvent(QTimerEvent* event)
{
    // Looks up the view's own timer id from Qt's timer id; timers that are not the view's go to
    // QWidget.
    for (auto& [id, timer] : m_timers) {
        if (timer.timerId() == event->timerId()) {
            OnTimer(id);
            return;
        }
    }
    QWidget::timerEvent(event);
}

void CTransparencyPictureView::wheelEvent(QWheelEvent* event)
{
    // While a rubber band is being dragged, the wheel is swallowed so the view does not scroll
    // under the outline.
    if (m_tracking) {
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}
