// A file handed over by a second start while the start-up wizard is up is
// opened once the wizard closes, whether it was cancelled or finished; of
// several handed over in a row the last is opened and the user is told of
// the others.
#include "App/MainFrame.h"
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/LineItem.h"

#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWizard>

namespace {

class HandOverDuringWizardTest : public ProgramTest
{
protected:
    void AdjustEnvironment(AppEnvironment& environment) override
    {
        QSettings store(environment.settingsFile, QSettings::IniFormat);
        store.setValue(QStringLiteral("App Info/ShowNewWizardOnStartUp"), wizardAtStart ? 1 : 0);
    }

    std::string SavedLayout(const std::string& name, int lines)
    {
        return SavedLinesLayout(*this, name, lines);
    }

    // The program started with its wizard up; `whileUp` runs while it is, then
    // `close` ends it.
    void StartWithWizard(const std::function<void()>& whileUp, const std::function<void(QWizard&)>& close)
    {
        wizardAtStart = true;
        RunWithModals([this] { StartProgram(); }, {[&](QWidget& modal) {
                          auto* wizard = qobject_cast<QWizard*>(&modal);
                          ASSERT_NE(wizard, nullptr) << "expected the start-up wizard";
                          whileUp();
                          close(*wizard);
                      }});
        wizardAtStart = false;
    }

    bool Opened(const std::string& path, std::size_t lines) { return OpenedLinesLayout(*this, path, lines); }

    bool wizardAtStart = false;
};

TEST_F(HandOverDuringWizardTest, AFileHandedOverWhileTheWizardIsUpOpensWhenItIsCancelled)
{
    const std::string path = SavedLayout("handed", 2);
    StartWithWizard([&] { HandOver(path, [&] { return Frame().HandOver().PendingPath() == path; }); },
                    [](QWizard& wizard) { wizard.reject(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Opened(path, 2); }, 10000))
        << "the document is " << Document().GetPathName();
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
}

TEST_F(HandOverDuringWizardTest,
       OfFilesHandedOverInARowTheLastOpensAfterTheWizardFinishesAndTheOthersAreNamed)
{
    const std::string first = SavedLayout("first", 1);
    const std::string last = SavedLayout("last", 3);
    StartWithWizard(
        [&] {
            HandOver(first, [&] { return Frame().HandOver().PendingPath() == first; });
            HandOver(last, [&] { return Frame().HandOver().PendingPath() == last; });
        },
        [](QWizard& wizard) {
            // The start page, then the paper page's Finish: a new layout.
            wizard.next();
            wizard.button(QWizard::FinishButton)->click();
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Opened(last, 3); }, 10000))
        << "the document is " << Document().GetPathName();
    ASSERT_EQ(Messages().size(), 1u);
    // Told once the last is open, in words for after it, with the file on
    // its own below a blank line as every message names its files.
    EXPECT_EQ(Messages().front().text.toStdString(),
              ShippedCaption(kSupersededHandOverTextId).toStdString() + "\n\n" + first);
    EXPECT_EQ(Messages().front().type, MB_ICONINFORMATION);
}

} // namespace
