// The program speaks Japanese whatever the user's locale: Qt's own dialogs
// (file types, dates) as its own texts do, and the font lists name the faces
// as a Japanese desktop does. The file dialog's columns show what they hold.
#include "Dialogs/SetEnvDialog.h"
#include "Dialogs/StringItemFontDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

class JapaneseInEveryLocaleTest : public ProgramTest
{
};

TEST_F(JapaneseInEveryLocaleTest, TheFontListsNameTheFacesInJapanese)
{
    StartProgram();
    NewPostcardLayout(*this);
    QStringList faces;
    Choose(commands::kTextTool);
    RunWithModals([&] { Drag(OnPage(0.2, 0.6), OnPage(0.8, 0.7)); }, {[&](QWidget& modal) {
                      auto* dialog = qobject_cast<CStringItemFontDialog*>(&modal);
                      ASSERT_NE(dialog, nullptr) << "expected the text dialog";
                      for (int i = 0; i < dialog->FaceBox()->count(); ++i)
                          faces << dialog->FaceBox()->itemText(i);
                      dialog->FaceBox()->showPopup();
                      Shot(QStringLiteral("font-list-japanese"));
                      dialog->FaceBox()->hidePopup();
                      dialog->reject();
                  }});
    const std::string shown = faces.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(faces.contains(QStringLiteral("IPAゴシック"))) << shown;
    EXPECT_TRUE(faces.contains(QStringLiteral("IPA明朝"))) << shown;
    EXPECT_FALSE(faces.contains(QStringLiteral("IPAGothic"))) << shown;
    EXPECT_FALSE(faces.contains(QStringLiteral("IPAPGothic"))) << shown;
}

// The environment dialog's picture chooser in its detail view, on a folder
// of a large photo: types and dates in Japanese, no column cut short.
TEST_F(JapaneseInEveryLocaleTest, TheFileDialogSpeaksJapaneseAndItsColumnsFit)
{
    const QString folder = QString::fromStdString(ScratchFolder()) + QStringLiteral("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Noise keeps the file large: hundreds of KB, as a camera's photo is.
    QImage noise(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    ASSERT_TRUE(noise.save(folder + QStringLiteral("/holiday.jpg"), "JPEG", 100));
    ASSERT_GT(QFile(folder + QStringLiteral("/holiday.jpg")).size(), 100 * 1024);

    StartProgram();
    QString type;
    QString date;
    QString size;
    std::vector<std::pair<int, int>> widths; // per column: shown, needed
    ChooseWithModals(
        commands::kEnvironment,
        {[&](QWidget& modal) {
             auto* dialog = qobject_cast<CSetEnvDialog*>(&modal);
             ASSERT_NE(dialog, nullptr) << "expected the environment dialog";
             QTest::mouseClick(dialog->ModeGroup()->button(CSetEnvDialog::kUserPictureMode), Qt::LeftButton);
             QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
             dialog->reject();
         },
         [&](QWidget& modal) {
             auto* chooser = qobject_cast<QFileDialog*>(&modal);
             ASSERT_NE(chooser, nullptr) << "expected the file chooser";
             chooser->setDirectory(folder);
             auto* detail = chooser->findChild<QToolButton*>(QStringLiteral("detailModeButton"));
             ASSERT_NE(detail, nullptr);
             QTest::mouseClick(detail, Qt::LeftButton);
             QTreeView* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
             ASSERT_NE(view, nullptr);
             const auto cell = [view](int column) {
                 const QModelIndex root = view->rootIndex();
                 for (int row = 0; row < view->model()->rowCount(root); ++row)
                     if (view->model()->index(row, 0, root).data().toString() ==
                         QStringLiteral("holiday.jpg"))
                         return view->model()->index(row, column, root).data().toString();
                 return QString();
             };
             (void)QTest::qWaitFor([&] { return cell(kSizeColumn).endsWith(QStringLiteral("KB")); });
             // The columns fit once the sizes and types are in.
             QTest::qWait(200);
             size = cell(kSizeColumn);
             type = cell(kTypeColumn);
             date = cell(kDateColumn);
             for (const int column : {kSizeColumn, kTypeColumn, kDateColumn})
                 widths.emplace_back(
                     view->columnWidth(column),
                     std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column),
                              view->header()->sectionSizeHint(column)));
             Shot(QStringLiteral("file-dialog-japanese"));
             chooser->reject();
         }});
    EXPECT_TRUE(size.endsWith(QStringLiteral(" KB"))) << size.toStdString();
    // The desktop's name of the type in Japanese ("JPEG 画像"), not "JPEG image".
    EXPECT_TRUE(type.contains(QStringLiteral("画像"))) << type.toStdString();
    // Year first, as a Japanese date is written, not "14 Dec 2026".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}")).match(date).hasMatch())
        << date.toStdString();
    ASSERT_EQ(widths.size(), 3u);
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_GE(widths[i].first, widths[i].second) << "column " << i + 1 << " is cut short";
}

} // namespace
