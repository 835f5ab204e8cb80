// The image-information dialog offers the captions' faces as the text dialog
// names them, each family once, and the captions keep the face chosen.
#include "App/FontCatalogue.h"
#include "Dialogs/SetImageInfoDialog.h"
#include "Dialogs/StringItemFontDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/MacroStringItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

class ImageInfoFontListTest : public ProgramTest
{
};

QStringList Entries(const QComboBox& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.itemText(i);
    return entries;
}

TEST_F(ImageInfoFontListTest, TheCaptionsFacesAreNamedOnceAsTheTextDialogNamesThem)
{
    StartProgram();
    NewPostcardLayout(*this);
    QStringList textFaces;
    Choose(commands::kTextTool);
    RunWithModals([&] { Drag(OnPage(0.2, 0.6), OnPage(0.8, 0.7)); }, {[&](QWidget& modal) {
                      auto* dialog = qobject_cast<CStringItemFontDialog*>(&modal);
                      ASSERT_NE(dialog, nullptr) << "expected the text dialog";
                      textFaces = Entries(*dialog->FaceBox());
                      dialog->reject();
                  }});
    ASSERT_FALSE(textFaces.isEmpty());

    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.15, 0.1), OnPage(0.8, 0.45));
    ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 1u);
    // The desktop's names of the shipped caption faces (in Japanese on a Japanese desktop).
    const QString gothic = QString::fromStdString(GetFontCatalogue().ListedName("IPAGothic"));
    const QString mincho = QString::fromStdString(GetFontCatalogue().ListedName("IPAMincho"));
    QStringList infoFaces;
    ChooseWithModals(commands::kImageInfo, {[&](QWidget& modal) {
                         auto* dialog = qobject_cast<CSetImageInfoDialog*>(&modal);
                         ASSERT_NE(dialog, nullptr) << "expected the image-information dialog";
                         infoFaces = Entries(*dialog->FaceList());
                         // The user picks the face by the name shown.
                         const int at = dialog->FaceList()->findText(mincho);
                         ASSERT_GE(at, 0) << infoFaces.join(' ').toStdString();
                         dialog->FaceList()->setCurrentIndex(at);
                         dialog->FaceList()->showPopup();
                         Shot(QStringLiteral("4-image-information-fonts"));
                         dialog->FaceList()->hidePopup();
                         dialog->Box(1120)->setChecked(true);
                         QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                     }});
    const std::string shown = infoFaces.join(" | ").toStdString();
    // Two keys of the shipped file name IPAGothic: one entry for it.
    EXPECT_EQ(infoFaces.count(gothic), 1) << shown;
    EXPECT_EQ(infoFaces.removeDuplicates(), 0) << shown;
    for (const QString& face : infoFaces)
        EXPECT_TRUE(textFaces.contains(face)) << face.toStdString() << " is not named so in the text dialog";
    // What the layout keeps is the face the file knows.
    const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front()->GetInfoFontName(), "IPAMincho");
    EXPECT_EQ(frames.front()->GetInfoFontKey(), "Mincho");
}

} // namespace
