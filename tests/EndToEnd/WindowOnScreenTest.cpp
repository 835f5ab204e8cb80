// Where a start leaves the main window: its whole frame, title bar included,
// inside the screen's work area, whether the start opened a file, made a new
// layout, or fell back to a new one after "file not found". The boxes are
// shown for real and answered, not recorded: a box owned by the main window
// while start-up still hides it would give that window its native window
// early, and a window manager keeps such a window's inside at the corner
// start-up asks for, its title bar above the screen. This platform frames a
// window the moment it exists, so that is checked where it begins.
#include "App/MainFrame.h"
#include "App/MessageBoxes.h"
#include "EndToEnd/support/ProgramTest.h"
#include "EndToEnd/support/Scenario.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <optional>
#include <sstream>

namespace {

std::string Describe(const QRect& r)
{
    std::ostringstream out;
    out << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return out.str();
}

class WindowOnScreenTest : public ProgramTest
{
protected:
    void AdjustEnvironment(AppEnvironment& environment) override
    {
        if (!m_firstStart)
            return;
        // The places a run stores when it ends; without them a start is a first start.
        QSettings store(environment.settingsFile, QSettings::IniFormat);
        store.beginGroup(QStringLiteral("App Info"));
        for (const QString& key : store.childKeys())
            if (key.startsWith(QStringLiteral("MainWindow")) ||
                key.startsWith(QStringLiteral("ToolBoxWindow")) ||
                key.startsWith(QStringLiteral("ChangeModeWindow")))
                store.remove(key);
    }

    struct ShownBox
    {
        QString text;
        // Whether the main window had its native window while the box was up.
        bool mainWindowMade;
    };
    // Starts the program with the file and the boxes shown for real; returns
    // what the start showed.
    std::vector<ShownBox> StartShowingBoxes(const std::optional<std::string>& file, std::size_t boxes,
                                            bool firstStart)
    {
        m_firstStart = firstStart;
        SetMessagePresenter(nullptr);
        std::vector<ShownBox> shown;
        std::vector<ModalHandler> handlers(boxes, [this, &shown](QWidget& modal) {
            const auto* box = qobject_cast<QMessageBox*>(&modal);
            const CMainFrame* frame = App().GetMainFrame();
            shown.push_back(ShownBox{box ? box->text() : QStringLiteral("(not a message box)"),
                                     frame && frame->testAttribute(Qt::WA_WState_Created)});
        });
        RunWithModals([&] { StartProgram(file); }, handlers);
        return shown;
    }

private:
    bool m_firstStart = false;
};

TEST_F(WindowOnScreenTest, EveryStartLeavesTheWholeMainWindowOnTheScreen)
{
    const std::string existing = SavedLinesLayout(*this, "onscreen", 2);
    ASSERT_FALSE(existing.empty());
    FinishProgram();
    const std::string missing = DocumentsFolder() + "no-such-layout.zvd";
    struct Case
    {
        const char* what;
        std::optional<std::string> file;
        bool notFound;
    } cases[] = {
        {"no file", std::nullopt, false},
        {"an existing file", existing, false},
        {"a missing file", missing, true},
    };
    for (const bool firstStart : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (firstStart ? ", first start" : ", started before"));
            const std::vector<ShownBox> shown = StartShowingBoxes(c.file, c.notFound ? 1 : 0, firstStart);
            if (c.notFound) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_TRUE(shown.front().text.startsWith(ShippedCaption(150)))
                    << shown.front().text.toStdString();
                // Still hidden, the main window must not have been made for the box.
                EXPECT_FALSE(shown.front().mainWindowMade)
                    << "the box gave the hidden main window its native window";
            }
            CMainFrame& frame = Frame();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            QApplication::processEvents();
            const QRect outer = frame.frameGeometry();
            const QRect inner = frame.geometry();
            const QRect area = frame.screen()->availableGeometry();
            // The window system framed it: there is a title bar to keep on the screen.
            EXPECT_LT(outer.top(), inner.top()) << Describe(outer) << " around " << Describe(inner);
            EXPECT_TRUE(area.contains(outer))
                << "the frame " << Describe(outer) << " (inside " << Describe(inner)
                << ") passes the work area " << Describe(area);
            FinishProgram();
        }
    }
}

} // namespace
