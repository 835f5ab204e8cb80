#include "App/support/StandInDocumentUi.h"

#include "App/AppSettings.h"
#include "App/SaveChecks.h"
#include "App/SaveFileDialog.h"
#include "App/ZAVEditorDoc.h"
#include "Core/Path.h"
#include "Script/HeaderSection.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Item data 0 is vertical and 1 is horizontal. Any current value other than 1, such as 7, selects
// vertical.
QComboBox* DirectionBox(QWidget* parent, int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Direction"));
    box->addItem(QStringLiteral("Vertical"), 0);
    box->addItem(QStringLiteral("Horizontal"), 1);
    box->setCurrentIndex(current == 1 ? 1 : 0);
    return box;
}

// Ok accepts the dialog and Cancel rejects it. The header dialog later rewires Ok.
QDialogButtonBox* FinishButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void RunPaperPage(CZAVEditorDoc& document, QWidget* parent, AppSettings& settings)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("NewWizard"));
    auto* form = new QFormLayout(&dialog);
    auto* papers = new QComboBox(&dialog);
    papers->setObjectName(QStringLiteral("PaperSize"));
    // The saved default paper is preselected. When none matches, the box keeps its first entry,
    // which Qt selects when the first item is added.
    for (const PaperSizeEntry& entry : document.GetPaperSizeList()) {
        papers->addItem(QString::fromStdString(entry.name), entry.paperId);
        if (entry.paperId == settings.GetSingleZAVDefaultPaperSize())
            papers->setCurrentIndex(papers->count() - 1);
    }
    QComboBox* direction = DirectionBox(&dialog, settings.GetSingleZAVDefaultPaperDirection());
    form->addRow(papers);
    form->addRow(direction);
    form->addRow(FinishButtons(&dialog));
    // A negative index means the document offered no papers, so nothing changes.
    if (dialog.exec() != QDialog::Accepted || papers->currentIndex() < 0)
        return;
    const int paper = papers->currentData().toInt();
    const int turn = direction->currentData().toInt();
    // The margin is not edited here. The stored default is passed to the new layout and written
    // back unchanged.
    const int margin = settings.GetSingleZAVDefaultPaperMargin();
    document.NewSingleLayout(paper, turn, margin);
    // This page always makes a non-camera layout, so the layout mode is set to 0 after the layout
    // is created.
    document.SetDSCLayout(0);
    settings.SetSingleZAVDefaultPaperSize(paper);
    settings.SetSingleZAVDefaultPaperDirection(turn);
    settings.SetSingleZAVDefaultPaperMargin(margin);
}

void RunCameraPage(CZAVEditorDoc& document, QWidget* parent, AppSettings& settings)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("NewWizard"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* direction = DirectionBox(&dialog, settings.GetDSCZAVDefaultPaperDirection());
    form->addRow(direction);
    form->addRow(FinishButtons(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int turn = direction->currentData().toInt();
    // The camera layout is built before the settings are updated and the layout mode is set to 1.
    document.NewDSCLayout(turn);
    settings.SetDSCZAVDefaultPaperDirection(turn);
    document.SetDSCLayout(1);
}

} // namespace

void StandInDocumentUi::RunNewWizard(CZAVEditorDoc& document, QWidget* parent, int startMode)
{
    AppSettings& settings = document.Settings();
    // Start mode 2 opens the camera page, 3 opens a file dialog in the saved layout folder, and
    // any other value opens the paper page.
    if (startMode == 2) {
        RunCameraPage(document, parent, settings);
    } else if (startMode == 3) {
        const QString path = QFileDialog::getOpenFileName(
            parent, QString(), QString::fromStdString(settings.GetLoadLayoutFolder()),
            QStringLiteral("Layouts (*.zvd *.usd *.usm *.fdp)"));
        // An empty path means the file dialog was cancelled.
        if (!path.isEmpty())
            document.OnOpenDocument(path.toStdString());
    } else {
        RunPaperPage(document, parent, settings);
    }
}

int StandInDocumentUi::RunSelectSaveDialog(CZAVEditorDoc& document, QWidget* parent, int askBeforeDiscard,
                                           const std::string& /*fileToOpen*/)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SelectSave"));
    auto* layout = new QVBoxLayout(&dialog);
    const std::string path = document.GetPathName();
    // The extension is compared lower-cased, so "Page.USD" also gets its own-format choice.
    const std::string own = AsciiLower(GetFileExtension(path));
    // Only .usd, .usm and .fdp documents get the own-format choice, checked by default. Any other
    // path, .zvd included, offers only .zvd.
    const bool ownFormat = own == ".usd" || own == ".usm" || own == ".fdp";
    QRadioButton* ownChoice = nullptr;
    if (ownFormat) {
        ownChoice = new QRadioButton(QString::fromStdString(own), &dialog);
        ownChoice->setObjectName(QStringLiteral("OwnFormat"));
        ownChoice->setChecked(true);
        layout->addWidget(ownChoice);
    }
    auto* documentChoice = new QRadioButton(QStringLiteral(".zvd"), &dialog);
    documentChoice->setObjectName(QStringLiteral("EditorDocument"));
    documentChoice->setChecked(!ownFormat);
    layout->addWidget(documentChoice);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QDialogButtonBox::Save);
    // Discard is offered only when askBeforeDiscard is nonzero.
    if (askBeforeDiscard)
        buttons->addButton(QDialogButtonBox::Discard);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Closing the window without pressing a button keeps this cancel result.
    int end = kSaveDialogCancel;
    QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* button) {
        const QDialogButtonBox::StandardButton which = buttons->standardButton(button);
        end = which == QDialogButtonBox::Save      ? kSaveDialogSaved
              : which == QDialogButtonBox::Discard ? kSaveDialogNoSave
                                                   : kSaveDialogCancel;
        dialog.done(end);
    });
    layout->addWidget(buttons);
    dialog.exec();
    // Discard and Cancel return at once without saving.
    if (end != kSaveDialogSaved)
        return end;
    bool saved = false;
    if (ownChoice && ownChoice->isChecked()) {
        // The document is saved in place only when both checks pass: it must be savable, and the
        // destination check must return 0.
        saved = document.CheckSavable() && document.CheckSaveDestination(own, path, 1) == 0 &&
                document.OnSaveDocument(path);
    } else {
        // Otherwise the document is saved as .zvd through SaveAs with the current path.
        saved = document.SaveAs(".zvd", path, true);
    }
    // A failed save is reported as a cancel, never as a discard.
    return saved ? kSaveDialogSaved : kSaveDialogCancel;
}

bool StandInDocumentUi::RunHeaderInfoDialog(CZAVEditorDoc& document, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("HeaderInfo"));
    auto* form = new QFormLayout(&dialog);
    auto* title = new QLineEdit(QString::fromStdString(document.GetTitle()), &dialog);
    auto* author = new QLineEdit(QString::fromStdString(document.GetAuthor()), &dialog);
    auto* comment = new QLineEdit(QString::fromStdString(document.GetComment()), &dialog);
    title->setObjectName(QStringLiteral("Title"));
    author->setObjectName(QStringLiteral("Author"));
    comment->setObjectName(QStringLiteral("Comment"));
    form->addRow(QStringLiteral("Title"), title);
    form->addRow(QStringLiteral("Author"), author);
    form->addRow(QStringLiteral("Comment"), comment);
    auto* buttons = FinishButtons(&dialog);
    form->addRow(buttons);
    // A text the header cannot hold keeps the dialog open.
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    // Fields are checked in the order title, author, comment. The first invalid one gets the focus
    // with its text selected, and the dialog stays open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        for (QLineEdit* edit : {title, author, comment})
            if (!IsValidHeaderText(edit->text().toStdString())) {
                edit->setFocus();
                edit->selectAll();
                return;
            }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The document changes only after the dialog is accepted, so Cancel leaves title, author and
    // comment as they were.
    document.SetTitle(title->text().toStdString());
    document.SetAuthor(author->text().toStdString());
    document.SetComment(comment->text().toStdString());
    return true;
}

std::optional<std::string> StandInDocumentUi::RunSaveFileDialog(QWidget* parent, const std::string& title,
                                                                const std::string& filter,
                                                                const std::string& proposal)
{
    // Delegates to the platform save dialog and passes its result straight back.
    return RunPlatformSaveFileDialog(parent, title, filter, proposal);
}
