// The icon a message box shows follows the box type the program passes, with
// the platform's values: 0x10 the stop icon, 0x30 the warning, 0x40 the
// information icon. The values are written out here, not taken from the
// program's constants, which a slip would change along with the tests; the
// layout editor's refusals, shown through the view, get the stop icon.
#include "App/MessageBoxes.h"
#include "App/support/AppTestSupport.h"
#include "Layout/LayoutManagerHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Shows a real box of the type and answers the icon it had.
QMessageBox::Icon IconShownFor(unsigned type)
{
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        shown = box->icon();
        box->accept();
    });
    ShowMessage(nullptr, QStringLiteral("text"), QStringLiteral("caption"), type);
    EXPECT_TRUE(seen) << "no box was shown";
    return shown;
}

TEST(MessageBoxIcons, TheBoxTypesShowThePlatformsIcons)
{
    EnsureApp();
    SetMessagePresenter(nullptr);
    const struct
    {
        unsigned type;
        QMessageBox::Icon icon;
    } cases[] = {
        {0x10, QMessageBox::Critical}, {0x30, QMessageBox::Warning},  {0x40, QMessageBox::Information},
        {0x00, QMessageBox::NoIcon},   {0x14, QMessageBox::Critical}, // with buttons of another type
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconShownFor(c.type), c.icon) << std::hex << c.type;
    // The program's names for them.
    EXPECT_EQ(IconShownFor(MB_ICONSTOP), QMessageBox::Critical);
    EXPECT_EQ(IconShownFor(MB_ICONWARNING), QMessageBox::Warning);
    EXPECT_EQ(IconShownFor(MB_ICONINFORMATION), QMessageBox::Information);
    EXPECT_EQ(IconShownFor(MB_ICONHAND), QMessageBox::Critical) << "the layout editor's refusals";
}

} // namespace
