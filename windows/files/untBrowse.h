#pragma once
// The browse window ("Browse"): a folder tree and a path combo beside the training-file
// list, a panel with the selected file's header and a small preview chart of its strokes.
// Training files open as trainings in the main window; other files go to the desktop.
#include <functional>
#include <memory>
#include <string>

#include "core/qdSettings.h"
#include "core/untTypes.h"
#include "ui/untMDIChild.h"
#include "ui/untWindowInterfaces.h"
#include "windows/files/TKpFilelistView28.h"

class QCheckBox;
class QComboBox;
class QStandardItemModel;
class QTreeView;
class QCustomPlot;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelm {

class QtChartRenderer;

// What the browse window needs of the main window.
class IBrowseHost {
public:
    virtual ~IBrowseHost() = default;
    // Opens fileName as a training with the settings file's settings; true when opened.
    virtual bool OpenTrainingFile(const std::string& fileName) = 0;
    // The read progress of a preview.
    virtual void ReadProgress(double fraction) = 0;
    // The form colour of dialogs and this window.
    virtual TColor DialogColor() const = 0;
};

class TfrmBrowse : public TMDIChild, public IBrowseWindow {
    Q_OBJECT
public:
    static constexpr const char* kSection = "Browse";
    // The combined entry, so that every kind of training file is listed. The stored index 6
    // named it while the list held six kinds; the three MkIV kinds came in ahead of it since,
    // and index 6 alone would list .mks files only.
    static constexpr int kDefaultFilter = 9;
    // The preview panel's share of the file information in the present font: room for the
    // axes' numbers and titles on both sides and a plot a few numbers wide. The header
    // labels give way first.
    int PreviewShare() const;
    // The preview's measures in its font: a number's width, an axis' width.
    struct PreviewMetrics {
        int number = 0;
        int axis = 0;
    };
    PreviewMetrics MeasurePreview() const;

    // host must outlive the window.
    TfrmBrowse(TMDIMain* owner, IBrowseHost& host, QWidget* parent = nullptr);
    ~TfrmBrowse() override;

    // folder: bytes; a non-empty one wins over the stored folder.
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement, const std::string& folder) override;
    void SaveSettings(const std::string& iniFile) override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    void UpdateSelected();
    void UpdateFileInfo(const std::string& fileName);
    void ShowPreview();
    // Opens a training file in the main window; false for what is no training.
    bool OpenSessionFile(const std::string& fileName);

    // ---- Handlers ----
    void bbtViewClick(int tag);
    void fcbFilterChange();
    void btnOpenClick();
    void btbFileInfoClick();
    void cbxPreviewClick();
    void pnlPreviewResize();
    // The folder shown changed (tree, combo, caption follow).
    void DirChanged(const std::string& folder);

    const TTraining& PreviewTraining() const { return *preview_; }
    const QtChartRenderer& PreviewRenderer() const { return *renderer_; }
    // The filter's masks, in item order ("*.*" for all files).
    static const std::vector<std::pair<QString, QString>>& FilterItems();

    // ---- Controls ----
    QComboBox* cmbPath = nullptr;
    QTreeWidget* tvwFolders = nullptr;
    TKpFilelistView28* lvwFiles = nullptr;
    QWidget* pnlFolders = nullptr;
    QSplitter* splFolders = nullptr;
    QToolButton* bbtLarge = nullptr;
    QToolButton* bbtSmall = nullptr;
    QToolButton* bbtList = nullptr;
    QToolButton* bbtDetails = nullptr;
    QComboBox* fcbFilter = nullptr;
    QPushButton* btnOpen = nullptr;
    QLabel* lblSelection = nullptr;
    QLabel* lblFolderinfo = nullptr;
    QToolButton* btbFileInfo = nullptr;
    QWidget* pnlFileinfo = nullptr;
    QWidget* pnlInfo = nullptr;
    QWidget* pnlPreview = nullptr;
    QCheckBox* cbxPreview = nullptr;
    QCustomPlot* Chart = nullptr;
    QLabel* lblTFile = nullptr;
    QLabel* lblTDateTime = nullptr;
    QLabel* lblTSize = nullptr;
    QLabel* lblTType = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblDateTime = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblEvent = nullptr;
    QLabel* lblOFile = nullptr;
    QLabel* lblODateTime = nullptr;
    QLabel* lblOSize = nullptr;
    QLabel* lblOType = nullptr;

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildInfoPanel();
    // Reads a node's folders once (FillTreeChildren) or again (RefreshTreeChildren).
    void FillTreeChildren(QTreeWidgetItem* item);
    void RefreshTreeChildren(QTreeWidgetItem* item);
    // The folders below folder changed (every folder read so far when empty): the tree's
    // nodes and the path combo are read again, keeping the folder shown selected.
    void RefreshFolders(const std::string& folder);
    void SelectTreePath(const std::string& folder);
    void FillPathCombo(const std::string& folder);

    IBrowseHost& host_;
    std::unique_ptr<TTraining> preview_;
    QtChartRenderer* renderer_ = nullptr;
    FormPlacement bounds_{-1, -1, -1, -1};
    std::string columns_;
    TColor fontColor_ = 0;
    bool following_ = false;
    // The user's own choice of the preview, kept when a narrow panel switches it off.
    bool previewChoice_ = false;
    // The path combo's folder tree and the view that drops it down.
    QStandardItemModel* pathModel_ = nullptr;
    QTreeView* pathView_ = nullptr;
    // The information panel's widest: the window's room less the preview's share, never
    // narrower than its captions and texts need.
    void FitInfoPanel();
    // The folders' side wide enough for the path box to show the folder's whole path.
    void FitFoldersToPath();
    bool resizePending_ = false;  // a folder change being passed between tree, combo and list
};

}  // namespace pelm
