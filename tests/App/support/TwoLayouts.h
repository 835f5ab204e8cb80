// Two photo layouts that a save writes byte for byte the same each time: the
// previous and the changed one, each saved as a source to open, under a
// fixed clock for the frame images.
#pragma once

#include "App/support/FileKindsFakes.h"

#include "Jpeg/EffFormat.h"

#include <string>

// The frame images carry the time they are written: every save of one page
// writes the same bytes under this clock.
class FixedClock : public CEffClock
{
public:
    explicit FixedClock(RealKindsFixture& f) : m_layout(f.Layout()) { m_layout.SetFrameImageClock(this); }
    ~FixedClock() override { m_layout.SetFrameImageClock(nullptr); }
    EffDateTime Now() const override { return EffDateTime{2024, 5, 6, 7, 8, 9}; }

private:
    CLayoutManager& m_layout;
};

// The previous and the changed layout as editor documents of their own, so
// that every round saves from the same pages.
struct TwoLayouts
{
    explicit TwoLayouts(RealKindsFixture& f);
    std::string oldSource;
    std::string newSource;
};
