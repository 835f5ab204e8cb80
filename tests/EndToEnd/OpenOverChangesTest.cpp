// A file that would replace a layout with unsaved changes - handed over by a
// second start, dropped on the window, chosen from the recent files - asks
// first; Cancel keeps the layout, and a file that then fails to open leaves
// the layout as it was instead of an empty page.
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/LayoutList.h"
#include "Dialogs/NewWizard.h"
#include "Dialogs/SelectExistsLayoutDialog.h"
#include "Dialogs/SelectSaveDialog.h"
#include "EndToEnd/support/SaveQuestion.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "Layout/LineItem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWizard>

namespace {

enum class Way { HandOver, Drop, RecentFile };

const char* Name(Way way)
{
    return way == Way::HandOver ? "the hand-over" : way == Way::Drop ? "the dropped file" : "the recent file";
}

constexpr int kNotOpenedText = 25;
// "The layout has changed. Save it?", the question's own text.
constexpr int kQuestionText = 3403;
// The words that say the file below is the one to open next.
constexpr int kOpensNextText = 3460;

class OpenOverChangesTest : public ProgramTest
{
protected:
    // A saved postcard with one line (in the recent files), then a new
    // postcard with two lines, unsaved.
    void StartWithChanges(Way way)
    {
        m_saved = StartAndSaveALine(*this, std::string("saved-") + Name(way));
        ASSERT_FALSE(m_saved.empty());
        NewPostcardLayout(*this);
        DrawLine(*this, 0.1, 0.1, 0.5, 0.5);
        DrawLine(*this, 0.3, 0.7, 0.9, 0.8);
        ASSERT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u);
        ASSERT_TRUE(Document().IsModified());
    }

    // Opens the file one way; `answers` answer the windows that appear.
    void OpenWhileChanged(Way way, const std::string& path, std::vector<ModalHandler> answers)
    {
        bool done = false;
        // The last window answered ends the wait.
        if (!answers.empty()) {
            const ModalHandler last = answers.back();
            answers.back() = [last, &done](QWidget& modal) {
                last(modal);
                done = true;
            };
        }
        RunWithModals(
            [&] {
                switch (way) {
                case Way::HandOver:
                    HandOver(path, [&] { return done || !Messages().empty(); });
                    break;
                case Way::Drop:
                    Drop(path, [&] { return done || !Messages().empty(); });
                    break;
                case Way::RecentFile:
                    Choose(ID_FILE_OPEN);
                    break;
                }
            },
            std::move(answers));
        QApplication::processEvents();
    }

    // The recent file's way continues in the wizard's existing-layout page.
    static ModalHandler ChooseRecent(const std::string& path)
    {
        return [path](QWidget& modal) {
            auto* wizard = qobject_cast<QWizard*>(&modal);
            ASSERT_NE(wizard, nullptr) << "expected the wizard";
            auto* page = qobject_cast<CSelectExistsLayoutDialog*>(wizard->currentPage());
            ASSERT_NE(page, nullptr) << "expected the existing-layout page";
            CLayoutList* list = page->List();
            int at = -1;
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetText(i) == path)
                    at = i;
            ASSERT_GE(at, 0) << path << " is not among the recent files";
            list->SetCurSel(at);
            wizard->button(QWizard::FinishButton)->click();
        };
    }

    std::vector<ModalHandler> Answers(Way way, Answer answer, const std::string& path)
    {
        std::vector<ModalHandler> answers = AnswerSaveQuestion(answer);
        if (way == Way::RecentFile && answer != Answer::Cancel)
            answers.push_back(ChooseRecent(path));
        return answers;
    }

    void ExpectChangesKept(Way way)
    {
        EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u) << Name(way);
        EXPECT_TRUE(Document().GetPathName().empty()) << Name(way) << ": " << Document().GetPathName();
        EXPECT_TRUE(Document().IsModified()) << Name(way);
    }

    std::string m_saved;
};

TEST_F(OpenOverChangesTest, CancelOfTheQuestionKeepsTheChangedLayout)
{
    for (const Way way : {Way::HandOver, Way::Drop, Way::RecentFile}) {
        StartWithChanges(way);
        OpenWhileChanged(way, m_saved, Answers(way, Answer::Cancel, m_saved));
        ExpectChangesKept(way);
        FinishProgram();
    }
}

TEST_F(OpenOverChangesTest, NoOpensTheFileInPlaceOfTheChanges)
{
    for (const Way way : {Way::HandOver, Way::Drop, Way::RecentFile}) {
        StartWithChanges(way);
        OpenWhileChanged(way, m_saved, Answers(way, Answer::No, m_saved));
        EXPECT_EQ(Document().GetPathName(), m_saved) << Name(way);
        EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 1u) << Name(way);
        EXPECT_FALSE(Document().IsModified()) << Name(way);
        FinishProgram();
    }
}

TEST_F(OpenOverChangesTest, AFileThatFailsToOpenAfterTheQuestionLeavesTheLayoutAsItWas)
{
    for (const Way way : {Way::HandOver, Way::Drop, Way::RecentFile}) {
        StartWithChanges(way);
        // The saved file, in the recent files, is damaged since.
        QFile damaged(QString::fromStdString(m_saved));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a layout");
        damaged.close();
        ForgetMessages();
        OpenWhileChanged(way, m_saved, Answers(way, Answer::No, m_saved));
        EXPECT_TRUE(SawMessage(kNotOpenedText)) << Name(way);
        ExpectChangesKept(way);
        FinishProgram();
    }
}

TEST_F(OpenOverChangesTest, TheQuestionNamesTheFileWaitingToOpenBelowItself)
{
    for (const Way way : {Way::HandOver, Way::Drop}) {
        StartWithChanges(way);
        QString shown;
        bool fits = false, clearOfTheChoice = false;
        OpenWhileChanged(way, m_saved, {[&](QWidget& modal) {
                             auto* question = qobject_cast<CSelectSaveDialog*>(&modal);
                             ASSERT_NE(question, nullptr) << "expected the question";
                             QLabel* label = question->QuestionLabel();
                             shown = label->text();
                             // Its whole text on screen, above the format choice.
                             fits = label->heightForWidth(label->width()) <= label->height() &&
                                    label->geometry().bottom() <= question->rect().bottom();
                             clearOfTheChoice = label->geometry().bottom() < question->FormatCombo()->y();
                             if (way == Way::HandOver)
                                 Shot(QStringLiteral("1-hand-over-question"));
                             QTest::mouseClick(question->CancelButton(), Qt::LeftButton);
                         }});
        // Next to 上書き保存 a bare path reads as the file to be overwritten.
        EXPECT_EQ(shown.toStdString(), ShippedCaption(kQuestionText).toStdString() + "\n\n" +
                                           ShippedCaption(kOpensNextText).toStdString() + "\n" + m_saved)
            << Name(way);
        EXPECT_TRUE(fits) << Name(way);
        EXPECT_TRUE(clearOfTheChoice) << Name(way);
        ExpectChangesKept(way);
        FinishProgram();
    }
    // Asked before a file is chosen (the recent files are offered after it),
    // and on leaving, the question stands alone.
    StartWithChanges(Way::RecentFile);
    QString alone;
    EXPECT_FALSE(ProgramEndsDuring([&] {
        RunWithModals([&] { Frame().close(); }, {[&](QWidget& modal) {
                          auto* question = qobject_cast<CSelectSaveDialog*>(&modal);
                          ASSERT_NE(question, nullptr) << "expected the question";
                          alone = question->QuestionLabel()->text();
                          QTest::mouseClick(question->CancelButton(), Qt::LeftButton);
                      }});
    }));
    EXPECT_EQ(alone, ShippedCaption(kQuestionText));
}

TEST_F(OpenOverChangesTest, AnUnchangedLayoutIsReplacedWithoutAQuestion)
{
    for (const Way way : {Way::HandOver, Way::Drop}) {
        StartProgram();
        NewPostcardLayout(*this);
        DrawLine(*this, 0.2, 0.2, 0.8, 0.6);
        const std::string saved =
            SaveLayout(*this, SaveTarget::EditorDocument, std::string("plain-") + Name(way));
        NewPostcardLayout(*this);
        RunWithModals(
            [&] {
                const auto opened = [&] { return Document().GetPathName() == saved; };
                if (way == Way::HandOver)
                    HandOver(saved, opened);
                else
                    Drop(saved, opened);
            },
            {});
        EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 1u) << Name(way);
        FinishProgram();
    }
}

} // namespace
