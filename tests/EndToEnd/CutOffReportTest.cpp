// The report of a cut-off save that the recovery before a save found stays on
// screen as long as the user leaves it there: another editor (this test
// program run again) opens and saves the same layout meanwhile, and is not
// kept waiting by the message.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"
#include "Save/SaveJournal.h"

#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLayoutVariable = "ZAV_CUT_OFF_REPORT_LAYOUT";

using CutOffReportTest = ProgramTest;

// The other editor's part, run only when the parent starts this program with
// the layout: it opens the layout, draws a line and saves it in place, with
// no message on the way.
TEST_F(CutOffReportTest, OtherEditorSavesTheLayout)
{
    const char* layout = std::getenv(kLayoutVariable);
    if (!layout)
        GTEST_SKIP() << "run by the cut-off report test as the other editor";
    StartProgram(std::string(layout));
    ASSERT_EQ(Document().GetPathName(), layout);
    const std::size_t lines = ItemsOf<CLineItem>(Layout()).size();
    DrawLine(*this, 0.1, 0.9, 0.9, 0.9);
    Choose(ID_FILE_SAVE);
    EXPECT_FALSE(Document().IsModified());
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    StartProgram(std::string(layout));
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), lines + 1);
}

TEST_F(CutOffReportTest, AnotherEditorSavesTheLayoutWhileTheReportIsOnScreen)
{
    const std::string path = StartAndSaveALine(*this, "reported");
    ASSERT_FALSE(path.empty());
    DrawLine(*this, 0.3, 0.7, 0.7, 0.8);
    // A record at the journal's name that is no save's: the save's recovery
    // sets it aside, and the user is told.
    const std::string journal = SaveJournalPath(path);
    std::ofstream(journal) << "not a record of any save";

    SetMessagePresenter(nullptr);
    QString report;
    int otherEnded = -1;
    RunWithModals([&] { Choose(ID_FILE_SAVE); }, {[&](QWidget& modal) {
                      const auto* box = qobject_cast<QMessageBox*>(&modal);
                      report = box ? box->text() : QStringLiteral("(not a message box)");
                      QProcess other;
                      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                      environment.insert(kLayoutVariable, QString::fromStdString(path));
                      environment.insert("QT_QPA_PLATFORM", "offscreen");
                      other.setProcessEnvironment(environment);
                      other.setProcessChannelMode(QProcess::ForwardedChannels);
                      other.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                                  {"--gtest_filter=CutOffReportTest.OtherEditorSavesTheLayout"});
                      if (other.waitForStarted() && other.waitForFinished(150000) &&
                          other.exitStatus() == QProcess::NormalExit)
                          otherEnded = other.exitCode();
                  }},
                  std::chrono::seconds(180));
    EXPECT_TRUE(report.contains(QString::fromStdString(journal + ".kept-"))) << report.toStdString();
    EXPECT_EQ(otherEnded, 0) << "the other editor's save did not go through";
    EXPECT_FALSE(Document().IsModified());
    EXPECT_FALSE(fs::exists(journal));
    // The other editor's save came last: its line is there too.
    StartProgram(path);
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 3u);
}

} // namespace
