/*
 * Builds and drives the controls that the force curves and session windows share, leaving the
 * choice of training and the refresh itself to the derived window through BrowsedTraining and
 * Refresh. Every browsing command takes the same path: Browse stops playback, applies one
 * CurveBrowser step to the browsed training, then calls Announce. Announce lets the main window
 * refresh all windows and refreshes this one only if that did not. A playback tick takes the same
 * step through PlayStep without the stop. The normalisation panel keeps its state in its check and
 * spin boxes, and Normalisation reads it back for the info line, the chart and the stroke export.
 * BuildPanel and the two browse builders must run before the layout, display and appearance
 * methods, which dereference the controls they create.
 */
#include "windows/charts/curve_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/untCompute.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "ui/chartrenderer.h"
#include "ui/filenames.h"
#include "ui/untColors.h"
#include "ui/untFileDialog.h"
#include "ui/untIcons.h"
#include "windows/charts/chart_host.h"

namespace pelm {

namespace {

// Narrowest width a panel number box gets, even when its size hint is smaller.
constexpr int kPanelEditWidth = 56;

// What is typed in a number box, before the box makes a number of it.
QString EntryText(const QSpinBox& box) {
    // The inner line edit holds exactly what was typed; the box's own text is used only when no
    // line edit child is found.
    const QLineEdit* edit = box.findChild<QLineEdit*>();
    return edit != nullptr ? edit->text() : box.text();
}

}  // namespace

CurveWindow::CurveWindow(TMDIMain* owner, IChartHost* host, QWidget* parent) : TfrmChart(owner, host, parent) {
    // The interval stays at 100 ms until SetPlayInterval changes it; each timeout is one playback
    // tick.
    tmrPlay = new QTimer(this);
    tmrPlay->setInterval(100);
    connect(tmrPlay, &QTimer::timeout, this, [this] { tmrPlayTimer(); });
}

CurveWindow::~CurveWindow() = default;

void CurveWindow::SetHint(QWidget* widget, const char* hint) {
    // Without a bar both tips get the whole text; "Play|Play animation" gives the tooltip "Play"
    // and the status tip "Play animation".
    const QString text = QString::fromUtf8(hint);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? text : text.left(bar));
    widget->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

QToolButton* CurveWindow::GlyphButton(QWidget* parent, const char* icon, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setIcon(ActionIcon(QString::fromUtf8(icon)));
    SetHint(button, hint);
    return button;
}

void CurveWindow::StyleEdit(QWidget* edit, TColor listColor, TColor fontColor) {
    SetListColors(edit, listColor, fontColor);
}

void CurveWindow::Place(QWidget* widget, const Box& b) { widget->setGeometry(b.x, b.y, b.w, b.h); }

ChartModel CurveWindow::CurveChartModel() const {
    ChartModel model;
    const TColor lines = CurrentAppearance().fontColor;
    model.bottom.SetManual(0, 176, 10);
    model.bottom.title = "Strokelength (cm)";
    model.bottom.lineColor = lines;
    model.left.SetManual(0, 780, 77);
    model.left.title = "Force (N)";
    model.left.lineColor = lines;
    model.right.visible = false;
    return model;
}

std::optional<std::string> CurveWindow::SaveStrokeExport(const TTraining& training) {
    // The record is built from the panel as it stands when Save As runs, so the file carries the
    // normalisation the window shows.
    const TTraining record = BuildStrokeExport(training, Normalisation());
    SaveDialogRequest request;
    request.title = kStrokeExportTitle;
    request.initialDir = Host()->LastDir();
    // An average's file name is its given name, "Average[n]"; an open training's the
    // name of its file.
    std::string proposed = GetTrainingFileName(training);
    // The host's name wins when the training is one of its open trainings, matched by address; the
    // last extension is then dropped, so the dialog proposes the base name and adds vtr.
    for (int i = 0; i < Host()->TrainingCount(); ++i)
        if (Host()->TrainingRef(i) == &training) proposed = Host()->TrainingFileName(i);
    request.proposedName = FileNameToStd(QFileInfo(FileNameToQString(proposed)).completeBaseName());
    request.filter = kStrokeExportFilter;
    request.defaultExtension = "vtr";
    // The program's save dialog: it asks before replacing a file and refuses a missing folder.
    const std::optional<SaveDialogChoice> choice = FileDialogSaveFn(this)(request);
    // A cancelled dialog and a failed write both give nullopt; the file is written with the
    // one-stroke content kind.
    if (!choice || !SaveTrainingAs(choice->fileName, record, kStrokeContentKind)) return std::nullopt;
    return choice->fileName;
}

// ---- Building --------------------------------------------------------------------------

void CurveWindow::BuildPanel(QWidget* frame) {
    // Until this is set, the resize filter does nothing and NormalisationPanelWidth returns 0.
    panelFrame_ = frame;
    const CurveNormalisation defaults;
    cbxForce = new QCheckBox(QStringLiteral("Fixed force"), frame);
    SetHint(cbxForce, "Enable / disable fixed peakforce");
    udnForce = new QSpinBox(frame);
    udnForce->setRange(0, CurveNormalisation::kForceMax);
    udnForce->setSingleStep(CurveNormalisation::kForceStep);
    udnForce->setValue(defaults.force);
    SetHint(udnForce, "Change fixed peakforce");
    cbxLength = new QCheckBox(QStringLiteral("Fixed length"), frame);
    SetHint(cbxLength, "Enable / disable fixed strokelength");
    udnLength = new QSpinBox(frame);
    udnLength->setRange(0, CurveNormalisation::kLengthMax);
    udnLength->setSingleStep(CurveNormalisation::kLengthStep);
    udnLength->setValue(defaults.length);
    SetHint(udnLength, "Change fixed strokelength");
    // Both boxes start disabled to match their unchecked boxes. Without keyboard tracking,
    // valueChanged does not fire on each typed digit, so the chart refreshes only when an entry is
    // taken or the arrows step; an invalid entry falls back to the previous value.
    for (QSpinBox* box : {udnForce, udnLength}) {
        box->setEnabled(false);
        box->setKeyboardTracking(false);
        box->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        connect(box, &QSpinBox::valueChanged, this, [this] { PanelChanged(); });
        connect(box, &QAbstractSpinBox::editingFinished, this, [this, box] { PanelEntered(box); });
    }
    // Toggling a check box enables its number box and redraws at once, even though the value
    // itself did not change.
    connect(cbxForce, &QCheckBox::toggled, this, [this](bool on) {
        udnForce->setEnabled(on);
        PanelChanged();
    });
    connect(cbxLength, &QCheckBox::toggled, this, [this](bool on) {
        udnLength->setEnabled(on);
        PanelChanged();
    });
    // Resizes of pnlTraining3 reach eventFilter, which lays the panel out again.
    pnlTraining3->installEventFilter(this);
}

void CurveWindow::BuildBrowseButtons(QWidget* panel) {
    pnlBrowseCurves = panel;
    btbFirst = GlyphButton(panel, "pelm-vcr-first", "First|Show first curve of current training");
    btbPrevious = GlyphButton(panel, "pelm-vcr-previous", "Previous|Show previous curve of current training");
    metCurve = new QLineEdit(panel);
    // Any stroke number a training can hold: one cut short would name another stroke.
    metCurve->setValidator(new QIntValidator(0, MaxStrokeCount, metCurve));
    // The box holds no more digits than MaxStrokeCount has.
    metCurve->setMaxLength(static_cast<int>(QString::number(MaxStrokeCount).size()));
    metCurve->setAlignment(Qt::AlignRight);
    SetHint(metCurve, "Curve|Change curve number of current training");
    btbNext = GlyphButton(panel, "pelm-vcr-next", "Next|Show next curve of current training");
    btbLast = GlyphButton(panel, "pelm-vcr-last", "Last|Show last curve of current training");
    btbDelete = GlyphButton(panel, "pelm-vcr-delete", "Delete|Delete curve of current training");
    // Each lambda reads eventModifiers_ when the signal fires, not when it is connected, so the
    // modifiers in effect at that moment reach the command.
    connect(btbFirst, &QToolButton::clicked, this, [this] { btbFirstClick(eventModifiers_); });
    connect(btbPrevious, &QToolButton::clicked, this, [this] { btbPreviousClick(eventModifiers_); });
    connect(btbNext, &QToolButton::clicked, this, [this] { btbNextClick(eventModifiers_); });
    connect(btbLast, &QToolButton::clicked, this, [this] { btbLastClick(eventModifiers_); });
    connect(metCurve, &QLineEdit::editingFinished, this, [this] { metCurveExit(eventModifiers_); });
}

void CurveWindow::BuildBrowseScroll(QWidget* panel) {
    sbrCurves = new QScrollBar(Qt::Horizontal, panel);
    // The range stays at 1..1 until the first ShowBrowseLook; a page step of 1 makes a click in
    // the trough move by one curve.
    sbrCurves->setRange(1, 1);
    sbrCurves->setPageStep(1);
    SetHint(sbrCurves, "Browse|Browse through curves of current training");
    btbPlay = GlyphButton(panel, "pelm-vcr-play", "Play|Play animation");
    // Drags, arrow clicks and trough clicks all emit valueChanged, and each position becomes a
    // SetCurve on the browsed training.
    connect(sbrCurves, &QScrollBar::valueChanged, this,
            [this](int position) { sbrCurvesScroll(position, eventModifiers_); });
    connect(btbPlay, &QToolButton::clicked, this, [this] { btbPlayClick(); });
}

// ---- Layout ----------------------------------------------------------------------------

bool CurveWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a resize of pnlTraining3 after BuildPanel relays the panel out; every event still goes
    // to TfrmChart::eventFilter, whose answer decides whether it is consumed.
    if (event->type() == QEvent::Resize && watched == pnlTraining3 && panelFrame_ != nullptr) pnlTraining3Resize();
    return TfrmChart::eventFilter(watched, event);
}

namespace {

// The number boxes and check boxes of the normalisation panel as the font makes them.
struct PanelMetrics {
    int edit, check, row;
};

PanelMetrics MeasurePanel(const QSpinBox& force, const QSpinBox& length, const QCheckBox& forceCheck,
                          const QCheckBox& lengthCheck) {
    PanelMetrics m;
    // Sizes come from the size hints with floors of 56 px for edits and 23 px for rows; the larger
    // of each pair is taken so both rows line up.
    m.edit = std::max({kPanelEditWidth, force.sizeHint().width(), length.sizeHint().width()});
    m.check = std::max(forceCheck.sizeHint().width(), lengthCheck.sizeHint().width());
    m.row = std::max({23, force.sizeHint().height(), forceCheck.sizeHint().height()});
    return m;
}

}  // namespace

int CurveWindow::NormalisationPanelWidth() const {
    // Before BuildPanel the boxes do not exist yet.
    if (panelFrame_ == nullptr) return 0;
    const PanelMetrics m = MeasurePanel(*udnForce, *udnLength, *cbxForce, *cbxLength);
    return PanelLayoutWidth(m.edit, m.check);
}

void CurveWindow::pnlTraining3Resize() {
    const PanelMetrics m = MeasurePanel(*udnForce, *udnLength, *cbxForce, *cbxLength);
    const PanelLayout l = LayoutPanel(pnlTraining3->width(), m.edit, m.check, m.row);
    // The panel takes the layout's height, and a separate frame on it is stretched to the panel's
    // width and that height, so boxes placed in frame coordinates fit.
    pnlTraining3->setFixedHeight(l.height);
    if (panelFrame_ != pnlTraining3) panelFrame_->setGeometry(0, 0, pnlTraining3->width(), l.height);
    Place(cbxForce, l.forceCheck);
    Place(udnForce, l.forceEdit);
    Place(cbxLength, l.lengthCheck);
    Place(udnLength, l.lengthEdit);
}

// ---- Browsing --------------------------------------------------------------------------

void CurveWindow::ShowBrowseLook(const BrowseLook& look) {
    btbFirst->setEnabled(look.canBack);
    btbPrevious->setEnabled(look.canBack);
    btbNext->setEnabled(look.canForward);
    btbLast->setEnabled(look.canForward);
    btbDelete->setEnabled(look.canDelete);
    metCurve->setEnabled(look.canBrowse);
    metCurve->setText(QString::number(look.curve));
    {
        // Signals are blocked so that setting the range and value does not run sbrCurvesScroll.
        // That handler would stop playback and announce a step nobody made, which matters because
        // this runs on every refresh during play.
        const QSignalBlocker block(sbrCurves);
        // When the bar stands past the new last curve, collapsing it to 0..0 first sets its value
        // to 0, so the next range clamps it up to scrollMin rather than down to scrollMax before
        // setValue places it.
        if (look.last < sbrCurves->value()) sbrCurves->setRange(0, 0);
        sbrCurves->setRange(look.scrollMin, look.scrollMax);
        sbrCurves->setValue(look.position);
    }
    sbrCurves->setEnabled(look.canBrowse);
    btbPlay->setEnabled(look.canBrowse);
    // The play glyph is refreshed too, since a step may have stopped the timer.
    ShowPlayLook();
}

void CurveWindow::Browse(const std::function<void(TTraining&)>& step, Qt::KeyboardModifiers) {
    // A user step stops playback first, so the next tick cannot override the click. The modifiers
    // are not used here. With no browsed training, nothing is stepped or announced.
    StopPlay();
    TTraining* t = BrowsedTraining();
    if (t == nullptr) return;
    step(*t);
    Announce();
}

void CurveWindow::btbFirstClick(Qt::KeyboardModifiers m) {
    Browse([](TTraining& t) { CurveBrowser::FirstCurve(t); }, m);
}
void CurveWindow::btbPreviousClick(Qt::KeyboardModifiers m) {
    Browse([](TTraining& t) { CurveBrowser::PreviousCurve(t); }, m);
}
void CurveWindow::btbNextClick(Qt::KeyboardModifiers m) {
    Browse([](TTraining& t) { CurveBrowser::NextCurve(t); }, m);
}
void CurveWindow::btbLastClick(Qt::KeyboardModifiers m) {
    Browse([](TTraining& t) { CurveBrowser::LastCurve(t); }, m);
}

void CurveWindow::metCurveExit(Qt::KeyboardModifiers m) {
    // The text is copied first because the lambda captures it by reference; Browse runs the step
    // at once, while the copy still lives.
    const std::string text = metCurve->text().toStdString();
    // Text that is no curve number changes nothing; the refresh writes Current back.
    Browse([&text](TTraining& t) { CurveBrowser::SetCurve(t, std::string_view(text)); }, m);
}

void CurveWindow::sbrCurvesScroll(int position, Qt::KeyboardModifiers m) {
    // Position 0, which the bar holds when no stroke is current, lies outside 1..Last, so SetCurve
    // refuses it and nothing changes.
    Browse([position](TTraining& t) { CurveBrowser::SetCurve(t, position); }, m);
}

// ---- Playback --------------------------------------------------------------------------

bool CurveWindow::Playing() const { return tmrPlay->isActive(); }

void CurveWindow::btbPlayClick() {
    // Starting needs a browsed training; stopping does not, so play can always be stopped.
    if (tmrPlay->isActive())
        tmrPlay->stop();
    else if (BrowsedTraining() != nullptr)
        tmrPlay->start();
    ShowPlayLook();
}

void CurveWindow::StopPlay() {
    if (!tmrPlay->isActive()) return;
    tmrPlay->stop();
    ShowPlayLook();
}

void CurveWindow::ShowPlayLook() {
    btbPlay->setIcon(ActionIcon(tmrPlay->isActive() ? QStringLiteral("pelm-vcr-stop") : QStringLiteral("pelm-vcr-play")));
}

void CurveWindow::tmrPlayTimer() {
    TTraining* t = BrowsedTraining();
    // Without a training the tick is skipped, but the timer keeps running.
    if (t == nullptr) return;
    // Reaching Last stops the timer. Announce still runs on this tick as on every other, so the
    // windows redraw with the stopped state.
    if (!CurveBrowser::PlayStep(*t)) StopPlay();
    Announce();
}

void CurveWindow::Announce() {
    // Refresh increments refreshes_. If TrainingsChanged already refreshed this window, the count
    // has moved and a second refresh is skipped; otherwise one is done here.
    const unsigned before = refreshes_;
    Host()->TrainingsChanged(this);
    if (refreshes_ == before) Refresh();
}

// A zero or negative interval is raised to 1 ms, since a 0 ms QTimer fires whenever the event loop
// is idle.
void CurveWindow::SetPlayInterval(int milliseconds) { tmrPlay->setInterval(std::max(1, milliseconds)); }

// ---- Normalisation panel ----------------------------------------------------------------

CurveNormalisation CurveWindow::Normalisation() const {
    CurveNormalisation n;
    n.fixedForce = cbxForce->isChecked();
    n.force = udnForce->value();
    n.fixedLength = cbxLength->isChecked();
    n.length = udnLength->value();
    return n;
}

void CurveWindow::ShowNormalisation(const CurveNormalisation& panel) {
    // All four signals are blocked so loading stored values neither redraws nor runs the toggled
    // handlers; that is why the boxes' enabled state is set here directly.
    const QSignalBlocker a(cbxForce), b(udnForce), c(cbxLength), d(udnLength);
    cbxForce->setChecked(panel.fixedForce);
    udnForce->setValue(panel.force);
    udnForce->setEnabled(panel.fixedForce);
    cbxLength->setChecked(panel.fixedLength);
    udnLength->setValue(panel.length);
    udnLength->setEnabled(panel.fixedLength);
}

void CurveWindow::PanelEntered(QSpinBox* box) {
    // What the box shows when the entry is taken: empty text or anything but digits
    // keeps the value it had, which is written back.
    const int value = PanelEntry(EntryText(*box).toStdString(), box->value(), box->minimum(), box->maximum());
    // The value is written with signals blocked and the edit's text rewritten, so the box shows
    // exactly the value taken, and the single PanelChanged below does the redraw.
    const QSignalBlocker block(box);
    box->setValue(value);
    if (QLineEdit* edit = box->findChild<QLineEdit*>()) edit->setText(QString::number(value));
    PanelChanged();
}

void CurveWindow::PanelChanged() {
    // The info line is updated before the refresh, so the redraw already sees the new text and
    // panel height.
    UpdateInfo();
    Refresh();
}

void CurveWindow::UpdateInfo() {
    // The positive pixel size is negated because NormalisationInfo counts a negative height by its
    // size; a 13 px font is passed as -13. The info's carriage return becomes a newline for the
    // label, and the panel shrinks to 1 px when neither option is on.
    const CurveInfo info = NormalisationInfo(Normalisation(), -pnlTraining1->fontInfo().pixelSize());
    QString text = QString::fromStdString(info.text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblInfo->setText(text);
    pnlTraining1->setFixedHeight(info.height);
}

// ---- Appearance and settings ----------------------------------------------------------

void CurveWindow::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TfrmChart::UpdateAppearance(font, fontColor, formColor, listColor);
    // The casts give the initializer list one element type for the three different control types.
    for (QWidget* edit : {static_cast<QWidget*>(metCurve), static_cast<QWidget*>(udnForce),
                          static_cast<QWidget*>(udnLength)})
        StyleEdit(edit, listColor, fontColor);
}

std::vector<std::string> CurveWindow::OwnKeys() const {
    std::vector<std::string> keys = TfrmChart::OwnKeys();
    // These match the keys that CurveNormalisation::Load and Save use in the window's section.
    for (const char* key : {"FixedForce", "Force", "FixedLength", "Length"}) keys.emplace_back(key);
    return keys;
}

int CurveWindow::CurveEditWidth(int designWidth) const {
    // As the edit lays its text out: the number in the widest digit, a pixel for the
    // cursor and the font's overhang on the right, 2 px of margin either side and the frame.
    const QFontMetricsF metrics(metCurve->font());
    // The widest digit is found by advance, starting from '0'; the strict comparison lets a tie
    // keep the lower digit.
    QChar widest = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest)) widest = QLatin1Char(c);
    // That digit is repeated as many times as MaxStrokeCount has digits, so any stroke number
    // fits.
    const QString number(QString::number(MaxStrokeCount).size(), widest);
    // For example, five digits of 7.2 px give ceil(36.0) = 36, plus 1 for the cursor and no
    // overhang, which is 37. With a 1 px frame the width is 37 + 4 + 2 = 43, unless the design
    // width is larger.
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(number))) + 1 +
                     static_cast<int>(std::ceil(std::max(0.0, -metrics.minRightBearing())));
    const int frame = metCurve->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, metCurve);
    return std::max(designWidth, text + 2 * 2 + 2 * frame);
}

}  // namespace pelm
