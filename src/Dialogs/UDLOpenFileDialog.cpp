/*
 * Provides a non-native, read-only open dialog for layout files, with a side panel that previews
 * the highlighted file. Construction builds the panel, whose two PictureView widgets paint
 * whatever m_preview and m_info hold at paint time. It also connects the highlight, selection,
 * folder and filter signals to ShowPreviewOf. DoModal calls Prepare to set the title, the three
 * filters and the start folder from the settings, then runs the dialog and stores the chosen
 * folder and filter index back. ShowPreviewOf reads the file's header through ReadLayoutHeader,
 * fits the thumbnail into m_preview, removes the temporary preview folder and redraws the info
 * strip.
 */
#include "Dialogs/UDLOpenFileDialog.h"

#include "App/AppSettings.h"
#include "Core/DialogLayout.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/SystemFolders.h"
#include "Core/TempFolders.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/LayoutHeaderReader.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/GdiTypes.h"
#include "ImageProcessing/ImageDC.h"
#include "ImageProcessing/ImageFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPalette>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr COLORREF kPreviewBackground = RGB(0xC8, 0xC8, 0xDC);
// The preview is 122 pixels square with a one-pixel sunken edge on each side, which leaves 120 for
// the thumbnail; ShowThumbnail therefore places it from 1.
constexpr int kFitSide = 120;
// Text ids looked up through LocalizedText for the filter descriptions and the title.
constexpr int kZvdTypeText = 162;
constexpr int kLayoutTypesText = 193;
constexpr int kPackageTypeText = 203;
constexpr int kTitleText = 171;
constexpr int kEveryLayoutText = 3422;

// Shows a picture the dialog keeps, at its own size from the top-left corner.
class PictureView : public QWidget
{
public:
    // The callback is called on each paint, so the widget shows the dialog's current image without
    // being handed a new one.
    PictureView(std::function<QImage()> picture, QWidget* parent)
        : QWidget(parent), m_picture(std::move(picture))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_picture());
    }

private:
    std::function<QImage()> m_picture;
};

// Returns a null QImage when the image is invalid or has no DC; UpdateInfoText checks for that
// with isNull.
QImage ScreenCopy(const CImage& image)
{
    if (!image.IsValid() || !image.GetDC())
        return {};
    return image.GetDC()->ToQImage(0, 0, image.GetWidth(), image.GetHeight());
}

COLORREF ToColorRef(const QColor& colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

// Lower-cased through QString so the comparisons below against dotted lower-case extensions such
// as ".tga" and ".fdp" ignore case.
std::string LowerExtension(const std::string& path)
{
    return QString::fromStdString(GetFileExtension(path)).toLower().toStdString();
}

// Builds "description (patterns)", the form QFileDialog parses; CurrentTypeIndex relies on the
// last " (" to recover the description.
std::string NameFilter(IDialogShell& shell, int textId, std::string_view patterns)
{
    return LocalizedText(shell, textId) + " (" + CaseBlindWildcards(patterns) + ")";
}

} // namespace

CUDLOpenFileDialog::CUDLOpenFileDialog(IDialogShell& shell, QWidget* parent)
    : QFileDialog(parent), m_shell(shell)
{
    // The side panel is inserted into the dialog's own widget layout, which exists only in the
    // non-native dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    // The patterns spell both cases, so only the descriptions are shown.
    setOption(QFileDialog::HideNameFilterDetails, true);
    // Only one existing file can be chosen; DoModal takes the first entry of selectedFiles.
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(false);
    // The panel is built before UpdateInfoText runs, so that the info image takes the text
    // widget's height instead of the fallback of 40.
    BuildSidePanel();
    ResetPreview();
    UpdateInfoText();
    // The highlighted file, before the selection the dialog reports follows it.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
        // A highlighted folder or a non-file gives an empty path, which leaves the preview blank.
        ShowPreviewOf(IsFile(path.toStdString()) ? path.toStdString() : "");
    });
    // A file chosen by its typed name or by the program is selected without
    // becoming the highlighted one.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        // Views without a selection model are skipped.
        if (view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this] { UpdatePreview(); });
    }
    // Entering a folder or switching the filter changes the selection without a new highlight, so
    // the preview is refreshed from the selection.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString&) { UpdatePreview(); });
    connect(this, &QFileDialog::filterSelected, this, [this](const QString&) { UpdatePreview(); });
    FitColumnsToTheirTexts();
}

void CUDLOpenFileDialog::FitColumnsToTheirTexts()
{
    // Qt gives the size, type and date columns the widths of English
    // samples and the free room to the last: here the name takes the room
    // and the others are as wide as what they show, in whatever language.
    for (QTreeView* view : findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

CUDLOpenFileDialog::~CUDLOpenFileDialog()
{
    // Removes any preview folder still present when the dialog is destroyed.
    const std::string folder = PreviewFolder();
    if (IsDirectory(folder))
        DeleteFolderTree(folder);
}

std::string CUDLOpenFileDialog::PreviewFolder()
{
    // A static, fixed path, so the destructor and ShowPreviewOf always name the same folder.
    return CombinePath(GetTempPackageFolder(), "Preview");
}

void CUDLOpenFileDialog::BuildSidePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PreviewPanel"));
    // The lambdas read the members at paint time, so updating m_preview or m_info and calling
    // update() is enough to refresh the views.
    m_picture = new PictureView([this] { return ScreenCopy(m_preview); }, panel);
    m_text = new PictureView([this] { return m_info; }, panel);
    // The ids let CWidgetDialogLayout find these two widgets, since it collects only children that
    // carry a control id.
    SetControlId(m_picture, kPictureId);
    SetControlId(m_text, kTextId);
    m_picture->setGeometry(0, 0, kPreviewSide, kPreviewSide);
    m_text->setGeometry(0, kPreviewSide + 8, kPreviewSide, 40);
    const QFont font = m_shell.GetUIFont();
    CWidgetDialogLayout target(panel, &font);
    // The layout section for kDialogId may move and size the panel's id-tagged widgets.
    SetupDialogLayout(kDialogId, target, m_shell.GetLocalizeIniPath());
    // The placeholders keep the preview's width whatever the section says.
    m_picture->resize(kPreviewSide, kPreviewSide);
    // The text height from the section is kept, but at least 2 pixels so that both rows of the
    // sunken edge fit.
    m_text->resize(kPreviewSide, std::max(2, m_text->height()));
    const QRect used = m_picture->geometry().united(m_text->geometry());
    // QRect's right and bottom are inclusive, hence +1: a picture spanning 0..121 gives a width of
    // 122.
    panel->setFixedSize(used.right() + 1, used.bottom() + 1);
    // The panel is added as a new column spanning every row of the grid and aligned to the top;
    // any other layout simply gets it appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    else if (layout())
        layout()->addWidget(panel);
}

void CUDLOpenFileDialog::Prepare()
{
    setWindowTitle(QString::fromStdString(LocalizedText(m_shell, kTitleText)));
    AppSettings& settings = m_shell.Settings();
    // Frame type 1 drops "*.usd" from the pattern list and uses the package description for the
    // third filter.
    const bool camerasOnly = settings.GetEditableFrameType() == 1;
    const std::string_view others = camerasOnly ? "*.fdp" : "*.fdp;*.usd";
    QStringList filters;
    // First every kind at once, so that a layout is found whatever its kind.
    filters << QString::fromStdString(NameFilter(m_shell, kEveryLayoutText, "*.zvd;" + std::string(others)));
    filters << QString::fromStdString(NameFilter(m_shell, kZvdTypeText, "*.zvd"));
    filters << QString::fromStdString(
        NameFilter(m_shell, camerasOnly ? kPackageTypeText : kLayoutTypesText, others));
    setNameFilters(filters);
    // The stored index counts the types as listed here.
    int index = settings.GetOpenFileFilterIndex();
    // A stored index beyond the list is reset to 1 and saved. For example, a stored 4 with three
    // filters becomes 1.
    if (index > filters.size()) {
        index = 1;
        settings.SetOpenFileFilterIndex(1);
    }
    // Stored indexes from 1 map to list positions from 0; an index of 0 or below selects the first
    // filter.
    selectNameFilter(filters.value(std::max(index, 1) - 1));
    std::string folder = settings.GetLoadLayoutFolder();
    // Falls back to the documents folder when the stored folder is empty or no longer exists.
    if (folder.empty() || !IsDirectory(folder))
        folder = GetMyDocumentsFolder();
    setDirectory(QString::fromStdString(folder));
}

int CUDLOpenFileDialog::DoModal()
{
    // Prepare runs on every call, so the filters always follow the current settings.
    Prepare();
    adjustSize();
    // The size is fixed after adjustSize, so the dialog cannot be resized around the fixed-size
    // panel.
    setFixedSize(size());
    // Cleared first, so GetPathName is empty after a cancel.
    m_chosen.clear();
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return 0;
    m_chosen = selectedFiles().front().toStdString();
    AppSettings& settings = m_shell.Settings();
    const std::string folder = GetFolderFromPath(m_chosen);
    settings.SetLoadLayoutFolder(&folder);
    // The filter index is stored only when the chosen filter matches a listed one.
    if (const int index = CurrentTypeIndex(); index > 0)
        settings.SetOpenFileFilterIndex(index);
    return 1;
}

int CUDLOpenFileDialog::CurrentTypeIndex() const
{
    // Without the patterns shown, the dialog names the type by its description.
    const QString chosen = selectedNameFilter();
    const QStringList filters = nameFilters();
    for (int n = 0; n < filters.size(); ++n) {
        // For example, "Layouts (*.zvd)" gives the description "Layouts", which is what
        // selectedNameFilter may return while the details are hidden.
        const QString description = filters[n].left(filters[n].lastIndexOf(QStringLiteral(" (")));
        if (chosen == filters[n] || chosen == description)
            return n + 1;
    }
    return 0;
}

std::string CUDLOpenFileDialog::CurrentPath() const
{
    const QStringList selected = selectedFiles();
    if (selected.isEmpty())
        return {};
    const QFileInfo info(selected.front());
    return info.isFile() ? selected.front().toStdString() : std::string();
}

void CUDLOpenFileDialog::ResetPreview()
{
    // The image is recreated only when it is missing or the wrong size; the fill that follows
    // always erases any previous thumbnail.
    if (!m_preview.IsValid() || m_preview.GetWidth() != kPreviewSide)
        m_preview.Create(kPreviewSide, kPreviewSide);
    m_preview.FillRect(0, 0, kPreviewSide, kPreviewSide, kPreviewBackground);
    m_preview.DrawEdgeLTRB(0, 0, kPreviewSide, kPreviewSide, EDGE_SUNKEN, BF_RECT);
}

bool CUDLOpenFileDialog::ShowThumbnail(const std::string& path)
{
    if (path.empty())
        return false;
    CImage picture;
    // A ".tga" file goes through LoadFile; every other thumbnail is loaded as a JPEG.
    const int loaded = LowerExtension(path) == ".tga" ? picture.LoadFile(path) : picture.LoadJpeg(path);
    if (loaded != ImageFileOk || !picture.IsValid() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return false;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    int x, y, w, h;
    // The longer side is fitted to 120 and the shorter one scaled and centred, all offset by 1
    // past the edge. For example, 400 x 200 gives w=120, h=60, x=1, y=31; a square image takes the
    // else branch at 120 x 120 from (1, 1).
    if (width > height) {
        w = kFitSide;
        h = static_cast<int>(std::floor(static_cast<double>(kFitSide) / width * height));
        x = 1;
        y = static_cast<int>(std::floor((kFitSide - h) * 0.5)) + 1;
    } else {
        h = kFitSide;
        w = static_cast<int>(std::floor(static_cast<double>(kFitSide) / height * width));
        y = 1;
        x = static_cast<int>(std::floor((kFitSide - w) * 0.5)) + 1;
    }
    // For example, 1000 x 5 gives h=floor(0.6)=0, so only the empty frame is shown, yet the load
    // counts as a success.
    if (w <= 0 || h <= 0)
        return true; // too thin to show: the empty frame
    picture.StretchBltTo(&m_preview, x, y, w, h, 0, 0, width, height, SRCCOPY);
    return true;
}

void CUDLOpenFileDialog::UpdatePreview()
{
    ShowPreviewOf(CurrentPath());
}

void CUDLOpenFileDialog::ShowPreviewOf(const std::string& path)
{
    // Cleared so that a file that is not a layout, or a failed read, leaves both info lines empty.
    m_firstText.clear();
    m_secondText.clear();
    LayoutHeaderText header;
    const std::string folder = PreviewFolder();
    const std::string extension = LowerExtension(path);
    // For ".fdp" the folder is recreated empty before the header is read.
    if (extension == ".fdp") {
        // Only the preview's own folder is cleared: others work beside it.
        DeleteFileOrFolderTree(folder);
        CreateFolderPath(folder);
    }
    // Other extensions leave the header at its defaults, so thumbnailPath stays empty and
    // ShowThumbnail returns false.
    if (extension == ".usd" || extension == ".zvd" || extension == ".fdp" || extension == ".usm")
        ReadLayoutHeader(m_shell, path, CombinePath(folder, "Temp.jpg"), header);
    m_firstText = header.title;
    m_secondText = header.kindText;
    // Reset before drawing, so the previous file's thumbnail never shows through.
    ResetPreview();
    const bool shown = ShowThumbnail(header.thumbnailPath);
    // The folder is removed only after ShowThumbnail has read header.thumbnailPath, because
    // ReadLayoutHeader was given a file inside that folder.
    if (IsDirectory(folder))
        DeleteFolderTree(folder);
    if (!shown)
        ResetPreview();
    UpdateInfoText();
    // The dialog and both preview widgets are repainted so that they pick up the new images.
    update();
    if (m_picture)
        m_picture->update();
    if (m_text)
        m_text->update();
}

void CUDLOpenFileDialog::UpdateInfoText()
{
    // The strip takes the text widget's height, or 40 before the widget exists. A sunken frame in
    // the button colour is copied into m_info, and the two texts are drawn into its upper and
    // lower halves.
    const int height = m_text ? std::max(2, m_text->height()) : 40;
    const QPalette palette = QApplication::palette();
    CImage frame;
    frame.Create(kPreviewSide, height);
    frame.FillRect(0, 0, kPreviewSide, height, ToColorRef(palette.color(QPalette::Button)));
    frame.DrawEdgeLTRB(0, 0, kPreviewSide, height, EDGE_SUNKEN, BF_RECT);
    m_info = ScreenCopy(frame);
    // With no DC the copy is null; m_info stays null and the text view paints nothing.
    if (m_info.isNull())
        return;
    QPainter painter(&m_info);
    painter.setFont(m_shell.GetUIFont());
    painter.setPen(palette.color(QPalette::ButtonText));
    const QFontMetrics metrics(painter.font());
    // For example, a height of 40 gives middle=20: the first line spans rows 1..19 and the second
    // rows 20..39.
    const int middle = 1 + (height - 2) / 2;
    const QRect lines[2] = {QRect(QPoint(1, 1), QPoint(kPreviewSide - 2, middle - 1)),
                            QRect(QPoint(1, middle), QPoint(kPreviewSide - 2, height - 1))};
    const std::string* texts[2] = {&m_firstText, &m_secondText};
    for (int n = 0; n < 2; ++n) {
        // A line too short to hold text, as happens at small heights, is skipped.
        if (lines[n].isEmpty())
            continue;
        const QString text =
            metrics.elidedText(QString::fromStdString(*texts[n]), Qt::ElideRight, lines[n].width());
        painter.drawText(lines[n], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}
