/*
 * Implements the picture-range view: it loads a frame's working copy, turns it as the frame shows
 * it, and draws the visible part at the current zoom into an offscreen image that paintEvent
 * copies to the widget. Layout flows from the widget size through UpdateClient and SyncBars into
 * the geometry object and the scroll bars; Render then redraws everything or, after a scroll at
 * 100 % or more, only the uncovered strips. The range outline is XOR-drawn, so drawing the same
 * rectangle again erases it; Render takes it off before drawing and puts it back after, except
 * while a band is tracked. A left click zooms or starts a rubber band whose tracker callbacks draw
 * it and scroll past the edges, with a timer posting mouse moves while the pointer rests outside.
 * Handlers run in Guarded, which hands a thrown enumErrorID to the failure handler.
 */
#include "Dialogs/RangePictureView.h"

#include "App/ZAVEditorView.h"
#include "Core/ErrorCheck.h"
#include "Dialogs/PictureRange.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/FittedPicture.h"
#include "ImageProcessing/JpegFile.h"
#include "Layout/InsertImageFrameItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// The zoom percentages the geometry works with; the view starts at 100.
const std::vector<int> kZoomSteps{10, 25, 50, 100, 200, 400};
constexpr COLORREF kOutlineColor = 0x808080;
constexpr int kOutlineWidth = 2;

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The overlap, or the all-zero rectangle when there is none, so every empty result is the same
// value. E.g. {0,0,10,10} and {5,5,20,20} give {5,5,10,10}.
RECT Intersect(const RECT& a, const RECT& b)
{
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? RECT{} : r;
}

} // namespace

CRangePictureView::CRangePictureView(QWidget* parent)
    : QWidget(parent), m_geometry(kZoomSteps, 100), m_hbar(new QScrollBar(Qt::Horizontal, this)),
      m_vbar(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("CRangePictureView"));
    setWindowTitle(QStringLiteral("CRangePictureView"));
    SetControlId(this, kControlId);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bars stay hidden until SyncBars shows the ones the geometry needs.
    m_hbar->hide();
    m_vbar->hide();
    m_tracker.SetOwner(this);
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int value) { OnScroll(false, value); });
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int value) { OnScroll(true, value); });
    m_timer.setInterval(kAutoScrollInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kAutoScrollTimer); });
}

CRangePictureView::~CRangePictureView() = default;

CRangePictureView* CRangePictureView::Create(QWidget* parent, int x, int y)
{
    auto* view = new CRangePictureView(parent);
    // 1 x 1 until the dialog sizes it; the resize event then lays out and renders.
    view->setGeometry(x, y, 1, 1);
    view->show();
    return view;
}

template <typename Body> void CRangePictureView::Guarded(Body&& body)
{
    // Only enumErrorID is caught; any other exception leaves the handler.
    try {
        body();
    } catch (enumErrorID id) {
        if (m_onFailure)
            m_onFailure(id);
    }
}

void CRangePictureView::Reset()
{
    m_pixels.reset();
    m_geometry.Reset();
    m_range = RECT{};
    m_item = nullptr;
    m_rotation = 0;
    m_square = false;
    m_rangeOutlineShown = false;
    m_lastOutline = RECT{};
    m_renderedValid = false;
    m_mode = ModeRange;
}

void CRangePictureView::SetItem(CInsertImageFrameItem* item)
{
    Reset();
    // Reset comes first, so a check failing here or below leaves an empty view, not the previous
    // picture.
    NullCheck(item, ErrorIdSilent);
    m_item = item;
    const std::string path = item->GetImageFileName2();
    BoolCheck(!path.empty(), ErrorIdSilent);
    const int rotation = item->GetShownRotation();
    // A rotation outside 0 to 3 is taken as 0.
    m_rotation = rotation >= 0 && rotation <= 3 ? rotation : 0;

    CJpegFile reader;
    // The range counts the working copy's pixels as it stores them.
    reader.SetPictureReading(PictureReading::AsStored);
    std::uint8_t* pixels = nullptr;
    SIZE size{};
    const int result = reader.ReadBuffer(path, &pixels, nullptr, &size, nullptr);
    // Owned straight after the read, so the buffer is released even when the check below throws.
    PageBuffer owned(pixels);
    BoolCheck(result == ImageFileOk && owned && size.cx > 0 && size.cy > 0, ErrorIdReported);
    m_pixels = std::move(owned);
    // Turned before the size reaches the geometry; from here on the view and m_range use turned
    // coordinates.
    TurnPicture(m_pixels, size, m_rotation);
    m_geometry.SetPictureSize(size);

    RECT stored{};
    item->GetImageRange(&stored);
    const RECT whole{0, 0, size.cx, size.cy};
    // No stored range means the whole picture; a stored one is turned and clipped so it cannot
    // reach past the edges.
    m_range = stored.IsEmpty() ? whole : Intersect(StoredToTurnedRange(stored, m_rotation, size), whole);
    OnSize();
}

void CRangePictureView::GetRange(RECT* range) const
{
    if (!range)
        return;
    // The empty range has no orientation: turning (0, 0, 0, 0) would give a non-zero empty rectangle.
    *range =
        m_range.IsEmpty() ? RECT{} : TurnedToStoredRange(m_range, m_rotation, m_geometry.GetPictureSize());
}

void CRangePictureView::SetZoom(int zoom, int pictureX, int pictureY)
{
    ApplyZoom(zoom, POINT{pictureX, pictureY}, nullptr);
}

void CRangePictureView::ApplyZoom(int zoom, POINT centre, const RECT* keepInSight)
{
    // Client and bars depend on the zoom, so they are laid out before centring, with repaints held
    // off meanwhile. KeepInSight runs after CentreOn and may move the view away from the centre.
    m_geometry.SetZoom(zoom);
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    UpdateClient();
    m_geometry.CentreOn(centre);
    if (keepInSight)
        m_geometry.KeepInSight(*keepInSight);
    SyncBars();
    setUpdatesEnabled(updates);
    OnSize();
}

void CRangePictureView::FitZoom()
{
    // Laid out at the smallest step first, so FitZoom measures against that layout rather than the
    // one left by the current zoom.
    m_geometry.SetZoom(kZoomSteps.front());
    UpdateClient();
    const SIZE picture = m_geometry.GetPictureSize();
    SetZoom(m_geometry.FitZoom(), picture.cx / 2, picture.cy / 2);
}

void CRangePictureView::UpdateClient()
{
    const int barWidth = m_vbar->sizeHint().width();
    const int barHeight = m_hbar->sizeHint().height();
    // Showing one bar narrows the client, which may call for the other.
    SIZE client{width(), height()};
    // E.g. a horizontal bar shortens the client, which may then need a vertical bar that narrows
    // it; a third pass confirms. It stops early once the size holds.
    for (int pass = 0; pass < 3; ++pass) {
        m_geometry.SetClientSize(client);
        const SIZE next{width() - (m_geometry.Vertical().barShown ? barWidth : 0),
                        height() - (m_geometry.Horizontal().barShown ? barHeight : 0)};
        if (next.cx == client.cx && next.cy == client.cy)
            break;
        client = next;
    }
    m_geometry.SetClientSize(client);
    SyncBars();
}

void CRangePictureView::SyncBars()
{
    // Setting range and value fires valueChanged; this flag makes OnScroll ignore those.
    m_syncingBars = true;
    const SIZE client = m_geometry.GetClientSize();
    const auto sync = [](QScrollBar* bar, const PictureViewAxis& axis) {
        bar->setRange(0, axis.MaxPosition());
        bar->setPageStep(std::max(axis.page, 1));
        // Line codes move a page too.
        bar->setSingleStep(std::max(axis.page, 1));
        bar->setValue(axis.origin);
        bar->setVisible(axis.barShown);
    };
    sync(m_hbar, m_geometry.Horizontal());
    sync(m_vbar, m_geometry.Vertical());
    // Each bar fills the strip beyond the client; a hidden bar's strip is zero thick.
    m_hbar->setGeometry(0, client.cy, client.cx, std::max(height() - client.cy, 0));
    m_vbar->setGeometry(client.cx, 0, std::max(width() - client.cx, 0), client.cy);
    m_syncingBars = false;
}

void CRangePictureView::OnSize()
{
    UpdateClient();
    Render(false);
}

void CRangePictureView::OnScroll(bool vertical, int position)
{
    if (m_syncingBars)
        return;
    Guarded([&] {
        // Renders only when the geometry really moved; SyncBars then writes back the position the
        // geometry settled on.
        if (m_geometry.ScrollTo(vertical, position))
            Render(true);
        SyncBars();
    });
}

void CRangePictureView::ScrollPage(bool vertical, bool forward)
{
    QScrollBar* bar = vertical ? m_vbar : m_hbar;
    // Goes through the bar, so the move reaches OnScroll through valueChanged.
    bar->triggerAction(forward ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
}

void CRangePictureView::Render(bool afterScroll)
{
    // While a band is tracked, the tracker owns what is drawn, so the range outline is left alone.
    if (!m_tracking)
        EraseRangeOutline();
    const SIZE client = m_geometry.GetClientSize();
    // With no client area nothing is drawn; the image is released so the next render starts full.
    if (client.cx <= 0 || client.cy <= 0) {
        m_offscreen.Release();
        m_renderedValid = false;
        return;
    }
    bool sameImage =
        m_offscreen.IsValid() && m_offscreen.GetWidth() == client.cx && m_offscreen.GetHeight() == client.cy;
    // A new image holds nothing, so the shifted path is ruled out.
    if (!sameImage) {
        BoolCheck(m_offscreen.Create(client.cx, client.cy), ErrorIdReported);
        m_renderedValid = false;
    }
    const POINT origin = m_geometry.Origin();
    const int zoom = m_geometry.GetZoom();
    const int dx = origin.x - m_renderedOrigin.x;
    const int dy = origin.y - m_renderedOrigin.y;
    const RECT visible = m_geometry.VisiblePictureRect();
    // At 100 % and above picture pixels are whole client pixels, so what is
    // already drawn can move and only the uncovered strips need drawing.
    const int fitsX = static_cast<int>((static_cast<long long>(client.cx) * 100 + zoom - 1) / zoom);
    const int fitsY = static_cast<int>((static_cast<long long>(client.cy) * 100 + zoom - 1) / zoom);
    if (afterScroll && m_renderedValid && zoom >= 100 && std::abs(dx) < fitsX && std::abs(dy) < fitsY &&
        !visible.IsEmpty()) {
        // E.g. dx 30 at zoom 200 gives sx 60: the image moves 60 pixels left and only the 60-pixel
        // strip at the right is drawn.
        const int sx = dx * zoom / 100;
        const int sy = dy * zoom / 100;
        CImageDC* dc = m_offscreen.GetDC();
        dc->BitBlt(-sx, -sy, client.cx, client.cy, dc, 0, 0, SRCCOPY);
        if (sx > 0)
            RenderArea(RECT{client.cx - sx, 0, client.cx, client.cy});
        else if (sx < 0)
            RenderArea(RECT{0, 0, -sx, client.cy});
        if (sy > 0)
            RenderArea(RECT{0, client.cy - sy, client.cx, client.cy});
        else if (sy < 0)
            RenderArea(RECT{0, 0, client.cx, -sy});
    } else {
        RenderAll();
    }
    // The next scroll's dx and dy are measured from this origin.
    m_renderedOrigin = origin;
    m_renderedValid = true;
    if (!m_tracking)
        DrawRangeOutline();
    update();
}

void CRangePictureView::RenderAll()
{
    const SIZE client = m_geometry.GetClientSize();
    // Workspace colour first, so the area around a picture smaller than the client is filled.
    m_offscreen.FillRect(0, 0, client.cx, client.cy, kPictureWorkspaceColor);
    const RECT visible = m_geometry.VisiblePictureRect();
    if (!m_pixels || visible.IsEmpty())
        return;
    const SIZE picture = m_geometry.GetPictureSize();
    const int zoom = m_geometry.GetZoom();
    // Rounded up as the picture's client area is, so that its last column and
    // row show the picture rather than the workspace.
    const int width = static_cast<int>((static_cast<long long>(visible.Width()) * zoom + 99) / 100);
    // E.g. 333 visible rows at zoom 50 give (16650+99)/100 = 167 client rows.
    const int height = static_cast<int>((static_cast<long long>(visible.Height()) * zoom + 99) / 100);
    if (width <= 0 || height <= 0)
        return;
    const int x = m_geometry.Horizontal().offset;
    const int y = m_geometry.Vertical().offset;
    if (zoom < 100) {
        // Shrunk as the page shrinks a picture, so that fine detail looks as it does there.
        CFittedPictureRows shown;
        // An int thrown by the reduction becomes the reported error id.
        try {
            ShowPartReduced(shown, m_pixels.get(), nullptr, 0, picture.cx, picture.cy, visible,
                            SIZE{width, height});
        } catch (int) {
            BoolCheck(0, ErrorIdReported);
        }
        // The reduced rows already have the client size, so this copy is one to one.
        m_offscreen.StretchDIBitsFrom(x, y, width, height, 0, 0, width, height, 32, width, height,
                                      shown.Pixels().data(), SRCCOPY);
        return;
    }
    // Source rows are counted from the buffer's bottom: rows 100 to 300 of a 1000-row picture
    // start at 1000 - 300 = 700.
    m_offscreen.StretchDIBitsFrom(x, y, width, height, visible.left, picture.cy - visible.bottom,
                                  visible.Width(), visible.Height(), 32, picture.cx, picture.cy,
                                  m_pixels.get(), SRCCOPY);
}

void CRangePictureView::RenderArea(const RECT& area)
{
    m_offscreen.FillRectLTRB(area.left, area.top, area.right, area.bottom, kPictureWorkspaceColor);
    // The strip is cleared, then only its part over the picture is drawn.
    const RECT shown = Intersect(area, m_geometry.PictureClientArea());
    if (!m_pixels || shown.IsEmpty())
        return;
    // The last corner is inclusive, hence the +1; the copy then covers whole picture pixels at
    // their own client position.
    const POINT first = m_geometry.ClientToPicture(POINT{shown.left, shown.top});
    const POINT last = m_geometry.ClientToPicture(POINT{shown.right - 1, shown.bottom - 1});
    const RECT part =
        Intersect(RECT{first.x, first.y, last.x + 1, last.y + 1}, m_geometry.VisiblePictureRect());
    if (part.IsEmpty())
        return;
    const RECT to = m_geometry.PictureToClient(part);
    const SIZE picture = m_geometry.GetPictureSize();
    m_offscreen.StretchDIBitsFrom(to.left, to.top, to.Width(), to.Height(), part.left,
                                  picture.cy - part.bottom, part.Width(), part.Height(), 32, picture.cx,
                                  picture.cy, m_pixels.get(), SRCCOPY);
}

void CRangePictureView::XorOutline(const RECT& client)
{
    CImageDC* dc = m_offscreen.GetDC();
    const RECT clip = m_geometry.PictureClientArea();
    if (!dc || client.IsEmpty() || clip.IsEmpty())
        return;
    CRgn region;
    // Clipped to the picture's client area, so the outline never inverts the workspace.
    region.CreateRectRgnIndirect(&clip);
    dc->SelectClipRgn(&region);
    const CImagePen pen = dc->SelectObject(CImagePen{PS_SOLID, kOutlineWidth, kOutlineColor});
    const CImageBrush brush = dc->SelectObject(CImageBrush{0, true});
    // Drawing the same rectangle twice restores the pixels, which is how outlines are erased. The
    // old pen, brush, raster op and clip are restored after.
    const int rop = dc->SetROP2(R2_XORPEN);
    dc->Rectangle(client.left, client.top, client.right, client.bottom);
    dc->SetROP2(rop);
    dc->SelectObject(brush);
    dc->SelectObject(pen);
    dc->SelectClipRgn(nullptr);
    // The repaint area is widened by 2 on each side to take in the pen's width.
    update(ToQRect(client).adjusted(-2, -2, 2, 2));
}

void CRangePictureView::EraseRangeOutline()
{
    if (!m_rangeOutlineShown)
        return;
    // Erased with the very rectangle drawn, as the geometry may have changed since.
    XorOutline(m_drawnRect);
    m_rangeOutlineShown = false;
    m_lastOutline = RECT{};
}

void CRangePictureView::DrawRangeOutline()
{
    // The whole picture needs no outline: it would only lie inverted over the
    // picture's own edge pixels.
    const SIZE picture = m_geometry.GetPictureSize();
    if (m_range.IsEmpty() || m_range == RECT{0, 0, picture.cx, picture.cy} || !m_offscreen.IsValid())
        return;
    // Kept in m_drawnRect for the matching erase.
    m_drawnRect = NormalizedRect(m_geometry.Snap(m_geometry.PictureToClient(m_range)));
    XorOutline(m_drawnRect);
    m_rangeOutlineShown = true;
    m_lastOutline = m_drawnRect;
}

RECT CRangePictureView::BandOutline(const Rect& band) const
{
    // In square mode left/top is the anchor and right/bottom the dragged corner.
    const RECT shaped = m_square
                            ? SquareFromAnchor(POINT{band.left, band.top}, POINT{band.right, band.bottom})
                            : NormalizedRect(band);
    return NormalizedRect(m_geometry.Snap(shaped));
}

int CRangePictureView::OnTrackerDraw(TrackerDrawArgs& args)
{
    Guarded([&] {
        const RECT outline = BandOutline(args.rect);
        XorOutline(outline);
        // The tracker calls this both to draw and to erase; with XOR these are the same call, and
        // m_bErase tells which one left the screen.
        m_lastOutline = m_tracker.m_bErase ? RECT{} : outline;
    });
    return 0;
}

void CRangePictureView::OnTrackerChanged(const Rect& /*oldRect*/, CTracker& tracker)
{
    Guarded([&] {
        // The dragged corner; AutoScroll gives how far the view moved, zero on both axes when it
        // did not.
        const POINT corner{tracker.m_rect.right, tracker.m_rect.bottom};
        const POINT scrolled = m_geometry.AutoScroll(corner);
        if (scrolled.x != 0 || scrolled.y != 0) {
            SyncBars();
            Render(true);
            // The anchor keeps its picture pixel while the picture moves under it.
            const POINT shift = m_geometry.AnchorShift(scrolled);
            tracker.m_rect.left -= shift.x;
            tracker.m_rect.top -= shift.y;
            // The fresh image no longer holds the old outline.
            tracker.EmptyRect();
            m_lastOutline = RECT{};
            // The timer keeps scrolling while the pointer rests outside without moving.
            if (!m_autoScroll) {
                m_autoScroll = true;
                m_timer.start();
            }
            return;
        }
        const SIZE client = m_geometry.GetClientSize();
        // Back inside the client, auto-scroll ends; the timer stops on its next tick.
        if (corner.x >= 0 && corner.y >= 0 && corner.x < client.cx && corner.y < client.cy)
            m_autoScroll = false;
    });
}

void CRangePictureView::OnTimer(int id)
{
    if (id != kAutoScrollTimer)
        return;
    Guarded([&] {
        if (!m_autoScroll) {
            m_tracker.SetValue(0);
            m_timer.stop();
            return;
        }
        const QPoint global = QCursor::pos();
        // A posted move at the pointer's place, with the held buttons and modifiers, makes the
        // tracker call OnTrackerChanged again and scroll another step.
        QCoreApplication::postEvent(this, new QMouseEvent(QEvent::MouseMove, QPointF(mapFromGlobal(global)),
                                                          QPointF(global), Qt::NoButton,
                                                          QGuiApplication::mouseButtons(),
                                                          QGuiApplication::keyboardModifiers()));
        m_tracker.SetValue(1);
    });
}

void CRangePictureView::ChooseRange(POINT at)
{
    // Focus, so Shift pressed during the drag reaches keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    EraseRangeOutline();
    m_geometry.ClearCarries();
    // Until the drag ends the wheel is swallowed and Render leaves outlines to the tracker.
    m_wheelLock = true;
    m_tracking = true;
    m_tracker.EmptyRect();
    const int changed = m_tracker.TrackRubberBand(this, Point{at.x, at.y}, true);
    m_tracking = false;
    m_wheelLock = false;
    m_autoScroll = false;
    m_timer.stop();
    m_tracker.SetValue(0);
    // Only a changed band replaces the range; otherwise the old one stays.
    if (changed)
        m_range = RangeFromBand(m_geometry, m_tracker.m_rect, m_square);
    // The band is gone with a fresh image; the range outline comes back on it.
    m_lastOutline = RECT{};
    Render(false);
}

void CRangePictureView::ZoomAt(POINT at, int zoom)
{
    // The same zoom, e.g. zooming in at the top step, changes nothing.
    if (zoom == m_geometry.GetZoom())
        return;
    const POINT centre = m_geometry.ClientToPicture(at);
    // The chosen range stays in sight; without one, what was in the middle.
    const RECT visible = m_geometry.VisiblePictureRect();
    const POINT middle{visible.left + (visible.right - visible.left) / 2,
                       visible.top + (visible.bottom - visible.top) / 2};
    // Without a range, a 1 x 1 rectangle at the middle of the visible part.
    const RECT keep = m_range.IsEmpty() ? RECT{middle.x, middle.y, middle.x + 1, middle.y + 1} : m_range;
    ApplyZoom(zoom, centre, &keep);
}

void CRangePictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Guarded([&] {
        const QPoint p = event->position().toPoint();
        const RECT area = m_geometry.PictureClientArea();
        // Ignored without a picture or outside the picture's client area.
        if (!m_pixels || p.x() < area.left || p.y() < area.top || p.x() >= area.right || p.y() >= area.bottom)
            return;
        const POINT at{p.x(), p.y()};
        if (m_mode == ModeZoomIn)
            ZoomAt(at, m_geometry.ZoomInStep());
        else if (m_mode == ModeZoomOut)
            ZoomAt(at, m_geometry.ZoomOutStep());
        else {
            // Shift may have gone down before the view had the focus to hear it.
            m_square = event->modifiers().testFlag(Qt::ShiftModifier);
            ChooseRange(at);
        }
        // The zoom may have changed, and with it the cursor under the pointer.
        UpdateCursor(p);
    });
}

void CRangePictureView::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
}

void CRangePictureView::SetSquare(bool square)
{
    if (square == m_square)
        return;
    m_square = square;
    // The band is only redrawn while it is dragged, that is, while this view holds the mouse.
    if (QWidget::mouseGrabber() != this)
        return;
    // The band's outline changes shape: a fresh image, and the band drawn anew.
    Render(false);
    m_tracker.EmptyRect();
    // Erase flag cleared so the tracker draws the band rather than inverting it away.
    m_tracker.m_bErase = 0;
    m_tracker.DrawTrackerRect(m_tracker.m_rect, nullptr, this);
}

void CRangePictureView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Shift) {
        // Keys other than Shift go to QWidget, which passes them on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    Guarded([&] { SetSquare(true); });
}

void CRangePictureView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Shift) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    Guarded([&] { SetSquare(false); });
}

void CRangePictureView::wheelEvent(QWheelEvent* event)
{
    // While a band is dragged the picture must not move under it; otherwise the dialog scrolls.
    if (m_wheelLock)
        event->accept();
    else
        event->ignore();
}

CRangePictureView::CursorKind CRangePictureView::CursorAt(QPoint client) const
{
    const RECT area = m_geometry.PictureClientArea();
    if (!m_pixels || client.x() < area.left || client.y() < area.top || client.x() >= area.right ||
        client.y() >= area.bottom)
        return CursorArrow;
    const int zoom = m_geometry.GetZoom();
    switch (m_mode) {
    case ModeZoomIn:
        // At the top step zooming in would change nothing, so the no-zoom cursor shows; zooming
        // out at the bottom step likewise.
        return zoom == m_geometry.ZoomInStep() ? CursorNoZoom : CursorZoomIn;
    case ModeZoomOut:
        return zoom == m_geometry.ZoomOutStep() ? CursorNoZoom : CursorZoomOut;
    default:
        return CursorCross;
    }
}

const QCursor& CRangePictureView::CursorFor(CursorKind kind)
{
    // Each cursor is built once and kept by kind.
    auto found = m_cursors.find(kind);
    if (found == m_cursors.end()) {
        QCursor cursor(Qt::ArrowCursor);
        if (kind == CursorCross) {
            cursor = QCursor(Qt::CrossCursor);
        } else if (kind != CursorArrow) {
            // Named after the kind's number, e.g. CursorZoomIn gives :/cursors/300.png; a missing
            // image falls back to the cross.
            const QPixmap picture(QStringLiteral(":/cursors/%1.png").arg(static_cast<int>(kind)));
            // The magnifier's hot spot is the middle of its lens.
            cursor = picture.isNull() ? QCursor(Qt::CrossCursor) : QCursor(picture, 12, 12);
        }
        found = m_cursors.emplace(kind, cursor).first;
    }
    return found->second;
}

void CRangePictureView::UpdateCursor(QPoint at)
{
    m_cursor = CursorAt(at);
    setCursor(CursorFor(m_cursor));
}

void CRangePictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_offscreen.IsValid())
        PaintDisplayImage(painter, m_offscreen, QPoint(0, 0));
    const SIZE client = m_geometry.GetClientSize();
    // The corner between two shown bars.
    if (width() > client.cx && height() > client.cy)
        painter.fillRect(client.cx, client.cy, width() - client.cx, height() - client.cy,
                         palette().color(QPalette::Window));
}

void CRangePictureView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Base class first, then layout and render for the new size, with failures passed to the
    // handler.
    Guarded([&] { OnSize(); });
}
