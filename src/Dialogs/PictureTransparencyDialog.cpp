/*
 * Runs the transparency dialog in which shapes and freehand strokes drawn on a frame's picture set
 * or cancel transparency. The controls mirror fields: SaveControls copies tool, blur, ratio,
 * checker and mode into members and pushes tool, level and blur into the view, and LoadControls
 * does the reverse. Two ratios are kept, one per mode, and switching modes moves the slider's
 * value into the mode being left. While the dialog runs, an application-wide event filter handles
 * Escape, right-click and Ctrl+Z for unfinished gestures and undo. done removes the filter,
 * cancels any gesture and stores the settings and zoom.
 */
#include "Dialogs/PictureTransparencyDialog.h"

#include "App/AppSettings.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/PictureRange.h"
#include "Dialogs/TransparencyDrawingView.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Layout/ImageFrameItem.h"
#include "Layout/LayoutDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// Tool buttons take control ids kFirstToolId + 0..14 and group ids 0..14. Tools 0..8 are the
// shapes, whose icons change with the mode.
constexpr int kToolCount = 15;
constexpr int kFirstToolId = 1000;
constexpr int kModeIconId = 2050;
constexpr int kBlurLabelId = 2051;
constexpr int kSeparatorId = 2055;
constexpr int kDialogIconId = 262;
constexpr int kSetLabelTextId = 5;
constexpr int kCancelLabelTextId = 190;
constexpr int kSetTipTextId = 188;
constexpr int kCancelTipTextId = 189;

// Window texts of the tool buttons (their tool tips); the localisation file replaces them.
constexpr std::array<const char*, kToolCount> kToolTexts{"Rectangle",
                                                         "Ellipse",
                                                         "Polygon",
                                                         "Quarter ellipse",
                                                         "Star",
                                                         "Spade",
                                                         "Heart",
                                                         "Diamond",
                                                         "Club",
                                                         "Free hand (1 pixel)",
                                                         "Free hand (4 pixels)",
                                                         "Free hand (8 pixels)",
                                                         "Free hand (16 pixels)",
                                                         "Zoom in",
                                                         "Zoom out"};
// Icons of tools 9..14, whatever the mode.
constexpr std::array<int, 6> kFixedToolIcons{210, 211, 212, 213, 240, 241};

// A function-local static, separate from the range dialog's, so each dialog restores only its own
// last picture.
CPictureToolDialog::LastPicture& Last()
{
    static CPictureToolDialog::LastPicture last;
    return last;
}

// Shape tools fill the top row from x 8, and tools 9..12 continue from x 416. Tools 13 and 14 sit
// in a second row at y 74. Example: tool 10 is at (456, 8) and tool 14 at (508, 74).
QRect ToolPlace(int tool)
{
    if (tool <= 8)
        return QRect(8 + 40 * tool, 8, 32, 32);
    if (tool <= 12)
        return QRect(416 + 40 * (tool - 9), 8, 32, 32);
    return QRect(468 + 40 * (tool - 13), 74, 32, 32);
}

} // namespace

CPictureTransparencyDialog::CPictureTransparencyDialog(IDialogShell& shell, QWidget* parent)
    : CPictureToolDialog(shell, kDialogId, parent)
{
    setWindowTitle(QStringLiteral("Transparency"));
    setSizeGripEnabled(true);
    for (int tool = 0; tool < kToolCount; ++tool) {
        auto* button = AddControl(new QToolButton(this), kFirstToolId + tool);
        button->setText(QString::fromLatin1(kToolTexts[static_cast<std::size_t>(tool)]));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setGeometry(ToolPlace(tool));
        // The tool's group id is its index, which SaveControls hands to the view as the tool
        // number.
        m_tools->addButton(button, tool);
    }
    auto* mode = AddControl(new QToolButton(this), kModeButtonId);
    mode->setCheckable(true);
    mode->setGeometry(588, 8, 32, 32);
    auto* checker = AddControl(new QToolButton(this), kCheckerButtonId);
    checker->setCheckable(true);
    checker->setText(QStringLiteral("Checkered background"));
    checker->setGeometry(416, 74, 32, 32);
    auto* undo = AddControl(new QToolButton(this), kUndoButtonId);
    undo->setText(QStringLiteral("Undo"));
    undo->setGeometry(556, 74, 32, 32);
    auto* modeIcon = AddControl(new QLabel(this), kModeIconId);
    modeIcon->setGeometry(376, 12, 32, 32);

    auto* blurLabel = AddControl(new QLabel(QStringLiteral("Blur"), this), kBlurLabelId);
    blurLabel->setGeometry(8, 56, 120, 18);
    auto* ratioLabel = AddControl(new QLabel(QStringLiteral("Transparency"), this), kRatioLabelId);
    ratioLabel->setGeometry(216, 56, 120, 18);
    const std::array<std::pair<int, QRect>, 4> scale{{{1517, QRect(8, 120, 30, 16)},
                                                      {1518, QRect(150, 120, 42, 16)},
                                                      {1519, QRect(208, 120, 30, 16)},
                                                      {1520, QRect(350, 120, 42, 16)}}};
    // Odd ids show "0" and even ids "100%": the low and high ends under the blur slider (1517,
    // 1518) and the ratio slider (1519, 1520).
    for (const auto& [id, place] : scale) {
        auto* label = AddControl(new QLabel(id % 2 ? QStringLiteral("0") : QStringLiteral("100%"), this), id);
        label->setGeometry(place);
    }
    for (int id : {kBlurSliderId, kRatioSliderId}) {
        auto* slider = AddControl(new QSlider(Qt::Horizontal, this), id);
        slider->setGeometry(id == kBlurSliderId ? 8 : 208, 94, 184, 26);
        slider->setTickPosition(QSlider::TicksAbove);
        // Any slider move copies every control into the fields and the view.
        connect(slider, &QSlider::valueChanged, this, [this] { SaveControls(); });
    }
    auto* separator = AddControl(new QFrame(this), kSeparatorId);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(8, 48, 698, 2);
    AddDrawArea()->setGeometry(8, 140, 696, 452);
    OkButton()->setGeometry(488, 600, 100, 28);
    CancelButton()->setGeometry(600, 600, 100, 28);
    // These sizes are the fallback for a localisation file without this dialog's section; Localize
    // below may override them.
    resize(716, 640);

    connect(m_tools, &QButtonGroup::idClicked, this, [this](int) { OnToolCommand(); });
    connect(mode, &QToolButton::clicked, this, [this] { OnModeSwitch(); });
    connect(checker, &QToolButton::clicked, this, [this] { OnChecker(); });
    connect(undo, &QToolButton::clicked, this, [this] { OnUndo(); });
    Localize();
}

CPictureTransparencyDialog::~CPictureTransparencyDialog()
{
    // Covers a dialog destroyed without done, which otherwise removes the filter.
    if (m_filtering && qApp)
        qApp->removeEventFilter(this);
}

QToolButton* CPictureTransparencyDialog::Button(int controlId) const
{
    // Searches among the dialog's QToolButtons for one with this control id; null if none matches.
    return FindControl<QToolButton>(controlId);
}

QSlider* CPictureTransparencyDialog::Slider(int controlId) const
{
    return FindControl<QSlider>(controlId);
}

QLabel* CPictureTransparencyDialog::Label(int controlId) const
{
    return FindControl<QLabel>(controlId);
}

std::string CPictureTransparencyDialog::LastPictureName()
{
    return Last().name;
}

int CPictureTransparencyDialog::LastZoom()
{
    return Last().zoom;
}

void CPictureTransparencyDialog::ForgetLastPicture()
{
    Last() = LastPicture{};
}

int CPictureTransparencyDialog::exec()
{
    // Without an item the dialog does not run.
    return kFailed;
}

int CPictureTransparencyDialog::DoModalForItem(CImageFrameItem* item)
{
    if (!HasPicture(item))
        return kFailed;
    m_item = item;
    return RunModal();
}

bool CPictureTransparencyDialog::IsCameraDocument() const
{
    CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
    // Without an active document this is false.
    return document && document->IsDSCLayout();
}

void CPictureTransparencyDialog::OnInitDialog()
{
    try {
        InitDialog();
    } catch (enumErrorID id) {
        Fail(id);
    }
}

void CPictureTransparencyDialog::SetModeIcons(int mode)
{
    // Mode 1 takes icons from 220, any other mode from 200. Tools 0..8 get first + tool and the
    // mode label gets first + 9. Example: in mode 1, tool 3 shows 223 and the label shows 229.
    const int first = mode == 1 ? 220 : 200;
    for (int tool = 0; tool <= 8; ++tool)
        Button(kFirstToolId + tool)->setIcon(ResourceIcon(first + tool));
    Label(kModeIconId)->setPixmap(ResourceIcon(first + 9).pixmap(32, 32));
    Button(kModeButtonId)->setIcon(ResourceIcon(mode == 1 ? 245 : 244));
    Button(kModeButtonId)
        ->setToolTip(
            QString::fromStdString(LocalizedText(m_shell, mode == 1 ? kCancelTipTextId : kSetTipTextId)));
    Label(kRatioLabelId)
        ->setText(
            QString::fromStdString(LocalizedText(m_shell, mode == 1 ? kCancelLabelTextId : kSetLabelTextId)));
}

void CPictureTransparencyDialog::InitDialog()
{
    AppSettings& settings = m_shell.Settings();
    setWindowIcon(ResourceIcon(kDialogIconId));
    // Any stored value other than 1 starts in mode 0.
    m_mode = settings.GetSetTransparency() == 1 ? 1 : 0;
    for (int tool = 9; tool < kToolCount; ++tool)
        Button(kFirstToolId + tool)
            ->setIcon(ResourceIcon(kFixedToolIcons[static_cast<std::size_t>(tool - 9)]));
    Button(kUndoButtonId)->setIcon(ResourceIcon(242));
    Button(kCheckerButtonId)->setIcon(ResourceIcon(243));
    // The mode button is dressed without a tool tip from its text, because SetModeIcons gives it
    // the localised tip of the current mode.
    for (QToolButton* button : findChildren<QToolButton*>())
        DressToolButton(button, GetControlId(button) != kModeButtonId);
    SetModeIcons(m_mode);
    for (QWidget* quiet : std::initializer_list<QWidget*>{OkButton(), CancelButton(), Slider(kBlurSliderId),
                                                          Slider(kRatioSliderId)})
        quiet->setToolTip(QString());
    // Reads OK and Cancel's margins before the view exists.
    KeepButtonMargins();

    m_view = new CTransparencyDrawingView(m_shell, this);
    SetPictureView(m_view);
    // The view is made in two steps: it is constructed with the shell, then created at the draw
    // area's corner.
    m_view->Create(this, m_drawArea->x(), m_drawArea->y());
    m_view->setToolTip(QString());
    m_view->resize(m_drawArea->size());
    m_view->SetItem(m_item);

    for (int id : {kBlurSliderId, kRatioSliderId}) {
        QSlider* slider = Slider(id);
        // Blocked so that setRange's clamping cannot fire SaveControls before the stored values
        // are loaded.
        const QSignalBlocker block(slider);
        slider->setRange(0, 100);
        slider->setPageStep(10);
        slider->setTickInterval(10);
        slider->setSingleStep(10);
    }
    m_view->SetMode(m_mode);
    m_blur = settings.GetGaussianRatio();
    // The ratio comes from the stored setting of the mode the dialog starts in.
    m_ratio = m_mode == 1 ? settings.GetCancelTransparencyRatio() : settings.GetSetTransparencyRatio();
    if (IsCameraDocument()) {
        // Shapes are then always wholly transparent or opaque.
        Label(kRatioLabelId)->setEnabled(false);
        Label(1519)->setEnabled(false);
        Label(1520)->setEnabled(false);
        Slider(kRatioSliderId)->setEnabled(false);
    }
    LoadControls();
    PlaceWindow();
    // Pushes the loaded tool, level and blur into the view once, since LoadControls blocked the
    // slider signals.
    SaveControls();

    // A matching picture name restores the last zoom centred on the picture; otherwise the picture
    // is fitted.
    if (const int zoom = Last().ZoomFor(m_item->GetImageFileName()); zoom > 0)
        m_view->SetZoom(zoom, m_view->Picture().GetWidth() / 2, m_view->Picture().GetHeight() / 2);
    else
        m_view->FitZoom();
    // Installed on the application rather than on the view, so keys sent to any child control,
    // such as a focused slider, still reach eventFilter. m_filtering marks it for removal.
    qApp->installEventFilter(this);
    m_filtering = true;
    m_initialised = true;
}

void CPictureTransparencyDialog::LoadControls()
{
    // The clamp makes any stored tool check an existing button.
    m_tools->button(std::clamp(m_tool, 0, kToolCount - 1))->setChecked(true);
    for (auto [id, value] : {std::pair{kBlurSliderId, m_blur}, std::pair{kRatioSliderId, m_ratio}}) {
        // Without the blocker, setting the blur slider would run SaveControls, which would read
        // the ratio slider's old value into m_ratio before it is applied.
        const QSignalBlocker block(Slider(id));
        Slider(id)->setValue(value);
    }
    Button(kCheckerButtonId)->setChecked(m_checker);
    Button(kModeButtonId)->setChecked(m_mode == 1);
}

void CPictureTransparencyDialog::SaveControls()
{
    // With no tool checked, checkedId is -1 and tool 0 is used.
    m_tool = std::max(0, m_tools->checkedId());
    m_blur = Slider(kBlurSliderId)->value();
    m_ratio = Slider(kRatioSliderId)->value();
    m_checker = Button(kCheckerButtonId)->isChecked();
    m_mode = Button(kModeButtonId)->isChecked() ? 1 : 0;
    if (m_view) {
        m_view->SetTool(m_tool);
        m_view->SetTransparencyLevel(m_ratio);
        m_view->SetBlurAmount(m_blur);
    }
}

void CPictureTransparencyDialog::CancelGesture()
{
    if (!m_view)
        return;
    // Drops any unfinished polygon or freehand stroke.
    m_view->CancelPolygon();
    m_view->CancelFreehand();
}

void CPictureTransparencyDialog::OnToolCommand()
{
    // The view is given the new tool only after the old tool's unfinished shape is dropped.
    CancelGesture();
    SaveControls();
}

void CPictureTransparencyDialog::OnModeSwitch()
{
    AppSettings& settings = m_shell.Settings();
    // Read after the click, so `mode` is the mode being entered. Example: going to mode 1 with the
    // slider at 40 stores 40 as the set ratio and shows the stored cancel ratio.
    const int mode = Button(kModeButtonId)->isChecked() ? 1 : 0;
    SetModeIcons(mode);
    QSlider* slider = Slider(kRatioSliderId);
    // Blocked so the swap does not save a half-changed state; SaveControls runs once explicitly
    // afterwards.
    const QSignalBlocker block(slider);
    if (mode == 0) {
        settings.SetCancelTransparencyRatio(slider->value());
        slider->setValue(settings.GetSetTransparencyRatio());
    } else {
        settings.SetSetTransparencyRatio(slider->value());
        slider->setValue(settings.GetCancelTransparencyRatio());
    }
    SaveControls();
    if (m_view)
        m_view->SetMode(mode);
}

void CPictureTransparencyDialog::OnUndo()
{
    if (!m_view)
        return;
    try {
        m_view->Undo();
    } catch (enumErrorID id) {
        // A failed undo ends the dialog with 3.
        Fail(id);
    }
}

void CPictureTransparencyDialog::OnChecker()
{
    if (m_view)
        m_view->SetChecker(Button(kCheckerButtonId)->isChecked());
}

QString CPictureTransparencyDialog::ToolTipFor(int controlId) const
{
    // For the mode button, returns its mode-dependent localised tip. Otherwise returns the tip of
    // any control with that id, or empty when there is none.
    if (controlId == kModeButtonId)
        return Button(kModeButtonId)->toolTip();
    const QWidget* widget = FindControl<QWidget>(controlId);
    return widget ? widget->toolTip() : QString();
}

bool CPictureTransparencyDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only what goes to this dialog or its controls is translated.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!m_view || !isVisible() || !target || (target != this && !isAncestorOf(target)))
        return CSettingsDialog::eventFilter(watched, event);
    const int state = m_view->GetDrawingState();
    // A gesture counts only while the view both is in polygon or freehand input and holds the
    // mouse grab.
    const bool gesture = (state == CTransparencyPictureView::InputPolygon ||
                          state == CTransparencyPictureView::InputFreehand) &&
                         QWidget::mouseGrabber() == m_view;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // During a gesture every key event for the dialog is swallowed; only an Escape press acts,
        // dropping the gesture.
        if (gesture) {
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape)
                CancelGesture();
            return true;
        }
        // Ctrl+Z anywhere in the dialog undoes, but only when no gesture is running.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Z &&
            (key->modifiers() & Qt::ControlModifier)) {
            OnUndo();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press drops a freehand stroke.
        if (gesture && state == CTransparencyPictureView::InputFreehand &&
            mouse->button() == Qt::RightButton) {
            CancelGesture();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // During a polygon only the right button's release is swallowed. The press still goes
        // through to the view.
        if (gesture && state == CTransparencyPictureView::InputPolygon && mouse->button() == Qt::RightButton)
            return true;
        break;
    }
    default:
        break;
    }
    return CSettingsDialog::eventFilter(watched, event);
}

void CPictureTransparencyDialog::LayoutControls()
{
    CPictureToolDialog::LayoutControls();
    // The separator spans the window with equal margins and is at least 1 pixel wide. Example:
    // width 716 with x 8 gives 700.
    if (QFrame* line = FindControl<QFrame>(kSeparatorId))
        line->resize(std::max(width() - 2 * line->x(), 1), line->height());
}

Rect CPictureTransparencyDialog::ReadWindowRect() const
{
    return m_shell.Settings().GetTransparentWindowRect();
}

void CPictureTransparencyDialog::WriteWindowRect(const Rect& rect)
{
    m_shell.Settings().SetTransparentWindowRect(&rect);
}

void CPictureTransparencyDialog::ScrollPage(bool down)
{
    // A wheel page goes to the view as a vertical page-down or page-up scroll.
    m_view->OnScroll(WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
}

void CPictureTransparencyDialog::accept()
{
    // A dialog that failed to start is ending with 3; OK must not write what it never showed.
    if (m_failed || !m_view || !m_item)
        return;
    // The unfinished shape is dropped before the commit, so only finished shapes reach the item.
    CancelGesture();
    try {
        m_view->CommitToItem();
    } catch (enumErrorID id) {
        // A failed commit is reported and ends the dialog with 3 instead of OK.
        m_shell.ReportErrorCode(id);
        m_failed = true;
        done(kFailed);
        return;
    }
    CSettingsDialog::accept();
}

void CPictureTransparencyDialog::StoreSettings()
{
    // Runs once, and only after setup completed, so a dialog that failed to start does not
    // overwrite the settings.
    if (m_stored || !m_initialised)
        return;
    m_stored = true;
    if (m_view && m_item)
        Last() = LastPicture{m_item->GetImageFileName(), m_view->GetZoom()};
    AppSettings& settings = m_shell.Settings();
    settings.SetGaussianRatio(m_blur);
    settings.SetSetTransparency(m_mode);
    // The ratio goes into the setting of the mode the dialog ends in; the other mode's ratio was
    // stored when modes were switched.
    if (m_mode == 1)
        settings.SetCancelTransparencyRatio(m_ratio);
    else
        settings.SetSetTransparencyRatio(m_ratio);
}

void CPictureTransparencyDialog::done(int result)
{
    // The filter is removed first, so no key or mouse events are handled while the dialog closes.
    if (m_filtering && qApp) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    CancelGesture();
    // Settings are stored before the base done, while the view still gives the zoom.
    StoreSettings();
    CSettingsDialog::done(result);
}
