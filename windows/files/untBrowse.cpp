#include "windows/files/untBrowse.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <qcustomplot.h>
#include <set>
#include <sstream>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/filenames.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"
#include "ui/untMDIMain.h"
#include "ui/untPlacement.h"

namespace pelm {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

QString Decoded(const std::string& bytes) {
    return DecodeFileName(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The names of the folders directly in folder (with its trailing slash), in the order
// the user reads them.
std::vector<std::string> SubFolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            // One level at a time, on demand: a link that leads back up never loops.
            if (::stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Decoded(a).compare(Decoded(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

// The path combo: its drop-down, the folder tree, is as wide as its deepest caption (within
// reason) and opens with the folder shown in the middle, its sub-folders in sight below it.
class FolderTreeCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        auto* tree = static_cast<QTreeView*>(view());
        const int wanted = view()->sizeHintForColumn(0) + tree->verticalScrollBar()->sizeHint().width() +
                           2 * tree->frameWidth() + 4;
        tree->setMinimumWidth(std::min(std::max(width(), wanted), 420));
        QComboBox::showPopup();
        tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    }

protected:
    // A row number alone names no entry of a tree: the arrows and the wheel of the closed
    // combo would step through its top level only. The arrows drop the tree down instead.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
                    showPopup();
                    return;
                }
                break;
            default: break;
        }
        QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// The ticks the plot asks for where it has room (its own default).
constexpr int kPreviewTicks = 5;

QWidget* Frame(QWidget* window) {
    QWidget* sub = TMDIMain::SubWindowOf(window);
    return sub != nullptr ? sub : window;
}

QLabel* ValueLabel(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(60);
    // A date and time breaks at its blank where the column is narrow, instead of being cut.
    label->setWordWrap(true);
    return label;
}

// The information panel asks for its 600 pixels and gives them up only when the window
// is narrower.
class InfoPanel : public QWidget {
public:
    QSize sizeHint() const override { return {600, QWidget::sizeHint().height()}; }
};

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString OrDash(const std::string& text) { return text.empty() ? QStringLiteral("-") : Text(text); }

std::string FolderOfFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

const std::vector<std::pair<QString, QString>>& TfrmBrowse::FilterItems() {
    static const std::vector<std::pair<QString, QString>> items = [] {
        std::vector<std::pair<QString, QString>> result;
        const QStringList parts =
            Text(BuildOpenFilter(OpenKindsAll, true, true, true).filter).split(QLatin1Char('|'));
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) result.emplace_back(parts[i], parts[i + 1].toUpper());
        return result;
    }();
    return items;
}

TfrmBrowse::TfrmBrowse(TMDIMain* owner, IBrowseHost& host, QWidget* parent)
    : TMDIChild(owner, parent), host_(host), preview_(std::make_unique<TTraining>()) {
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Browse"));
    resize(802, 542);
    SetWidgetColor(this, host_.DialogColor());
    BuildControls();
}

TfrmBrowse::~TfrmBrowse() = default;

void TfrmBrowse::BuildControls() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splFolders = new QSplitter(Qt::Horizontal, this);
    splFolders->setOpaqueResize(true);
    splFolders->setChildrenCollapsible(false);
    layout->addWidget(splFolders);

    // Left: the path combo above the folder tree.
    pnlFolders = new QWidget(splFolders);
    pnlFolders->setMinimumWidth(150);
    auto* left = new QVBoxLayout(pnlFolders);
    left->setContentsMargins(4, 4, 4, 4);
    cmbPath = new FolderTreeCombo(pnlFolders);
    cmbPath->setEditable(true);
    cmbPath->setInsertPolicy(QComboBox::NoInsert);
    cmbPath->setToolTip(QStringLiteral("Folder shown"));
    // The drop-down is the folder tree: the folders from the root down to the one shown,
    // each with its sub-folders, indented by depth.
    pathModel_ = new QStandardItemModel(cmbPath);
    pathView_ = new QTreeView(cmbPath);
    pathView_->setHeaderHidden(true);
    pathView_->setRootIsDecorated(false);
    pathView_->setItemsExpandable(false);
    pathView_->setIndentation(12);
    pathView_->setUniformRowHeights(true);
    cmbPath->setModel(pathModel_);
    cmbPath->setView(pathView_);
    cmbPath->setMaxVisibleItems(12);
    left->addWidget(cmbPath);
    tvwFolders = new QTreeWidget(pnlFolders);
    tvwFolders->setHeaderHidden(true);
    tvwFolders->setIndentation(19);
    left->addWidget(tvwFolders);

    // Right: tool strip, the list, the folder line and the file information.
    auto* right = new QWidget(splFolders);
    right->setMinimumWidth(150);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    rightLayout->setSpacing(2);
    auto* strip = new QHBoxLayout;
    auto viewButton = [&](const QIcon& icon, const char* hint, int tag) {
        auto* button = new QToolButton(right);
        button->setIcon(icon);
        button->setToolTip(QString::fromLatin1(hint));
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        connect(button, &QToolButton::clicked, this, [this, tag] { bbtViewClick(tag); });
        strip->addWidget(button);
        return button;
    };
    bbtLarge = viewButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), "Show large icons", 0);
    // The style's page picture is a pale drawing that is not seen on a light ground: a
    // grid drawn in the text colour instead.
    bbtSmall = viewButton(ActionIcon(QStringLiteral("view-app-grid-symbolic")), "Show small icons", 1);
    bbtList = viewButton(style()->standardIcon(QStyle::SP_FileDialogListView), "Show listview", 2);
    bbtDetails = viewButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "Show filedetails", 3);
    fcbFilter = new QComboBox(right);
    fcbFilter->setToolTip(QStringLiteral("Filter files"));
    for (const auto& [caption, mask] : FilterItems()) fcbFilter->addItem(caption, mask);
    fcbFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fcbFilter->setMinimumContentsLength(22);
    strip->addWidget(fcbFilter, 1);
    btnOpen = new QPushButton(QStringLiteral("&Open"), right);
    btnOpen->setToolTip(QStringLiteral("Open selected file(s)"));
    btnOpen->setEnabled(false);
    strip->addWidget(btnOpen);
    lblSelection = new QLabel(right);
    lblSelection->setMinimumWidth(110);
    strip->addWidget(lblSelection);
    rightLayout->addLayout(strip);

    lvwFiles = new TKpFilelistView28(right);
    lvwFiles->SetParentDirEnabled(false);
    lvwFiles->SetParentDirCaption(QStringLiteral(" Parent"));
    rightLayout->addWidget(lvwFiles, 1);

    auto* pnlFolderinfo = new QWidget(right);
    pnlFolderinfo->setFixedHeight(20);
    auto* infoLine = new QHBoxLayout(pnlFolderinfo);
    infoLine->setContentsMargins(2, 0, 2, 0);
    lblFolderinfo = new QLabel(pnlFolderinfo);
    infoLine->addWidget(lblFolderinfo, 1);
    btbFileInfo = new QToolButton(pnlFolderinfo);
    btbFileInfo->setFixedSize(25, 14);
    btbFileInfo->setAutoRaise(true);
    infoLine->addWidget(btbFileInfo);
    rightLayout->addWidget(pnlFolderinfo);

    pnlFileinfo = new QWidget(right);
    pnlFileinfo->setFixedHeight(295);
    auto* fileinfo = new QHBoxLayout(pnlFileinfo);
    fileinfo->setContentsMargins(0, 0, 0, 0);
    pnlInfo = BuildInfoPanel();
    pnlInfo->setParent(pnlFileinfo);
    fileinfo->addWidget(pnlInfo);
    pnlPreview = new QWidget(pnlFileinfo);
    pnlPreview->setMinimumWidth(90);
    auto* previewLayout = new QVBoxLayout(pnlPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    Chart = new QCustomPlot(pnlPreview);
    Chart->setMinimumSize(24, 100);
    renderer_ = new QtChartRenderer(Chart, this);
    // Before every drawing, also one a resize asks for: ticks far enough apart to read.
    KeepTickLabelsApartOn(Chart->xAxis, kPreviewTicks, this);
    previewLayout->addWidget(Chart, 1);
    cbxPreview = new QCheckBox(QStringLiteral("Preview"), pnlPreview);
    cbxPreview->setFixedHeight(25);
    previewLayout->addWidget(cbxPreview);
    fileinfo->addWidget(pnlPreview, 1);
    pnlPreview->installEventFilter(this);
    pnlFileinfo->installEventFilter(this);
    pnlFileinfo->setVisible(false);
    rightLayout->addWidget(pnlFileinfo);

    splFolders->addWidget(pnlFolders);
    splFolders->addWidget(right);
    splFolders->setStretchFactor(1, 1);
    splFolders->setSizes({175, 627});

    // The tree's roots: the file system and the home folder.
    for (const std::string& root : {std::string("/"), FileNameToStd(QDir::homePath())}) {
        auto* item = new QTreeWidgetItem(tvwFolders, QStringList(root == "/" ? QStringLiteral("/") : Decoded(root)));
        item->setData(0, kPathRole, QByteArray::fromStdString(WithTrailingSlash(root)));
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }

    // Opening a node reads its folder again: folders made meanwhile appear.
    connect(tvwFolders, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { RefreshTreeChildren(item); });
    connect(tvwFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item == nullptr || following_) return;
        lvwFiles->SetDirectory(item->data(0, kPathRole).toByteArray().toStdString());
    });
    // The row alone does not name an entry of the tree: the drop-down's current entry does.
    connect(cmbPath, &QComboBox::activated, this, [this] {
        const QModelIndex chosen = pathView_->currentIndex();
        if (chosen.isValid()) lvwFiles->SetDirectory(chosen.data(kPathRole).toByteArray().toStdString());
    });
    connect(cmbPath->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const std::string folder = FileNameToStd(cmbPath->currentText().trimmed());
        lvwFiles->SetDirectory(folder);
        FillPathCombo(lvwFiles->Directory());
    });
    connect(fcbFilter, &QComboBox::currentIndexChanged, this, [this] { fcbFilterChange(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btbFileInfo, &QToolButton::clicked, this, [this] { btbFileInfoClick(); });
    // On the check, not the click: a key, a click or an accessibility tool may change it.
    connect(cbxPreview, &QCheckBox::toggled, this, [this] { cbxPreviewClick(); });

    lvwFiles->DirTreeCombo = cmbPath;
    lvwFiles->AcceptDroppedFiles(this);
    lvwFiles->OnDirChange = [this](const std::string& folder) { DirChanged(folder); };
    lvwFiles->OnItemChange = [this](const std::string& path) { UpdateFileInfo(path); };
    lvwFiles->OnSelectionChange = [this] { UpdateSelected(); };
    lvwFiles->OnFoldersChanged = [this](const std::string& folder) { RefreshFolders(folder); };
    lvwFiles->OnExecute = [this](const std::string& name, const std::string& folder) {
        return OpenSessionFile(WithTrailingSlash(folder) + name);
    };
    bbtDetails->setChecked(true);
    btbFileInfo->setToolTip(QStringLiteral("Show fileinfo"));
    btbFileInfo->setArrowType(Qt::UpArrow);
    UpdateSelected();
}

QWidget* TfrmBrowse::BuildInfoPanel() {
    auto* panel = new InfoPanel;
    // 600 wide where there is room; a narrower window takes the width from it, not from
    // the preview's check box.
    panel->setMaximumWidth(600);
    panel->setMinimumWidth(300);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 4, 0);
    auto group = [&](const char* caption, const char* hint) {
        auto* box = new QGroupBox(QString::fromLatin1(caption), panel);
        if (hint != nullptr) box->setToolTip(QString::fromLatin1(hint));
        auto* form = new QFormLayout(box);
        form->setContentsMargins(6, 4, 6, 4);
        form->setVerticalSpacing(3);
        return std::make_pair(box, form);
    };
    auto row = [&](QFormLayout* form, const char* caption, QLabel*& label) {
        label = ValueLabel(form->parentWidget());
        form->addRow(QString::fromLatin1(caption), label);
    };
    auto* leftColumn = new QVBoxLayout;
    auto [gbxTraining, training] = group("Training", "Session file information");
    row(training, "File", lblTFile);
    row(training, "Date / Time", lblTDateTime);
    row(training, "Size", lblTSize);
    row(training, "Type", lblTType);
    auto [gbxOFile, original] = group("Original file", "Original file information");
    row(original, "File", lblOFile);
    row(original, "Date / Time", lblODateTime);
    row(original, "Size", lblOSize);
    row(original, "Type", lblOType);
    leftColumn->addWidget(gbxTraining);
    leftColumn->addWidget(gbxOFile);
    auto [gbxRecording, recording] = group("Recording", nullptr);
    row(recording, "Title", lblTitle);
    row(recording, "Name", lblName);
    row(recording, "Description", lblDescription);
    row(recording, "Note", lblNote);
    row(recording, "Date / Time", lblDateTime);
    row(recording, "Type", lblType);
    row(recording, "Event", lblEvent);
    for (QLabel* label : {lblDescription, lblNote}) label->setWordWrap(true);
    columns->addLayout(leftColumn, 1);
    columns->addWidget(gbxRecording, 1);
    return panel;
}

void TfrmBrowse::FillTreeChildren(QTreeWidgetItem* item) {
    if (!item->data(0, kFilledRole).toBool()) RefreshTreeChildren(item);
}

void TfrmBrowse::RefreshTreeChildren(QTreeWidgetItem* item) {
    item->setData(0, kFilledRole, true);
    const std::string folder = item->data(0, kPathRole).toByteArray().toStdString();
    const std::vector<std::string> names = SubFolderNames(folder);
    // The folders still there keep their items (and what is opened below them); gone ones
    // go, new ones come in at their place. A removed current item moves the tree's
    // selection, which must not move the list.
    const bool wasFollowing = following_;
    following_ = true;
    const std::set<std::string> paths = [&] {
        std::set<std::string> result;
        for (const std::string& name : names) result.insert(folder + name + "/");
        return result;
    }();
    auto pathAt = [item](int i) { return item->child(i)->data(0, kPathRole).toByteArray().toStdString(); };
    int at = 0;
    for (const std::string& name : names) {
        const std::string path = folder + name + "/";
        while (at < item->childCount() && paths.count(pathAt(at)) == 0) delete item->takeChild(at);
        if (at < item->childCount() && pathAt(at) == path) {
            ++at;
            continue;
        }
        auto* child = new QTreeWidgetItem(QStringList(Decoded(name)));
        child->setData(0, kPathRole, QByteArray::fromStdString(path));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        item->insertChild(at++, child);
    }
    while (at < item->childCount()) delete item->takeChild(at);
    following_ = wasFollowing;
    item->setChildIndicatorPolicy(names.empty() ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                                : QTreeWidgetItem::ShowIndicator);
}

void TfrmBrowse::RefreshFolders(const std::string& folder) {
    // Every item read before (the same folder can lie below both roots), top down: the
    // items of folders that went are not visited.
    std::function<void(QTreeWidgetItem*)> refresh = [&](QTreeWidgetItem* item) {
        const bool filled = item->data(0, kFilledRole).toBool();
        if (filled && (folder.empty() || item->data(0, kPathRole).toByteArray().toStdString() == folder))
            RefreshTreeChildren(item);
        if (!filled) return;
        for (int c = 0; c < item->childCount(); ++c) refresh(item->child(c));
    };
    for (int i = 0; i < tvwFolders->topLevelItemCount(); ++i) refresh(tvwFolders->topLevelItem(i));
    following_ = true;
    const std::string shown = lvwFiles->Directory();
    FillPathCombo(shown);
    if (shown != TKpFilelistView28::kDrives) SelectTreePath(shown);
    following_ = false;
}

void TfrmBrowse::SelectTreePath(const std::string& folder) {
    // The deepest root the folder lies in, then one level at a time.
    QTreeWidgetItem* item = nullptr;
    std::size_t best = 0;
    for (int i = 0; i < tvwFolders->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tvwFolders->topLevelItem(i);
        const std::string path = root->data(0, kPathRole).toByteArray().toStdString();
        if (folder.compare(0, path.size(), path) == 0 && path.size() > best) {
            best = path.size();
            item = root;
        }
    }
    while (item != nullptr) {
        const std::string path = item->data(0, kPathRole).toByteArray().toStdString();
        if (path == folder) break;
        FillTreeChildren(item);
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < item->childCount() && next == nullptr; ++c) {
            const std::string child = item->child(c)->data(0, kPathRole).toByteArray().toStdString();
            if (folder.compare(0, child.size(), child) == 0) next = item->child(c);
        }
        if (next == nullptr) break;
        item->setExpanded(true);
        item = next;
    }
    if (item != nullptr) {
        tvwFolders->setCurrentItem(item);
        tvwFolders->scrollToItem(item);
    }
}

void TfrmBrowse::FillPathCombo(const std::string& folder) {
    const QSignalBlocker block(cmbPath);
    cmbPath->setRootModelIndex(QModelIndex());
    pathModel_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    auto entry = [&](const QString& caption, const std::string& path) {
        auto* item = new QStandardItem(folderIcon, caption);
        item->setData(QByteArray::fromStdString(path), kPathRole);
        item->setToolTip(Decoded(path));
        item->setEditable(false);
        return item;
    };
    auto* root = entry(QStringLiteral("/"), "/");
    pathModel_->appendRow(root);
    auto* drives = entry(QString::fromLatin1(TKpFilelistView28::kDrives), TKpFilelistView28::kDrives);
    drives->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    pathModel_->appendRow(drives);

    QStandardItem* shown = drives;
    if (folder != TKpFilelistView28::kDrives && !folder.empty() && folder.front() == '/') {
        // Down from the root, one level at a time: each folder on the way lists its
        // sub-folders, and the way goes on in the one that leads to the folder shown.
        shown = root;
        std::string path = "/";
        while (true) {
            QStandardItem* next = nullptr;
            for (const std::string& name : SubFolderNames(path)) {
                const std::string child = path + name + "/";
                auto* item = entry(Decoded(name), child);
                shown->appendRow(item);
                if (folder.compare(0, child.size(), child) == 0) next = item;
            }
            pathView_->setExpanded(shown->index(), true);
            if (next == nullptr || path == folder) break;
            shown = next;
            path = next->data(kPathRole).toByteArray().toStdString();
        }
    }
    // The combo's current entry is a row under a parent: set it there, then show the
    // whole tree again; the edit line names the folder in full.
    const QModelIndex current = shown->index();
    cmbPath->setRootModelIndex(current.parent());
    cmbPath->setCurrentIndex(current.row());
    cmbPath->setRootModelIndex(QModelIndex());
    pathView_->setCurrentIndex(current);
    cmbPath->setEditText(shown == drives ? QString::fromLatin1(TKpFilelistView28::kDrives) : Decoded(folder));
}

void TfrmBrowse::DirChanged(const std::string& folder) {
    setWindowTitle(QStringLiteral("Browse : %1").arg(Decoded(folder)));
    following_ = true;
    FillPathCombo(folder);
    if (folder != TKpFilelistView28::kDrives) SelectTreePath(folder);
    following_ = false;
    UpdateSelected();
}

void TfrmBrowse::LoadSettings(const std::string& iniFile, TWindowSizeMode placement, const std::string& folder) {
    std::error_code ec;
    IniFile ini;
    const bool loaded = !iniFile.empty() && std::filesystem::exists(iniFile, ec) && ini.load(iniFile);
    const std::string s = kSection;
    bounds_ = loaded ? GetFormPlacement(ini, s, FormPlacement{-1, -1, -1, -1}) : FormPlacement{-1, -1, -1, -1};
    columns_ = loaded ? ini.readString(s, "Columns", "") : std::string();
    std::string directory = loaded ? ini.readString(s, "Directory", "") : std::string();
    const int view = loaded ? ini.readInteger(s, "View", 3) : 3;
    const int filter = loaded ? ini.readInteger(s, "Filter", kDefaultFilter) : kDefaultFilter;
    const bool fileinfo = loaded && ini.readBool(s, "Fileinfo", false);
    const bool previewOn = loaded && ini.readBool(s, "Preview", false);
    if (!folder.empty()) directory = folder;
    if (directory.empty()) directory = FolderOfFile(iniFile.empty() ? GetIniFileName(0) : iniFile);
    if (directory.empty()) directory = FileNameToStd(QDir::homePath());

    QWidget* frame = Frame(this);
    switch (static_cast<int>(placement)) {
        case wsmByFile: SetFormPlacement(frame, bounds_); break;
        case wsmMaximized: if (Owner() != nullptr) Owner()->FillClientArea(frame); break;
        case wsmFull: frame->showMaximized(); break;
        default: break;
    }
    {
        // The filter first: the list is filled once, for the folder.
        const QSignalBlocker block(fcbFilter);
        fcbFilter->setCurrentIndex(filter >= 0 && filter < fcbFilter->count() ? filter : 0);
    }
    lvwFiles->SetMask(fcbFilter->currentData().toString());
    lvwFiles->SetDirectory(directory);
    lvwFiles->SetViewStyle(view);
    for (QToolButton* button : {bbtLarge, bbtSmall, bbtList, bbtDetails}) button->setChecked(false);
    std::array<QToolButton*, 4>{bbtLarge, bbtSmall, bbtList, bbtDetails}[static_cast<std::size_t>(lvwFiles->ViewStyle())]
        ->setChecked(true);
    // Widths in column order; the hidden columns stay 0 whatever the text says.
    std::istringstream widths(columns_);
    std::string entry;
    for (int column = 0; column < flcColumnCount && widths >> entry; ++column) {
        int width = 0;
        if (TryStrToInt(entry, width)) lvwFiles->SetColumnWidth(column, width);
    }
    pnlFileinfo->setVisible(!fileinfo);
    {
        // A hidden file info keeps the stored choice, which an unchecked box would overwrite.
        const QSignalBlocker block(cbxPreview);
        cbxPreview->setChecked(fileinfo && previewOn);
    }
    previewChoice_ = previewOn;
    fcbFilterChange();
    btbFileInfoClick();
    FitFoldersToPath();
}

void TfrmBrowse::FitFoldersToPath() {
    // The path box shows the folder's whole path, its icon and its arrow where the list
    // keeps the room its controls need.
    QStyleOptionComboBox option;
    option.initFrom(cmbPath);
    option.editable = true;
    option.iconSize = cmbPath->iconSize();
    const QFontMetrics metrics(cmbPath->font());
    const QSize text(metrics.horizontalAdvance(cmbPath->currentText()) + cmbPath->iconSize().width() + 4 +
                         2 * metrics.horizontalAdvance(QLatin1Char('x')),
                     metrics.height());
    const QMargins margins = pnlFolders->layout()->contentsMargins();
    const int wanted = cmbPath->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, cmbPath).width() +
                       margins.left() + margins.right();
    const QList<int> sizes = splFolders->sizes();
    if (sizes.size() != 2 || sizes[0] >= wanted) return;
    const int total = sizes[0] + sizes[1];
    // The list's side keeps what its controls need and, with the file information shown,
    // the information's captions and the preview's share.
    int right = splFolders->widget(1)->minimumSizeHint().width();
    if (!pnlFileinfo->isHidden()) {
        const QMargins around = splFolders->widget(1)->layout()->contentsMargins();
        right = std::max(right, pnlInfo->layout()->minimumSize().width() + PreviewShare() + around.left() +
                                    around.right());
    }
    const int most = total - right;
    const int width = std::min(wanted, most);
    if (width > sizes[0]) splFolders->setSizes({width, total - width});
}

void TfrmBrowse::SaveSettings(const std::string& iniFile) {
    bounds_ = GetFormPlacement(Frame(this));
    columns_.clear();
    for (int width : lvwFiles->ColumnWidths()) columns_ += std::to_string(width) + " ";
    if (iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const std::string s = kSection;
    ini.eraseSection(s);
    SetFormPlacement(ini, s, bounds_);
    ini.writeString(s, "Columns", columns_);
    ini.writeString(s, "Directory", lvwFiles->Directory());
    ini.writeInteger(s, "View", lvwFiles->ViewStyle());
    ini.writeInteger(s, "Filter", fcbFilter->currentIndex());
    ini.writeBool(s, "Fileinfo", !pnlFileinfo->isHidden());
    ini.writeBool(s, "Preview", previewChoice_);
    ini.updateFile();
}

bool TfrmBrowse::FormCloseQuery() {
    SaveSettings(GetIniFileName(1));
    return true;
}

void TfrmBrowse::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    setFont(font);
    fontColor_ = fontColor;
    SetWidgetColor(this, formColor, fontColor);
    QFont bold = font;
    bold.setBold(true);
    for (QLabel* label : {lblTFile, lblTDateTime, lblTSize, lblTType, lblTitle, lblName, lblDescription, lblNote,
                          lblDateTime, lblType, lblEvent, lblOFile, lblODateTime, lblOSize, lblOType})
        label->setFont(bold);
    for (QWidget* w : {static_cast<QWidget*>(cmbPath), static_cast<QWidget*>(tvwFolders),
                       static_cast<QWidget*>(lvwFiles->Details()), static_cast<QWidget*>(lvwFiles->Icons()),
                       static_cast<QWidget*>(fcbFilter)}) {
        SetListColors(w, listColor, fontColor);
        w->setFont(font);
    }
    renderer_->SetAxisFont(font);
    renderer_->SetColors(PaintColor(fontColor), PaintColor(formColor));
    UpdateFileInfo(lvwFiles->SelectedItem);
    UpdateSelected();
    update();
}

void TfrmBrowse::UpdateSelected() {
    const int selected = static_cast<int>(lvwFiles->Selection()->selectedRows().size());
    lblSelection->setText(QStringLiteral("%1 file(s) selected").arg(selected));
    // The count whole in the window's font, whatever size the user reads it at.
    lblSelection->setMinimumWidth(
        std::max(110, lblSelection->fontMetrics().horizontalAdvance(lblSelection->text()) + 2 * lblSelection->margin()));
    lblFolderinfo->setText(QStringLiteral("%1 file(s) found").arg(lvwFiles->Model()->rowCount()));
    btnOpen->setEnabled(selected > 0);
}

void TfrmBrowse::UpdateFileInfo(const std::string& fileName) {
    UpdateSelected();
    TTraining& training = *preview_;
    struct stat st {};
    const bool regular = !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    bool read = false;
    if (cbxPreview->isChecked() && regular) {
        read = ReadTrainingFile(fileName, training, false, [this](double fraction) { host_.ReadProgress(fraction); });
    } else {
        EmptyTraining(training);
        std::uint32_t version = 0;
        read = regular && ReadFileHeader(fileName, training.Header, version, false);
    }
    // What is no data file leaves everything zero.
    if (!read) training.Header = TVtgHeader{};
    const TVtgHeader& h = training.Header;
    training.Header.Color = fontColor_;
    // The header's own name stands for this file: its size is the listed file's.
    const std::string self = h.FileName.empty() ? std::string() : fileName;
    // The header keeps the name in Windows-1252: where it stands for this file, the
    // file's own name is shown.
    lblTFile->setText(FileNameToQString(FileNameOrDash(RealFileName(h.FileName, fileName))));
    lblTDateTime->setText(Text(FormatDateTimeOrDash(h.SaveTime)));
    lblTSize->setText(Text(FormatFileSizeText(self, h.DataSize)));
    lblTType->setText(Text(FormatFileKind(h.ContentType, h.FileType)));
    lblTitle->setText(OrDash(h.Title.str()));
    lblName->setText(OrDash(h.Name.str()));
    lblDescription->setText(OrDash(h.Description.str()));
    lblType->setText(OrDash(h.Type.str()));
    lblEvent->setText(OrDash(h.Event.str()));
    lblNote->setText(OrDash(h.Note.str()));
    lblDateTime->setText(Text(FormatDateTimeOrDash(h.Date)));
    lblOFile->setText(Text(FileNameOrDash(h.OrgFileName.str())));
    lblODateTime->setText(Text(FormatDateTimeOrDash(h.OrgDate)));
    lblOSize->setText(Text(FormatFileSizeText("", h.OrgSize)));
    lblOType->setText(Text(FormatFileKind(h.OrgContentType, h.OrgFileType)));
    FitInfoPanel();
    ShowPreview();
}

void TfrmBrowse::ShowPreview() {
    Chart->setVisible(cbxPreview->isChecked());
    ChartModel model;
    if (preview_->Strokes.size() > 1) {  // numbered from 1
        StrokeChartOptions options;
        options.xParam = 0;
        options.leftParam = 1;
        options.rightParam = 3;
        options.showLeft = true;
        // The right axis only where the plot keeps four numbers' width beside both axes.
        const PreviewMetrics m = MeasurePreview();
        options.showRight = pnlPreview->width() > 150 && pnlPreview->width() - 2 * m.axis >= 4 * m.number;
        options.useCatalogue = true;
        BuildStrokeChart(model, *preview_, options);
        model.bottom.title = GetStrokeParamLongCaption(0);
        model.left.title = GetStrokeParamLongCaption(1);
        model.right.title = GetStrokeParamLongCaption(3);
    }
    renderer_->Render(std::move(model));
}

bool TfrmBrowse::OpenSessionFile(const std::string& fileName) {
    TVtgHeader header{};
    std::uint32_t version = 0;
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!ReadFileHeader(fileName, header, version, false)) return false;
    if (header.ContentType == 0 && header.OrgContentType == 0) return false;
    host_.OpenTrainingFile(fileName);
    return true;
}

void TfrmBrowse::bbtViewClick(int tag) { lvwFiles->SetViewStyle(tag); }

void TfrmBrowse::fcbFilterChange() {
    const QString mask = fcbFilter->currentData().toString();
    if (mask != lvwFiles->Mask()) lvwFiles->SetMask(mask);
}

void TfrmBrowse::btnOpenClick() {
    for (const std::string& path : lvwFiles->SelectedPaths()) OpenSessionFile(path);
}

void TfrmBrowse::btbFileInfoClick() {
    pnlFileinfo->setVisible(pnlFileinfo->isHidden());
    lvwFiles->ActiveView()->setFocus();
    const bool shown = !pnlFileinfo->isHidden();
    btbFileInfo->setToolTip(shown ? QStringLiteral("Hide fileinfo") : QStringLiteral("Show fileinfo"));
    btbFileInfo->setArrowType(shown ? Qt::DownArrow : Qt::UpArrow);
    if (shown) UpdateFileInfo(lvwFiles->SelectedItem);
}

void TfrmBrowse::cbxPreviewClick() {
    previewChoice_ = cbxPreview->isChecked();
    UpdateFileInfo(lvwFiles->SelectedItem);
}

void TfrmBrowse::pnlPreviewResize() {
    if (pnlPreview->width() < 100) {
        // Too narrow to show: the user's choice stays for when it is wide enough again.
        const QSignalBlocker block(cbxPreview);
        cbxPreview->setChecked(false);
    }
    cbxPreview->setEnabled(pnlPreview->width() > 100);
    UpdateFileInfo(lvwFiles->SelectedItem);
}

void TfrmBrowse::FitInfoPanel() {
    // Never below what its captions need in the present font and texts: the preview's
    // ticks thin out where it gets less than its share.
    for (QLayout* layout : pnlInfo->findChildren<QLayout*>()) layout->invalidate();
    const int least = std::max(pnlInfo->minimumWidth(), pnlInfo->layout()->minimumSize().width());
    const int most = std::clamp(pnlFileinfo->width() - PreviewShare(), least, std::max(least, 600));
    if (pnlInfo->maximumWidth() != most) pnlInfo->setMaximumWidth(most);
}

TfrmBrowse::PreviewMetrics TfrmBrowse::MeasurePreview() const {
    PreviewMetrics m;
    m.number = QFontMetrics(Chart->xAxis->tickLabelFont()).horizontalAdvance(QStringLiteral("0000"));
    // An axis: its numbers, its turned title and the gaps around them.
    m.axis = m.number + QFontMetrics(Chart->yAxis->labelFont()).height() + 16;
    return m;
}

int TfrmBrowse::PreviewShare() const {
    const PreviewMetrics m = MeasurePreview();
    return 2 * m.axis + 5 * m.number;
}

bool TfrmBrowse::eventFilter(QObject* watched, QEvent* event) {
    // The header labels give up width before the preview falls under its threshold.
    if (watched == pnlFileinfo && event->type() == QEvent::Resize) FitInfoPanel();
    // Only a panel on the screen has its real width: a hidden one keeps the preview as loaded.
    // Once laid out: the first size a panel gets on showing is not yet its own.
    if (watched == pnlPreview && pnlPreview->isVisible() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show) && !resizePending_) {
        resizePending_ = true;
        QMetaObject::invokeMethod(
            this, [this] {
                resizePending_ = false;
                if (pnlPreview->isVisible()) pnlPreviewResize();
            },
            Qt::QueuedConnection);
    }
    return TMDIChild::eventFilter(watched, event);
}

}  // namespace pelm
