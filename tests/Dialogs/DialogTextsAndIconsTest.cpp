// Every dialog, opened as the program opens it, shows the texts of its table
// of controls and its own icon. The expected texts are the table's text ids
// looked up in the shipped Localize.ini here, and the icons are the drawn
// files themselves, so a control that is not made, a wrong text id or a
// borrowed icon each show up.
#include "App/FontCatalogue.h"
#include "App/MainFrame.h"
#include "App/support/AppTestSupport.h"
#include "Core/support/ScopedTmpDir.h"
#include "Dialogs/AboutDlg.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogsUi.h"
#include "Dialogs/HeaderInfoDialog.h"
#include "Dialogs/NewWizard.h"
#include "Dialogs/PictureRangeDialog.h"
#include "Dialogs/PictureTransparencyDialog.h"
#include "Dialogs/ProgressDialog.h"
#include "Dialogs/SCRegistDialog.h"
#include "Dialogs/SaveAsPackagedZAVDialog.h"
#include "Dialogs/SelectImageDialog.h"
#include "Dialogs/SelectSaveDialog.h"
#include "Dialogs/SetEnvDialog.h"
#include "Dialogs/SetGridDialog.h"
#include "Dialogs/SetImageInfoDialog.h"
#include "Dialogs/SetLineDialog.h"
#include "Dialogs/SetRollPaperDialog.h"
#include "Dialogs/SetShadowDialog.h"
#include "Dialogs/StringItemFontDialog.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Dialogs/support/PictureRangeSupport.h"
#include "Dialogs/support/ProgramDialogsFixture.h"
#include "Dialogs/support/TransparencySupport.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Platform/ShiftJis.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The [Caption] section of the shipped Localize.ini, read line by line.
std::map<int, std::string> ShippedCaptions()
{
    // The file is read from the source tree, so the check holds for the file that ships. A failed
    // open is only an EXPECT; the empty map that results is stopped by the ASSERT in the test.
    QFile file(QStringLiteral(ZAV_SOURCE_DIR "/resources/Localize.ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<int, std::string> captions;
    bool inCaption = false;
    // trimmed() also strips a trailing carriage return, so files with CRLF line ends parse the
    // same as LF ones.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // Every section header resets the state, so only lines between "[Caption]" and the next
        // header are taken.
        if (line.startsWith('[')) {
            inCaption = line == "[Caption]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // equals < 1 drops lines with no '=' (indexOf gives -1) and lines with an empty key ('='
        // at 0). Lines starting with ';' are ini comments.
        if (!inCaption || equals < 1 || line.startsWith(';'))
            continue;
        // Values are stored in Shift JIS. A value that fails to convert becomes "?", so it shows
        // up as a text mismatch instead of stopping the read.
        const std::string stored = ShiftJisToUtf8(line.mid(equals + 1).toStdString()).value_or("?");
        std::string text;
        // Turns the two characters backslash and 'n' into one newline, advancing past the 'n'. A
        // backslash at the end, or before any other character, is kept as it is.
        for (std::size_t at = 0; at < stored.size(); ++at) {
            const bool escape = stored[at] == '\\' && at + 1 < stored.size() && stored[at + 1] == 'n';
            text.push_back(escape ? '\n' : stored[at]);
            at += escape ? 1 : 0;
        }
        // The key is parsed with toInt, so a key that is not a number lands on 0. If an id appears
        // twice, the later line wins.
        captions[line.left(equals).toInt()] = text;
    }
    return captions;
}

// Returns what the user sees: a label's text, a button's text (check and radio boxes included) or
// a group box title. Any other kind gets a placeholder naming its class, so the comparison fails
// with a readable message.
QString ShownText(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&control))
        return group->title();
    return QStringLiteral("<a %1 shows no text>").arg(QString::fromUtf8(control.metaObject()->className()));
}

// What TextsById records for one control id.
struct ControlText
{
    std::string text;
    // Visibility relative to the dialog window, so a control counts as hidden when any of its
    // parents is hidden.
    bool shown = false;
};

// The window's texts by control id; several controls of one id are one failure.
std::map<int, ControlText> TextsById(const QWidget& window)
{
    std::map<int, ControlText> texts;
    // findChildren searches recursively, so controls inside group boxes and nested layouts are
    // found too. Widgets whose id is 0 carry no id and are skipped.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const int id = GetControlId(control);
        if (id == 0)
            continue;
        const ControlText found{ShownText(*control).toStdString(), control->isVisibleTo(&window)};
        // When an id appears again, the texts are joined with " | " so the comparison fails and
        // shows every holder. The visibility of the first holder is kept.
        const auto [at, added] = texts.emplace(id, found);
        if (!added)
            at->second.text += " | " + found.text;
    }
    return texts;
}

// A null icon gives a null image. The conversion puts both sides of the icon comparison into one
// pixel format.
QImage IconPicture(const QIcon& icon, QSize size)
{
    if (icon.isNull())
        return {};
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// One dialog as the program opens it, with what it must show.
struct DialogRow
{
    // Used as the trace label on every failure of this row.
    const char* name;
    int titleText;                          // the dialog's own entry of its section
    std::vector<std::pair<int, int>> texts; // control id, text id
    int icon;                               // drawn icon id; 0: the program's icon
    std::function<void()> run;              // opens the dialog modally
    std::vector<int> hidden = {};           // controls of the table this use of the dialog hides
};

class DialogTextsAndIconsTest : public ProgramDialogsFixture
{
protected:
    // row.run opens the dialog. The callback checks whichever window CheckShownModal passes it. A
    // false return is reported as the dialog not showing.
    void Check(const DialogRow& row, const std::map<int, std::string>& captions)
    {
        SCOPED_TRACE(row.name);
        const bool seen =
            CheckShownModal(row.run, [&](QWidget& shown) { CheckWindow(row, shown, captions); });
        EXPECT_TRUE(seen) << "did not show";
    }

    // `controls` holds the row's controls: the window, or a wizard's current page.
    static void CheckWindow(const DialogRow& row, const QWidget& shown,
                            const std::map<int, std::string>& captions, const QWidget* controls = nullptr)
    {
        // captions.at throws if the text id has no entry in Localize.ini; gtest then reports the
        // exception as a failure.
        EXPECT_EQ(shown.windowTitle().toStdString(), captions.at(row.titleText));
        // For a wizard, only the current page's controls are searched, while the title still comes
        // from the wizard window.
        const std::map<int, ControlText> texts = TextsById(controls ? *controls : shown);
        for (const auto& [control, textId] : row.texts) {
            const auto it = texts.find(control);
            if (it == texts.end()) {
                // A missing control is reported once, and its text and visibility checks are
                // skipped.
                ADD_FAILURE() << "control " << control << " (text " << textId << ") is missing";
                continue;
            }
            EXPECT_EQ(it->second.text, captions.at(textId)) << "control " << control;
            // Controls named in row.hidden must exist with the right text but be invisible; every
            // other listed control must be visible. For example, "save format" requires control 7
            // hidden, and "save format before discarding" requires it shown.
            const bool hidden = std::find(row.hidden.begin(), row.hidden.end(), control) != row.hidden.end();
            EXPECT_EQ(it->second.shown, !hidden) << "control " << control << " shown";
        }
        // With an icon id, for example 260, the expected picture is
        // resources/dialogs/icons/260.png. With 0 it is the application's window icon drawn at
        // 32x32.
        const QImage drawn =
            row.icon ? QImage(QStringLiteral(ZAV_SOURCE_DIR "/resources/dialogs/icons/%1.png").arg(row.icon))
                           .convertToFormat(QImage::Format_ARGB32)
                     : IconPicture(QApplication::windowIcon(), QSize(32, 32));
        // A missing or unreadable file loads as a null QImage.
        EXPECT_TRUE(!row.icon || !drawn.isNull()) << "icon file " << row.icon;
        // The dialog's icon is drawn at the file's own size so the two images can be compared
        // pixel for pixel. 32x32 is used when there is no image to take the size from.
        const QSize size = drawn.isNull() ? QSize(32, 32) : drawn.size();
        EXPECT_TRUE(IconPicture(shown.windowIcon(), size) == drawn)
            << (row.icon ? "not the dialog's icon " + std::to_string(row.icon) : "an icon of its own");
    }
};

TEST_F(DialogTextsAndIconsTest, EveryDialogShowsItsTableTextsAndItsIcon)
{
    // The program is built as it starts: the shell is wired to the app, a card is mounted and
    // InitInstance is run. The main frame becomes the parent of every dialog below.
    AppDialogShell shell;
    DialogsUi ui(shell);
    CZAVEditorApp app(folders.Environment(), ui, services);
    shell.Attach(&app);
    MountCard(app);
    ASSERT_TRUE(app.InitInstance(std::nullopt));
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    const std::map<int, std::string> captions = ShippedCaptions();
    // An empty map means no [Caption] entry was read, and every lookup below would throw.
    ASSERT_FALSE(captions.empty());

    const QFont font = shell.GetUIFont();
    // A colour callback that always returns false and leaves the colour untouched, for the dialogs
    // that take one.
    const auto noColour = [](COLORREF&) { return false; };
    // A picture frame over a 320x240 test JPEG, and an alpha item, are built up front because the
    // picture range and transparency dialogs each need an item to open on.
    const auto picture =
        MakePictureFrame(WriteTestJpeg(tmp.path(), "p.jpg", 320, 240), {0, 0, 1000, 1000}, 0, 0);
    const auto alpha = MakeAlphaItem(tmp.path(), "a.bmp", 320, 240, [](int, int) { return 0; });

    // The three registration rows open one dialog class in modes 0, 1 and 2 and expect the same
    // texts. Only mode 0 lists 2061 as hidden. In the transparency row, controls 1517 and 1519
    // share text 3389, and 1518 and 1520 share 3390.
    const DialogRow rows[] = {
        {"about",
         3370,
         {{1516, 168}, {1, 3100}},
         0,
         [&] { CAboutDlg(shell.GetLocalizeIniPath(), &font, frame).exec(); }},
        {"layout information",
         3144,
         {{3115, 3145}, {3116, 3146}, {3117, 3147}, {1, 3100}, {2, 3101}},
         0,
         [&] { CHeaderInfoDialog(shell, *app.GetDocument(), frame).exec(); }},
        {"picture range",
         3250,
         {{1050, 3251}, {1051, 3252}, {1052, 3253}, {1, 3100}, {2, 3101}},
         260,
         [&] { CPictureRangeDialog(shell, frame).DoModalForItem(picture.get()); }},
        {"transparency",
         3350,
         {{1000, 3351}, {1001, 3352}, {1002, 3353}, {1003, 3354}, {1004, 3355}, {1005, 3356},
          {1006, 3357}, {1007, 3358}, {1008, 3359}, {1009, 3380}, {1010, 3381}, {1011, 3382},
          {1012, 3383}, {1013, 3384}, {1014, 3385}, {1100, 3386}, {1201, 3387}, {2051, 3388},
          {1517, 3389}, {1518, 3390}, {1519, 3389}, {1520, 3390}, {1, 3100},    {2, 3101}},
         262,
         [&] { CPictureTransparencyDialog(shell, frame).DoModalForItem(alpha.get()); }},
        {"grid",
         3120,
         {{1110, 3121}, {1111, 3122}, {3110, 3123}, {3111, 3124}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSetGridDialog(shell, frame).exec(); }},
        {"image browser",
         3450,
         {{1, 3100}, {2, 3101}},
         261,
         [&] { CSelectImageDialog(shell, 0, frame).exec(); }},
        {"line width",
         3125,
         {{3112, 3126}, {3113, 3127}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSetLineDialog(shell, frame).exec(); }},
        {"image information",
         3148,
         {{1120, 3149},
          {1123, 3150},
          {1124, 3151},
          {1125, 3152},
          {1126, 3153},
          {1127, 3154},
          {1122, 3155},
          {1128, 3156},
          {3118, 3157},
          {1080, 3158},
          {1081, 3159},
          {1220, 3160},
          {1, 3100},
          {2, 3101}},
         0,
         [&] { CSetImageInfoDialog(shell, noColour, frame).exec(); }},
        {"roll paper",
         3128,
         {{3114, 3129}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSetRollPaperDialog(shell, frame).exec(); }},
        {"environment",
         3130,
         {{1530, 3131},
          {1140, 3132},
          {1141, 3133},
          {1504, 3134},
          {1070, 3135},
          {1071, 3136},
          {1072, 3137},
          {1531, 3138},
          {1532, 3139},
          {1533, 3140},
          {1534, 3141},
          {1535, 3142},
          {1200, 3143},
          {1, 3100},
          {2, 3101}},
         0,
         [&] { CSetEnvDialog(shell, frame).exec(); }},
        {"text",
         3200,
         {{3230, 3201},
          {3231, 3202},
          {3232, 3203},
          {3233, 3204},
          {3234, 3205},
          {3235, 3206},
          {1130, 3207},
          {1131, 3208},
          {1132, 3209},
          {1220, 3160},
          {1211, 3211},
          {1213, 3212},
          {1, 3100},
          {2, 3101}},
         0,
         [&] {
             CStringItemFontDialog dialog(shell, GetFontCatalogue(), 96, noColour, frame);
             dialog.exec();
         }},
        {"shadow",
         3213,
         {{3236, 3215}, {1220, 3214}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSetShadowDialog(shell, noColour, frame).exec(); }},
        {"save format",
         3400,
         {{2001, 3402}, {2060, 3404}, {6, 3418}, {7, 3406}, {2, 3101}},
         0,
         [&] { CSelectSaveDialog(shell, 0, frame).DoModal(); },
         {7}},
        {"save format before discarding",
         3401,
         {{2001, 3403}, {2060, 3404}, {6, 3405}, {7, 3406}, {2, 3101}},
         0,
         [&] { CSelectSaveDialog(shell, 1, frame).DoModal(); }},
        {"packaged save",
         3407,
         {{2001, 3408},
          {2002, 3409},
          {2003, 3410},
          {2061, 3411},
          {1202, 3143},
          {2060, 3413},
          {1, 3100},
          {2, 3101}},
         0,
         [&] { CSaveAsPackagedZAVDialog(shell, frame).DoModal(); }},
        {"registration on this computer",
         3414,
         {{2001, 3415}, {2002, 3409}, {2003, 3410}, {2061, 3416}, {2060, 3413}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSCRegistDialog(shell, 0, frame).DoModal(); },
         {2061}},
        {"registration on a card",
         3414,
         {{2001, 3415}, {2002, 3409}, {2003, 3410}, {2061, 3416}, {2060, 3413}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSCRegistDialog(shell, 1, frame).DoModal(); }},
        {"registration on a card for a camera",
         3414,
         {{2001, 3415}, {2002, 3409}, {2003, 3410}, {2061, 3416}, {2060, 3413}, {1, 3100}, {2, 3101}},
         0,
         [&] { CSCRegistDialog(shell, 2, frame).DoModal(); }},
        {"print wait", 161, {{1501, 3417}}, 0, [&] { CWaitPrintSettingDialog(shell, frame).exec(); }},
    };
    // Every check uses EXPECT, so a failing row does not keep the later rows from being opened.
    for (const DialogRow& row : rows)
        Check(row, captions);

    // The new-layout wizard, page by page: its own buttons and the page's controls
    // (the auto cutter only for printers that have one).
    CNewWizard wizard(shell, frame);
    // The wizard is prepared with 0 and shown without a modal loop, so its pages are switched
    // directly instead of through CheckShownModal.
    wizard.Prepare(0);
    wizard.show();
    // Returns an opener that switches to the given page. It processes events so the page's widgets
    // are laid out and their visibility updated before the check. It captures the wizard by
    // reference, so it must run while the wizard exists.
    const auto page = [&](int index) {
        return [&wizard, index] {
            wizard.ShowPage(index);
            QApplication::processEvents();
        };
    };
    // Its buttons, on the first page, which has no way back.
    const DialogRow buttons = {
        "wizard buttons", 2900,          {{12323, 2901}, {12324, 2902}, {12325, 2903}, {2, 2904}}, 0,
        page(kStartPage), {12323, 12325}};
    buttons.run();
    // The whole wizard window is searched, because its own buttons sit outside every page. On the
    // start page, 12323 and 12325 must exist with their texts but be hidden.
    CheckWindow(buttons, wizard, captions);
    // Several ids (1300, 2030, 1034, 1035) occur on more than one page with different or equal
    // texts. The paper row requires 1102 to exist but be hidden.
    const DialogRow pages[] = {
        {"wizard start",
         2900,
         {{1019, 2905}, {1020, 2906}, {1022, 2907}, {1021, 2908}, {1101, 2909}},
         0,
         page(kStartPage)},
        {"wizard paper",
         2900,
         {{1300, 2910},
          {2031, 2911},
          {1030, 2912},
          {1031, 2913},
          {1032, 2914},
          {1033, 2915},
          {1102, 2916},
          {2030, 2917},
          {1034, 2918},
          {1035, 2919}},
         0,
         page(kPaperPage),
         {1102}},
        {"wizard camera paper",
         2900,
         {{1300, 2920}, {2030, 2917}, {1034, 2918}, {1035, 2919}},
         0,
         page(kCameraPaperPage)},
        {"wizard existing layout",
         2900,
         {{1091, 2930}, {1090, 2931}, {1092, 2932}, {2080, 2933}, {1200, 2934}},
         0,
         page(kExistingPage)},
    };
    for (const DialogRow& row : pages) {
        SCOPED_TRACE(row.name);
        row.run();
        // Passing currentPage keeps the same ids on other pages from being joined with " | " by
        // TextsById.
        CheckWindow(row, wizard, captions, wizard.currentPage());
    }
    // The wizard is hidden before ExitInstance so no window is left open when the app shuts down.
    wizard.hide();
    app.ExitInstance();
}

} // namespace
