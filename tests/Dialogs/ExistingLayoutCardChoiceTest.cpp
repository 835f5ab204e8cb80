// The existing-layout page's choice of memory card: each card shown by its
// whole path, and a word in place of an empty choice when there is no card.
#include "Dialogs/NewWizard.h"
#include "Dialogs/SelectExistsLayoutDialog.h"

#include "App/support/AppTestSupport.h"
#include "Dialogs/LayoutList.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Dialogs/support/FakeDialogShell.h"
#include "Dialogs/support/SettingsDialogsSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ExistingLayoutCardChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        shell.localizeIniPath = ShippedIniPath();
        shell.font = QFont(QStringLiteral("IPAGothic"));
        shell.font.setPixelSize(12);
    }
    void TearDown() override { wizard.reset(); }

    // File > Open: the page alone in the wizard, laid out as the user sees it.
    void ShowPage()
    {
        wizard = std::make_unique<CNewWizard>(shell, nullptr);
        wizard->Prepare(3);
        wizard->show();
        page = qobject_cast<CSelectExistsLayoutDialog*>(wizard->currentPage());
        ASSERT_NE(page, nullptr);
        for (QWidget* child : page->findChildren<QWidget*>())
            if (GetControlId(child) == 1525)
                drives = qobject_cast<QComboBox*>(child);
        ASSERT_NE(drives, nullptr);
    }
    // The width the closed combo box gives its text.
    int TextRoom() const
    {
        QStyleOptionComboBox option;
        option.initFrom(drives);
        return drives->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, drives)
            .width();
    }
    int TextWidth(const QString& text) const { return drives->fontMetrics().horizontalAdvance(text); }

    FakeDialogShell shell;
    std::unique_ptr<CNewWizard> wizard;
    CSelectExistsLayoutDialog* page = nullptr;
    QComboBox* drives = nullptr;
};

TEST_F(ExistingLayoutCardChoiceTest, EachCardIsShownByItsWholePath)
{
    const QString longest = QStringLiteral("/run/media/kimberly/EOS_DIGITAL/");
    shell.cardRoots = {"/media/kim/SD/", longest.toStdString()};
    ShowPage();
    ASSERT_EQ(drives->count(), 2);
    EXPECT_EQ(drives->itemText(1), longest);
    drives->setCurrentIndex(1);
    EXPECT_GE(TextRoom(), TextWidth(longest)) << "the closed combo box cuts the path";
    EXPECT_GE(drives->view()->minimumWidth(), TextWidth(longest)) << "the open list cuts the path";
    EXPECT_EQ(drives->itemData(1, Qt::ToolTipRole).toString(), longest);
    // It grows no further than the list below it.
    EXPECT_LE(drives->geometry().right(), page->List()->geometry().right());
}

TEST_F(ExistingLayoutCardChoiceTest, APathLongerThanThePageKeepsTheComboWithinTheList)
{
    const QString deep =
        QStringLiteral("/run/media/kimberly/") + QString(60, QLatin1Char('X')) + QLatin1Char('/');
    shell.cardRoots = {deep.toStdString()};
    ShowPage();
    EXPECT_EQ(drives->geometry().right(), page->List()->geometry().right());
    // The open list still shows all of it.
    EXPECT_GE(drives->view()->minimumWidth(), TextWidth(deep));
}

TEST_F(ExistingLayoutCardChoiceTest, WithoutACardTheChoiceSaysSo)
{
    shell.cardRoots.clear();
    ShowPage();
    EXPECT_EQ(drives->count(), 0);
    EXPECT_EQ(drives->currentIndex(), -1);
    // The first sentence of the shipped "card not found" text.
    const QString noCard = QStringLiteral("メモリーカードが見つかりません。");
    EXPECT_EQ(drives->placeholderText(), noCard);
    EXPECT_GE(TextRoom(), TextWidth(noCard));
    // A card there after all: the word is gone with the choice of it.
    wizard.reset();
    shell.cardRoots = {"/media/kim/SD/"};
    ShowPage();
    EXPECT_EQ(drives->currentText(), QStringLiteral("/media/kim/SD/"));
}

} // namespace
