// TfrmRow: the Action page's layout (value areas, charts, splitters), its popup menus,
// and the layout's load and save.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <qcustomplot.h>

#include <algorithm>
#include <filesystem>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "ui/untPlacement.h"
#include "windows/charts/chart_host.h"
#include "windows/row/VideoView.h"
#include "windows/row/row_textpage.h"
#include "windows/row/row_texts.h"
#include "windows/row/untRow.h"
#include "windows/row/untRow_pages.h"
#include "windows/values/ValueArea.h"

namespace pelm {

namespace {

// Default items of the bottom and right value areas, handed to SetDefaultItems when an area is
// built, before LoadItems reads the settings file.
constexpr const char* kBottomItems = "0.1 0.6 0.7 0.3 1.2 1.12 1.9 1.5";
constexpr const char* kRightItems = "0.0 1.5 2.7 3.11";
// The bottom splitter takes these pixels just above the bottom area, the right one between the
// charts and the right area.
constexpr int kSplitter = 3;      // pixels of a splitter bar
// Upper limit of a value area: the window's width or height minus this, never below the area's
// minimum; a window 800 wide lets the right area grow to 575.
constexpr int kSplitterRoom = 225;  // what a splitter leaves of the window's client size
// Least size of either plot, and the width the stroke chart keeps beside the square force chart.
constexpr int kChartMinimum = 100;
constexpr int kRightChartTicks = 5;  // bottom labels at most, fewer where they would touch
// Label format of any axis whose stroke parameter has a time format.
constexpr const char* kTimeLabels = "nn:ss";

// Calls back when the watched widget was resized.
class ResizeWatcher : public QObject {
public:
    // Parented to the widget it watches, so it goes with that widget; the base result is returned,
    // so the resize still reaches the widget itself.
    ResizeWatcher(QObject* parent, std::function<void()> resized) : QObject(parent), resized_(std::move(resized)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) resized_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

// Equal texts match at once; otherwise both weakly canonical paths must resolve without error and
// be equal, so a path that cannot be resolved counts as another file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ea;
    std::error_code eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// A parameter of -1 (Empty) gives a plain axis titled by its letter; with a built chart and
// parameter p the title reads "Y  " followed by p's long caption.
void SetAxisLook(ChartAxis& axis, int param, const char* letter, bool built) {
    axis.dateTime = param >= 0 && IsTimeFormat(GetStrokeParamFormat(param));
    axis.dateTimeFormat = kTimeLabels;
    // Two blanks after the letter; the letter alone until a session's chart is built.
    axis.title = built && param >= 0 ? std::string(letter) + "  " + GetStrokeParamLongCaption(param)
                                     : std::string(letter);
}

}  // namespace

// A bar between two parts of the Action page; a drag reports where the pointer is on
// the page.
class RowSplitter : public QWidget {
public:
    // Starts hidden; ArrangeActionPage shows it only where two parts meet.
    RowSplitter(QWidget* page, Qt::Orientation orientation, std::function<void(QPoint)> dragged)
        : QWidget(page), page_(page), dragged_(std::move(dragged)) {
        setCursor(orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        hide();
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        // Without mouse tracking Qt sends moves only while a button is held; the left-button test
        // leaves out other drags, and the point is mapped to the page so the callbacks measure
        // from the page's edges.
        if (event->buttons() & Qt::LeftButton) dragged_(mapTo(page_, event->position().toPoint()));
    }

private:
    QWidget* page_;
    std::function<void(QPoint)> dragged_;
};

// ---- Building --------------------------------------------------------------------------

void TfrmRow::BuildActionPage() {
    // pnlCharts holds the two chart panels; the splitters and value areas lie on the page itself,
    // beside it.
    pnlCharts = new QWidget(tshAction);
    pnlCharts->setObjectName(QStringLiteral("pnlCharts"));
    pnlLeft = new QWidget(pnlCharts);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlRight = new QWidget(pnlCharts);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    // The area's width is the pointer's distance from the page's right edge: page 800 wide,
    // pointer at x 600, 200 asked for, then held within the limits.
    splRight = new RowSplitter(tshAction, Qt::Horizontal, [this](QPoint at) {
        SetRightValuesWidth(tshAction->width() - at.x());
    });
    splRight->setObjectName(QStringLiteral("splRight"));
    splBottom = new RowSplitter(tshAction, Qt::Vertical, [this](QPoint at) {
        SetBottomValuesHeight(tshAction->height() - at.y());
    });
    splBottom->setObjectName(QStringLiteral("splBottom"));
    // Any resize of the page places all its parts again.
    tshAction->installEventFilter(new ResizeWatcher(tshAction, [this] { ArrangeActionPage(); }));
    // The force chart stays square and centred: a panel 300 by 200 gives side 200 at (50, 0).
    pnlLeft->installEventFilter(new ResizeWatcher(pnlLeft, [this] {
        if (chtLeft == nullptr) return;
        const int side = std::max(std::min(pnlLeft->width(), pnlLeft->height()), 0);
        chtLeft->setGeometry((pnlLeft->width() - side) / 2, (pnlLeft->height() - side) / 2, side, side);
    }));
    // Whichever of plot or video exists fills the right panel.
    pnlRight->installEventFilter(new ResizeWatcher(pnlRight, [this] {
        for (QWidget* w : {static_cast<QWidget*>(chtRight), static_cast<QWidget*>(vvwVideo)})
            if (w != nullptr) w->setGeometry(pnlRight->rect());
    }));
    BuildPopups();
    OfferMenu(pnlLeft, popLeft);
    OfferMenu(pnlRight, popRight);
    // Run last, once panels, splitters and menus exist: the actions take the layout's flags and
    // areas and charts are built.
    ApplyLayout(nullptr);
}

// Each action keeps a tag in its data: -1 Empty and 0 Force curve are exclusive, -10 Reference and
// -11 Previous are toggles.
void TfrmRow::BuildPopups() {
    popLeft = new QMenu(this);
    popLeft->setObjectName(QStringLiteral("popLeft"));
    auto* leftGroup = new QActionGroup(popLeft);
    const auto leftItem = [this, leftGroup](const char* caption, int tag, bool radio) {
        QAction* a = popLeft->addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        a->setData(tag);
        if (radio) leftGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, a, tag] {
            switch (tag) {
                // Either toggle also selects the force curve, since both curves are drawn on it.
                case -11: layout_.LeftIndex = 0; layout_.LeftPrevious = a->isChecked(); break;
                case -10: layout_.LeftIndex = 0; layout_.LeftReference = a->isChecked(); break;
                default: layout_.LeftIndex = tag; break;
            }
            UpdateLeftChart();
        });
    };
    leftItem("&Empty", -1, true);
    leftItem("&Force curve", 0, true);
    leftItem("&Reference curve", -10, false);
    leftItem("&Previous curve", -11, false);
    QAction* smoothing = popLeft->addAction(QStringLiteral("Smoothing"));
    smoothing->setObjectName(QStringLiteral("Smoothing1"));
    smoothing->setVisible(false);
    // The marks are set from layout_ each time the menu opens, since a layout load or action
    // changes it too; the hidden Smoothing action is not checkable and its empty data reads as 0,
    // so no branch marks it.
    connect(popLeft, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : popLeft->actions()) {
            const int tag = a->data().toInt();
            if (tag == -10) {
                a->setChecked(layout_.LeftReference);
            } else if (tag == -11) {
                a->setChecked(layout_.LeftPrevious);
            } else if (a->isCheckable()) {
                a->setChecked(tag == layout_.LeftIndex);
            }
        }
    });

    popRight = new QMenu(this);
    popRight->setObjectName(QStringLiteral("popRight"));
    auto* sideGroup = new QActionGroup(popRight);
    // The tags are the side values UpdateRightChart tests: -1 nothing, -2 stroke-data chart, -3
    // video.
    for (const auto& [caption, tag] : {std::pair{"&Empty", -1}, std::pair{"&Stroke data", -2}, std::pair{"&Video", -3}}) {
        QAction* a = popRight->addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        a->setData(tag);
        sideGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] {
            layout_.RightIndex = tag;
            UpdateRightChart();
        });
    }
    // params is read only while the three axis menus are built; the actions' lambdas keep the
    // field and tag, not the list.
    const std::vector<int> params = VisibleStrokeParams();
    const auto axisMenu = [this, &params](const char* caption, int RowLayout::*field, bool withEmpty) {
        QMenu* menu = popRight->addMenu(QString::fromLatin1(caption));
        auto* group = new QActionGroup(menu);
        const auto add = [this, menu, group, field](const QString& text, int tag) {
            QAction* a = menu->addAction(text);
            a->setCheckable(true);
            a->setData(tag);
            group->addAction(a);
            // Choosing any axis also switches the right side to the stroke-data chart.
            connect(a, &QAction::triggered, this, [this, field, tag] {
                layout_.*field = tag;
                layout_.RightIndex = -2;
                UpdateRightChart();
            });
        };
        // Only Y and Z offer Empty (-1), which hides that axis; X always holds a parameter.
        if (withEmpty) add(QStringLiteral("Empty"), -1);
        for (int p : params) add(QString::fromStdString(StrokeParameters[static_cast<std::size_t>(p)].LongName), p);
        // Connected with the submenu as context, so the axis marks are set fresh whenever the
        // right menu opens.
        connect(popRight, &QMenu::aboutToShow, menu, [this, menu, field] {
            for (QAction* a : menu->actions()) a->setChecked(a->data().toInt() == layout_.*field);
        });
    };
    axisMenu("&X-Axis", &RowLayout::RightX, false);
    axisMenu("&Y-Axis", &RowLayout::RightY, true);
    axisMenu("&Z-Axis", &RowLayout::RightZ, true);
    // Submenu entries and actions that cannot be checked are passed over; only the three side
    // choices take marks here.
    connect(popRight, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : popRight->actions()) {
            if (a->menu() != nullptr || !a->isCheckable()) continue;
            a->setChecked(a->data().toInt() == layout_.RightIndex);
        }
    });
}

// CanChangeOptions is asked at each right click, not when the menu is offered.
void TfrmRow::OfferMenu(QWidget* over, QMenu* menu) {
    over->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(over, &QWidget::customContextMenuRequested, this, [this, over, menu](const QPoint& at) {
        if (CanChangeOptions()) menu->popup(over->mapToGlobal(at));
    });
}

// Without a chart host the options can always be changed.
bool TfrmRow::CanChangeOptions() const { return seams_.Charts == nullptr || seams_.Charts->CanChangeOptions(); }

// ---- Layout ----------------------------------------------------------------------------

void TfrmRow::SyncLayoutActions(QAction* clicked) {
    // The order matches LayoutActions: left chart, right chart, right values, bottom values; a
    // missing action leaves its flag as it is.
    std::array<bool*, 4> flags{&layout_.LeftChart, &layout_.RightChart, &layout_.RightValues, &layout_.BottomValues};
    for (std::size_t k = 0; k < flags.size(); ++k) {
        QAction* action = seams_.LayoutActions[k];
        if (action == nullptr) continue;
        if (clicked == nullptr) {
            action->setChecked(*flags[k]);
        } else {
            *flags[k] = action->isChecked();
        }
    }
}

// Hiding deletes the area; an area already shown is kept as it is; a new one gets the values, the
// settings file's items and the stored appearance, if any.
void TfrmRow::ShowArea(TValueArea*& area, bool shown, const char* name, const char* section, const char* items) {
    if (!shown) {
        delete area;
        area = nullptr;
        return;
    }
    if (area != nullptr) return;
    area = new TValueArea(tshAction);
    area->setObjectName(QString::fromLatin1(name));
    area->SetIniSection(section);
    area->SetDefaultItems(items);
    area->SetData(&values_);
    area->setToolTip(QStringLiteral("(right-click for options)"));
    area->LoadItems(IniFile());
    if (look_.set) area->UpdateAppearance(look_.font, look_.fontColor, look_.formColor, look_.listColor);
    area->show();
}

// The areas exist or are gone before ArrangeActionPage places them, and the charts are built after
// the panels have their sizes.
void TfrmRow::ApplyLayout(QAction* action) {
    SyncLayoutActions(action);
    ShowArea(RightValues, layout_.RightValues, "RightValues", "RowRight", kRightItems);
    ShowArea(BottomValues, layout_.BottomValues, "BottomValues", "RowBottom", kBottomItems);
    ArrangeActionPage();
    UpdateLeftChart();
    UpdateRightChart();
}

// The bottom area goes first because its height sets upper, the height the right area, the right
// splitter and the charts share.
void TfrmRow::ArrangeActionPage() {
    if (tshAction == nullptr || pnlCharts == nullptr) return;
    const int w = tshAction->width();
    const int h = tshAction->height();
    const bool charts = layout_.LeftChart || layout_.RightChart;
    int upper = h;
    splBottom->hide();
    splRight->hide();
    if (BottomValues != nullptr) {
        if (charts || RightValues != nullptr) {
            // The limit uses the window's height, not the page's, and is never below the minimum,
            // so the clamp's bounds stay ordered; page 800 by 600 with a height of 150 puts the
            // area at 450, the splitter at 447 and upper at 447.
            const int bottom = std::clamp(layout_.HeightBottomValues, RowLayout::MinHeightBottomValues,
                                          std::max(RowLayout::MinHeightBottomValues, height() - kSplitterRoom));
            // On a page lower than the area the area takes the whole height.
            const int area = std::min(bottom, h);
            BottomValues->setGeometry(0, h - area, w, area);
            upper = std::max(0, h - area - kSplitter);
            splBottom->setGeometry(0, upper, w, kSplitter);
            splBottom->show();
            splBottom->raise();
        } else {
            // Shown alone the bottom area fills the page, without a splitter.
            BottomValues->setGeometry(0, 0, w, h);
            upper = 0;
        }
    }
    int chartsWidth = w;
    if (RightValues != nullptr) {
        if (charts) {
            const int right = std::clamp(layout_.WidthRightValues, RowLayout::MinWidthRightValues,
                                         std::max(RowLayout::MinWidthRightValues, width() - kSplitterRoom));
            // Page 800 wide with a width of 200: charts 600, splitter 600 to 603, right area 197
            // wide from 603.
            chartsWidth = std::max(0, w - right);
            splRight->setGeometry(chartsWidth, 0, kSplitter, upper);
            splRight->show();
            splRight->raise();
            RightValues->setGeometry(chartsWidth + kSplitter, 0, std::max(0, w - chartsWidth - kSplitter), upper);
        } else {
            // With no chart the right area takes the whole width above the bottom area and the
            // charts get none.
            RightValues->setGeometry(0, 0, w, upper);
            chartsWidth = 0;
        }
    }
    pnlCharts->setVisible(charts);
    pnlCharts->setGeometry(0, 0, chartsWidth, upper);
    pnlLeft->setVisible(layout_.LeftChart);
    pnlRight->setVisible(layout_.RightChart);
    if (layout_.LeftChart && layout_.RightChart) {
        // The force chart stays square; the stroke chart takes the rest.
        const int left = std::clamp(upper, 0, std::max(0, chartsWidth - kChartMinimum));
        pnlLeft->setGeometry(0, 0, left, upper);
        pnlRight->setGeometry(left, 0, chartsWidth - left, upper);
    } else {
        pnlLeft->setGeometry(0, 0, chartsWidth, upper);
        pnlRight->setGeometry(0, 0, chartsWidth, upper);
    }
}

// The clamped width is stored either way; a window 600 wide caps it at 375, so asking 400 keeps
// 375 and returns false.
bool TfrmRow::SetRightValuesWidth(int size) {
    const int high = std::max(RowLayout::MinWidthRightValues, width() - kSplitterRoom);
    const int kept = std::clamp(size, RowLayout::MinWidthRightValues, high);
    layout_.WidthRightValues = kept;
    ArrangeActionPage();
    return kept == size;
}

bool TfrmRow::SetBottomValuesHeight(int size) {
    const int high = std::max(RowLayout::MinHeightBottomValues, height() - kSplitterRoom);
    const int kept = std::clamp(size, RowLayout::MinHeightBottomValues, high);
    layout_.HeightBottomValues = kept;
    ArrangeActionPage();
    return kept == size;
}

// ---- Charts ----------------------------------------------------------------------------

void TfrmRow::UpdateLeftChart() {
    // Empty or a hidden left chart deletes the plot; its renderer is the plot's child and goes
    // with it, so only the pointer and model are reset.
    if (layout_.LeftIndex < 0 || !layout_.LeftChart) {
        delete chtLeft;
        chtLeft = nullptr;
        leftRenderer_ = nullptr;
        leftModel_ = ChartModel{};
        return;
    }
    // Built once: fixed axes of 0 to 176 cm and 0 to 780 N and the session's two curves as series
    // 0 and 1.
    if (chtLeft == nullptr) {
        chtLeft = new QCustomPlot(pnlLeft);
        chtLeft->setObjectName(QStringLiteral("chtLeft"));
        chtLeft->setMinimumSize(kChartMinimum, kChartMinimum);
        // A plot keeps every mouse event to itself, a right click included: it offers the
        // side's menu on its own.
        OfferMenu(chtLeft, popLeft);
        leftRenderer_ = new QtChartRenderer(chtLeft, chtLeft);
        leftRenderer_->SetZoomable(false);  // the force axes are fixed
        chtLeft->setPlottingHint(QCP::phFastPolylines, true);  // redrawn at every force point
        ApplyChartLook(*leftRenderer_);
        leftModel_ = ChartModel{};
        leftModel_.bottom.SetManual(0, 176, 10);
        leftModel_.bottom.title = "Strokelength (cm)";
        leftModel_.left.SetManual(0, 780, 77);
        leftModel_.left.title = "Force (N)";
        leftModel_.left.titleAngle = 90;
        leftModel_.right.visible = false;
        leftModel_.AddSeries(ChartSeriesKind::Line, CurveSampleCount).color = clRed;
        leftModel_.AddSeries(ChartSeriesKind::Line, CurveSampleCount).color = clBlue;
        const int side = std::max(std::min(pnlLeft->width(), pnlLeft->height()), kChartMinimum);
        chtLeft->setGeometry((pnlLeft->width() - side) / 2, (pnlLeft->height() - side) / 2, side, side);
        chtLeft->show();
    }
    const TTraining* t = Training();
    // The older curve in the inverse of the session colour, the newer one in the colour.
    if (t != nullptr) {
        leftModel_.series[0].color = InvertColor(t->Header.Color);
        leftModel_.series[1].color = t->Header.Color;
    }
    // With no record or no stroke yet, both session curves are emptied.
    if (t == nullptr || t->Header.CurrentStroke == 0) {
        leftModel_.series[0].points.clear();
        leftModel_.series[1].points.clear();
    }
    // Dropping every series after the first two keeps the reference curves of a previous call from
    // piling up before they are added again.
    leftModel_.series.resize(2);
    if (layout_.LeftReference && seams_.Charts != nullptr) {
        IChartHost& host = *seams_.Charts;
        const int count = host.TrainingCount() + 4;  // the four average trainings after the open ones
        for (int i = 0; i < count; ++i) {
            const TTraining* other = host.TrainingRef(i);
            // The session's own record and empty slots are skipped.
            if (other == nullptr || other == t) continue;
            AddForceCurveSeries(leftModel_, *other, false, 0, false, 0, false);
        }
    }
    RenderLeft();
}

void TfrmRow::RenderLeft() {
    if (leftRenderer_ != nullptr) leftRenderer_->Render(leftModel_);
}

void TfrmRow::UpdateRightChart() {
    // The updater goes at every rebuild and returns only with a built chart below, so
    // RefreshRightChart rebuilds until then.
    rightUpdater_.reset();
    // A hidden right chart counts as side -1: plot and video are both deleted.
    const int side = layout_.RightChart ? layout_.RightIndex : -1;
    if (side != -2) {
        delete chtRight;
        chtRight = nullptr;
        rightRenderer_ = nullptr;
    }
    if (side != -3) {
        delete vvwVideo;
        vvwVideo = nullptr;
    }
    if (side == -3 && vvwVideo == nullptr) {
        // The camera picture, inside a border of 20, connected at once.
        vvwVideo = new TVideoView(pnlRight);
        vvwVideo->setObjectName(QStringLiteral("vvwVideo"));
        vvwVideo->SetBorderWidth(20);
        vvwVideo->setGeometry(pnlRight->rect());
        vvwVideo->SetCaption(QString());
        if (look_.set) vvwVideo->UpdateAppearance(look_.font, look_.fontColor, look_.formColor, look_.listColor);
        vvwVideo->show();
        vvwVideo->SetShowVideo(true);
    }
    // Only the stroke-data side goes on to build its plot and model.
    if (side != -2) return;
    if (chtRight == nullptr) {
        chtRight = new QCustomPlot(pnlRight);
        chtRight->setObjectName(QStringLiteral("chtRight"));
        chtRight->setMinimumSize(kChartMinimum, kChartMinimum);
        OfferMenu(chtRight, popRight);
        rightRenderer_ = new QtChartRenderer(chtRight, chtRight);
        rightRenderer_->SetZoomable(false);  // rebuilt after every stroke
        // Redrawn after every stroke with the whole session: thick pens as plain polylines.
        chtRight->setPlottingHint(QCP::phFastPolylines, true);
        // A narrow chart beside the force curve: no more bottom labels than fit side by side.
        KeepTickLabelsApartOn(chtRight->xAxis, kRightChartTicks, this);
        ApplyChartLook(*rightRenderer_);
        chtRight->setGeometry(pnlRight->rect());
        chtRight->show();
    }
    const TTraining* t = Training();
    // Built means a record with a non-zero DocumentKey; otherwise the axes show their letters only
    // and no updater is made.
    const bool built = t != nullptr && t->DocumentKey != 0;
    ChartModel model;
    SetAxisLook(model.bottom, layout_.RightX, "X", built);
    SetAxisLook(model.left, layout_.RightY, "Y", built);
    SetAxisLook(model.right, layout_.RightZ, "Z", built);
    model.left.titleAngle = 90;
    model.right.titleAngle = 90;
    model.right.visible = layout_.RightZ >= 0;
    if (built) {
        StrokeChartOptions o;
        o.xParam = layout_.RightX;
        o.leftParam = layout_.RightY;
        o.rightParam = layout_.RightZ;
        o.showLeft = layout_.RightY >= 0;
        o.showRight = layout_.RightZ >= 0;
        o.inverseRight = seams_.Charts != nullptr && seams_.Charts->InverseColor();
        o.live = true;
        rightUpdater_ = std::make_unique<StrokeChartUpdater>(o);
        rightUpdater_->Build(model, *t);
    }
    // The renderer exists whenever chtRight does, both being made together above.
    rightRenderer_->Render(std::move(model));
}

void TfrmRow::RefreshRightChart() {
    const TTraining* t = Training();
    // Without updater, renderer or record a plot is rebuilt in full, and with no plot on the side
    // nothing happens.
    if (rightUpdater_ == nullptr || rightRenderer_ == nullptr || t == nullptr) {
        if (chtRight != nullptr) UpdateRightChart();
        return;
    }
    // The updater extends the shown model with the record's new strokes instead of rebuilding it.
    rightRenderer_->Update([this, t](ChartModel& model) { rightUpdater_->Update(model, *t); });
}

// ---- Load and save ---------------------------------------------------------------------

void TfrmRow::LoadLayout(const std::string& layoutFile, TWindowSizeMode placement) {
    // The Text page's flags are taken before any reset, so the defaults below keep them too.
    const std::string name = ValueSettingsFileName(layoutFile);
    // The flags the Text page shows are what a refused or missing CheckParams keeps.
    layout_.CheckParams = FlagsToText(tshText->Flags());
    // The settings file starts from the defaults; a layout file changes only what it holds.
    if (SameFile(name, GetIniFileName(0))) {
        RowLayout defaults;
        defaults.CheckParams = layout_.CheckParams;
        layout_ = defaults;
    }
    layout_.ResetTransient();
    const auto log = [this, &name](const std::string& text) {
        const std::string line = "Layout \"" + name + "\"" + text;
        memLog->appendPlainText(QString::fromStdString(line));
        DebugLog(line);
    };
    IniFile ini;
    // A file that cannot be read is taken as a missing one, and says so.
    const std::string unreadable = LoadLayoutFile(name, ini);
    if (!unreadable.empty()) log(" cannot be read: " + unreadable + "; nothing was taken from it");
    // Each refused value is logged with the file's name, in the log page and the debug log.
    layoutRefused_ = ReadRowLayout(ini, layout_, static_cast<int>(VisibleStrokeParams().size()), StrokeParameterCount);
    for (const std::string& refused : layoutRefused_) log(": " + refused);
    QMdiSubWindow* sub = TMDIMain::SubWindowOf(this);
    QWidget* frame = sub != nullptr ? static_cast<QWidget*>(sub) : this;
    // wsmMaximized fills the owner's client area, wsmFull maximizes the frame, and any other mode
    // leaves the frame where it is.
    switch (static_cast<int>(placement)) {
        // Inside the document area or the screen and large enough to read, whatever the
        // file says.
        case wsmByFile: SetFormPlacement(frame, layout_.Placement); break;
        case wsmMaximized:
            if (Owner() != nullptr) Owner()->FillClientArea(frame);
            break;
        case wsmFull: frame->showMaximized(); break;
        default: break;
    }
    ApplyLayout(nullptr);
    // The Text page takes the checked values only.
    tshText->ApplyLayout(layout_.CheckParams, layout_.ScaleParams, layout_.UpdateParams);
    // languageApplied_ starts at -1, so the first load always applies a language and later loads
    // only a changed one.
    if (layout_.LanguageParams != languageApplied_) SetLanguage(layout_.LanguageParams);
    // Options, colours and items are left as they are rather than reset from nothing.
    if (!unreadable.empty()) return;
    values_.LoadOptions(ini);
    values_.LoadColors(ini);
    for (TValueArea* area : {BottomValues, RightValues})
        if (area != nullptr) area->LoadItems(ini);
}

void TfrmRow::SaveLayout(const std::string& layoutFile) {
    // The placement and the Text page's values go into layout_ even when no file name results.
    QMdiSubWindow* sub = TMDIMain::SubWindowOf(this);
    layout_.Placement = GetFormPlacement(sub != nullptr ? static_cast<QWidget*>(sub) : this);
    // The Text page's keys are what the page shows.
    layout_.CheckParams = FlagsToText(tshText->Flags());
    layout_.ScaleParams = tshText->Scale();
    layout_.UpdateParams = tshText->UpdateInterval();
    layout_.LanguageParams = tshText->Language();
    const std::string name = ValueSettingsFileName(layoutFile);
    if (name.empty()) return;
    // The layout keys are written only into a writable file that loads; options, colours and items
    // are then saved under the same name on their own.
    if (IsFileWritable(name)) {
        IniFile ini;
        if (ini.load(name)) {
            WriteRowLayout(ini, layout_);
            ini.updateFile();
        }
    }
    values_.SaveOptions(name);
    values_.SaveColors(name);
    for (TValueArea* area : {BottomValues, RightValues})
        if (area != nullptr) area->SaveItems(name);
}

void TfrmRow::ApplyChartLook(QtChartRenderer& renderer) const {
    if (!look_.set) return;  // until then the palette's colours, as the window has
    renderer.SetAxisFont(look_.font);
    renderer.SetColors(PaintColor(look_.fontColor), PaintColor(look_.formColor));
}

void TfrmRow::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    // Kept in look_ so areas, video and charts built later take the same look.
    look_ = Look{true, font, fontColor, formColor, listColor};
    setFont(font);
    if (grdData != nullptr) FitDataHeadings();
    SetWidgetColor(this, formColor, fontColor);
    SetListColors(memLog, listColor, fontColor);
    for (TValueArea* area : {BottomValues, RightValues})
        if (area != nullptr) area->UpdateAppearance(font, fontColor, formColor, listColor);
    if (vvwVideo != nullptr) vvwVideo->UpdateAppearance(font, fontColor, formColor, listColor);
    for (QtChartRenderer* r : {leftRenderer_, rightRenderer_, heartTrace_->Renderer(), wheelTrace_->Renderer()})
        if (r != nullptr) ApplyChartLook(*r);
    // The right chart is rebuilt and the left drawn again so both show the new colours at once.
    UpdateRightChart();
    RenderLeft();
    update();
}

}  // namespace pelm
