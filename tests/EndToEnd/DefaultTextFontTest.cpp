// The first text a user makes on a Japanese installation is in a Japanese
// face with the Japanese character set, whichever face sorts first, and the
// text dialog opens on that face again when the text is edited, also after
// the layout is saved and opened again. Checked on this desktop and, in a
// second run of these tests, on a Japanese one.
#include "App/AppUi.h"
#include "App/MainFrame.h"
#include "Core/FontList.h"
#include "Dialogs/RadioButton.h"
#include "Dialogs/StringItemFontDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Controls.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/StringItem.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSelectTool = 32857;
constexpr char kJapaneseDesktopRun[] = "ZAV_TEST_JAPANESE_DESKTOP_RUN";

class DefaultTextFontTest : public ProgramTest
{
protected:
    LOGFONT OnlyTextFont()
    {
        const auto texts = ItemsOf<CStringItem>(Layout());
        EXPECT_EQ(texts.size(), 1u);
        LOGFONT font;
        if (!texts.empty())
            texts.front()->GetLogFont(&font);
        return font;
    }
    // The tool box's select button, clicked.
    void ChooseSelectTool()
    {
        IToolBoxBar* bar = Frame().GetToolBoxBar();
        ASSERT_NE(bar, nullptr);
        CRadioButton* button = nullptr;
        for (CRadioButton* candidate : bar->Widget()->findChildren<CRadioButton*>())
            if (candidate->GetId() == kSelectTool)
                button = candidate;
        ASSERT_NE(button, nullptr) << "no select button in the tool box";
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The text dialog confirmed as it opened.
    static ModalHandler ConfirmUnchanged()
    {
        return [](QWidget& modal) {
            auto* dialog = qobject_cast<CStringItemFontDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << "expected the text dialog";
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        };
    }
    void ExpectJapanese(const LOGFONT& font, const char* when)
    {
        EXPECT_EQ(font.lfCharSet, 128) << when << ": " << font.lfFaceName;
        const std::vector<std::uint8_t> sets = CharSetsOf(font.lfFaceName);
        EXPECT_NE(std::find(sets.begin(), sets.end(), 128), sets.end())
            << when << ": " << font.lfFaceName << " has no Japanese glyphs";
        // A face the text dialog lists, so that it opens on it.
        const std::vector<std::string> listed = CollectTrueTypeFontNames();
        EXPECT_NE(std::find(listed.begin(), listed.end(), font.lfFaceName), listed.end())
            << when << ": " << font.lfFaceName << " is not listed";
    }
};

TEST_F(DefaultTextFontTest, ANewTextIsJapaneseAndEditingItKeepsItsFace)
{
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kTextTool);
    // Typed through an input method: the text arrives whole.
    RunWithModals([&] { Drag(OnPage(0.2, 0.6), OnPage(0.8, 0.7)); },
                  {WriteInTextDialog(QStringLiteral("夏の思い出"), TextEntry::Whole)});
    const LOGFONT made = OnlyTextFont();
    ExpectJapanese(made, "the text tool");

    ChooseSelectTool();
    RunWithModals([&] { DoubleClick(OnPage(0.5, 0.65)); }, {ConfirmUnchanged()});
    EXPECT_EQ(OnlyTextFont().lfFaceName, made.lfFaceName) << "edited";
    EXPECT_EQ(OnlyTextFont().lfCharSet, made.lfCharSet) << "edited";

    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "japanese");
    StartProgram(path);
    ChooseSelectTool();
    RunWithModals([&] { DoubleClick(OnPage(0.5, 0.65)); }, {ConfirmUnchanged()});
    ExpectJapanese(OnlyTextFont(), "reopened and edited");
    EXPECT_EQ(OnlyTextFont().lfFaceName, made.lfFaceName);
}

// The same on a Japanese desktop, where the font system lists the Japanese
// faces under their Japanese names: these tests run again in a program of
// that language.
TEST(DefaultTextFontOnAJapaneseDesktop, IsJapaneseToo)
{
    if (std::getenv(kJapaneseDesktopRun))
        GTEST_SKIP() << "this is that run";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_CTYPE"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    environment.insert(QString::fromLatin1(kJapaneseDesktopRun), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=DefaultTextFontTest.*")});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(run.waitForFinished(300000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
