// A seeded run of a few hundred ordinary edits - frames, frame pictures, texts
// and lines drawn, items clicked, moved, resized by any handle (past the page
// too), pushed by the arrow keys, held to a frame ratio, copied, pasted,
// deleted and undone - saved every so often and opened in a fresh program: the
// page comes back as it was saved, without a message. The seed is printed;
// ZAV_RANDOM_EDITS_SEED replays another run.
#include "App/MainFrame.h"
#include "App/MenuDisplay.h"
#include "App/ZAVEditorDoc.h"
#include "App/ZAVEditorView.h"
#include "Dialogs/RadioButton.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr unsigned kDefaultSeed = 1;
constexpr int kSteps = 300;
constexpr int kStepsBetweenReopens = 30;
constexpr int kEditUndo = 57643;
constexpr int kEditCopy = 57634;
constexpr int kEditPaste = 57637;
constexpr int kAspectCommands[] = {32873, 32874, 32875};
constexpr int kKeepAspect = 32842;

unsigned Seed()
{
    if (const char* given = std::getenv("ZAV_RANDOM_EDITS_SEED"))
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return kDefaultSeed;
}

// What the files keep of each item, in list order.
std::vector<std::string> DescribePage(CLayoutManager& layout)
{
    std::vector<std::string> page;
    for (const auto& owned : layout.GetItems()) {
        RECT r;
        owned->GetRect(&r, false);
        std::ostringstream out;
        out << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " visible "
            << owned->IsVisible();
        if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(owned.get()))
            out << " frame " << frame->GetFrameNumber() << " " << frame->GetImageRotation() << " "
                << frame->GetImagePlacement();
        else if (dynamic_cast<const CBackgroundImageFrameItem*>(owned.get()))
            out << " frame picture";
        else if (const auto* text = dynamic_cast<const CStringItem*>(owned.get()))
            out << " text " << text->GetText() << " " << text->GetTextColor() << " " << text->GetDirection();
        else if (const auto* line = dynamic_cast<const CLineItem*>(owned.get()))
            out << " line " << line->GetWidth(false, 1.0f) << " " << line->GetColor();
        else
            out << " other";
        page.push_back(out.str());
    }
    return page;
}

class RandomEditsTest : public ProgramTest
{
protected:
    double Fraction(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }
    int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // Each draw in its own statement, so that a seed replays alike whatever
    // order a compiler evaluates arguments in.
    QPoint Somewhere(double low, double high)
    {
        const double x = Fraction(low, high);
        const double y = Fraction(low, high);
        return OnPage(x, y);
    }
    // Where an item is drawn: its corner and size as fractions of the page,
    // each drawn in its own statement as in Somewhere.
    struct ItemBox
    {
        double x, y, width, height;
    };
    ItemBox SomeItemBox()
    {
        ItemBox box;
        box.x = Fraction(0.05, 0.5);
        box.y = Fraction(0.05, 0.8);
        box.width = Fraction(0.1, 0.4);
        box.height = Fraction(0.05, 0.15);
        return box;
    }
    void DragOver(const ItemBox& box)
    {
        Drag(OnPage(box.x, box.y), OnPage(box.x + box.width, box.y + box.height));
    }
    QPoint SomewhereOnPage() { return Somewhere(0.03, 0.97); }
    QPoint SomewhereBeyond() { return Somewhere(-0.3, 1.3); }
    QPoint SomewhereOnOrBeyond(int beyondOneIn)
    {
        return Number(1, beyondOneIn) == 1 ? SomewhereOnPage() : SomewhereBeyond();
    }

    // The command when its menu entry is enabled; false when it is greyed.
    bool ChooseIfEnabled(int command)
    {
        QAction* action = FindMenuAction(*App().MainMenuBar(), command);
        if (!action)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(action->parent()))
            emit menu->aboutToShow();
        if (!action->isEnabled())
            return false;
        action->trigger();
        QApplication::processEvents();
        return true;
    }

    void SelectionTool()
    {
        for (CRadioButton* button : Frame().findChildren<CRadioButton*>())
            if (button->GetId() == commands::kSelectTool)
                button->click();
        QApplication::processEvents();
    }

    // A client point of the layout point, or of item handle `handle` (-1: its centre).
    QPoint OnScreen(const CLayoutItem& item, int handle)
    {
        POINT at{};
        if (handle >= 0) {
            item.GetHandlePoint(&at, handle, true);
        } else {
            RECT r;
            item.GetRect(&r, true);
            at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
        RECT page;
        Layout().GetRect(&page, true);
        const POINT scroll = App().GetView()->GetScrollPosition();
        const POINT margin = Layout().GetMarginOffset(true);
        return QPoint(page.left - scroll.x + margin.x + at.x, page.top - scroll.y + margin.y + at.y);
    }

    void DragBetweenTwoPoints()
    {
        const QPoint from = SomewhereOnPage();
        Drag(from, SomewhereOnPage());
    }

    CLayoutItem* AnyFrame()
    {
        const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
        return frames.empty() ? nullptr
                              : const_cast<CInsertImageFrameItem*>(frames[Number(0, int(frames.size()) - 1)]);
    }

    CLayoutItem* AnyItem()
    {
        const int count = Layout().GetItemCount(-1, -1, nullptr);
        return count > 0 ? Layout().GetItemAt(Number(0, count - 1)) : nullptr;
    }

    // One ordinary edit; its name for the log.
    std::string Edit()
    {
        switch (Number(0, 13)) {
        case 0:
            Choose(commands::kInsertFrameTool);
            DragBetweenTwoPoints();
            return "draw a frame";
        case 1:
            Choose(commands::kLineTool);
            DragBetweenTwoPoints();
            return "draw a line";
        case 2:
        case 3:
            if (CLayoutItem* item = AnyItem()) {
                SelectionTool();
                const QPoint to = SomewhereOnOrBeyond(2);
                Drag(OnScreen(*item, -1), to);
                return "move an item";
            }
            return "nothing to move";
        case 4:
        case 5:
            if (CLayoutItem* item = AnyItem()) {
                SelectionTool();
                const QPoint centre = OnScreen(*item, -1);
                Drag(centre, centre);
                const QPoint handle = OnScreen(*item, Number(0, 7));
                Drag(handle, SomewhereOnOrBeyond(3));
                return "resize an item";
            }
            return "nothing to resize";
        case 6: {
            const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
            const Qt::Key key = keys[Number(0, 3)];
            for (int press = Number(1, 60); press > 0; --press)
                QTest::keyClick(App().GetView(), key);
            return "arrow keys";
        }
        case 7:
            if (CLayoutItem* item = AnyFrame()) {
                SelectionTool();
                const QPoint centre = OnScreen(*item, -1);
                Drag(centre, centre);
                if (!ChooseIfEnabled(kAspectCommands[Number(0, 2)]))
                    return "select";
                // Held to its ratio, pulled by a handle, mostly past the page.
                const QPoint handle = OnScreen(*item, Number(0, 7));
                Drag(handle, SomewhereOnOrBeyond(4));
                return "frame ratio and resize";
            }
            return "no frame to hold to a ratio";
        case 8:
            ChooseIfEnabled(kEditCopy);
            return ChooseIfEnabled(kEditPaste) ? "copy and paste" : "nothing to paste";
        case 9:
            QTest::keyClick(App().GetView(), Qt::Key_Delete);
            return "delete";
        case 10:
            return ChooseIfEnabled(kEditUndo) ? "undo" : "nothing to undo";
        case 11:
            SelectionTool();
            Drag(OnPage(0.01, 0.01), OnPage(0.99, 0.99));
            return "select all by the band";
        case 12:
            return WriteText();
        default:
            return PlaceFramePicture();
        }
    }

    // A frame picture drawn with its tool over the picture chosen for it,
    // mostly keeping the picture's aspect, while the page has room for it.
    std::string PlaceFramePicture()
    {
        if (!HasRoomForAnotherItem())
            return "no room for a frame picture";
        const ItemBox box = SomeItemBox();
        Choose(commands::kBackgroundTool);
        RunWithModals([&] { DragOver(box); }, {ChoosePicture(m_pictures)});
        if (Number(0, 2) != 0)
            ChooseIfEnabled(kKeepAspect);
        return "place a frame picture";
    }

    bool HasRoomForAnotherItem()
    {
        CLayoutManager& layout = Layout();
        const int others = layout.GetItemCount(-1, -1, nullptr) -
                           layout.GetItemCount(-1, -1, &IsKindOf<CLineItem>) -
                           layout.GetItemCount(-1, -1, &IsKindOf<CMacroStringItem>);
        return others < CLayoutManager::kMaxOtherItems;
    }

    // A text typed into the text dialog over a box drawn with the text tool,
    // while the page has room for one more item.
    std::string WriteText()
    {
        if (!HasRoomForAnotherItem())
            return "no room for a text";
        const ItemBox box = SomeItemBox();
        const QString typed = QStringLiteral("Text %1").arg(Number(1, 999));
        Choose(commands::kTextTool);
        RunWithModals([&] { DragOver(box); }, {WriteInTextDialog(typed)});
        return "write a text";
    }

    std::mt19937 m_random{Seed()};
    std::string m_pictures = MakeDetailedPicture(ScratchFolder(), "picture", 300, 180, 9);
};

TEST_F(RandomEditsTest, EveryPageSavedAfterOrdinaryEditsOpensAgainAsItWas)
{
    const unsigned seed = Seed();
    std::cout << "random edits seed: " << seed << std::endl;
    RecordProperty("seed", static_cast<int>(seed));
    StartProgram();
    NewPostcardLayout(*this);
    int reopened = 0;
    std::vector<std::string> steps;
    for (int step = 1; step <= kSteps; ++step) {
        steps.push_back(Edit());
        if (HasFatalFailure())
            return;
        const RECT p = Layout().GetPrintableRect();
        for (const auto& item : Layout().GetItems()) {
            RECT r;
            item->GetRect(&r, false);
            ASSERT_TRUE(r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom)
                << "seed " << seed << ", step " << step << " (" << steps.back()
                << ") left an item off the page";
        }
        if (step % kStepsBetweenReopens != 0)
            continue;
        const std::vector<std::string> made = DescribePage(Layout());
        const std::string saved =
            SaveLayout(*this, SaveTarget::EditorDocument, "random-" + std::to_string(step));
        ASSERT_FALSE(saved.empty()) << "seed " << seed << ", step " << step;
        ForgetMessages();
        StartProgram(saved);
        ++reopened;
        EXPECT_TRUE(Messages().empty())
            << "seed " << seed << ", step " << step << ": " << Messages().front().text.toStdString();
        EXPECT_EQ(DescribePage(Layout()), made) << "seed " << seed << ", step " << step;
        if (HasFailure())
            return;
    }
    std::map<std::string, int> tally;
    for (const std::string& step : steps)
        ++tally[step];
    std::cout << "random edits seed " << seed << ": " << kSteps << " edits (";
    for (const auto& [name, count] : tally)
        std::cout << name << " " << count << "; ";
    std::cout << "), " << reopened << " saves reopened, no difference" << std::endl;
}

} // namespace
