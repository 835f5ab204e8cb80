// What an insert-photo frame without a picture shows, as the environment
// settings choose it; the editing view and the layout thumbnail both draw by
// these rules.
#pragma once

#include "ImageProcessing/GdiTypes.h"

class CImage;
class CInsertImageFrameItem;

// In the order of the settings' values.
enum class EmptyFrameShow : int { Samples = 0, ChosenPicture = 1, Grey = 2, Nothing = 3 };

inline constexpr COLORREF kEmptyFrameGrey = RGB(160, 160, 160);

struct EmptyFrameLook
{
    EmptyFrameShow show = EmptyFrameShow::Samples;
    // The frame holding the user's chosen picture; null while there is none to show.
    CInsertImageFrameItem* chosen = nullptr;
};

// A setting's value as a look; a value outside 0..3 shows the samples.
EmptyFrameShow EmptyFrameShowOf(int setting);

// The rotation a stand-in is drawn with: the frame's own, or for automatic
// rotation one that follows the frame's shape on a page of `orientation`.
int StandInRotation(const CInsertImageFrameItem& frame, int orientation);

// `standIn`'s picture drawn in `frame`'s place, with the frame's rectangle,
// number, range, placement and mode, the page's `orientation` and `rotation`,
// the frame's top-left at `origin`. The stand-in keeps its own geometry.
bool DrawStandIn(CInsertImageFrameItem& standIn, const CInsertImageFrameItem& frame, int orientation,
                 int rotation, CImage* canvas, float scale, const POINT* origin);

// The frame's place filled with the empty frame's grey.
void FillEmptyFrame(const CInsertImageFrameItem& frame, CImage* canvas, float scale, const POINT* origin);
