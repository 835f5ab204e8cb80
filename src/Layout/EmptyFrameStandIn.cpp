#include "Layout/EmptyFrameStandIn.h"

#include "ImageProcessing/Image.h"
#include "Layout/InsertImageFrameItem.h"

namespace {

// The geometry of a frame, taken over by a stand-in drawn in its place.
struct FrameGeometry
{
    RECT rect{};
    int orientation = 0;
    int number = 0;
    RECT range{};
    int rotation = 0;
    int placement = 0;
    int mode = 0;

    static FrameGeometry Of(const CInsertImageFrameItem& frame)
    {
        FrameGeometry g;
        frame.GetRect(&g.rect, false);
        g.orientation = frame.GetOrientation();
        g.number = frame.GetFrameNumber();
        frame.GetImageRange(&g.range);
        g.rotation = frame.GetImageRotation();
        g.placement = frame.GetImagePlacement();
        g.mode = frame.GetImageMode();
        return g;
    }
    void ApplyTo(CInsertImageFrameItem& frame) const
    {
        frame.SetRect(rect);
        frame.SetOrientation(orientation);
        frame.SetFrameNumber(number);
        frame.SetImageRange(range);
        frame.SetImageRotation(rotation);
        frame.SetImagePlacement(placement);
        frame.SetImageMode(mode);
    }
};

// The stand-in gets its own geometry back however the drawing ends.
class KeptGeometry
{
public:
    explicit KeptGeometry(CInsertImageFrameItem& frame) : m_frame(frame), m_kept(FrameGeometry::Of(frame)) {}
    ~KeptGeometry() { m_kept.ApplyTo(m_frame); }
    KeptGeometry(const KeptGeometry&) = delete;
    KeptGeometry& operator=(const KeptGeometry&) = delete;

private:
    CInsertImageFrameItem& m_frame;
    FrameGeometry m_kept;
};

} // namespace

EmptyFrameShow EmptyFrameShowOf(int setting)
{
    // For example, -1 or 7 falls back to Samples.
    return setting >= 0 && setting <= 3 ? static_cast<EmptyFrameShow>(setting) : EmptyFrameShow::Samples;
}

int StandInRotation(const CInsertImageFrameItem& frame, int orientation)
{
    const int rotation = frame.GetImageRotation();
    if (rotation != CImageFrameItem::kAutomaticRotation)
        return rotation;
    RECT rect{};
    frame.GetRect(&rect, false);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // With automatic rotation on an orientation-0 page, a 100x200 frame (taller than wide) gives 1
    // and a square gives 0. On any other orientation a wider frame gives 0, and a square or taller
    // one gives 3.
    if (orientation == 0)
        return height > width ? 1 : 0;
    return width > height ? 0 : 3;
}

bool DrawStandIn(CInsertImageFrameItem& standIn, const CInsertImageFrameItem& frame, int orientation,
                 int rotation, CImage* canvas, float scale, const POINT* origin)
{
    // A frame cannot stand in for itself: nothing is drawn and false is returned.
    if (&standIn == &frame)
        return false;
    const KeptGeometry kept(standIn);
    FrameGeometry geometry = FrameGeometry::Of(frame);
    geometry.orientation = orientation;
    geometry.rotation = rotation;
    geometry.ApplyTo(standIn);
    // The picture alone: what an empty frame adds around it is the frame's to draw.
    return standIn.CImageFrameItem::Draw(canvas, scale, origin, true);
}

void FillEmptyFrame(const CInsertImageFrameItem& frame, CImage* canvas, float scale, const POINT* origin)
{
    // A null or invalid canvas is left untouched.
    if (!canvas || !canvas->IsValid())
        return;
    RECT r{};
    frame.GetScaledRect(&r, scale);
    r = item_draw::MoveToOrigin(r, origin);
    canvas->FillRectLTRB(r.left, r.top, r.right, r.bottom, kEmptyFrameGrey);
}
