/*
 * Offers the save targets that fit the active layout and the settings, shows a description of the
 * chosen one, and carries it out on Yes. SaveFormatEntries turns a SaveFormatFacts gathered in
 * OnInitDialog into entry ids, which the combo keeps as item data. Yes either saves in the
 * layout's own format while the dialog is open, or records the entry in m_closedFor and ends the
 * modal loop with kClosedForTarget. DoModal then runs that entry through RunAfterClose, using the
 * injected runner or the dialog's own. Any exception is reported and ends as cancel.
 */
#include "Dialogs/SelectSaveDialog.h"

#include "App/AppSettings.h"
#include "App/DocumentUi.h"
#include "App/LayoutFolderServices.h"
#include "App/MessageBoxes.h"
#include "App/SaveChecks.h"
#include "App/ZAVEditorDoc.h"
#include "Core/DialogLayout.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/SCRegistDialog.h"
#include "Dialogs/SaveAsPackagedZAVDialog.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Ends the modal loop so that the chosen target runs with the dialog closed.
constexpr int kClosedForTarget = 100;

// The length guard keeps paths shorter than a four-character extension from matching.
bool EndsWith(const std::string& path, const char* extension)
{
    return path.size() >= 4 && EndsWithNoCase(path, extension);
}

// The dialog localised as the file says, with the file waiting to open on
// lines of its own below the question, as a message names its files; the
// wrapped question then grows downwards and what lies below it moves on.
// `named` is empty when no file waits.
class QuestionNamingFile : public IDialogLayoutTarget
{
public:
    // Forwards every call to the wrapped target and changes only the question's text. m_file is a
    // reference, so the string passed as `named` must outlive this object. OnInitDialog keeps it
    // as a local declared before the wrapper.
    QuestionNamingFile(IDialogLayoutTarget& target, int questionId, const std::string& named)
        : m_target(target), m_questionId(questionId), m_file(named)
    {
    }
    void SetClientSize(int width, int height) override { m_target.SetClientSize(width, height); }
    void SetTitle(const std::string& title) override { m_target.SetTitle(title); }
    void ApplyFont() override { m_target.ApplyFont(); }
    int ControlCount() const override { return m_target.ControlCount(); }
    int ControlId(int index) const override { return m_target.ControlId(index); }
    void PlaceControl(int index, int x, int y, int width, int height) override
    {
        m_target.PlaceControl(index, x, y, width, height);
    }
    void SetControlText(int index, const std::string& text) override
    {
        // Only the control whose id is the question gets a blank line plus the named file
        // appended. With nothing named, every text passes through unchanged.
        if (!m_file.empty() && m_target.ControlId(index) == m_questionId)
            m_target.SetControlText(index, text + "\n\n" + m_file);
        else
            m_target.SetControlText(index, text);
    }
    void FitControlsToTexts() override { m_target.FitControlsToTexts(); }

private:
    IDialogLayoutTarget& m_target;
    int m_questionId;
    const std::string& m_file;
};

// The registration dialog's mode for a registration entry; -1 for others.
int RegistrationMode(int entry)
{
    // 217 maps to mode 0, 218 to mode 2 and 219 to mode 1. Any other entry gives -1, which is what
    // OnSaveYes passes to TellWhenNoCard for 215 and 216.
    return entry == 217 ? 0 : entry == 218 ? 2 : entry == 219 ? 1 : -1;
}

} // namespace

int CSaveDialogRunner::RunPackagedSave(QWidget* parent)
{
    CSaveAsPackagedZAVDialog dialog(m_shell, parent);
    return dialog.DoModal();
}

int CSaveDialogRunner::RunRegist(int mode, QWidget* parent)
{
    CSCRegistDialog dialog(m_shell, mode, parent);
    return dialog.DoModal();
}

// Example: mode 1, path "a.usd", 3 visible items, no insert frame, no camera, outside the common
// folder, cards on, frame type 0. This gives {214, 215, 216, 217, 219}. With no document in mode 0
// only 215 remains, because nothing is visible.
std::vector<int> SaveFormatEntries(const SaveFormatFacts& facts)
{
    const std::string& path = facts.path;
    const bool visible = facts.visibleItems > 0;
    std::vector<int> entries;
    // The own-format entry is offered only in mode 1, and never for a layout inside the common
    // folder.
    if (facts.mode == 1) {
        const bool own = EndsWith(path, ".zvd") ||
                         ((EndsWith(path, ".usd") || EndsWith(path, ".fdp")) && visible) ||
                         (EndsWith(path, ".usm") && (facts.hasInsertFrame || visible));
        if (own && !facts.inCommonFolder)
            entries.push_back(214);
    }
    entries.push_back(215);
    // A layout is savable beyond the editor's format when something is visible, or when it is a
    // camera layout with an insert frame (even a hidden one).
    const bool savable = visible || (facts.camera && facts.hasInsertFrame);
    if (savable)
        entries.push_back(216);
    // 218 needs card drives and a camera layout, and is left out when the editable frame type is
    // 2. It is listed before 217 and 219.
    if (facts.memoryCards && facts.camera && (facts.hasInsertFrame || visible) &&
        facts.editableFrameType != 2)
        entries.push_back(218);
    if (savable) {
        if (facts.editableFrameType != 1)
            entries.push_back(217);
        if (facts.memoryCards)
            entries.push_back(219);
    }
    return entries;
}

// Only 216, 217 and 219 have a separate camera-layout description.
int SaveFormatDescription(int entry, bool camera)
{
    switch (entry) {
    case 214:
        return 220;
    case 215:
        return 221;
    case 216:
        return camera ? 248 : 222;
    case 217:
        return camera ? 249 : 223;
    case 218:
        return 224;
    case 219:
        return camera ? 251 : 225;
    default:
        return -1;
    }
}

// Out-of-range modes become 0. A null runner is replaced by m_ownRunner; only its address is taken
// here, before it is constructed. A file to open is kept only in mode 1.
CSelectSaveDialog::CSelectSaveDialog(IDialogShell& shell, int mode, QWidget* parent,
                                     ISaveDialogRunner* runner, std::string fileToOpen)
    : QDialog(parent), m_shell(shell), m_mode(mode > 1 || mode < 0 ? 0 : mode),
      m_runner(runner ? runner : &m_ownRunner),
      m_fileToOpen(m_mode == 1 ? std::move(fileToOpen) : std::string()), m_ownRunner(shell)
{
    setObjectName(QStringLiteral("SelectSaveDialog"));
    m_question = new QLabel(this);
    // Wrapped, so that a file named below the question makes room downwards.
    m_question->setWordWrap(true);
    // The ids let SetupDialogLayout find each control to place and localise it.
    SetControlId(m_question, kQuestionId);
    SetControlId(new QLabel(this), 2060);
    m_combo = new QComboBox(this);
    SetControlId(m_combo, 1528);
    m_description = new QPlainTextEdit(this);
    m_description->setReadOnly(true);
    SetControlId(m_description, 1527);
    m_yes = new QPushButton(this);
    m_yes->setDefault(true);
    SetControlId(m_yes, kYesId);
    m_no = new QPushButton(this);
    m_no->setAutoDefault(false);
    SetControlId(m_no, kNoId);
    m_cancel = new QPushButton(this);
    m_cancel->setAutoDefault(false);
    SetControlId(m_cancel, kCancelId);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { UpdateDescription(); });
    connect(m_yes, &QPushButton::clicked, this, [this] { OnSaveYes(); });
    // No ends the dialog directly with the no-save code, so in mode 1 the caller can discard the
    // changes.
    connect(m_no, &QPushButton::clicked, this, [this] { done(kSaveDialogNoSave); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kSaveDialogCancel); });
    // Runs from the constructor, so the combo and the description are ready before DoModal.
    OnInitDialog();
}

CSelectSaveDialog::~CSelectSaveDialog() = default;

void CSelectSaveDialog::OnInitDialog()
{
    const QFont font = m_shell.GetUIFont();
    CWidgetDialogLayout widgets(this, &font);
    // A bare path beside 上書き保存 reads as the file to be overwritten.
    const std::string named = m_fileToOpen.empty()
                                  ? std::string()
                                  : LocalizedText(m_shell, kFileToOpenNextTextId) + "\n" + m_fileToOpen;
    QuestionNamingFile target(widgets, kQuestionId, named);
    // Each mode has its own layout id. Mode 0 has no No button, so it is hidden after the layout
    // placed it.
    SetupDialogLayout(m_mode == 0 ? 509 : 519, target, m_shell.GetLocalizeIniPath());
    if (m_mode == 0)
        m_no->hide();

    SaveFormatFacts facts;
    facts.mode = m_mode;
    facts.editableFrameType = m_shell.Settings().GetEditableFrameType();
    facts.memoryCards = m_shell.Settings().GetEnableMemoryCardDrive() != 0;
    // Without an active document the facts keep their defaults: empty path, no camera and no
    // items.
    if (CZAVEditorDoc* document = m_shell.GetActiveEditorDoc()) {
        facts.path = document->GetPathName();
        facts.camera = document->IsDSCLayout();
        if (CLayoutManager* layout = document->GetLayoutManager()) {
            facts.visibleItems = layout->GetItemCount(-1, 1, nullptr);
            facts.hasInsertFrame = layout->GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>) > 0;
        }
    }
    // The common-folder check needs a path, so an unsaved layout is never treated as in that
    // folder.
    if (ILayoutFolderServices* services = m_shell.FolderServices(); services && !facts.path.empty())
        facts.inCommonFolder = services->IsInCommonUDLFolder(facts.path) != 0;
    for (const int entry : SaveFormatEntries(facts))
        m_combo->addItem(QString::fromStdString(LocalizedText(m_shell, entry)), entry);
    m_combo->setCurrentIndex(0);
    UpdateDescription();
}

int CSelectSaveDialog::GetSelectedFormat() const
{
    // -1 when the combo is empty or nothing is selected.
    return m_combo->currentIndex() < 0 ? -1 : m_combo->currentData().toInt();
}

std::vector<int> CSelectSaveDialog::Entries() const
{
    std::vector<int> entries;
    for (int i = 0; i < m_combo->count(); ++i)
        entries.push_back(m_combo->itemData(i).toInt());
    return entries;
}

void CSelectSaveDialog::UpdateDescription()
{
    CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
    const int text = SaveFormatDescription(GetSelectedFormat(), document && document->IsDSCLayout());
    // Ids without a description leave the previous text in place.
    if (text >= 0)
        m_description->setPlainText(QString::fromStdString(LocalizedText(m_shell, text)));
}

// Escape or closing the window ends with the cancel code instead of QDialog's rejected value.
void CSelectSaveDialog::reject()
{
    done(kSaveDialogCancel);
}

// m_closedFor is reset so that a stale entry from an earlier run is never carried out. Any end
// code other than saved or no-save, for example 0, counts as cancel.
int CSelectSaveDialog::DoModal()
{
    m_closedFor = -1;
    const int shown = exec();
    if (shown == kClosedForTarget)
        return RunAfterClose(m_closedFor);
    return shown == kSaveDialogSaved || shown == kSaveDialogNoSave ? shown : kSaveDialogCancel;
}

void CSelectSaveDialog::OnSaveYes()
{
    const int entry = GetSelectedFormat();
    try {
        CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
        // Without a document, or for an entry outside 214 to 219, the dialog just cancels.
        if (!document || entry < 214 || entry > 219) {
            done(kSaveDialogCancel);
            return;
        }
        if (entry == 214) {
            done(SaveInOwnFormat());
            return;
        }
        // Told before the layout's title and author are asked for, which
        // would be typed in vain.
        if (CSCRegistDialog::TellWhenNoCard(m_shell, RegistrationMode(entry))) {
            done(kSaveDialogCancel);
            return;
        }
        // The editor's own document (215) is saved whatever its page holds.
        if (entry >= 216 && !document->CheckSavable()) {
            done(kSaveDialogCancel);
            return;
        }
        // The entry is recorded before the loop ends, because DoModal reads it once exec returns.
        m_closedFor = entry;
        done(kClosedForTarget);
    } catch (...) {
        m_shell.ReportFileMessage("save", DocumentPath(m_shell), 24, MB_ICONSTOP);
        done(kSaveDialogCancel);
    }
}

// Expects an active document, which OnSaveYes has checked. A .zvd file is saved again under its
// own path. .fdp, .usd and .usm must pass the savable and destination checks and are then written
// in place. Any other extension cancels.
int CSelectSaveDialog::SaveInOwnFormat()
{
    CZAVEditorDoc& document = *m_shell.GetActiveEditorDoc();
    const std::string path = document.GetPathName();
    if (EndsWith(path, ".zvd"))
        return document.SaveAs(".zvd", path, false) ? kSaveDialogSaved : kSaveDialogCancel;
    const char* extension = EndsWith(path, ".fdp")   ? ".fdp"
                            : EndsWith(path, ".usd") ? ".usd"
                            : EndsWith(path, ".usm") ? ".usm"
                                                     : nullptr;
    if (!extension)
        return kSaveDialogCancel;
    if (!document.CheckSavable())
        return kSaveDialogCancel;
    if (document.CheckSaveDestination(extension, path, 1) != SaveDestinationOk)
        return kSaveDialogCancel;
    return document.OnSaveDocument(path) ? kSaveDialogSaved : kSaveDialogCancel;
}

// Runs with the dialog already closed. 215 goes straight to SaveAs with an empty path. The others
// take the runner's end code, which starts at 2 for not written.
int CSelectSaveDialog::RunAfterClose(int entry)
{
    try {
        CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
        if (!document)
            return kSaveDialogCancel;
        QWidget* owner = parentWidget();
        int end = 2;
        switch (entry) {
        case 215:
            return document->SaveAs(".zvd", std::string(), true) ? kSaveDialogSaved : kSaveDialogCancel;
        case 216:
            // A runner end of 1 is the only saved outcome. 2, or -1 for switched-off cards, counts
            // as cancel.
            end = m_runner->RunPackagedSave(owner);
            break;
        case 217:
        case 218:
        case 219:
            end = m_runner->RunRegist(RegistrationMode(entry), owner);
            break;
        default:
            return kSaveDialogCancel;
        }
        // Only a completed write counts as saved: in mode 1 the caller discards the changes.
        return end == 1 ? kSaveDialogSaved : kSaveDialogCancel;
    } catch (...) {
        m_shell.ReportFileMessage("save", DocumentPath(m_shell), 24, MB_ICONSTOP);
        return kSaveDialogCancel;
    }
}

void CSelectSaveDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the left bitmap is painted here; the child widgets draw themselves.
    PaintLeftBitmap(this, painter, 512);
}
