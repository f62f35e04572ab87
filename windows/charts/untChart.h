#pragma once
// The base of every analysis window: the open trainings in a check list on the right (a
// check mark is the training's active flag), a chart in the middle and a data grid at the
// bottom. It owns no training data: it reaches the trainings through the main window's
// registry (IChartHost) and reads them when it draws. The main window talks to it through
// the virtual operations below; each analysis window overrides some of them and builds
// its own chart and grid.
#include <QFont>
#include <QImage>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "core/colornames.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untTypes.h"
#include "ui/untMDIChild.h"
#include "ui/untMDIMain.h"
#include "ui/untWindowInterfaces.h"

class QAction;
class QComboBox;
class QCustomPlot;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class QStatusBar;
class QTableView;

namespace pelm {

class IChartHost;
class QtChartRenderer;
class StringGridModel;
class TMDIMain;
class TfrmChart;

// Each item of a parameter list takes name(its parameter), which is the item's data.
void RenameParamItems(QComboBox* combo, std::string (*name)(int param));

// The trainings list's items: check box, caption at x 18, colour box and pen sample.
class ChartTrainingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ChartTrainingDelegate(TfrmChart* window, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // An elided caption's tooltip is the whole caption.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The caption starts after the check box; the pen sample takes the item's end.
    static constexpr int kCaptionLeft = 18;
    static constexpr int kPenSampleRoom = 34;
    // The width an item of this rect gives its caption.
    static int CaptionRoom(const QRect& item);

protected:
    // One item: the check box, the caption and the training's pen on the chart's
    // background; crossed adds the inverted-colour cross over the pen.
    void PaintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const TTraining& training, const QString& caption, bool crossed) const;

private:
    QString Caption(int row) const;
    TfrmChart* window_;
};

class TfrmChart : public TMDIChild, public IChartWindow {
    Q_OBJECT
public:
    // host: the registry and options; must outlive the window.
    TfrmChart(TMDIMain* owner, IChartHost* host, QWidget* parent = nullptr);
    ~TfrmChart() override;

    // Never below what the controls need in the present font, nor the design's minimum.
    QSize minimumSizeHint() const override;
    // The size the window opens with unless a placement is stored: a chart beside the
    // trainings side and above the data area, each at the room its controls and font ask.
    QSize sizeHint() const override;

    // ---- The eight operations the main window calls, in this order ----
    // mode 1 every cell, 2 without the headers, 3 the current row; the grid with the focus.
    virtual void CopyDataExecute(int mode);
    void CopyDataExecute() override { CopyDataExecute(1); }
    // A training window closed: refill the list; close when it is empty.
    void TrainingRemoved() override;
    // The list again from the registry; views call the base first, then rebuild.
    void FillTrainings(bool selectFirst) override;
    // Display name with the browsing state.
    void GetTrainingCaption(int index, std::string& caption) override;
    // Fills lblInfo before an image is taken (nothing here).
    void UpdateInfo() override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // Read only the base keys here; views read theirs after the base.
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    // Erases this window's own keys of its section (never the whole section: it also
    // holds the main window's axis keys) and writes the base keys; views write theirs after.
    void SaveSettings(const std::string& iniFile) override;

    // ---- Further operations ----
    // The window's image with a caption line on the clipboard, with toFile also as a file.
    void CopyChart(bool toFile) override;
    // The image CopyChart puts on the clipboard: 16 colours, framed, with a caption.
    QImage ChartImage();
    void UpdateLayout(QAction* action) override;
    void SetPlayInterval(int) override {}
    // Hook before a view rebuilds its chart.
    virtual void PrepareChart() {}
    // Index's training when it is active; null otherwise.
    const TTraining* ActiveTraining(int index) const;
    // One caption row per active training (at least rows 1); views fill the other cells.
    void FillDataRows();
    // The caption rows, then each active training's values of params in the columns after
    // the captions. Without an active training the one row left is emptied, caption too.
    void FillTrainingValues(const std::vector<int>& params);
    void DrawPenSample(QPainter& painter, const QRect& rect, TColor color, int width, std::uint8_t style) const;
    // Draws the chart model.
    void RenderChart(const ChartModel& model);

    // ---- List handlers ----
    void clbTrainingsClick() override;
    virtual void clbTrainingsClickCheck();
    virtual void clbTrainingsDblClick();
    void TrainingActiveExecute();
    void OpenTrainingExecute();
    // The column chooser for the data grid when it has the focus; hidden columns get the
    // width -1, which Columns keeps.
    void SelectDataColumnsExecute();
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

    // The base keys of one section, for the keys-only erase; views add theirs.
    virtual std::vector<std::string> OwnKeys() const;

    IChartHost* Host() const { return host_; }
    const TextGrid& DataGrid() const;
    StringGridModel* DataModel() const { return dataModel_; }
    QtChartRenderer* Renderer() const { return renderer_; }

    // ---- Fields ----
    FormPlacement Bounds{-1, -1, -1, -1};
    // Widths of data-grid columns 1.. ("-1" hidden). LoadSettings applies them to the
    // columns the grid has then, so a view sizes its grid's columns before loading.
    std::string Columns;
    std::string IniSection;
    bool Square = false;
    bool DataVisible = true;
    std::int32_t DataHeight = 80;
    bool TrainingsVisible = true;
    std::int32_t TrainingsWidth = 170;
    bool InverseZ = false;
    QCustomPlot* Chart = nullptr;

    // ---- Controls ----
    QWidget* pnlTop = nullptr;
    QWidget* pnlChart = nullptr;
    QSplitter* splTrainings = nullptr;
    QWidget* pnlTrainings = nullptr;
    QWidget* pnlList = nullptr;
    QLabel* pnlTitle = nullptr;
    QListWidget* clbTrainings = nullptr;
    QWidget* pnlTraining1 = nullptr;
    QLabel* lblInfo = nullptr;
    QWidget* pnlTraining2 = nullptr;
    QWidget* pnlTraining3 = nullptr;
    QWidget* pnlTraining4 = nullptr;
    QSplitter* splData = nullptr;
    QWidget* pnlData = nullptr;
    QTableView* sgdData = nullptr;
    QStatusBar* StatusBar = nullptr;
    QMenu* pmnCopyData = nullptr;
    QAction* SelectDataColumns = nullptr;
    QAction* CopyDataAll = nullptr;
    QAction* CopyDataData = nullptr;
    QAction* CopyDataRow = nullptr;
    QMenu* pmnTrainings = nullptr;
    QAction* TrainingActive = nullptr;
    QAction* ChartOptions = nullptr;
    QAction* OpenTraining = nullptr;

    // Splitter limits: a data area of 100 .. client height - 225, a trainings area of
    // 160 .. client width - 225.
    static bool DataHeightAllowed(int height, int clientHeight) {
        return height >= 100 && height <= clientHeight - 225;
    }
    static bool TrainingsWidthAllowed(int width, int clientWidth) {
        return width >= 160 && width <= clientWidth - 225;
    }

    // The appearance last applied (an image is taken in its own look, then this comes back).
    struct Appearance {
        QFont font;
        TColor fontColor = clWindowText;
        TColor formColor = clBtnFace;
        TColor listColor = clWindow;
    };
    const Appearance& CurrentAppearance() const { return appearance_; }

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void pnlChartResize();

    // The splitter gives the trainings side TrainingsWidth.
    void ApplyTrainingsArea();
    // The width the trainings side needs for its controls in the present font: what its
    // layouts ask; a view that places controls by hand adds its own needs.
    virtual int TrainingsControlsWidth() const;
    // The trainings side no narrower than its controls need, TrainingsWidth with it.
    void FitTrainingsArea();
    // The side's width that shows the widest training caption whole in the list's font.
    int TrainingNamesWidth();
    // A window in a frame of its own grown to what its layout needs, once the views have
    // placed their controls (they size some panels only when shown or given a font).
    void GrowToLayout();
    // The data area grown (within the splitter's limit) until every row of the grid is in
    // sight, with room for the columns' scroll bar. Views whose grid holds a row per
    // training turn it on.
    void FitDataArea();
    bool fitDataRows_ = false;
    // Column 0's width for these captions in the grid's font: the text, its margins and
    // the pen sample at the cell's right edge; never below the design width.
    int CaptionColumnWidth(const std::vector<std::string>& captions) const;

private:
    void BuildControls();
    void BuildActions();
    void SyncChecks();
    void splDataMoved();
    void splTrainingsMoved();
    void ApplyDataArea();
    void ListItemChanged(QListWidgetItem* item);

    IChartHost* host_;
    StringGridModel* dataModel_ = nullptr;
    QtChartRenderer* renderer_ = nullptr;
    int acceptedDataHeight_ = 80;
    int acceptedTrainingsWidth_ = 170;
    bool fitPending_ = false;
    bool openAtOwnSize_ = false;
    Appearance appearance_;
};

// "%s", "%s (%d/%d)", "%s [A] (%d)", "%s [Int %d]" by the training's display mode.
std::string ChartTrainingCaption(const TTraining& training, std::uint8_t legend);

}  // namespace pelm
