// A picture view's bars through every size of its client around the scaled
// picture, shrinking below and growing past it, and through a change of
// picture under a scrolled view: a hidden bar keeps nothing of its shown
// state, a shown one always shows exactly the picture.
#include "Dialogs/PictureViewGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What one axis must hold, read from the picture and the client alone.
void ExpectAxis(const PictureViewAxis& axis, int picture, int client, int zoom, const char* what)
{
    // The picture's pixels the client could show, rounded up.
    const long long fits = (static_cast<long long>(client) * 100 + zoom - 1) / zoom;
    const long long scaled = (static_cast<long long>(picture) * zoom + 99) / 100;
    SCOPED_TRACE(::testing::Message()
                 << what << ": picture " << picture << " client " << client << " zoom " << zoom);
    if (client >= scaled) {
        EXPECT_FALSE(axis.barShown);
        EXPECT_EQ(axis.page, 0);
        EXPECT_EQ(axis.rangeMax, 0);
        EXPECT_EQ(axis.origin, 0);
        EXPECT_EQ(axis.MaxPosition(), 0);
        EXPECT_EQ(axis.offset, (client - scaled) / 2);
        return;
    }
    EXPECT_TRUE(axis.barShown);
    EXPECT_EQ(axis.offset, 0);
    EXPECT_EQ(axis.page, picture / 8);
    // At the bar's end the picture's last pixel is in sight, and no more than one beyond.
    EXPECT_GE(axis.MaxPosition() + fits, picture);
    EXPECT_LE(axis.MaxPosition() + fits, picture + 1);
    EXPECT_GE(axis.origin, 0);
    EXPECT_LE(axis.origin, axis.MaxPosition());
}

} // namespace

TEST(PictureViewAxisEdges, EveryClientSizeAroundThePictureShrinkingAndGrowing)
{
    const std::vector<int> steps{25, 33, 50, 100, 150, 400};
    for (int zoom : steps)
        for (int picture : {1, 7, 8, 9, 64, 801}) {
            CPictureViewGeometry view(steps, 100);
            view.SetZoom(zoom);
            view.SetPictureSize(SIZE{picture, picture / 2 + 1});
            const int scaled = view.ScaledSize().cx;
            std::vector<int> clients;
            for (int c = scaled + 3; c >= 0; --c)
                clients.push_back(c);
            for (int c = 0; c <= scaled + 3; ++c)
                clients.push_back(c);
            for (int client : clients) {
                // Scrolled to its end first, so that a stale position would show.
                view.ScrollTo(false, 1 << 20);
                view.ScrollTo(true, 1 << 20);
                view.SetClientSize(SIZE{client, client});
                ExpectAxis(view.Horizontal(), picture, client, zoom, "horizontal");
                ExpectAxis(view.Vertical(), picture / 2 + 1, client, zoom, "vertical");
                if (::testing::Test::HasFailure())
                    return;
            }
        }
}

TEST(PictureViewAxisEdges, APictureChangedUnderAScrolledViewAndTheViewHiddenAndShown)
{
    const std::vector<int> steps{50, 100, 200};
    CPictureViewGeometry view(steps, 100);
    view.SetClientSize(SIZE{100, 80});
    view.SetPictureSize(SIZE{400, 300});
    ASSERT_TRUE(view.ScrollTo(false, 250));
    ASSERT_TRUE(view.ScrollTo(true, 1000));
    // A smaller picture in the same client: no bar and nothing of the old one's.
    view.SetPictureSize(SIZE{60, 40});
    ExpectAxis(view.Horizontal(), 60, 100, 100, "smaller picture");
    ExpectAxis(view.Vertical(), 40, 80, 100, "smaller picture");
    // A hidden view's client is empty; shown again it answers as if new.
    view.SetPictureSize(SIZE{400, 300});
    view.ScrollTo(false, 120);
    view.SetClientSize(SIZE{0, 0});
    ExpectAxis(view.Horizontal(), 400, 0, 100, "hidden");
    view.SetClientSize(SIZE{100, 80});
    ExpectAxis(view.Horizontal(), 400, 100, 100, "shown");
    // Zoomed out until it fits, then back in.
    view.SetZoom(50);
    view.SetClientSize(SIZE{200, 150});
    ExpectAxis(view.Horizontal(), 400, 200, 50, "fits at 50");
    ExpectAxis(view.Vertical(), 300, 150, 50, "fits at 50");
    view.SetZoom(200);
    ExpectAxis(view.Horizontal(), 400, 200, 200, "200");
    EXPECT_EQ(view.Origin().x, 0);
    EXPECT_EQ(view.Origin().y, 0);
}
