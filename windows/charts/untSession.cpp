#include "windows/charts/untSession.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "core/untHost.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"
#include "ui/untFileDialog.h"
#include "ui/untIcons.h"
#include "ui/untMDIMain.h"
#include "windows/charts/chart_host.h"
#include "windows/values/ValueArea.h"
#include "windows/values/ValueArea_data.h"

namespace pelm {

namespace {

constexpr const char* kTimeLabels = "nn:ss";
constexpr int kCurveEditWidth = 36;
constexpr int kPanelEditWidth = 56;

// "Caption|long hint": the part before the bar is the tooltip, the rest the status tip.
void SetHint(QWidget* widget, const char* hint) {
    const QString text = QString::fromUtf8(hint);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? text : text.left(bar));
    widget->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

QToolButton* GlyphButton(QWidget* parent, const char* icon, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setIcon(ActionIcon(QString::fromUtf8(icon)));
    button->setAutoRaise(false);
    SetHint(button, hint);
    return button;
}

// What is typed in a number box, before the box makes a number of it.
QString EntryText(const QSpinBox& box) {
    const QLineEdit* edit = box.findChild<QLineEdit*>();
    return edit != nullptr ? edit->text() : box.text();
}

void Place(QWidget* widget, const Box& b) { widget->setGeometry(b.x, b.y, b.w, b.h); }

void SetAxisLook(ChartAxis& axis, int param, TColor lineColor, const char* letter) {
    axis.dateTime = param >= 0 && IsTimeFormat(GetStrokeParamFormat(param));
    axis.dateTimeFormat = kTimeLabels;
    axis.lineColor = lineColor;
    // Two blanks after the letter; the letter alone while no parameter is shown.
    axis.title = param >= 0 ? std::string(letter) + "  " + GetStrokeParamLongCaption(param) : std::string(letter);
}

void StyleEdit(QWidget* edit, TColor listColor, TColor fontColor) {
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, PaintColor(listColor));
    pal.setColor(QPalette::Text, PaintColor(fontColor));
    edit->setPalette(pal);
}

}  // namespace

TfrmSession::TfrmSession(TMDIMain* owner, IChartHost& host, QWidget* parent) : TfrmChart(owner, &host, parent) {
    setWindowTitle(QStringLiteral("Session"));
    IniSection = "Session";
    Square = true;
    TrainingsWidth = 500;
    Chart->setToolTip(QStringLiteral("Force curves chart"));
    BuildControls();
    BuildValueDisplays();
    BuildDataMenu();
    ShowPlayLook();
    Refresh();
}

TfrmSession::~TfrmSession() {
    // Each area lets go of its data before the data goes.
    delete StrokeArea;
    delete SessionArea;
    StrokeArea = nullptr;
    SessionArea = nullptr;
}

void TfrmSession::BuildControls() {
    pnlTrainings->setMinimumWidth(230);
    pnlList->setVisible(false);
    static_cast<QVBoxLayout*>(pnlTrainings->layout())->setStretchFactor(pnlTraining2, 1);
    BuildPanel();
    BuildBrowseControls();

    // The stroke chart takes the data area; the grid is kept but not shown.
    sgdData->setVisible(false);
    auto* row = new QHBoxLayout();
    dataRow_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    StrokeChart = new QCustomPlot(pnlData);
    StrokeChart->setObjectName(QStringLiteral("StrokeChart"));
    StrokeChart->setToolTip(QStringLiteral("Stroke data chart"));
    StrokeChart->setStatusTip(QStringLiteral("Stroke data (right-click for options)"));
    StrokeChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StrokeChart, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popDataPopup();
        popData->popup(StrokeChart->mapToGlobal(at));
    });
    strokeRenderer_ = new QtChartRenderer(StrokeChart, this);
    row->addWidget(StrokeChart, 1);
    static_cast<QVBoxLayout*>(pnlData->layout())->addLayout(row, 1);
    setTabOrder(Chart, StrokeChart);

    tmrPlay = new QTimer(this);
    tmrPlay->setInterval(100);
    connect(tmrPlay, &QTimer::timeout, this, [this] { tmrPlayTimer(); });
    pnlTraining3->installEventFilter(this);
    pnlTraining4->installEventFilter(this);
}

void TfrmSession::BuildPanel() {
    const CurveNormalisation defaults;
    cbxForce = new QCheckBox(QStringLiteral("Fixed force"), pnlTraining3);
    SetHint(cbxForce, "Enable / disable fixed peakforce");
    udnForce = new QSpinBox(pnlTraining3);
    udnForce->setRange(0, CurveNormalisation::kForceMax);
    udnForce->setSingleStep(CurveNormalisation::kForceStep);
    udnForce->setValue(defaults.force);
    SetHint(udnForce, "Change fixed peakforce");
    cbxLength = new QCheckBox(QStringLiteral("Fixed length"), pnlTraining3);
    SetHint(cbxLength, "Enable / disable fixed strokelength");
    udnLength = new QSpinBox(pnlTraining3);
    udnLength->setRange(0, CurveNormalisation::kLengthMax);
    udnLength->setSingleStep(CurveNormalisation::kLengthStep);
    udnLength->setValue(defaults.length);
    SetHint(udnLength, "Change fixed strokelength");
    for (QSpinBox* box : {udnForce, udnLength}) {
        box->setEnabled(false);
        box->setKeyboardTracking(false);
        box->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        connect(box, &QSpinBox::valueChanged, this, [this] { PanelChanged(); });
        connect(box, &QAbstractSpinBox::editingFinished, this, [this, box] { PanelEntered(box); });
    }
    connect(cbxForce, &QCheckBox::toggled, this, [this](bool on) {
        udnForce->setEnabled(on);
        PanelChanged();
    });
    connect(cbxLength, &QCheckBox::toggled, this, [this](bool on) {
        udnLength->setEnabled(on);
        PanelChanged();
    });
}

void TfrmSession::BuildBrowseControls() {
    pnlBrowseCurves = new QWidget(pnlTraining4);
    pnlBrowseCurves->setObjectName(QStringLiteral("pnlBrowseCurves"));
    btbFirst = GlyphButton(pnlBrowseCurves, "pelm-vcr-first", "First|Show first curve of current training");
    btbPrevious = GlyphButton(pnlBrowseCurves, "pelm-vcr-previous", "Previous|Show previous curve of current training");
    metCurve = new QLineEdit(pnlBrowseCurves);
    metCurve->setValidator(new QIntValidator(0, 999, metCurve));
    metCurve->setMaxLength(3);
    metCurve->setAlignment(Qt::AlignRight);
    SetHint(metCurve, "Curve|Change curve number of current training");
    btbNext = GlyphButton(pnlBrowseCurves, "pelm-vcr-next", "Next|Show next curve of current training");
    btbLast = GlyphButton(pnlBrowseCurves, "pelm-vcr-last", "Last|Show last curve of current training");
    btbDelete = GlyphButton(pnlBrowseCurves, "pelm-vcr-delete", "Delete|Delete curve of current training");
    btbAverage = GlyphButton(pnlBrowseCurves, "pelm-vcr-average", "Average|Show average curve of current training");
    sbrCurves = new QScrollBar(Qt::Horizontal, pnlBrowseCurves);
    sbrCurves->setRange(1, 1);
    sbrCurves->setPageStep(1);
    SetHint(sbrCurves, "Browse|Browse through curves of current training");
    btbPlay = GlyphButton(pnlBrowseCurves, "pelm-vcr-play", "Play|Play animation");
    cmbTraining = new QComboBox(pnlTraining4);
    cmbTraining->setObjectName(QStringLiteral("cmbTraining"));
    cmbTraining->setToolTip(QStringLiteral("Training session"));

    connect(btbFirst, &QToolButton::clicked, this, [this] { btbFirstClick(); });
    connect(btbPrevious, &QToolButton::clicked, this, [this] { btbPreviousClick(); });
    connect(btbNext, &QToolButton::clicked, this, [this] { btbNextClick(); });
    connect(btbLast, &QToolButton::clicked, this, [this] { btbLastClick(); });
    connect(btbDelete, &QToolButton::clicked, this, [this] { btbDeleteClick(); });
    connect(btbAverage, &QToolButton::clicked, this, [this] { btbAverageClick(); });
    connect(btbPlay, &QToolButton::clicked, this, [this] { btbPlayClick(); });
    connect(metCurve, &QLineEdit::editingFinished, this, [this] { metCurveExit(); });
    connect(sbrCurves, &QScrollBar::valueChanged, this, [this](int position) { sbrCurvesScroll(position); });
    connect(cmbTraining, &QComboBox::activated, this, [this](int index) { cmbTrainingChange(index); });
}

void TfrmSession::BuildValueDisplays() {
    const bool canChange = Host()->CanChangeOptions();
    auto makeData = [canChange](const char* section) {
        auto values = std::make_unique<TValueData>();
        values->SetCanAdd(canChange);
        values->SetCanChange(canChange);
        values->SetCanOptions(false);
        values->SetIniSection(section);
        return values;
    };
    SessionValues = makeData("SessionSummary");
    for (int p : VisibleTrainingParams())
        SessionValues->AddItem(p, GetTrainingParamName(p), GetTrainingParamLongCaption(p), GetTrainingParamFormat(p));
    StrokeValues = makeData("SessionData");
    for (int p : VisibleStrokeParams())
        StrokeValues->AddItem(p, GetStrokeParamName(p), GetStrokeParamLongCaption(p), GetStrokeParamFormat(p));

    auto makeArea = [](QWidget* parent, TValueData* values, const char* name, const char* section, const char* items) {
        auto* area = new TValueArea(parent);
        area->setObjectName(QString::fromUtf8(name));
        area->SetIniSection(section);
        area->SetDefaultItems(items);
        area->SetUseThemes(false);
        area->SetData(values);
        area->setToolTip(QStringLiteral("(right-click for options)"));
        return area;
    };
    SessionArea = makeArea(pnlData, SessionValues.get(), "SessionArea", "SessionSummary", kSessionItems);
    SessionArea->setFixedWidth(200);
    dataRow_->addWidget(SessionArea);
    StrokeArea = makeArea(pnlTraining2, StrokeValues.get(), "StrokeArea", "SessionData", kStrokeItems);
    pnlTraining2->layout()->addWidget(StrokeArea);
    for (TValueArea* area : {StrokeArea, SessionArea}) area->LoadItems(IniFile());
}

void TfrmSession::BuildDataMenu() {
    popData = new QMenu(this);
    XAxis1 = popData->addMenu(QStringLiteral("&X-Axis"));
    YAxis1 = popData->addMenu(QStringLiteral("&Y-Axis"));
    ZAxis1 = popData->addMenu(QStringLiteral("&Z-Axis"));
    const std::vector<int> params = VisibleStrokeParams();
    int axis = 0;
    for (QMenu* menu : {XAxis1, YAxis1, ZAxis1}) {
        auto* group = new QActionGroup(menu);
        if (axis > 0) {
            for (auto [tag, caption] : {std::pair{kMenuAverage, "Average"}, std::pair{kMenuMarks, "Marks"}}) {
                QAction* a = menu->addAction(QString::fromUtf8(caption));
                a->setCheckable(true);
                a->setData(tag);
            }
            QAction* empty = menu->addAction(QStringLiteral("Empty"));
            empty->setCheckable(true);
            empty->setData(kMenuEmpty);
            group->addAction(empty);
            menu->addSeparator();
        }
        for (int p : params) {
            QAction* a = menu->addAction(QString::fromStdString(GetStrokeParamName(p)));
            a->setStatusTip(QString::fromStdString(GetStrokeParamLongCaption(p)));
            a->setCheckable(true);
            a->setData(p);
            group->addAction(a);
        }
        connect(menu, &QMenu::triggered, this, [this, axis](QAction* a) { DataPopupClick(axis, a->data().toInt()); });
        ++axis;
    }
}

// ---- Layout ---------------------------------------------------------------------------

bool TfrmSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == pnlTraining3) pnlTraining3Resize();
        if (watched == pnlTraining4) pnlTraining4Resize();
    }
    return TfrmChart::eventFilter(watched, event);
}

void TfrmSession::pnlTraining3Resize() {
    const PanelLayout l = LayoutPanel(pnlTraining3->width(), kPanelEditWidth);
    pnlTraining3->setFixedHeight(l.height);
    Place(cbxForce, l.forceCheck);
    Place(udnForce, l.forceEdit);
    Place(cbxLength, l.lengthCheck);
    Place(udnLength, l.lengthEdit);
}

void TfrmSession::pnlTraining4Resize() {
    const int w = pnlTraining4->width();
    const BrowseLayout l = LayoutBrowse(w, kCurveEditWidth);
    pnlBrowseCurves->setGeometry(0, 0, w, l.height);
    Place(btbFirst, l.first);
    Place(btbPrevious, l.previous);
    Place(metCurve, l.curve);
    Place(btbNext, l.next);
    Place(btbLast, l.last);
    Place(btbDelete, l.remove);
    Place(btbAverage, l.average);
    Place(sbrCurves, l.scroll);
    Place(btbPlay, l.play);
    pnlTraining4->setFixedHeight(l.height + 25);
    cmbTraining->setGeometry(4, l.height, std::max(0, w - 8), 23);
}

void TfrmSession::resizeEvent(QResizeEvent* event) {
    TfrmChart::resizeEvent(event);
    // The data area takes a third of the window after every resize, also after the
    // splitter was dragged.
    if (DataVisible) {
        DataHeight = std::max(1, height() / 3);
        const int total = splData->height();
        if (total > DataHeight) splData->setSizes({total - DataHeight, DataHeight});
    }
}

void TfrmSession::showEvent(QShowEvent* event) {
    TfrmChart::showEvent(event);
    // The base shows its list without a selection; here the list is hidden and the
    // drop-down list's choice is the selection.
    SetSelectedIndex(cmbTraining->currentIndex());
    pnlTraining3Resize();
    pnlTraining4Resize();
    Refresh();
}

// ---- Choosing the training --------------------------------------------------------------

TTraining* TfrmSession::SelectedTraining() const {
    const int index = SelectedIndex();
    return index >= 0 ? Host()->TrainingRef(index) : nullptr;
}

void TfrmSession::FillTrainings(bool selectFirst) {
    const int before = cmbTraining->currentIndex();
    // The base refill clears the hidden list's selection when it is not the first fill.
    if (!selectFirst && before >= 0) SetSelectedIndex(before);
    TfrmChart::FillTrainings(selectFirst);
    {
        const QSignalBlocker block(cmbTraining);
        cmbTraining->clear();
        for (int i = 0; i < clbTrainings->count(); ++i) cmbTraining->addItem(clbTrainings->item(i)->text());
        cmbTraining->setCurrentIndex(SelectedIndex());
    }
    clbTrainingsClick();
}

void TfrmSession::cmbTrainingChange(int index) {
    SetSelectedIndex(index);
    clbTrainingsClick();
}

// ---- Refresh --------------------------------------------------------------------------

void TfrmSession::clbTrainingsClick() {
    TfrmChart::clbTrainingsClick();
    Refresh();
}

void TfrmSession::clbTrainingsClickCheck() {
    TfrmChart::clbTrainingsClickCheck();
    UpdateCurve();
    UpdateDataArea();
}

void TfrmSession::clbTrainingsDblClick() {
    TfrmChart::clbTrainingsDblClick();
    UpdateCurve();
    UpdateDataArea();
}

void TfrmSession::Refresh() {
    ++refreshes_;
    // A selection the registry no longer has counts as none.
    if (SelectedIndex() >= Host()->TrainingCount()) SetSelectedIndex(-1);
    const TTraining* t = SelectedTraining();
    const CurveBrowseState s = BrowseState(t);
    const bool average = t != nullptr && t->Header.DisplayMode == 1;
    btbFirst->setEnabled(s.canBack);
    btbPrevious->setEnabled(s.canBack);
    btbNext->setEnabled(s.canForward);
    btbLast->setEnabled(s.canForward);
    btbDelete->setEnabled(s.canDelete);
    metCurve->setEnabled(s.canBrowse());
    metCurve->setText(QString::number(s.current));
    {
        const QSignalBlocker block(sbrCurves);
        if (s.last < sbrCurves->value()) sbrCurves->setRange(0, 0);
        sbrCurves->setRange(s.scrollMin, s.scrollMax);
        sbrCurves->setValue(s.current);
    }
    sbrCurves->setEnabled(s.canBrowse());
    btbPlay->setEnabled(s.canBrowse());
    ShowPlayLook();
    btbAverage->setEnabled(t != nullptr);
    if (!average) {
        btbAverage->setIcon(ActionIcon(QStringLiteral("pelm-vcr-average")));
        SetHint(btbAverage, "Average|Show average curve of current training");
    } else {
        btbAverage->setIcon(ActionIcon(QStringLiteral("pelm-vcr-stroke")));
        SetHint(btbAverage, "Strokes|Show forcecurve of current stroke");
    }
    UpdateCurve();
    UpdateDataArea();
}

CurveNormalisation TfrmSession::Normalisation() const {
    CurveNormalisation n;
    n.fixedForce = cbxForce->isChecked();
    n.force = udnForce->value();
    n.fixedLength = cbxLength->isChecked();
    n.length = udnLength->value();
    return n;
}

void TfrmSession::UpdateCurve() {
    PrepareChart();
    ChartModel model;
    const TColor lines = CurrentAppearance().fontColor;
    model.bottom.SetManual(0, 176, 10);
    model.bottom.title = "Strokelength (cm)";
    model.bottom.lineColor = lines;
    model.left.SetManual(0, 780, 77);
    model.left.title = "Force (N)";
    model.left.lineColor = lines;
    model.right.visible = false;
    if (const TTraining* t = SelectedTraining(); t != nullptr && t->Header.Active != 0) {
        const CurveNormalisation n = Normalisation();
        AddForceCurveSeries(model, *t, n.fixedForce, n.force, n.fixedLength, n.length, false);
    }
    RenderChart(model);
}

void TfrmSession::UpdateDataArea() {
    FillDataRows();
    ChartModel model;
    const TColor lines = CurrentAppearance().fontColor;
    model.bottom.title = "X";
    model.left.title = "Y";
    model.right.title = "Z";
    model.right.titleAngle = 90;
    for (ChartAxis* axis : {&model.bottom, &model.left, &model.right}) axis->lineColor = lines;
    const TTraining* t = SelectedTraining();
    extended_ = false;
    if (t != nullptr) {
        setWindowTitle(QStringLiteral("Session ") + QString::fromStdString(t->Header.Title.str()));
        SetAxisLook(model.bottom, Choice.DataX, lines, "X");
        SetAxisLook(model.left, Choice.DataY, lines, "Y");
        SetAxisLook(model.right, Choice.DataZ, lines, "Z");
        const StrokeChartOptions options = SessionStrokeChartOptions(Choice, Host()->InverseColor());
        const StrokeStamp now{t, Choice, options.inverseRight, lines,
                              model.bottom.title + '\n' + model.left.title + '\n' + model.right.title};
        if (t->Strokes.size() > 1 && updater_ != nullptr && now == built_) {
            strokeRenderer_->Update([this, t](ChartModel& shown) { updater_->Update(shown, *t); });
            extended_ = true;
        } else if (t->Strokes.size() > 1) {
            updater_ = std::make_unique<StrokeChartUpdater>(options);
            updater_->Build(model, *t);
            built_ = now;
        } else {
            updater_.reset();
        }

        for (int p = 0; p < TrainingParameterCount; ++p) {
            if (TrainingParameters[static_cast<std::size_t>(p)].Order == -1) continue;
            SessionValues->SetValue(p, false, GetTrainingParamValue(*t, p));
        }
        SessionValues->UpdateAreas();
        const std::array<double, StrokeParameterCount> values = SessionStrokeValues(*t);
        for (int p = 0; p < StrokeParameterCount; ++p) {
            if (StrokeParameters[static_cast<std::size_t>(p)].Order == -1) continue;
            StrokeValues->SetValue(p, false, values[static_cast<std::size_t>(p)]);
        }
        StrokeValues->UpdateAreas();
    } else {
        updater_.reset();
    }
    if (!extended_) strokeRenderer_->Render(std::move(model));
}

const ChartModel& TfrmSession::CurveChartData() const { return Renderer()->model(); }
const ChartModel& TfrmSession::StrokeChartData() const { return strokeRenderer_->model(); }

// ---- Browsing -------------------------------------------------------------------------

template <typename Step>
void TfrmSession::Browse(Step step) {
    StopPlay();
    TTraining* t = SelectedTraining();
    if (t == nullptr) return;
    step(*t);
    Announce();
}

void TfrmSession::btbFirstClick() { Browse([](TTraining& t) { CurveBrowser::FirstCurve(t); }); }
void TfrmSession::btbPreviousClick() { Browse([](TTraining& t) { CurveBrowser::PreviousCurve(t); }); }
void TfrmSession::btbNextClick() { Browse([](TTraining& t) { CurveBrowser::NextCurve(t); }); }
void TfrmSession::btbLastClick() { Browse([](TTraining& t) { CurveBrowser::LastCurve(t); }); }

void TfrmSession::metCurveExit() {
    const std::string text = metCurve->text().toStdString();
    // Text that is no curve number changes nothing; the refresh writes Current back.
    Browse([&text](TTraining& t) { CurveBrowser::SetCurve(t, std::string_view(text)); });
}

void TfrmSession::sbrCurvesScroll(int position) {
    Browse([position](TTraining& t) { CurveBrowser::SetCurve(t, position); });
}

void TfrmSession::btbDeleteClick() {
    StopPlay();
    const int index = SelectedIndex();
    TTraining* t = SelectedTraining();
    if (t == nullptr || !BrowseState(t).canDelete) return;
    if (!CurveBrowser::DeleteCurve(*t)) return;
    // The has-data bytes are saved with the training: its window marks it modified and
    // shows its force-curve table again.
    if (Host()->MDIIndexOfTraining(index) >= 0) Host()->TrainingModified(index);
    Announce();
}

void TfrmSession::btbAverageClick() {
    StopPlay();
    TTraining* t = SelectedTraining();
    if (t == nullptr) return;
    // Interval mode returns to strokes as well.
    t->Header.DisplayMode = t->Header.DisplayMode == 0 ? 1 : 0;
    Announce();
}

bool TfrmSession::Playing() const { return tmrPlay->isActive(); }

void TfrmSession::btbPlayClick() {
    if (tmrPlay->isActive())
        tmrPlay->stop();
    else if (SelectedTraining() != nullptr)
        tmrPlay->start();
    ShowPlayLook();
}

void TfrmSession::StopPlay() {
    if (!tmrPlay->isActive()) return;
    tmrPlay->stop();
    ShowPlayLook();
}

void TfrmSession::ShowPlayLook() {
    if (tmrPlay->isActive()) {
        btbPlay->setIcon(ActionIcon(QStringLiteral("pelm-vcr-stop")));
        SetHint(btbPlay, "Stop|Stop animation");
    } else {
        btbPlay->setIcon(ActionIcon(QStringLiteral("pelm-vcr-play")));
        SetHint(btbPlay, "Play|Play animation");
    }
}

void TfrmSession::tmrPlayTimer() {
    TTraining* t = SelectedTraining();
    if (t == nullptr) return;
    if (!CurveBrowser::PlayStep(*t)) StopPlay();
    Announce();
}

void TfrmSession::Announce() {
    // Every window showing the training follows it. The main window refreshes this one
    // too; it is refreshed here only when that did not happen.
    const unsigned before = refreshes_;
    Host()->TrainingsChanged(this);
    if (refreshes_ == before) Refresh();
}

void TfrmSession::SetPlayInterval(int milliseconds) { tmrPlay->setInterval(std::max(1, milliseconds)); }

// ---- Normalisation panel ----------------------------------------------------------------

void TfrmSession::PanelEntered(QSpinBox* box) {
    // What the box shows when the entry is taken: empty text or anything but digits
    // keeps the value it had, which is written back.
    const int value = PanelEntry(EntryText(*box).toStdString(), box->value(), box->minimum(), box->maximum());
    const QSignalBlocker block(box);
    box->setValue(value);
    if (QLineEdit* edit = box->findChild<QLineEdit*>()) edit->setText(QString::number(value));
    PanelChanged();
}

void TfrmSession::PanelChanged() {
    UpdateInfo();
    Refresh();
}

void TfrmSession::UpdateInfo() {
    const CurveInfo info = NormalisationInfo(Normalisation(), -pnlTraining1->fontInfo().pixelSize());
    QString text = QString::fromStdString(info.text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblInfo->setText(text);
    pnlTraining1->setFixedHeight(info.height);
}

// ---- Stroke chart menu ------------------------------------------------------------------

void TfrmSession::popDataPopup() {
    const int chosen[3] = {Choice.DataX, Choice.DataY, Choice.DataZ};
    const bool averages[3] = {false, Choice.AverageY, Choice.AverageZ};
    const bool marks[3] = {false, Choice.MarksY, Choice.MarksZ};
    int axis = 0;
    for (QMenu* menu : {XAxis1, YAxis1, ZAxis1}) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const int tag = a->data().toInt();
            if (tag == kMenuAverage)
                a->setChecked(averages[axis]);
            else if (tag == kMenuMarks)
                a->setChecked(marks[axis]);
            else
                a->setChecked(tag == chosen[axis]);
        }
        ++axis;
    }
}

void TfrmSession::DataPopupClick(int axis, int tag) {
    ChooseAxisEntry(Choice, axis, tag);
    popDataPopup();
    UpdateDataArea();
}

// ---- Appearance and settings ----------------------------------------------------------

void TfrmSession::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TfrmChart::UpdateAppearance(font, fontColor, formColor, listColor);
    for (QWidget* edit : {static_cast<QWidget*>(metCurve), static_cast<QWidget*>(udnForce),
                          static_cast<QWidget*>(udnLength), static_cast<QWidget*>(cmbTraining)})
        StyleEdit(edit, listColor, fontColor);
    strokeRenderer_->SetAxisFont(font, PaintColor(fontColor));
    strokeRenderer_->SetBackground(PaintColor(formColor));
    for (TValueArea* area : {StrokeArea, SessionArea}) area->UpdateAppearance(font, fontColor, formColor, listColor);
    Refresh();
    repaint();
}

void TfrmSession::ParameterNamesChanged() {
    SessionValues->RenameItems([](std::int32_t id) { return GetTrainingParamName(id); });
    StrokeValues->RenameItems([](std::int32_t id) { return GetStrokeParamName(id); });
    for (QMenu* menu : {XAxis1, YAxis1, ZAxis1})
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() >= 0)
                a->setText(QString::fromStdString(GetStrokeParamName(a->data().toInt())));
}

std::vector<std::string> TfrmSession::OwnKeys() const {
    std::vector<std::string> keys = TfrmChart::OwnKeys();
    for (const char* key : {"FixedForce", "Force", "FixedLength", "Length", "DataX", "DataY", "DataZ", "AverageY",
                            "AverageZ", "MarksY", "MarksZ"})
        keys.emplace_back(key);
    return keys;
}

void TfrmSession::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    DataHeight = 200;
    TrainingsWidth = 410;
    TfrmChart::LoadSettings(iniFile, placement);
    Choice = SessionChartChoice{};
    CurveNormalisation panel;
    IniFile ini;
    if (!iniFile.empty() && ini.load(iniFile)) {
        const std::string& s = IniSection;
        panel.Load(ini, s);
        Choice.DataX = ini.readInteger(s, "DataX", Choice.DataX);
        Choice.DataY = ini.readInteger(s, "DataY", Choice.DataY);
        Choice.DataZ = ini.readInteger(s, "DataZ", Choice.DataZ);
        Choice.AverageY = ini.readBool(s, "AverageY", Choice.AverageY);
        Choice.AverageZ = ini.readBool(s, "AverageZ", Choice.AverageZ);
        Choice.MarksY = ini.readBool(s, "MarksY", Choice.MarksY);
        Choice.MarksZ = ini.readBool(s, "MarksZ", Choice.MarksZ);
        DataHeight = ini.readInteger(s, "DataHeight", DataHeight);
        TrainingsWidth = ini.readInteger(s, "TrainingsWidth", TrainingsWidth);
        for (TValueData* values : {StrokeValues.get(), SessionValues.get()}) {
            values->LoadColors(ini);
            values->LoadOptions(ini);
        }
        for (TValueArea* area : {StrokeArea, SessionArea}) area->LoadItems(ini);
    }
    {
        const QSignalBlocker a(cbxForce), b(udnForce), c(cbxLength), d(udnLength);
        cbxForce->setChecked(panel.fixedForce);
        udnForce->setValue(panel.force);
        udnForce->setEnabled(panel.fixedForce);
        cbxLength->setChecked(panel.fixedLength);
        udnLength->setValue(panel.length);
        udnLength->setEnabled(panel.fixedLength);
    }
    UpdateLayout(nullptr);
    pnlTraining4Resize();
    UpdateInfo();
    Refresh();
}

void TfrmSession::SaveSettings(const std::string& iniFile) {
    TfrmChart::SaveSettings(iniFile);
    if (IniSection.empty() || iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const std::string& s = IniSection;
    Normalisation().Save(ini, s);
    ini.writeInteger(s, "DataX", Choice.DataX);
    ini.writeInteger(s, "DataY", Choice.DataY);
    ini.writeInteger(s, "DataZ", Choice.DataZ);
    ini.writeBool(s, "AverageY", Choice.AverageY);
    ini.writeBool(s, "AverageZ", Choice.AverageZ);
    ini.writeBool(s, "MarksY", Choice.MarksY);
    ini.writeBool(s, "MarksZ", Choice.MarksZ);
    ini.updateFile();
    for (TValueArea* area : {StrokeArea, SessionArea}) area->SaveItems(iniFile);
}

// ---- One-stroke export ------------------------------------------------------------------

void TfrmSession::ExportStroke() {
    const TTraining* t = SelectedTraining();
    if (t == nullptr || t->Header.Active == 0) {
        pelm::Host().showInfo(kStrokeExportNoCurve);
        return;
    }
    const TTraining record = BuildStrokeExport(*t, Normalisation());
    SaveDialogRequest request;
    request.title = kStrokeExportTitle;
    request.initialDir = Host()->LastDir();
    request.proposedName = QFileInfo(QString::fromStdString(GetTrainingFileName(*t))).completeBaseName().toStdString();
    request.filter = kStrokeExportFilter;
    request.defaultExtension = "vtr";
    // The program's save dialog: it asks before replacing a file and refuses a missing folder.
    const std::optional<SaveDialogChoice> choice = FileDialogSaveFn(this)(request);
    if (!choice) return;
    const std::string name = choice->fileName;
    // The writer reports its own failures.
    if (SaveTrainingAs(name, record, kStrokeContentKind))
        Host()->SetLastDir(std::filesystem::path(name).parent_path().string());
}

}  // namespace pelm
