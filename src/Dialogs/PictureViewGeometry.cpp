/*
 * Holds the scroll and zoom state of a picture view as integer arithmetic on a zoom percentage,
 * with no window. Changing the picture size, client size or zoom always ends in SetClientSize,
 * which recomputes both axes through UpdateAxis. If the scaled picture is larger than the client,
 * an axis gets a shown bar, a range and a clamped origin; otherwise it gets a centring offset. The
 * coordinate conversions, the visible rectangle, snapping and auto-scroll all read those axes and
 * m_zoom, so they match the latest size or zoom only after it has gone through UpdateAxis.
 * AnchorShift keeps fractional pixels across calls until ClearCarries or Reset zeroes them.
 */
#include "Dialogs/PictureViewGeometry.h"

#include "Core/ErrorCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The factor is zoom / 100; integer arithmetic keeps every step exact.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division truncates toward zero, so when the remainder is nonzero and the signs differ
    // the quotient is one too high; -7 / 2 gives -3, and this returns -4.
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    // Ceiling as the negated floor of the negated numerator: for 7 / 2, FloorDiv(-7, 2) is -4, so
    // the result is 4.
    return -FloorDiv(-a, b);
}

int ToInt(std::int64_t v)
{
    // Saturates the widened 64-bit results at the int limits, so the cast never wraps.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

int Sign(int v)
{
    // Yields -1, 0 or 1; zero lets SquareFromAnchor collapse a side with no extent.
    return (v > 0) - (v < 0);
}

} // namespace

int PictureViewAxis::MaxPosition() const
{
    // The last position at which the page still ends inside the range; a page of 0 subtracts
    // nothing, and the result is never negative.
    return std::max(0, rangeMax - std::max(page - 1, 0));
}

CPictureViewGeometry::CPictureViewGeometry(std::vector<int> zoomSteps, int resetZoom)
    : m_steps(std::move(zoomSteps)), m_resetZoom(resetZoom), m_zoom(resetZoom)
{
}

void CPictureViewGeometry::Reset()
{
    m_zoom = m_resetZoom;
    m_picture = SIZE{};
    m_client = SIZE{};
    m_x = PictureViewAxis{};
    m_y = PictureViewAxis{};
    ClearCarries();
}

void CPictureViewGeometry::SetPictureSize(SIZE size)
{
    // Negative sizes count as zero; re-applying the stored client size recomputes both bars for
    // the new picture.
    m_picture = SIZE{std::max(size.cx, 0), std::max(size.cy, 0)};
    SetClientSize(m_client);
}

void CPictureViewGeometry::UpdateAxis(PictureViewAxis& axis, int picture, int client) const
{
    // Scaled extent in client pixels, rounded up so a partial pixel counts: 101 pixels at 150 % is
    // 151.5, which gives 152.
    const std::int64_t scaled = CeilDiv(std::int64_t{picture} * m_zoom, 100);
    if (client < scaled) {
        axis.barShown = true;
        // The page is an eighth of the picture in picture pixels; rangeMax is the picture less the
        // picture pixels the client shows, plus that page. For a picture of 200, a client of 150
        // and 100 %, this gives page 25 and rangeMax 75.
        axis.page = picture / 8;
        axis.rangeMax = ToInt(picture - CeilDiv(std::int64_t{client} * 100, m_zoom) + axis.page);
        // The old origin is kept where the new range allows, so shrinking the picture or zooming
        // out cannot leave it past the end.
        axis.origin = std::clamp(axis.origin, 0, axis.MaxPosition());
        axis.offset = 0;
    } else {
        axis.barShown = false;
        axis.page = 0;
        axis.rangeMax = 0;
        axis.origin = 0;
        // With no bar, the picture is centred by half the spare client pixels: a client of 300 and
        // a scaled size of 200 give an offset of 50.
        axis.offset = ToInt((client - scaled) / 2);
    }
}

void CPictureViewGeometry::SetClientSize(SIZE size)
{
    m_client = SIZE{std::max(size.cx, 0), std::max(size.cy, 0)};
    UpdateAxis(m_x, m_picture.cx, m_client.cx);
    UpdateAxis(m_y, m_picture.cy, m_client.cy);
}

void CPictureViewGeometry::SetZoom(int zoom)
{
    // A zoom that is not exactly one of the steps fails this check before m_zoom changes.
    BoolCheck(std::find(m_steps.begin(), m_steps.end(), zoom) != m_steps.end(), ErrorIdSilent);
    m_zoom = zoom;
    // Re-runs both axes at the new zoom.
    SetClientSize(m_client);
}

int CPictureViewGeometry::ZoomInStep() const
{
    // Relies on ascending steps; upper_bound finds the first step strictly above the current zoom,
    // even when the current zoom is not itself a step.
    const auto next = std::upper_bound(m_steps.begin(), m_steps.end(), m_zoom);
    return next == m_steps.end() ? m_zoom : *next;
}

int CPictureViewGeometry::ZoomOutStep() const
{
    const auto at = std::lower_bound(m_steps.begin(), m_steps.end(), m_zoom);
    // lower_bound finds the first step not below the zoom, so the step before it is the largest
    // strictly below.
    return at == m_steps.begin() ? m_zoom : *(at - 1);
}

int CPictureViewGeometry::FitZoom() const
{
    if (m_steps.empty())
        return m_zoom;
    // Without a picture there is no ratio to fit, so the smallest step is returned.
    if (m_picture.cx <= 0 || m_picture.cy <= 0)
        return m_steps.front();
    // Takes the percentage at which both sides just fit, limited by the tighter axis: a client of
    // 400x300 and a picture of 800x400 give min(0.5, 0.75) x 100 = 50.
    const double r = 100.0 * std::min(static_cast<double>(m_client.cx) / m_picture.cx,
                                      static_cast<double>(m_client.cy) / m_picture.cy);
    // Starting at the first step makes it the answer when no step fits; the loop keeps the last
    // step at or below r, which is the largest because the steps ascend.
    int chosen = m_steps.front();
    for (int step : m_steps)
        if (step <= r)
            chosen = step;
    return chosen;
}

void CPictureViewGeometry::CentreOn(POINT picture)
{
    const auto centre = [this](PictureViewAxis& axis, int point, int client) {
        if (!axis.barShown)
            return;
        // Picture pixels the client spans, rounded up; the origin goes half of that before the
        // point, so the point lands mid-client, clamped to the bar. An axis without a bar keeps
        // its centring instead.
        const std::int64_t visible = CeilDiv(std::int64_t{client} * 100, m_zoom);
        axis.origin = std::clamp(ToInt(point - visible / 2), 0, axis.MaxPosition());
    };
    centre(m_x, picture.x, m_client.cx);
    centre(m_y, picture.y, m_client.cy);
}

void CPictureViewGeometry::KeepInSight(const RECT& picture)
{
    const auto keep = [this](PictureViewAxis& axis, int low, int high, int client) {
        // An axis without a bar, or an empty or inverted span, leaves the origin alone.
        if (!axis.barShown || high <= low)
            return;
        const std::int64_t visible = CeilDiv(std::int64_t{client} * 100, m_zoom);
        std::int64_t origin = axis.origin;
        // With a visible span of 100 and an origin of 50, a span of 20..60 fits and origin > low,
        // so the origin becomes 20. A span of 0..300 does not fit and meets neither condition, so
        // the origin stays at 50.
        const bool fits = high - low <= visible;
        // Whole, or filling the client: the near edge where the far one would go out.
        if (fits ? origin > low : origin < low)
            origin = low;
        else if (fits ? origin + visible < high : origin + visible > high)
            origin = high - visible;
        // Whatever edge was chosen, the origin ends within the bar's range.
        axis.origin = std::clamp(ToInt(origin), 0, axis.MaxPosition());
    };
    keep(m_x, picture.left, picture.right, m_client.cx);
    keep(m_y, picture.top, picture.bottom, m_client.cy);
}

bool CPictureViewGeometry::ScrollTo(bool vertical, int position)
{
    PictureViewAxis& axis = vertical ? m_y : m_x;
    // Returns false when the clamped position equals the current origin, including any scroll past
    // an end.
    const int clamped = std::clamp(position, 0, axis.MaxPosition());
    if (clamped == axis.origin)
        return false;
    axis.origin = clamped;
    return true;
}

bool CPictureViewGeometry::ScrollBy(bool vertical, int distance)
{
    const PictureViewAxis& axis = vertical ? m_y : m_x;
    // The sum is widened and saturated first, so a huge distance clamps instead of overflowing.
    return ScrollTo(vertical, ToInt(std::int64_t{axis.origin} + distance));
}

POINT CPictureViewGeometry::ClientToPicture(POINT client) const
{
    const auto convert = [this](int c, const PictureViewAxis& axis) {
        // Removes the centring offset, then divides by the zoom rounding down, so a client pixel
        // maps to the picture pixel covering it. At 200 % with origin 10, client 5 gives floor(500
        // / 200) + 10 = 12.
        std::int64_t v = std::int64_t{c} - axis.offset;
        if (m_zoom != 100)
            v = FloorDiv(v * 100, m_zoom);
        return ToInt(v + axis.origin);
    };
    return POINT{convert(client.x, m_x), convert(client.y, m_y)};
}

RECT CPictureViewGeometry::PictureToClient(const RECT& picture) const
{
    const auto low = [this](int p, const PictureViewAxis& axis) {
        // Left and top floor while right and bottom ceil, so the result covers every client pixel
        // the rectangle touches: right 3 at 150 % and origin 0 gives 4.5, which becomes 5.
        return ToInt(FloorDiv((std::int64_t{p} - axis.origin) * m_zoom, 100) + axis.offset);
    };
    const auto high = [this](int p, const PictureViewAxis& axis) {
        return ToInt(CeilDiv((std::int64_t{p} - axis.origin) * m_zoom, 100) + axis.offset);
    };
    return RECT{low(picture.left, m_x), low(picture.top, m_y), high(picture.right, m_x),
                high(picture.bottom, m_y)};
}

SIZE CPictureViewGeometry::ScaledSize() const
{
    // Uses the same upward rounding as UpdateAxis, so it agrees with the bars.
    return SIZE{ToInt(CeilDiv(std::int64_t{m_picture.cx} * m_zoom, 100)),
                ToInt(CeilDiv(std::int64_t{m_picture.cy} * m_zoom, 100))};
}

RECT CPictureViewGeometry::VisiblePictureRect() const
{
    const auto extent = [this](int client, int picture, int origin) {
        // The smaller of what the client spans in picture pixels and what remains past the origin,
        // never negative. A client of 150 at 200 % spans 75; a picture of 100 at origin 40 leaves
        // 60, so the extent is 60.
        const std::int64_t fits = CeilDiv(std::int64_t{client} * 100, m_zoom);
        return ToInt(std::clamp<std::int64_t>(std::min<std::int64_t>(fits, picture - origin), 0, INT32_MAX));
    };
    return RECT{m_x.origin, m_y.origin, m_x.origin + extent(m_client.cx, m_picture.cx, m_x.origin),
                m_y.origin + extent(m_client.cy, m_picture.cy, m_y.origin)};
}

RECT CPictureViewGeometry::PictureClientArea() const
{
    // Maps the visible picture back to the client and clips it to the client's bounds; if nothing
    // is left after clipping, a default RECT is returned.
    const RECT area = PictureToClient(VisiblePictureRect());
    RECT clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, m_client.cx),
                 std::min(area.bottom, m_client.cy)};
    if (clipped.IsEmpty())
        return RECT{};
    return clipped;
}

RECT CPictureViewGeometry::Snap(const RECT& client) const
{
    // At or below 100 % a picture pixel covers at most one client pixel, so edges are returned
    // unchanged.
    if (m_zoom <= 100)
        return client;
    // Measured from where the picture starts, so a centred picture snaps to its own pixels.
    const auto snap = [this](int c, int offset) {
        // Floors to a picture pixel, then scales back: at 300 % with offset 0, client 7 gives
        // floor(700 / 300) = 2, which becomes 6.
        return ToInt(FloorDiv((std::int64_t{c} - offset) * 100, m_zoom) * m_zoom / 100 + offset);
    };
    return RECT{snap(client.left, m_x.offset), snap(client.top, m_y.offset), snap(client.right, m_x.offset),
                snap(client.bottom, m_y.offset)};
}

POINT CPictureViewGeometry::AutoScroll(POINT corner)
{
    const auto scroll = [this](bool vertical, int c, int client) {
        const PictureViewAxis& axis = vertical ? m_y : m_x;
        // Returns the change actually made, which is less than the step, or zero, when ScrollBy
        // clamps at an end.
        const int before = axis.origin;
        // The client edge is exclusive, so a coordinate equal to the client size already counts as
        // outside.
        if (c < 0)
            ScrollBy(vertical, -kAutoScrollStep);
        else if (c >= client)
            ScrollBy(vertical, kAutoScrollStep);
        return axis.origin - before;
    };
    return POINT{scroll(false, corner.x, m_client.cx), scroll(true, corner.y, m_client.cy)};
}

POINT CPictureViewGeometry::AnchorShift(POINT scrolled)
{
    const auto shift = [this](int distance, double& carry) {
        // Converts picture pixels scrolled into client pixels and keeps the fraction. At 150 %, a
        // scroll of 3 gives 4.5, returning 4 and carrying 0.5; the next 3 gives 5.0 and returns 5.
        // Truncation handles negative scrolls symmetrically.
        carry += distance * (m_zoom / 100.0);
        const double whole = std::trunc(carry);
        carry -= whole;
        return static_cast<int>(whole);
    };
    return POINT{shift(scrolled.x, m_carryX), shift(scrolled.y, m_carryY)};
}

void CPictureViewGeometry::ClearCarries()
{
    // Zeroes both fractions, so the next AnchorShift starts from whole pixels.
    m_carryX = 0.0;
    m_carryY = 0.0;
}

RECT SquareFromAnchor(POINT anchor, POINT moving)
{
    const int w = moving.x - anchor.x;
    const int h = moving.y - anchor.y;
    // The side is the smaller absolute extent, and each direction keeps its own sign. Anchor
    // (10,10) with moving (4,30) gives side 6 and the corner (4,16), normalised to (4,10,10,16).
    const int side = std::min(std::abs(w), std::abs(h));
    return NormalizedRect(RECT{anchor.x, anchor.y, anchor.x + Sign(w) * side, anchor.y + Sign(h) * side});
}

RECT NormalizedRect(const RECT& rect)
{
    // Orders each pair by min and max.
    return RECT{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}
