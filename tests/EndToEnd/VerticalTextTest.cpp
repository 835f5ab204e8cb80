// A text the user writes vertically stands upright down its column on the
// page, with the long vowel mark turned along the column, and stays so after
// the layout is saved as the editor's document and opened again; the file
// names the face without its vertical mark.
#include "Core/VerticalFace.h"
#include "Dialogs/StringItemFontDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Controls.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"
#include "ImageProcessing/Image.h"
#include "Layout/StringItem.h"
#include "Platform/ShiftJis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

using VerticalTextTest = ProgramTest;

// 一二三ー: one, two and three level strokes, then the long vowel mark.
const QString kText = QStringLiteral("\u4E00\u4E8C\u4E09\u30FC");

// The text dialog: the text entered whole (as an input method hands it
// over), a large size typed, vertical writing ticked, OK.
ModalHandler WriteVertically()
{
    return [](QWidget& modal) {
        auto* dialog = qobject_cast<CStringItemFontDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the text dialog";
        auto* field = ControlOf<QLineEdit>(modal, 1471);
        ASSERT_NE(field, nullptr);
        field->setText(kText);
        QLineEdit* size = dialog->SizeBox()->lineEdit();
        ASSERT_NE(size, nullptr);
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("60"));
        // On its box: a short label leaves the middle of the control empty.
        QTest::mouseClick(dialog->VerticalCheck(), Qt::LeftButton, {},
                          QPoint(6, dialog->VerticalCheck()->height() / 2));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    };
}

CStringItem* OnlyText(CLayoutManager& layout)
{
    const auto texts = ItemsOf<CStringItem>(layout);
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? nullptr : const_cast<CStringItem*>(texts.front());
}

struct Run
{
    int top, bottom, left, right;
};

// The text's ink on the page (where the page differs from the page drawn
// without it), cut into runs of rows with ink, top to bottom. Upright, the
// column shows one, two and three level strokes, then the mark standing
// along the column: seven runs, the first six wider than high, the last
// higher than wide.
void ExpectUprightColumn(CLayoutManager& layout, CStringItem& text, const char* when)
{
    const CImage page = DrawnPage(layout);
    text.SetDrawSuppressed(true);
    const CImage bare = DrawnPage(layout);
    text.SetDrawSuppressed(false);
    std::vector<Run> runs;
    bool open = false;
    for (int y = 0; y < page.GetHeight(); ++y) {
        const auto* a =
            reinterpret_cast<const std::uint32_t*>(page.GetBits() + std::size_t(y) * page.GetRowBytes());
        const auto* b =
            reinterpret_cast<const std::uint32_t*>(bare.GetBits() + std::size_t(y) * bare.GetRowBytes());
        int left = page.GetWidth(), right = 0;
        for (int x = 0; x < page.GetWidth(); ++x)
            if (((a[x] ^ b[x]) & 0xFFFFFFu) != 0) {
                left = std::min(left, x);
                right = x + 1;
            }
        // The rows are stored bottom-up: runs are collected from the bottom and put in page order below.
        if (right > left) {
            if (!open)
                runs.push_back(Run{y, y + 1, left, right});
            Run& run = runs.back();
            run.bottom = y + 1;
            run.left = std::min(run.left, left);
            run.right = std::max(run.right, right);
        }
        open = right > left;
    }
    std::reverse(runs.begin(), runs.end());
    ASSERT_EQ(runs.size(), 7u) << when << ": the strokes of the column";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int width = runs[i].right - runs[i].left;
        const int height = runs[i].bottom - runs[i].top;
        if (i < 6)
            EXPECT_GT(width, 2 * height) << when << ": stroke " << i << " lies level";
        else
            EXPECT_GT(height, 2 * width) << when << ": the long vowel mark stands along the column";
    }
}

TEST_F(VerticalTextTest, AVerticalTextStandsUprightAndKeepsItsPlainFaceInTheFile)
{
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kTextTool);
    RunWithModals([&] { Drag(OnPage(0.3, 0.03), OnPage(0.7, 0.97)); }, {WriteVertically()});
    CStringItem* made = OnlyText(Layout());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsVerticalText());
    EXPECT_EQ(made->GetDirection(), 1);
    LOGFONT font;
    made->GetLogFont(&font);
    EXPECT_TRUE(IsVerticalFaceName(font.lfFaceName)) << font.lfFaceName;
    const std::string face = PlainFaceName(font.lfFaceName);
    ExpectUprightColumn(Layout(), *made, "made");
    Shot(QStringLiteral("vertical-text-made"));

    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "vertical");
    ASSERT_FALSE(path.empty());
    const QByteArray bytes = FileBytes(path);
    const std::optional<std::string> stored = Utf8ToShiftJis(face);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(*stored))) << face;
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString("@" + *stored))) << face;

    StartProgram(path);
    CStringItem* opened = OnlyText(Layout());
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsVerticalText());
    opened->GetLogFont(&font);
    EXPECT_EQ(font.lfFaceName, "@" + face);
    ExpectUprightColumn(Layout(), *opened, "reopened");
    Shot(QStringLiteral("vertical-text-reopened"));
}

} // namespace
