/*
 * Builds the image-information settings dialog and the adapter that runs the layout model's
 * dialogs. The constructor creates one check box per entry of kBoxes, a face list, two size
 * buttons and a colour button, each under its control id. OnInitDialog, run on the first showing,
 * copies m_values into those controls, and accept copies them back before closing.
 * DialogsLayoutDialogs opens each dialog over the shell's main window, fills it with the caller's
 * values, runs it modally and writes the values back only on OK. Colour choice and screen pixels
 * go to the wrapped object when there is one.
 */
#include "Dialogs/SetImageInfoDialog.h"

#include "App/FontCatalogue.h"
#include "Core/LocalizeScript.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/FontChoices.h"
#include "Dialogs/PictureRangeDialog.h"
#include "Dialogs/PictureTransparencyDialog.h"
#include "Dialogs/SelectImageDialog.h"
#include "Dialogs/StringItemFontDialog.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace {

// Links one check box's control id to the ImageInfoValues flag it shows, and gives its caption.
struct InfoBox
{
    int controlId;
    // A pointer to member, so one loop in OnInitDialog and one in accept can read or write every
    // flag through m_values.*field.
    bool ImageInfoValues::*field;
    const char* text;
};

// The ids are not in ascending order: file name (1122) comes after flash. Full path (1128) depends
// on file name, because the constructor and OnInitDialog enable it only while 1122 is checked.
constexpr std::array<InfoBox, 8> kBoxes{{
    {1120, &ImageInfoValues::showDateTime, "Date and time"},
    {1123, &ImageInfoValues::showExposureTime, "Exposure time"},
    {1124, &ImageInfoValues::showFNumber, "F-number"},
    {1125, &ImageInfoValues::showISO, "ISO speed"},
    {1126, &ImageInfoValues::showCameraName, "Camera name"},
    {1127, &ImageInfoValues::showFlash, "Flash"},
    {1122, &ImageInfoValues::showFileName, "File name"},
    {1128, &ImageInfoValues::fullPath, "Full path"},
}};

} // namespace

// 146 is the dialog id that Localize passes on to find this dialog's texts.
CSetImageInfoDialog::CSetImageInfoDialog(IDialogShell& shell, ColorChooser chooseColor, QWidget* parent)
    : CSettingsDialog(shell, 146, parent), m_chooseColor(std::move(chooseColor))
{
    for (const InfoBox& box : kBoxes)
        AddControl(new QCheckBox(QString::fromLatin1(box.text), this), box.controlId);
    AddControl(new QLabel(QStringLiteral("Font"), this), 3118);
    m_faces = AddControl(new QComboBox(this), 1341);
    m_sizes = new QButtonGroup(this);
    // The group ids 0 and 1 are the fontSize values that OnInitDialog selects by and accept
    // stores.
    m_sizes->addButton(AddControl(new QRadioButton(QStringLiteral("8 pt"), this), 1080), 0);
    m_sizes->addButton(AddControl(new QRadioButton(QStringLiteral("10 pt"), this), 1081), 1);
    m_color = AddControl(new QPushButton(QStringLiteral("Colour..."), this), 1220);
    m_color->setAutoDefault(false);
    connect(Box(1122), &QCheckBox::toggled, this, [this](bool on) { Box(1128)->setEnabled(on); });
    // The colour is kept as an int in infoValue and converted to COLORREF for the chooser. It is
    // written back only when a chooser exists and returns true, so a cancelled choice keeps the
    // old colour.
    connect(m_color, &QPushButton::clicked, this, [this] {
        COLORREF color = static_cast<COLORREF>(m_values.infoValue);
        if (m_chooseColor && m_chooseColor(color))
            m_values.infoValue = static_cast<int>(color);
    });
    Localize();
}

// A linear search over every child check box on each call; an unknown id gives null. The
// constructor creates a box for every kBoxes id, so the unchecked dereferences in OnInitDialog and
// accept find one.
QCheckBox* CSetImageInfoDialog::Box(int controlId) const
{
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (GetControlId(box) == controlId)
            return box;
    return nullptr;
}

void CSetImageInfoDialog::OnInitDialog()
{
    // The layouts keep the captions' font as one of the localisation file's
    // keys, so only their faces are offered; each named once, as the text
    // dialog's list names it (in the desktop's language), and taken back as
    // the file names it.
    IFontCatalogue& fonts = GetFontCatalogue();
    const CLocalizeScript script(m_shell.GetLocalizeIniPath());
    m_faces->clear();
    for (const char* key : kInfoFontKeys) {
        std::string face;
        // A key with no font in the file, or with an empty face, adds no entry.
        if (!script.GetDrawStringFont(key, face) || face.empty())
            continue;
        const QString listed = QString::fromStdString(fonts.ListedName(face));
        // MatchFixedString compares without case, so two keys whose faces list under the same name
        // give one entry. The item data keeps the face as the file writes it, and accept stores
        // that data.
        if (m_faces->findText(listed, Qt::MatchFixedString) < 0)
            m_faces->addItem(listed, QString::fromStdString(face));
    }
    const int current = FindFaceEntry(*m_faces, fonts, QString::fromStdString(m_values.fontFace));
    // A stored face not in the list selects the first entry. With an empty list the index is -1,
    // and accept then reads empty data, so fontFace becomes empty.
    m_faces->setCurrentIndex(current >= 0 ? current : (m_faces->count() > 0 ? 0 : -1));
    for (const InfoBox& box : kBoxes)
        Box(box.controlId)->setChecked(m_values.*box.field);
    // Any fontSize other than 1 shows the 8 pt button (id 0).
    if (QAbstractButton* size = m_sizes->button(m_values.fontSize == 1 ? 1 : 0))
        size->setChecked(true);
    // Set directly because toggled is only emitted on a change: a file-name box left unchecked
    // would otherwise leave full path enabled.
    Box(1128)->setEnabled(m_values.showFileName);
}

void CSetImageInfoDialog::accept()
{
    for (const InfoBox& box : kBoxes)
        m_values.*box.field = Box(box.controlId)->isChecked();
    m_values.fontFace = m_faces->currentData().toString().toStdString();
    // Any other id, including -1 when no button is checked, is stored as size 0.
    m_values.fontSize = m_sizes->checkedId() == 1 ? 1 : 0;
    QDialog::accept();
}

void CSetImageInfoDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLeftBitmap(this, painter, 413);
}

bool DialogsLayoutDialogs::ChooseColor(COLORREF& color)
{
    // With no wrapped object, false means that no colour was chosen.
    return m_inner && m_inner->ChooseColor(color);
}

int DialogsLayoutDialogs::RunStringItemFontDialog(StringItemFontValues& values)
{
    // The dialog's pixels are those the layout model converts with.
    CStringItemFontDialog dialog(
        m_shell, GetFontCatalogue(), GetScreenLogPixelsY(),
        [this](COLORREF& color) { return ChooseColor(color); }, m_shell.MainWindow());
    // On cancel `values` is left untouched; on OK it is replaced as a whole.
    dialog.SetValues(values);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    values = dialog.GetValues();
    return IDOK;
}

int DialogsLayoutDialogs::RunPictureTransparencyDialog(CImageFrameItem& item)
{
    // Only a background or a frame with a picture of its own has a
    // transparency to paint: an empty frame's sample has no working copy.
    if ((!dynamic_cast<CBackgroundImageFrameItem*>(&item) && !dynamic_cast<CInsertImageFrameItem*>(&item)) ||
        !item.GetImageBuffer1()->IsValid() || item.GetImageFileName2().empty())
        return CPictureTransparencyDialog::kFailed;
    CPictureTransparencyDialog dialog(m_shell, m_shell.MainWindow());
    return dialog.DoModalForItem(&item);
}

int DialogsLayoutDialogs::RunPictureRangeDialog(CImageFrameItem& item)
{
    // Only an insert-photo frame with a picture of its own opens a window:
    // the sample picture of an empty frame has no working copy to show.
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(&item);
    if (!frame || !frame->GetImageBuffer1()->IsValid() || frame->GetImageFileName2().empty())
        return CPictureRangeDialog::kFailed;
    CPictureRangeDialog dialog(m_shell, m_shell.MainWindow());
    return dialog.DoModalForItem(frame);
}

int DialogsLayoutDialogs::RunSelectImageDialog(int mode, std::string& path, const PictureTaker& take)
{
    CSelectImageDialog dialog(m_shell, mode, m_shell.MainWindow());
    dialog.SetPictureTaker(take);
    // An accepted dialog with no chosen path also counts as cancelled, so `path` is never
    // overwritten with an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.GetChosenPath().empty())
        return IDCANCEL;
    path = dialog.GetChosenPath();
    return IDOK;
}

int DialogsLayoutDialogs::RunSetImageInfoDialog(ImageInfoValues& values)
{
    CSetImageInfoDialog dialog(
        m_shell, [this](COLORREF& color) { return ChooseColor(color); }, m_shell.MainWindow());
    dialog.SetValues(values);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    values = dialog.GetValues();
    return IDOK;
}

int DialogsLayoutDialogs::GetScreenLogPixelsY()
{
    // 96 pixels per inch when there is no wrapped object.
    return m_inner ? m_inner->GetScreenLogPixelsY() : 96;
}
