// The editing view's command handlers and update handlers: thin entry points
// over the layout model, the view's zoom, the bars and the dialogs.
#include "App/AppSettings.h"
#include "App/DocumentUi.h"
#include "App/MainMenu.h"
#include "App/MenuDisplay.h"
#include "App/MessageBoxes.h"
#include "App/ViewCommandHost.h"
#include "App/ViewCommandRules.h"
#include "App/ViewCommandTable.h"
#include "App/ZAVEditorDoc.h"
#include "App/ZAVEditorView.h"
#include "Core/Files.h"
#include "Core/PaperRules.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutDialogs.h"
#include "Layout/LayoutManager.h"

#include <QAction>
#include <QMenuBar>
#include <QProcess>

#include <functional>

namespace {

// Flips the bar's current visibility rather than taking a wanted state, and stores the new state
// as 1 or 0 in that bar's setting. Any bar other than the tool box is treated as the change-mode
// bar. Without a host or its main window nothing happens, and the setting is not touched either.
void ToggleBar(IViewCommandHost* host, FloatingBar bar)
{
    if (!host || !host->HasMainWindow())
        return;
    const bool show = !host->IsBarVisible(bar);
    host->ShowBar(bar, show);
    if (bar == FloatingBar::ToolBox)
        host->Settings().SetShowToolBoxWindow(show ? 1 : 0);
    else
        host->Settings().SetShowChangeModeWindow(show ? 1 : 0);
}

// The desktop's opener says by its status whether a program took the file;
// it may last as long as the program it started, so its end is awaited
// without holding the window. Its own words go to the terminal, as before.
void OpenWithDesktop(const std::string& path, std::function<void()> notShown)
{
    // The process has no parent and outlives this call. Each handler that ends its work schedules
    // the deletion with deleteLater, so no other code here owns or frees it.
    auto* opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    // A normal exit with status 0 is the only result taken as shown; a crash or a nonzero status
    // calls notShown. The connection context is the process itself, so the handler goes away with
    // it.
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, notShown](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             notShown();
                         opener->deleteLater();
                     });
    // Only FailedToStart is handled here, because Qt emits no finished signal for a program that
    // never started. For other errors, such as a crash, finished still follows and does the report
    // and the deletion, so doing them here too would repeat them.
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, notShown](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         notShown();
                         opener->deleteLater();
                     });
    opener->start(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
}

} // namespace

// Created on first use and kept in m_commandTarget, so every later call returns the same target
// bound to this view.
ICommandTarget& CZAVEditorView::CommandTarget()
{
    if (!m_commandTarget)
        m_commandTarget = std::make_unique<ViewCommandTarget>(*this);
    return *m_commandTarget;
}

bool CZAVEditorView::IsCameraLayout() const
{
    return m_document.IsDSCLayout();
}

// Recomputed from the layout on each call. The align, rotate and aspect update handlers each ask
// anew, so their state follows the current selection.
MenuGreying CZAVEditorView::SubMenuStates() const
{
    return ComputeMenuGreying(Layout(), IsCameraLayout());
}

void CZAVEditorView::SelectToolCommand(int tool)
{
    IViewCommandHost* host = m_host.CommandHost();
    if (host && host->HasMainWindow())
        host->SelectTool(tool);
}

// After the host switches the mode, the zoom is applied again with ApplyZoomMode(false), so the
// current zoom mode is re-evaluated for the new edit mode.
void CZAVEditorView::SelectModeCommand(int mode)
{
    IViewCommandHost* host = m_host.CommandHost();
    if (!host || !host->HasMainWindow())
        return;
    host->SelectMode(mode);
    ApplyZoomMode(false);
}

// Only turns entries on: an entry passed false is left as it is, and greying is left to
// OnUpdateViewZoomIn and OnUpdateViewZoomOut. Zoom-in is looked up as 32801 and zoom-out as 32802
// in the main menu bar. Without a menu bar nothing is done.
void CZAVEditorView::EnableZoomEntries(bool zoomIn, bool zoomOut)
{
    QMenuBar* bar = m_host.MainMenuBar();
    if (!bar)
        return;
    if (QAction* action = zoomIn ? FindMenuAction(*bar, 32801) : nullptr)
        action->setEnabled(true);
    if (QAction* action = zoomOut ? FindMenuAction(*bar, 32802) : nullptr)
        action->setEnabled(true);
}

// --- File --------------------------------------------------------------------------------

void CZAVEditorView::OnFileSaveRegister()
{
    if (IViewCommandHost* host = m_host.CommandHost())
        host->GetDocumentUi().RunSelectSaveDialog(m_document, host->MainWindow(), 0, std::string());
}

void CZAVEditorView::OnFileLayoutInfo()
{
    if (IViewCommandHost* host = m_host.CommandHost())
        host->GetDocumentUi().RunHeaderInfoDialog(m_document, host->MainWindow());
}

void CZAVEditorView::OnFilePrint()
{
    IViewCommandHost* host = m_host.CommandHost();
    // Printing goes through the host's print command target with ID_FILE_PRINT. When the host or
    // that target is missing, the command is dropped without a message.
    if (ICommandTarget* print = host ? host->GetPrintCommand() : nullptr)
        print->OnCommand(ID_FILE_PRINT);
}

void CZAVEditorView::OnUpdateFilePrint(CCmdUI* ui)
{
    IViewCommandHost* host = m_host.CommandHost();
    ICommandTarget* print = host ? host->GetPrintCommand() : nullptr;
    // The print target decides the entry's state itself. Without one the entry is greyed, so the
    // menu never offers a print that would be dropped.
    if (print)
        print->OnUpdateCommand(*ui);
    else
        ui->Enable(false);
}

// --- Edit --------------------------------------------------------------------------------

void CZAVEditorView::OnEditUndo()
{
    Layout().Undo();
}

void CZAVEditorView::OnUpdateEditUndo(CCmdUI* ui)
{
    // Enabled exactly when the layout holds a pending undo record.
    ui->Enable(Layout().GetPendingUndo() != nullptr);
}

void CZAVEditorView::OnEditCut()
{
    Layout().Cut();
}

void CZAVEditorView::OnUpdateEditCut(CCmdUI* ui)
{
    // Cut, Copy, Delete and the four Order commands share CanEditSelection. On a camera layout, a
    // selection containing an insert-photo frame therefore greys all of them together.
    ui->Enable(CanEditSelection(Layout(), IsCameraLayout()));
}

void CZAVEditorView::OnEditCopy()
{
    Layout().Copy();
}

void CZAVEditorView::OnUpdateEditCopy(CCmdUI* ui)
{
    ui->Enable(CanEditSelection(Layout(), IsCameraLayout()));
}

void CZAVEditorView::OnEditPaste()
{
    Layout().Paste();
}

void CZAVEditorView::OnUpdateEditPaste(CCmdUI* ui)
{
    ui->Enable(Layout().CanPaste());
}

void CZAVEditorView::OnEditSelectAll()
{
    // SelectAll changes the model. The view is told of the new selection afterwards so that
    // displays depending on the selection follow it.
    Layout().SelectAll(true);
    OnLayoutChanged(LayoutChangeSelection, 0);
}

void CZAVEditorView::OnUpdateEditSelectAll(CCmdUI* ui)
{
    // Select All is offered whenever the layout has any item, even when every item is already
    // selected.
    ui->Enable(!Layout().GetItems().empty());
}

void CZAVEditorView::OnEditDelete()
{
    Layout().DeleteSelection();
}

void CZAVEditorView::OnUpdateEditDelete(CCmdUI* ui)
{
    ui->Enable(CanEditSelection(Layout(), IsCameraLayout()));
}

void CZAVEditorView::OnEditBringToFront()
{
    Layout().BringToFront();
}

void CZAVEditorView::OnEditBringForward()
{
    Layout().BringForward();
}

void CZAVEditorView::OnEditSendBackward()
{
    Layout().SendBackward();
}

void CZAVEditorView::OnEditSendToBack()
{
    Layout().SendToBack();
}

void CZAVEditorView::OnUpdateEditOrder(CCmdUI* ui)
{
    ui->Enable(CanEditSelection(Layout(), IsCameraLayout()));
}

void CZAVEditorView::OnEditAlignVCenter()
{
    // CenterSelection takes 1 from the vertical-centre command and 0 from the horizontal one.
    Layout().CenterSelection(1);
}

void CZAVEditorView::OnEditAlignHCenter()
{
    Layout().CenterSelection(0);
}

void CZAVEditorView::OnUpdateEditAlign(CCmdUI* ui)
{
    ui->Enable(SubMenuStates().align);
}

void CZAVEditorView::OnEditRotateRight90()
{
    Layout().RotateSelection(true);
}

void CZAVEditorView::OnEditRotateLeft90()
{
    Layout().RotateSelection(false);
}

void CZAVEditorView::OnUpdateEditRotate(CCmdUI* ui)
{
    ui->Enable(SubMenuStates().rotate);
}

// --- View --------------------------------------------------------------------------------

void CZAVEditorView::OnViewChangeModeWindow()
{
    ToggleBar(m_host.CommandHost(), FloatingBar::ChangeMode);
}

void CZAVEditorView::OnUpdateViewChangeModeWindow(CCmdUI* ui)
{
    IViewCommandHost* host = m_host.CommandHost();
    // The change-mode bar is offered only on camera layouts, but its check still shows whether the
    // bar is visible. Without a host it shows unchecked.
    ui->Enable(IsCameraLayout());
    ui->SetCheck(host && host->IsBarVisible(FloatingBar::ChangeMode) ? 1 : 0);
}

void CZAVEditorView::OnViewToolBoxWindow()
{
    ToggleBar(m_host.CommandHost(), FloatingBar::ToolBox);
}

void CZAVEditorView::OnUpdateViewToolBoxWindow(CCmdUI* ui)
{
    IViewCommandHost* host = m_host.CommandHost();
    ui->SetCheck(host && host->IsBarVisible(FloatingBar::ToolBox) ? 1 : 0);
}

void CZAVEditorView::OnViewZoomIn()
{
    // Stepping the zoom leaves the fit-to-width and whole-page modes, so their checks clear. After
    // a zoom-in step, zooming out is possible again, so only that entry is turned on; the zoom-out
    // handler below mirrors this.
    m_model.SetZoomMode(EditorViewModel::ZoomMode::Free);
    Layout().ZoomStep(true, true);
    EnableZoomEntries(false, true);
}

void CZAVEditorView::OnUpdateViewZoomIn(CCmdUI* ui)
{
    ui->Enable(CanZoomIn(Layout().GetScale()));
}

void CZAVEditorView::OnViewZoomOut()
{
    m_model.SetZoomMode(EditorViewModel::ZoomMode::Free);
    Layout().ZoomStep(false, true);
    EnableZoomEntries(true, false);
}

void CZAVEditorView::OnUpdateViewZoomOut(CCmdUI* ui)
{
    ui->Enable(CanZoomOut(Layout().GetScale()));
}

void CZAVEditorView::OnViewFitPaperWidth()
{
    // After the fit the scale may have moved either way, so each zoom entry is turned on as far as
    // CanZoomIn and CanZoomOut allow for the resulting scale. The whole-page handler below does
    // the same.
    m_model.SetZoomMode(EditorViewModel::ZoomMode::FitWidth);
    ApplyZoomMode(false);
    EnableZoomEntries(CanZoomIn(Layout().GetScale()), CanZoomOut(Layout().GetScale()));
}

void CZAVEditorView::OnUpdateViewFitPaperWidth(CCmdUI* ui)
{
    ui->SetCheck(m_model.IsFitToPaperWidth() ? 1 : 0);
}

void CZAVEditorView::OnViewFitWholePaper()
{
    m_model.SetZoomMode(EditorViewModel::ZoomMode::FitPage);
    ApplyZoomMode(false);
    EnableZoomEntries(CanZoomIn(Layout().GetScale()), CanZoomOut(Layout().GetScale()));
}

void CZAVEditorView::OnUpdateViewFitWholePaper(CCmdUI* ui)
{
    ui->SetCheck(m_model.IsFitWholePaper() ? 1 : 0);
}

void CZAVEditorView::OnViewModeWhole()
{
    SelectModeCommand(0);
}

void CZAVEditorView::OnViewModeCommon()
{
    SelectModeCommand(1);
}

void CZAVEditorView::OnViewModeLBorderless()
{
    SelectModeCommand(2);
}

void CZAVEditorView::OnViewModeLBordered()
{
    SelectModeCommand(3);
}

void CZAVEditorView::OnViewModePostcardBorderless()
{
    SelectModeCommand(4);
}

void CZAVEditorView::OnViewModePostcardBordered()
{
    SelectModeCommand(5);
}

void CZAVEditorView::OnViewMode100x150Borderless()
{
    SelectModeCommand(6);
}

void CZAVEditorView::OnViewMode100x150Bordered()
{
    SelectModeCommand(7);
}

void CZAVEditorView::OnViewMode4x6NPBorderless()
{
    SelectModeCommand(8);
}

void CZAVEditorView::OnViewMode4x6NPBordered()
{
    SelectModeCommand(9);
}

void CZAVEditorView::OnUpdateViewMode(CCmdUI* ui)
{
    // The mode commands are numbered from 32880, and the entry whose id minus 32880 equals the
    // document's edit mode is checked. For example, id 32883 is checked in mode 3, the mode
    // OnViewModeLBordered selects.
    ui->SetCheck(m_document.GetEditMode() == ui->m_nID - 32880 ? 1 : 0);
}

void CZAVEditorView::OnViewGrid()
{
    IViewCommandHost* host = m_host.CommandHost();
    IViewDialogs* dialogs = host ? host->GetViewDialogs() : nullptr;
    // The grid is edited on a copy. The layout is changed and the view told only when the dialog
    // is accepted, so a cancelled or missing dialog leaves both as they were.
    GridSettings grid = Layout().GetGrid();
    if (!dialogs || !dialogs->RunGridDialog(grid))
        return;
    Layout().SetGrid(grid);
    OnLayoutChanged(LayoutChangeSelection, 0);
}

void CZAVEditorView::OnUpdateViewGrid(CCmdUI* ui)
{
    ui->Enable(!IsCameraLayout());
}

// --- Item: insert-photo frames -------------------------------------------------------------

void CZAVEditorView::OnItemInsertFrameCreate()
{
    SelectToolCommand(6);
}

void CZAVEditorView::OnUpdateItemInsertFrameCreate(CCmdUI* ui)
{
    ui->Enable(!IsCameraLayout());
}

void CZAVEditorView::OnItemInsertFrameApplyImage()
{
    Layout().ApplyImageToFrame(nullptr);
}

void CZAVEditorView::OnUpdateItemInsertFrameApplyImage(CCmdUI* ui)
{
    // Needs an insert-photo frame among the items the layout counts, and a selection about exactly
    // one frame, either the frame itself or its macro strings.
    ui->Enable(Layout().GetItemCount(1, -1, &IsKindOf<CInsertImageFrameItem>) > 0 &&
               OneFrameOfSelection(Layout()) != nullptr);
}

void CZAVEditorView::OnItemInsertFrameRemoveImage()
{
    // When no insert-photo frame is selected nothing changed, so the view is not told. Otherwise
    // the selection is reported before the content, the order RemoveAppliedImage asks of its
    // caller.
    if (!RemoveAppliedImage(Layout()))
        return;
    OnLayoutChanged(LayoutChangeSelection, 0);
    OnLayoutChanged(LayoutChangeContent, 0);
}

void CZAVEditorView::OnUpdateItemInsertFrameRemoveImage(CCmdUI* ui)
{
    const CInsertImageFrameItem* frame = OneFrameOfSelection(Layout());
    ui->Enable(frame && !frame->GetImageFileName().empty());
}

void CZAVEditorView::OnItemInsertFrameImageRange()
{
    Layout().SelectImageRange(nullptr);
}

void CZAVEditorView::OnUpdateItemInsertFrameImageRange(CCmdUI* ui)
{
    // Range selection is offered on the same terms as removing the image: one frame in question,
    // and an image file name on it.
    OnUpdateItemInsertFrameRemoveImage(ui);
}

void CZAVEditorView::OnItemInsertFrameFillFrame()
{
    Layout().SetFramePlacement(0);
}

void CZAVEditorView::OnUpdateItemInsertFrameFillFrame(CCmdUI* ui)
{
    // Fill Frame stays available on camera layouts, unlike Fit In Frame and Automatic Rotation
    // below. Its check follows AllSelectedFramesHavePlacement(0).
    ui->Enable(IsOnlyInsertFrames(Layout()));
    ui->SetCheck(Layout().AllSelectedFramesHavePlacement(0) ? 1 : 0);
}

void CZAVEditorView::OnItemInsertFrameFitInFrame()
{
    Layout().SetFramePlacement(1);
}

void CZAVEditorView::OnUpdateItemInsertFrameFitInFrame(CCmdUI* ui)
{
    ui->Enable(IsOnlyInsertFrames(Layout()) && !IsCameraLayout());
    ui->SetCheck(Layout().AllSelectedFramesHavePlacement(1) ? 1 : 0);
}

void CZAVEditorView::OnItemInsertFrameAutoRotate()
{
    // One value for all selected frames comes from NextAutoRotate, rather than each frame's
    // setting being flipped on its own.
    Layout().SetAutoRotate(NextAutoRotate(Layout()));
}

void CZAVEditorView::OnUpdateItemInsertFrameAutoRotate(CCmdUI* ui)
{
    ui->Enable(IsOnlyInsertFrames(Layout()) && !IsCameraLayout());
    ui->SetCheck(Layout().AllSelectedFramesHaveRotation(CImageFrameItem::kAutomaticRotation) ? 1 : 0);
}

void CZAVEditorView::OnItemInsertFrameImageInfo()
{
    Layout().EditImageInfo(nullptr);
}

void CZAVEditorView::OnUpdateItemInsertFrameImageInfo(CCmdUI* ui)
{
    const CInsertImageFrameItem* frame = OneFrameOfSelection(Layout());
    // Image info needs one frame in question, a non-camera layout, and a frame that is visible or
    // itself selected. A hidden frame reached only through its selected macro strings does not
    // qualify.
    ui->Enable(frame && !IsCameraLayout() && (frame->IsVisible() || frame->IsSelected()));
}

void CZAVEditorView::OnItemInsertFrameAspect3x2()
{
    // A false result means no aspect was set, so the view is not told. Otherwise selection then
    // content are reported, as after removing an image; the 4:3 and free handlers below follow the
    // same pattern.
    if (!SetSelectedFramesAspect(Layout(), 32873))
        return;
    OnLayoutChanged(LayoutChangeSelection, 0);
    OnLayoutChanged(LayoutChangeContent, 0);
}

void CZAVEditorView::OnUpdateItemInsertFrameAspect3x2(CCmdUI* ui)
{
    ui->Enable(SubMenuStates().aspectRatio);
    ui->SetCheck(Layout().AllSelectedFramesHaveAspect(CInsertImageFrameItem::Aspect2x3) ? 1 : 0);
}

void CZAVEditorView::OnItemInsertFrameAspect4x3()
{
    if (!SetSelectedFramesAspect(Layout(), 32874))
        return;
    OnLayoutChanged(LayoutChangeSelection, 0);
    OnLayoutChanged(LayoutChangeContent, 0);
}

void CZAVEditorView::OnUpdateItemInsertFrameAspect4x3(CCmdUI* ui)
{
    ui->Enable(SubMenuStates().aspectRatio);
    ui->SetCheck(Layout().AllSelectedFramesHaveAspect(CInsertImageFrameItem::Aspect4x3) ? 1 : 0);
}

void CZAVEditorView::OnItemInsertFrameAspectFree()
{
    if (!SetSelectedFramesAspect(Layout(), 32875))
        return;
    OnLayoutChanged(LayoutChangeSelection, 0);
    OnLayoutChanged(LayoutChangeContent, 0);
}

void CZAVEditorView::OnUpdateItemInsertFrameAspectFree(CCmdUI* ui)
{
    ui->Enable(SubMenuStates().aspectRatio);
    ui->SetCheck(Layout().AllSelectedFramesHaveAspect(CInsertImageFrameItem::AspectFree) ? 1 : 0);
}

// --- Item: background and frame images, texts ------------------------------------------------

void CZAVEditorView::OnItemBkFrameCreate()
{
    SelectToolCommand(7);
}

void CZAVEditorView::OnItemBkFrameTransparency()
{
    Layout().EditTransparency(nullptr);
}

void CZAVEditorView::OnUpdateItemBkFrameTransparency(CCmdUI* ui)
{
    // Transparency edits a single background or frame image, so it needs exactly one selected
    // item, and that item must be a background or frame image.
    ui->Enable(IsOnlyBackgrounds(Layout()) && SelectedCount(Layout()) == 1);
}

void CZAVEditorView::OnItemBkFrameKeepAspect()
{
    Layout().ToggleAspectFixed(NextKeepAspect(Layout()));
}

void CZAVEditorView::OnUpdateItemBkFrameKeepAspect(CCmdUI* ui)
{
    ui->Enable(IsOnlyBackgrounds(Layout()));
    ui->SetCheck(Layout().AllSelectedBackgroundsAspectFixed() ? 1 : 0);
}

void CZAVEditorView::OnItemStringCreate()
{
    SelectToolCommand(5);
}

void CZAVEditorView::OnItemStringEdit()
{
    Layout().EditStringItem(nullptr);
}

void CZAVEditorView::OnUpdateItemStringEdit(CCmdUI* ui)
{
    ui->Enable(IsOnlyTexts(Layout()) && SelectedCount(Layout()) == 1);
}

// --- Item: lines -------------------------------------------------------------------------------

void CZAVEditorView::OnItemLineCreate()
{
    SelectToolCommand(4);
}

void CZAVEditorView::ApplyLineWidthCommand(int width)
{
    // A refused width leaves both the selected lines and the default unchanged, and the user gets
    // message 160 with a stop icon.
    if (!ApplyLineWidth(Layout(), width))
        ShowLocalizedMessage(160, MB_ICONSTOP);
}

void CZAVEditorView::OnItemLineHairline()
{
    // Each width command passes its own id through LineWidthOfCommand, so the width applied here
    // is the same value OnUpdateItemLineWidth compares against for its check.
    ApplyLineWidthCommand(LineWidthOfCommand(32811));
}

void CZAVEditorView::OnItemLineWidth1Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32812));
}

void CZAVEditorView::OnItemLineWidth2Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32813));
}

void CZAVEditorView::OnItemLineWidth3Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32814));
}

void CZAVEditorView::OnItemLineWidth4Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32815));
}

void CZAVEditorView::OnItemLineWidth5Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32816));
}

void CZAVEditorView::OnItemLineWidth6Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32817));
}

void CZAVEditorView::OnItemLineWidth8Pt()
{
    ApplyLineWidthCommand(LineWidthOfCommand(32818));
}

void CZAVEditorView::OnUpdateItemLineWidth(CCmdUI* ui)
{
    ui->Enable(IsOnlyLines(Layout()));
    // The entry whose width equals the selection's common width is checked. With no line selected,
    // the default width decides the check.
    ui->SetCheck(CurrentLineWidth(Layout()) == LineWidthOfCommand(ui->m_nID) ? 1 : 0);
}

void CZAVEditorView::OnItemLineOtherWidth()
{
    IViewCommandHost* host = m_host.CommandHost();
    IViewDialogs* dialogs = host ? host->GetViewDialogs() : nullptr;
    // The dialog edits the points value in place, starting from the current width divided by 5 and
    // at least 1. A cancelled dialog, or no dialog service, changes nothing.
    int points = OtherWidthStartPoints(Layout());
    if (dialogs && dialogs->RunLineDialog(points))
        ApplyOtherWidth(Layout(), points);
}

void CZAVEditorView::OnUpdateItemLineOtherWidth(CCmdUI* ui)
{
    const int width = CurrentLineWidth(Layout());
    ui->Enable(IsOnlyLines(Layout()));
    // Other Width is checked for a positive common width that no menu entry offers, for example 35
    // units, which is 7 pt at 5 units per point. Differing widths give 0 and leave it unchecked.
    ui->SetCheck(width > 0 && !IsMenuLineWidth(width) ? 1 : 0);
}

void CZAVEditorView::OnItemLineColor()
{
    ILayoutDialogs* dialogs = GetLayoutDialogs();
    // The colour dialog starts from the selected lines' common colour, or the default, and edits
    // it in place. Only an accepted choice is applied.
    COLORREF colour = LineColourStart(Layout());
    if (dialogs && dialogs->ChooseColor(colour))
        ApplyLineColour(Layout(), colour);
}

void CZAVEditorView::OnUpdateItemLineColor(CCmdUI* ui)
{
    ui->Enable(IsOnlyLines(Layout()));
}

void CZAVEditorView::OnItemSelectTool()
{
    SelectToolCommand(3);
}

// --- Options and Help ----------------------------------------------------------------------

void CZAVEditorView::OnOptionRollPaper()
{
    IViewCommandHost* host = m_host.CommandHost();
    IViewDialogs* dialogs = host ? host->GetViewDialogs() : nullptr;
    if (!dialogs)
        return;
    CLayoutManager& layout = Layout();
    // The lowest length is the shortest roll the items fit on. The dialog keeps its answer between
    // it and kMaxRollLength, and the start length is already kept within lowest .. 15840.
    const int lowest = RollPaperLowestLength(layout);
    int length = RollPaperStartLength(layout, lowest);
    if (!dialogs->RunRollPaperDialog(lowest, kMaxRollLength, length))
        return;
    // Only the length changes: paper size index, orientation and paper mode are passed back
    // exactly as the layout holds them.
    m_document.SetLayoutPaper(layout.GetPaperSizeIndex(), layout.GetOrientation(), layout.GetPaperMode(),
                              length, false);
    m_document.RefreshView(false);
    // Straight to the main frame: the refresh above has redrawn the view already.
    m_host.ForwardLayoutChanged(LayoutChangeSelection, 0);
    m_host.ForwardLayoutChanged(LayoutChangePageSize, 0);
}

void CZAVEditorView::OnUpdateOptionRollPaper(CCmdUI* ui)
{
    ui->Enable(!IsCameraLayout() && IsScriptRollPaper(Layout().GetPaperSizeIndex()));
}

void CZAVEditorView::OnOptionEnvironment()
{
    IViewCommandHost* host = m_host.CommandHost();
    IViewDialogs* dialogs = host ? host->GetViewDialogs() : nullptr;
    // The dialog service is only non-null when the host is, so host is used below without another
    // check.
    if (!dialogs || !dialogs->RunEnvDialog())
        return;
    // Empty frames show what the settings now choose, on the page and in
    // the item list's pictures.
    Redraw();
    m_host.ForwardLayoutChanged(LayoutChangeSelection, 0);
    if (host->HasMainWindow())
        host->RedrawToolBoxInfo();
}

void CZAVEditorView::OnHelpOnlineManual()
{
    IViewCommandHost* host = m_host.CommandHost();
    if (!host)
        return;
    const std::string path = OnlineManualPath(host->GetProgramFolder());
    // A missing manual is said once, with where it belongs; opening the absent
    // file would only add the desktop's own error.
    if (!IsFile(path)) {
        ReportOperationEnd("open", path, kManualNotFoundText, path, MB_ICONSTOP);
        return;
    }
    // Without a program for it the desktop opens nothing; the user is told
    // rather than left waiting.
    const auto notShown = [path] {
        ReportOperationEnd("open", path, kManualNotShownText, path, MB_ICONSTOP);
    };
    // When m_manualOpener is set, it replaces the desktop opener and answers at once whether the
    // manual was shown. The desktop opener answers later, through notShown, when its process ends.
    if (!m_manualOpener)
        OpenWithDesktop(path, notShown);
    else if (!m_manualOpener(path))
        notShown();
}
