/*
 * Builds the two sources a TwoLayouts holds. It makes a photo page and deletes every text item on
 * it, then saves that page as the old source. It then changes the photo and saves the same
 * document again as the new source.
 */
#include "App/support/TwoLayouts.h"

#include "Layout/StringItem.h"

#include <gtest/gtest.h>

namespace {

// Returns the first CStringItem in the layout, or null when none is left; the constructor calls it
// again after each deletion until it finds none.
CLayoutItem* FirstText(RealKindsFixture& f)
{
    for (const auto& item : f.Layout().GetItems())
        if (dynamic_cast<CStringItem*>(item.get()))
            return item.get();
    return nullptr;
}

} // namespace

TwoLayouts::TwoLayouts(RealKindsFixture& f)
    : oldSource(f.Work() + "/old/page.zvd"), newSource(f.Work() + "/new/page.zvd")
{
    f.MakePhotoPage();
    // A text becomes a picture stamped with the time it is drawn.
    for (CLayoutItem* text = FirstText(f); text; text = FirstText(f))
        EXPECT_TRUE(f.Layout().DeleteItem(text));
    // A return of 0 counts as a successful save. The old source is written before ChangeThePhoto,
    // so it keeps the first photo.
    EXPECT_EQ(f.Doc().SaveZvdDocument(oldSource), 0);
    ChangeThePhoto(f);
    EXPECT_EQ(f.Doc().SaveZvdDocument(newSource), 0);
}
