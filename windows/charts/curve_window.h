#pragma once
// What the force curves window and the session window share: browsing a training's
// force curves (first, previous, a typed number, next, last, the scroll bar, playback),
// the normalisation panel above the list with its information line, the force curve
// chart's fixed axes and the one-stroke export's file dialog.
//
// The browsing state lives in the trainings; a step is announced to the main window,
// which refreshes every window showing them, this one included.
#include <QtGlobal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "windows/charts/curve_browser.h"
#include "windows/charts/session_logic.h"
#include "windows/charts/untChart.h"

class QCheckBox;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolButton;

namespace pelm {

class CurveWindow : public TfrmChart {
    Q_OBJECT
public:
    CurveWindow(TMDIMain* owner, IChartHost* host, QWidget* parent);
    ~CurveWindow() override;

    // The normalisation line of the panel (and of a chart image).
    void UpdateInfo() override;
    // Also colours the curve number and both panel boxes as the list.
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // Also the panel's keys.
    std::vector<std::string> OwnKeys() const override;
    void SetPlayInterval(int milliseconds) override;

    // ---- Browsing commands; what the modifiers do is the window's own ----
    void btbFirstClick(Qt::KeyboardModifiers modifiers = {});
    void btbPreviousClick(Qt::KeyboardModifiers modifiers = {});
    void btbNextClick(Qt::KeyboardModifiers modifiers = {});
    void btbLastClick(Qt::KeyboardModifiers modifiers = {});
    void metCurveExit(Qt::KeyboardModifiers modifiers = {});
    void sbrCurvesScroll(int position, Qt::KeyboardModifiers modifiers = {});
    void btbPlayClick();
    void tmrPlayTimer();
    bool Playing() const;

    CurveNormalisation Normalisation() const;
    // The curve number box's width in the present font: every stroke number whole, and
    // the design's width at least.
    int CurveEditWidth(int designWidth) const;

    // ---- Controls ----
    QCheckBox* cbxForce = nullptr;
    QSpinBox* udnForce = nullptr;
    QCheckBox* cbxLength = nullptr;
    QSpinBox* udnLength = nullptr;
    QWidget* pnlBrowseCurves = nullptr;
    QToolButton* btbFirst = nullptr;
    QToolButton* btbPrevious = nullptr;
    QLineEdit* metCurve = nullptr;
    QToolButton* btbNext = nullptr;
    QToolButton* btbLast = nullptr;
    QToolButton* btbDelete = nullptr;
    QScrollBar* sbrCurves = nullptr;
    QToolButton* btbPlay = nullptr;
    QTimer* tmrPlay = nullptr;

protected:
    // The training that browsing and playback step; null when none.
    virtual TTraining* BrowsedTraining() const = 0;
    // The window's refresh; it counts itself in refreshes_.
    virtual void Refresh() = 0;
    // One browsing step on the browsed training.
    virtual void Browse(const std::function<void(TTraining&)>& step, Qt::KeyboardModifiers modifiers);
    // The play button's glyph after the timer's state; its hint stays "Play" unless a
    // window says otherwise.
    virtual void ShowPlayLook();

    // An empty force curve chart: stroke length 0 to 176 cm below, force 0 to 780 N on
    // the left, no right axis, the axes in the window's font colour. Fixed limits keep
    // curves comparable from stroke to stroke and window to window.
    ChartModel CurveChartModel() const;

    // Save As of a stroke: asks for a file and writes the training's shown stroke (or
    // average) there as a one-stroke file; the file's name once written. The writer
    // reports its own failures.
    std::optional<std::string> SaveStrokeExport(const TTraining& training);

    // The panel's boxes in frame (pnlTraining3 or a frame on it), laid out on its resizes.
    void BuildPanel(QWidget* frame);
    // The buttons first .. delete, then the scroll bar and play, in panel (tab order is
    // creation order, so a window adds its own controls between the two).
    void BuildBrowseButtons(QWidget* panel);
    void BuildBrowseScroll(QWidget* panel);
    // What the browsing controls show: curve is the number in the box, position the
    // scroll bar's, last the highest curve there is.
    struct BrowseLook {
        bool canBack = false;
        bool canForward = false;
        bool canDelete = false;
        bool canBrowse = false;
        int curve = 0;
        int last = 0;
        int scrollMin = 0;
        int scrollMax = 0;
        int position = 0;
    };
    // Sets the buttons first .. play, the box and the scroll bar (without its command).
    void ShowBrowseLook(const BrowseLook& look);
    // The panel's stored values shown without running its commands.
    void ShowNormalisation(const CurveNormalisation& panel);
    void pnlTraining3Resize();
    // The narrowest normalisation panel that shows its captions whole in the present font.
    int NormalisationPanelWidth() const;
    void StopPlay();
    // A change of the trainings announced to every window showing them; refreshed here
    // only when the main window did not.
    void Announce();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // "Caption|long hint": the part before the bar is the tooltip, the rest the status tip.
    static void SetHint(QWidget* widget, const char* hint);
    static QToolButton* GlyphButton(QWidget* parent, const char* icon, const char* hint);
    static void StyleEdit(QWidget* edit, TColor listColor, TColor fontColor);
    static void Place(QWidget* widget, const Box& b);

    // The modifiers the browsing commands run with, where the window reads them.
    Qt::KeyboardModifiers eventModifiers_;
    unsigned refreshes_ = 0;

private:
    void PanelEntered(QSpinBox* box);
    void PanelChanged();

    QWidget* panelFrame_ = nullptr;
};

}  // namespace pelm
