/*
 * Implements a file list widget. TFileListModel holds rows of FileListRow texts, shown by two
 * views kept in a stack: a details tree and an icon or list view. Both views share one selection
 * model, so the selection and current row carry over when the view style changes. UpdateFileList
 * fills the model either from a folder, sorted by name, or, for the kDrives name, from the mounted
 * volumes; it then sets columns, sort arrow and current row again. File actions come from the
 * popup menu or from keys that eventFilter routes through TKpFileListShortCuts; each one refills
 * the list and reports through the On... callbacks.
 */
#include "windows/files/TKpFilelistView28.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QStyleOptionHeader>
#include <QStorageInfo>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/untFiles.h"
#include "core/untHost.h"
#include "ui/file_urls.h"
#include "ui/filenames.h"
#include "windows/files/file_operations.h"

namespace pelm {

namespace {

// Drive listings have five columns of their own, apart from the file columns.
constexpr int kDriveColumns = 5;
// How GNOME's and KDE's file managers mark files put on the clipboard by a cut.
constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kKdeCutSelection = "application/x-kde-cutselection";
// Captions and default widths of the drive columns, index for index. Columns 2 and 3 hold the
// sizes and are right-aligned.
const char* const kDriveCaptions[kDriveColumns] = {"Name", "Type", "Disk Size", "Free Space", "Attr"};
constexpr int kDriveWidths[kDriveColumns] = {160, 110, 90, 90, 40};

// Turns a path's bytes into a QString with the program's file name decoding, for messages and
// QStorageInfo.
QString Decoded(const std::string& bytes) {
    return DecodeFileName(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// "###,###,### Mb" of a byte count ("0 Mb" below 1 Mb).
QString MbText(qint64 bytes) {
    // Divides by 1024 and then by 1000. For example, 5,242,880,000 bytes gives 5,120,000, then
    // 5120, shown as "5,120 Mb".
    const qint64 mb = bytes / 1024 / 1000;
    if (mb < 1) return QStringLiteral("0 Mb");
    QString digits = QString::number(mb);
    // Inserts a comma every three digits from the right. "1234567" takes one at 4 and then at 1,
    // giving "1,234,567"; three digits or fewer take none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits + QStringLiteral(" Mb");
}

// Gives one folder row per mounted volume that is valid and ready. The row's path is the root with
// a trailing slash, so opening it lists that root.
std::vector<FileListRow> DriveRows() {
    std::vector<FileListRow> rows;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        FileListRow row;
        row.isFolder = true;
        row.path = WithTrailingSlash(FileNameToStd(volume.rootPath()));
        const QString name = volume.displayName();
        // The display name is added in brackets only when it differs from the root path, e.g.
        // "/mnt/data (Data)".
        row.texts[0] = volume.rootPath() == name ? name : QStringLiteral("%1 (%2)").arg(volume.rootPath(), name);
        row.texts[1] = QString::fromUtf8(volume.fileSystemType());
        row.texts[2] = MbText(volume.bytesTotal());
        row.texts[3] = MbText(volume.bytesAvailable());
        row.texts[4] = volume.isReadOnly() ? QStringLiteral("R") : QString();
        // The kind column marks the row as a drive.
        row.texts[flcKind] = QStringLiteral("drv");
        rows.push_back(std::move(row));
    }
    return rows;
}

// Qt's header draws a descending sort as an upward arrow (its "SortUp") and an ascending
// one as a downward arrow. The list points the arrow the way the sort runs: down for a
// descending sort, up for an ascending one.
class SortArrowHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    // Only the drawn arrow is swapped; the sort order stored in the header stays as
    // ApplySortIndicator set it.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (option->sortIndicator == QStyleOptionHeader::SortUp) {
            option->sortIndicator = QStyleOptionHeader::SortDown;
        } else if (option->sortIndicator == QStyleOptionHeader::SortDown) {
            option->sortIndicator = QStyleOptionHeader::SortUp;
        }
    }
};

}  // namespace

// ---- The key bindings ----------------------------------------------------------------

TKpFileListShortCuts::TKpFileListShortCuts() {
    using A = TKpListViewAction;
    // Each action is given its default key, and all actions start enabled.
    const std::pair<A, QKeySequence> defaults[] = {
        {A::Copy, QKeySequence(Qt::CTRL | Qt::Key_C)},   {A::Paste, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {A::Cut, QKeySequence(Qt::CTRL | Qt::Key_X)},    {A::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {A::View, QKeySequence(Qt::CTRL | Qt::Key_F)},   {A::NewFolder, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {A::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)}, {A::Delete, QKeySequence(Qt::Key_Delete)},
        {A::Back, QKeySequence(Qt::Key_Backspace)},      {A::Rename, QKeySequence(Qt::Key_F2)},
        {A::FindFile, QKeySequence(Qt::Key_F3)},         {A::Refresh, QKeySequence(Qt::Key_F5)},
    };
    for (const auto& [action, key] : defaults) Key(action) = key;
    enabled.fill(true);
}

// Returns the first enabled action, in enum order, whose binding is exactly one key combination
// equal to the press. Bindings of several keys never match.
std::optional<TKpListViewAction> TKpFileListShortCuts::ActionOf(const QKeyEvent& key) const {
    // The keypad's Enter or Del is the same key to the user.
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeyCombination pressed(mods, static_cast<Qt::Key>(key.key()));
    for (int i = 0; i < kListViewActionCount; ++i) {
        const auto action = static_cast<TKpListViewAction>(i);
        // Finding files has no desktop service to hand the folder to: its key stays the
        // window's.
        if (action == TKpListViewAction::FindFile || !Enabled(action)) continue;
        const QKeySequence& bound = Key(action);
        if (bound.count() == 1 && bound[0] == pressed) return action;
    }
    return std::nullopt;
}

// ---- The model ------------------------------------------------------------------------

TFileListModel::TFileListModel(QObject* parent) : QAbstractTableModel(parent) {
    // The icons are fetched once from the platform provider and shared by all rows.
    QFileIconProvider icons;
    folderIcon_ = icons.icon(QFileIconProvider::Folder);
    fileIcon_ = icons.icon(QFileIconProvider::File);
    driveIcon_ = icons.icon(QFileIconProvider::Drive);
}

// A flat table: only the invisible root has rows or columns.
int TFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return drives_ ? kDriveColumns : flcColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    // A row index past the end gives no data.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FileListRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
            // A tooltip appears on the name column only, with the shown text.
            if (role == Qt::ToolTipRole && index.column() != 0) return {};
            return row.texts[static_cast<std::size_t>(index.column())];
        case Qt::DecorationRole:
            if (index.column() != 0) return {};
            // In drives mode every row shows the drive icon. Otherwise folder rows show the folder
            // icon and the rest the file icon.
            if (drives_) return driveIcon_;
            return row.isFolder ? folderIcon_ : fileIcon_;
        case Qt::TextAlignmentRole: {
            // Drives right-align their two size columns; file columns take their alignment from
            // FileListColumn.
            const bool right = drives_ ? (index.column() == 2 || index.column() == 3)
                                       : FileListColumn(index.column()).alignRight;
            return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
        }
        default:
            return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal captions exist, taken from the drive or the file table according to the
    // current mode.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(drives_ ? kDriveCaptions[section] : FileListColumn(section).caption);
    }
    if (role == Qt::TextAlignmentRole) {
        const bool right = drives_ ? (section == 2 || section == 3) : FileListColumn(section).alignRight;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

// Only the name cell of a file or folder row is editable, never in drives mode and never on the
// parent entry. With edit triggers off, an edit starts only through edit().
Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0 && !drives_ &&
        !rows_[static_cast<std::size_t>(index.row())].isParent) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TFileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0) return false;
    // The rename refills the list; the edit itself changes nothing shown.
    if (OnRename) OnRename(index.row(), value.toString());
    // Returns false so the view keeps the old text; RenameRow queues the refill that shows the new
    // name.
    return false;
}

// A full reset: the views lose their current index. UpdateFileList and ResortKeepingSelection set
// it again afterwards.
void TFileListModel::SetRows(std::vector<FileListRow> rows, bool drives) {
    beginResetModel();
    rows_ = std::move(rows);
    drives_ = drives;
    endResetModel();
}

// ---- The view -------------------------------------------------------------------------

TKpFilelistView28::TKpFilelistView28(QWidget* parent) : QWidget(parent) {
    // The model hands each committed name edit to RenameRow, which renames on disk.
    model_ = new TFileListModel(this);
    model_->OnRename = [this](int row, const QString& name) { RenameRow(row, name); };
    stack_ = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    details_ = new QTreeView(stack_);
    details_->setObjectName(QStringLiteral("FileListDetails"));
    // The details view takes the header that flips the drawn sort arrow.
    details_->setHeader(new SortArrowHeader(Qt::Horizontal, details_));
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setUniformRowHeights(true);
    details_->setAllColumnsShowFocus(true);
    details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without edit triggers, a name is edited only through Rename or after New Folder.
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns keep the widths BuildColumns sets. A header click sorts through ColumnClick, not
    // through the view's own sorting.
    details_->header()->setStretchLastSection(false);
    details_->header()->setSectionsMovable(false);
    details_->header()->setSortIndicatorShown(true);
    details_->header()->setSectionsClickable(true);
    connect(details_->header(), &QHeaderView::sectionClicked, this, [this](int column) { ColumnClick(column); });

    icons_ = new QListView(stack_);
    icons_->setObjectName(QStringLiteral("FileListIcons"));
    icons_->setModel(model_);
    // Both views share the details view's selection model, so Selection() serves either one and a
    // style switch keeps the selection.
    icons_->setSelectionModel(details_->selectionModel());
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setUniformItemSizes(true);

    stack_->addWidget(icons_);
    stack_->addWidget(details_);
    stack_->setCurrentWidget(details_);

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
        // Each view and its viewport are filtered. Keys reaching the viewport come from an open
        // caption editor and are treated apart from keys sent to the view itself.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            const int r = CurrentRow();
            // A double click opens the item only when DblClickToOpen is set. On the parent entry
            // it always goes up a level.
            if (ShortCuts.DblClickToOpen || (r >= 0 && model_->Rows()[static_cast<std::size_t>(r)].isParent)) OpenItem();
        });
        connect(view, &QAbstractItemView::clicked, this, [this] { ClickHandling(); });
        // One popup serves both views and opens at the click point in screen coordinates. popup_
        // is created further down; the lambda reads it only when the menu is asked for.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { popup_->popup(view->viewport()->mapToGlobal(at)); });
    }
    // Selection changes in either view reach OnSelectionChange through the shared model.
    connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelectionChange) OnSelectionChange();
    });

    popup_ = new QMenu(this);
    // Adds a menu entry wired to a slot and records it under its action, so that ApplyShortCuts
    // can show the bound key next to it.
    auto add = [this](const char* caption, std::optional<TKpListViewAction> bound, void (TKpFilelistView28::*slot)()) {
        QAction* action = popup_->addAction(QString::fromLatin1(caption));
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this, slot);
        if (bound) menuActions_[static_cast<std::size_t>(*bound)] = action;
        return action;
    };
    using A = TKpListViewAction;
    add("&Open", A::Open, &TKpFilelistView28::OpenItem);
    add("&View", A::View, &TKpFilelistView28::ViewExecute);
    popup_->addSeparator();
    add("Cu&t", A::Cut, &TKpFilelistView28::CutExecute);
    add("&Copy", A::Copy, &TKpFilelistView28::CopyExecute);
    add("&Paste", A::Paste, &TKpFilelistView28::PasteExecute);
    popup_->addSeparator();
    add("&Delete", A::Delete, &TKpFilelistView28::DeleteExecute);
    // Permanent delete has no action slot. Its Shift+Del key is set on the entry itself and
    // handled in ActionKey.
    add("Delete &permanently", std::nullopt, &TKpFilelistView28::DeletePermanentlyExecute)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    add("&Rename", A::Rename, &TKpFilelistView28::RenameExecute);
    popup_->addSeparator();
    add("&New Folder...", A::NewFolder, &TKpFilelistView28::NewFolderExecute);
    add("Select &all", A::SelectAll, &TKpFilelistView28::SelectAllExecute);
    add("Re&fresh", A::Refresh, &TKpFilelistView28::RefreshExecute);
    BuildShellMenus();
    // Keys are applied once every entry exists.
    ApplyShortCuts();

    BuildColumns();
}

TKpFilelistView28::~TKpFilelistView28() = default;

// Drives get their fixed widths on every call. For file columns, the path, kind and file-time
// columns are hidden on every call, but widths are set only while columnsBuilt_ is false. Widths
// the user resized therefore survive refills of another folder.
void TKpFilelistView28::BuildColumns() {
    QHeaderView* header = details_->header();
    if (model_->Drives()) {
        for (int c = 0; c < kDriveColumns; ++c) details_->setColumnWidth(c, kDriveWidths[c]);
        return;
    }
    // The default widths, widened where this font's caption or date would be cut.
    const QFontMetrics metrics(header->font());
    // Twelve pixels of margin beyond the date text's width in the header font.
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("28/12/2026 12:59 PM")) + 12;
    // The header dates take the default format, seconds included: 28 December 2026 23:59:59.
    const int headerDateWidth =
        metrics.horizontalAdvance(QString::fromStdString(FormatDateTimeOrDash(46384.99998))) + 12;
    for (int c = 0; c < flcColumnCount; ++c) {
        const bool hidden = c == flcPath || c == flcKind || c == flcFileTime;
        header->setSectionHidden(c, hidden);
        if (hidden || columnsBuilt_) continue;
        // Takes the wider of the default width and the caption text plus 24 pixels.
        int width = std::max(FileListColumn(c).width,
                             metrics.horizontalAdvance(QString::fromLatin1(FileListColumn(c).caption)) + 24);
        if (c == flcModified) width = std::max(width, dateWidth);
        if (c == flcTrainingDateTime || c == flcRecordingDateTime || c == flcOriginalDateTime)
            width = std::max(width, headerDateWidth);
        details_->setColumnWidth(c, width);
    }
    columnsBuilt_ = true;
}

// Gives one width per file column. Hidden columns give 0; while drives are shown the defaults are
// given, since the header then holds drive columns; otherwise the header's sizes.
std::vector<int> TKpFilelistView28::ColumnWidths() const {
    std::vector<int> widths;
    for (int c = 0; c < flcColumnCount; ++c) {
        const bool hidden = c == flcPath || c == flcKind || c == flcFileTime;
        widths.push_back(hidden || model_->Drives() ? (hidden ? 0 : FileListColumn(c).width)
                                                    : details_->header()->sectionSize(c));
    }
    return widths;
}

// Hidden columns and indices out of range are ignored, and a width of zero or less leaves the
// column unchanged.
void TKpFilelistView28::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= flcColumnCount || column == flcPath || column == flcKind || column == flcFileTime)
        return;
    if (width > 0) details_->setColumnWidth(column, width);
}

// kDrives is matched without regard to case and stored in its own spelling. A real folder is
// stored with a trailing slash, so "/home/a" and "/home/a/" are the same folder and a second call
// does nothing. OnDirChange fires only on an actual change, after the refill.
void TKpFilelistView28::SetDirectory(const std::string& folder) {
    if (QString::fromLatin1(folder.c_str()).compare(QLatin1String(kDrives), Qt::CaseInsensitive) == 0) {
        if (directory_ == kDrives) return;
        directory_ = kDrives;
        UpdateFileList();
        if (OnDirChange) OnDirChange(directory_);
        return;
    }
    struct stat st {};
    // An empty or missing path, or one that isn't a directory, is ignored without a message.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    const std::string dir = WithTrailingSlash(folder);
    if (dir == directory_) return;
    directory_ = dir;
    UpdateFileList();
    if (OnDirChange) OnDirChange(directory_);
}

// The mask and the folder setting refill the list at once. The parent entry, caption, extension
// and size settings below take effect only at the next refill.
void TKpFilelistView28::SetMask(const QString& mask) {
    options_.mask = mask;
    UpdateFileList();
}

void TKpFilelistView28::SetShowFolders(bool show) {
    options_.showFolders = show;
    UpdateFileList();
}

void TKpFilelistView28::SetParentDirEnabled(bool enabled) { options_.parentEnabled = enabled; }

// The caption is stored with one leading space. It is replaced only when it differs from the
// current one, ignoring case and surrounding spaces.
void TKpFilelistView28::SetParentDirCaption(const QString& caption) {
    const QString trimmed = caption.trimmed();
    if (trimmed.compare(options_.parentCaption.trimmed(), Qt::CaseInsensitive) != 0)
        options_.parentCaption = QLatin1Char(' ') + trimmed;
}

void TKpFilelistView28::SetHideFileExt(bool hide) { options_.hideFileExt = hide; }
void TKpFilelistView28::SetFileSize(TFileSizeUnit unit) { options_.sizeUnit = unit; }

void TKpFilelistView28::UpdateFileList() {
    // A wait cursor shows while the rows are read.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<FileListRow> rows;
    const bool drives = directory_ == kDrives;
    if (drives) {
        rows = DriveRows();
    } else {
        ListFolder(directory_, options_, rows);
        // A refill is in Name order, ascending.
        sortColumn_ = flcName;
        descending_ = false;
        SortFileList(rows, sortColumn_, descending_, options_.sizeUnit);
    }
    const bool wasDrives = model_->Drives();
    if (drives) columnsBuilt_ = false;  // the file columns come back with their defaults
    model_->SetRows(std::move(rows), drives);
    // Columns are rebuilt for every drives listing and on each switch between drives and files; a
    // refill from folder to folder keeps the widths.
    if (wasDrives != drives || drives) BuildColumns();
    // The popup is off for drives, where no file action applies.
    popup_->setEnabled(!drives);
    ApplySortIndicator();
    // With no current index, as after the reset, the first row becomes current without being
    // selected.
    if (model_->rowCount() > 0 && !Selection()->currentIndex().isValid())
        Selection()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    QGuiApplication::restoreOverrideCursor();
    // OnSelectionChange runs even with nothing selected, so listeners learn of every refill.
    if (OnSelectionChange) OnSelectionChange();
}

void TKpFilelistView28::ApplySortIndicator() {
    QHeaderView* header = details_->header();
    // The arrow is hidden for drives, whose rows are never sorted.
    header->setSortIndicatorShown(!model_->Drives());
    header->setSortIndicator(sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Clicking the sort column reverses the direction, and a new column starts descending. In drives
// mode, or for a column outside the file columns, ApplySortIndicator only puts the arrow back to
// the list's real order.
void TKpFilelistView28::ColumnClick(int column) {
    if (model_->Drives() || column < 0 || column >= flcColumnCount) {
        ApplySortIndicator();
        return;
    }
    if (column == sortColumn_) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
        descending_ = true;
    }
    ResortKeepingSelection();
}

// Remembers the selected and current rows by path and sorts the rows in place.
// layoutAboutToBeChanged is emitted before the rows move and Sorted() is called after. The rows
// with the remembered paths are then selected and made current again, wherever they have landed.
void TKpFilelistView28::ResortKeepingSelection() {
    const std::vector<std::string> selected = SelectedPaths();
    const int current = CurrentRow();
    const std::string currentPath =
        current >= 0 ? model_->Rows()[static_cast<std::size_t>(current)].path : std::string();
    emit model_->layoutAboutToBeChanged();
    SortFileList(model_->MutableRows(), sortColumn_, descending_, options_.sizeUnit);
    model_->Sorted();
    Selection()->clearSelection();
    for (int r = 0; r < model_->rowCount(); ++r) {
        const std::string& path = model_->Rows()[static_cast<std::size_t>(r)].path;
        if (std::find(selected.begin(), selected.end(), path) != selected.end())
            Selection()->select(model_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (path == currentPath) Selection()->setCurrentIndex(model_->index(r, 0), QItemSelectionModel::NoUpdate);
    }
    ApplySortIndicator();
}

// Styles are clamped to 0 through 3, so 5 becomes 3, the details view. 0 shows large icons in a 96
// by 64 grid, 1 small icons left to right, and 2 small icons in columns running top to bottom.
void TKpFilelistView28::SetViewStyle(int style) {
    viewStyle_ = std::clamp(style, 0, 3);
    if (viewStyle_ == 3) {
        stack_->setCurrentWidget(details_);
        return;
    }
    const int iconSize = viewStyle_ == 0 ? 32 : 16;
    icons_->setIconSize(QSize(iconSize, iconSize));
    icons_->setViewMode(viewStyle_ == 0 ? QListView::IconMode : QListView::ListMode);
    icons_->setFlow(viewStyle_ == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setGridSize(viewStyle_ == 0 ? QSize(96, 64) : QSize());
    stack_->setCurrentWidget(icons_);
}

QWidget* TKpFilelistView28::ActiveView() const { return stack_->currentWidget(); }
QItemSelectionModel* TKpFilelistView28::Selection() const { return details_->selectionModel(); }

int TKpFilelistView28::CurrentRow() const {
    const QModelIndex current = Selection()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Paths of the selected rows in row order, without the parent entry. The result is empty when only
// the parent entry is selected.
std::vector<std::string> TKpFilelistView28::SelectedPaths() const {
    std::vector<int> rows;
    for (const QModelIndex& index : Selection()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> paths;
    for (int r : rows) {
        const FileListRow& row = model_->Rows()[static_cast<std::size_t>(r)];
        if (!row.isParent) paths.push_back(row.path);
    }
    return paths;
}

// Makes the first row with exactly this path current and the only selection, and scrolls the
// details view to it. Returns false when no row has that path.
bool TKpFilelistView28::SelectPath(const std::string& path) {
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->Rows()[static_cast<std::size_t>(r)].path != path) continue;
        const QModelIndex index = model_->index(r, 0);
        Selection()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        details_->scrollTo(index);
        return true;
    }
    return false;
}

// With nothing selected, the count is every row in the list.
int TKpFilelistView28::SelectedNumber() const {
    const int selected = static_cast<int>(Selection()->selectedRows().size());
    return selected > 0 ? selected : model_->rowCount();
}

// Adds up the sizes of selected rows that aren't folders; with nothing selected it is 0.
std::int64_t TKpFilelistView28::SelectedSize() const {
    std::int64_t total = 0;
    for (const QModelIndex& index : Selection()->selectedRows()) {
        const FileListRow& row = model_->Rows()[static_cast<std::size_t>(index.row())];
        if (!row.isFolder) total += row.size;
    }
    return total;
}

// Free space on the current folder's volume, in units of 1024 bytes. It is 0 in drives mode or
// when the volume can't be read.
std::int64_t TKpFilelistView28::DriveFreeSpace() const {
    if (directory_ == kDrives) return 0;
    const QStorageInfo volume(Decoded(directory_));
    return volume.isValid() ? volume.bytesAvailable() / 1024 : 0;
}

// SelectedItem changes only when there is a current row, but OnSelectionChange fires either way.
void TKpFilelistView28::ClickHandling() {
    const int row = CurrentRow();
    if (row >= 0) {
        SelectedItem = model_->Rows()[static_cast<std::size_t>(row)].path;
        if (OnItemChange) OnItemChange(SelectedItem);
    }
    if (OnSelectionChange) OnSelectionChange();
}

// From the root "/" the list goes to the drives listing; elsewhere it goes to the parent folder.
void TKpFilelistView28::OneLevelUp() {
    if (directory_ == kDrives) return;
    const std::string left = directory_;
    if (directory_ == "/") {
        SetDirectory(kDrives);
    } else {
        SetDirectory(ParentFolderOf(directory_));
    }
    // The folder that was left is selected and clicked.
    std::string leftPath = left;
    while (leftPath.size() > 1 && leftPath.back() == '/') leftPath.pop_back();
    // The row left behind may be listed with or without a trailing slash, so both forms are tried.
    // Leaving "/home/a/" tries "/home/a" and then "/home/a/"; leaving "/" finds the root's drive
    // row "/".
    if (SelectPath(leftPath) || SelectPath(WithTrailingSlash(leftPath))) ClickHandling();
}

void TKpFilelistView28::OpenItem() {
    const int r = CurrentRow();
    if (r < 0) return;
    // The row is copied, since SetDirectory and OneLevelUp replace the model's rows.
    const FileListRow row = model_->Rows()[static_cast<std::size_t>(r)];
    if (row.isParent) {
        OneLevelUp();
        return;
    }
    if (row.isFolder) {
        SetDirectory(row.path);
        return;
    }
    const std::string folder = directory_;
    // OnExecute may take the file with the current folder. When it returns true, nothing else
    // happens.
    if (OnExecute && OnExecute(row.name, folder)) return;
    // The desktop's handler of the file's type; no program or shell text of our own.
    if (!QDesktopServices::openUrl(FileUrlOf(row.path))) {
        Host().showError("Cannot open \"" + Decoded(row.path).toStdString() + "\"");
    }
}

// Works on files only: folders, the parent entry and drives are ignored.
void TKpFilelistView28::ViewExecute() {
    const int r = CurrentRow();
    if (r < 0 || model_->Drives()) return;
    const FileListRow& row = model_->Rows()[static_cast<std::size_t>(r)];
    if (row.isParent || row.isFolder) return;
    if (!QDesktopServices::openUrl(FileUrlOf(row.path))) {
        Host().showError("Cannot view \"" + Decoded(row.path).toStdString() + "\"");
    }
}

void TKpFilelistView28::PutOnClipboard(bool move) {
    // The internal list is set even when it is empty, so a later paste falls back to the system
    // clipboard.
    ClipboardFiles = SelectedPaths();
    ClipboardMove = move;
    if (ClipboardFiles.empty()) return;
    // The addresses a drag carries, and the marks by which file managers tell a cut.
    QMimeData* mime = SelectedFilesData();
    // The GNOME mark is "cut" or "copy", followed by one encoded URL per line.
    QByteArray gnome = move ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QUrl& url : mime->urls()) gnome += '\n' + url.toEncoded();
    mime->setData(QString::fromLatin1(kGnomeCopiedFiles), gnome);
    // The KDE mark is added only for a cut.
    if (move) mime->setData(QString::fromLatin1(kKdeCutSelection), QByteArrayLiteral("1"));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TKpFilelistView28::CopyExecute() { PutOnClipboard(false); }
void TKpFilelistView28::CutExecute() { PutOnClipboard(true); }

void TKpFilelistView28::PasteExecute() {
    if (model_->Drives()) return;
    // Files this list placed on the clipboard come first. Otherwise the system clipboard's URLs
    // become local paths, moved when either desktop's mark says cut.
    if (ClipboardFiles.empty()) {
        // Files copied by another program.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (mime != nullptr && mime->hasUrls()) {
            ClipboardFiles = LocalPaths(mime->urls());
            ClipboardMove = mime->data(QString::fromLatin1(kGnomeCopiedFiles)).startsWith("cut") ||
                            mime->data(QString::fromLatin1(kKdeCutSelection)) == "1";
        }
    }
    if (ClipboardFiles.empty()) {
        Host().showWarning("No file(s) selected");
        return;
    }
    const FileOperationResult result = PasteFiles(ClipboardFiles, directory_, ClipboardMove);
    // Cleared after each paste, so cut files are not moved twice and the next paste reads the
    // system clipboard.
    ClipboardFiles.clear();
    // The first pasted path is selected after the refill; when none was pasted, no row is chosen
    // by path.
    RefillKeeping(result.done.empty() ? std::string() : result.done.front());
    if (OnFoldersChanged) OnFoldersChanged(directory_);
    ShowErrors(result.errors);
}

void TKpFilelistView28::DeleteExecute() {
    if (model_->Drives()) return;
    const std::vector<std::string> paths = SelectedPaths();
    if (paths.empty()) return;
    // Moves the selected files to the trash instead of deleting them. The internal clipboard is
    // cleared because its paths may now be gone.
    const FileOperationResult result = MoveToTrash(paths);
    ClipboardFiles.clear();
    RefillKeeping({});
    if (OnFoldersChanged) OnFoldersChanged(directory_);
    ShowErrors(result.errors);
}

void TKpFilelistView28::DeletePermanentlyExecute() {
    if (model_->Drives()) return;
    std::vector<std::string> confirmed;
    for (const std::string& path : SelectedPaths()) {
        struct stat st {};
        // Stops at the first selected folder. lstat does not follow links, so a link to a folder
        // doesn't stop the loop.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
        const std::string caption = Decoded(PathName(path)).toStdString();
        // Each file is confirmed on its own, and declined files are skipped.
        if (Host().confirm("Are you sure you want to permanently delete file\r  \"" + caption + "\"?"))
            confirmed.push_back(path);
    }
    const FileOperationResult result = DeleteFilesNow(confirmed);
    RefillKeeping({});
    ShowErrors(result.errors);
}

void TKpFilelistView28::RenameExecute() {
    const int r = CurrentRow();
    if (r < 0 || model_->Drives()) return;
    const FileListRow& row = model_->Rows()[static_cast<std::size_t>(r)];
    if (row.isParent) return;
    // Refuses when the whole list is read-only or the row's Attr text is "R".
    if (ReadOnly || row.texts[flcAttr] == QLatin1String("R")) {
        Host().showWarning("It's ReadOnly");
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(ActiveView());
    // The edit opens in the visible view and is committed through the model's setData, which calls
    // RenameRow.
    view->edit(model_->index(r, 0));
}

void TKpFilelistView28::RenameRow(int r, const QString& name) {
    if (r < 0 || r >= model_->rowCount()) return;
    const FileListRow row = model_->Rows()[static_cast<std::size_t>(r)];
    // An empty name or the name already shown changes nothing.
    if (name.isEmpty() || name == row.texts[flcName]) return;
    const FileOperationResult result = RenameFile(row.path, FileNameToStd(name));
    if (result.done.empty() && result.errors.empty()) return;  // the same name in another case
    // After the edit has closed: the refill replaces the edited row.
    const std::string selectPath = result.done.empty() ? row.path : result.done.front();
    const std::vector<std::string> errors = result.errors;
    const bool folder = row.isFolder;
    // Queued so that the refill runs after setData has returned and the editor has closed. The
    // lambda takes copies because row and result go out of scope first.
    QMetaObject::invokeMethod(
        this, [this, selectPath, errors, folder] {
            RefillKeeping(selectPath);
            if (folder && OnFoldersChanged) OnFoldersChanged(directory_);
            ShowErrors(errors);
        },
        Qt::QueuedConnection);
}

// Creates a folder named by CreateNewFolder and selects it; unless the list is read-only, its name
// is then opened for editing.
void TKpFilelistView28::NewFolderExecute() {
    if (model_->Drives()) return;
    const FileOperationResult result = CreateNewFolder(directory_);
    if (!result.done.empty()) {
        RefillKeeping(result.done.front());
        if (OnFoldersChanged) OnFoldersChanged(directory_);
        if (!ReadOnly) {
            if (auto* view = qobject_cast<QAbstractItemView*>(ActiveView())) view->edit(Selection()->currentIndex());
        }
    }
    ShowErrors(result.errors);
}

// Selects every row, the parent entry included.
void TKpFilelistView28::SelectAllExecute() {
    Selection()->select(QItemSelection(model_->index(0, 0), model_->index(model_->rowCount() - 1, 0)),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TKpFilelistView28::RefreshExecute() {
    // The current row's path is kept across the refill. OnFoldersChanged then gets an empty folder
    // name.
    RefillKeeping(CurrentRow() >= 0 ? model_->Rows()[static_cast<std::size_t>(CurrentRow())].path : std::string());
    if (OnFoldersChanged) OnFoldersChanged({});
}

void TKpFilelistView28::RefillKeeping(const std::string& selectPath) {
    UpdateFileList();
    // UpdateFileList resets the model, so the row is found again by its path.
    if (!selectPath.empty() && SelectPath(selectPath)) ClickHandling();
}

void TKpFilelistView28::ShowErrors(const std::vector<std::string>& errors) {
    if (errors.empty()) return;
    std::string text;
    // All errors of one operation are shown together, one per line.
    for (const std::string& error : errors) text += (text.empty() ? "" : "\n") + error;
    Host().showError(text);
}

void TKpFilelistView28::ApplyShortCuts() {
    for (int i = 0; i < kListViewActionCount; ++i) {
        const auto action = static_cast<TKpListViewAction>(i);
        if (QAction* entry = menuActions_[static_cast<std::size_t>(i)]) {
            // The menu shows the key that works; a disabled action's key is the window's.
            entry->setShortcut(ShortCuts.Enabled(action) ? ShortCuts.Key(action) : QKeySequence());
        }
    }
}

// Decides whether the list handles a key itself. Return or Enter without modifiers counts only
// when OpenWithEnter is set, Shift+Del always counts, and otherwise any enabled bound action other
// than FindFile. Meta is ignored in the first two checks but counts in ActionOf.
bool TKpFilelistView28::OwnsKey(const QKeyEvent& key) const {
    const int k = key.key();
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && (k == Qt::Key_Return || k == Qt::Key_Enter)) return ShortCuts.OpenWithEnter;
    if (mods == Qt::ShiftModifier && k == Qt::Key_Delete) return true;
    return ShortCuts.ActionOf(key).has_value();
}

void TKpFilelistView28::RunAction(TKpListViewAction action) {
    // Actions that need a selected row do nothing without one. Paste, New Folder, Select all, Back
    // and Refresh run regardless, and FindFile does nothing here.
    const bool hasSelection = Selection()->hasSelection();
    using A = TKpListViewAction;
    switch (action) {
        case A::Copy: if (hasSelection) CopyExecute(); break;
        case A::Paste: PasteExecute(); break;
        case A::Cut: if (hasSelection) CutExecute(); break;
        case A::Open: if (hasSelection) OpenItem(); break;
        case A::View: if (hasSelection) ViewExecute(); break;
        case A::NewFolder: NewFolderExecute(); break;
        case A::SelectAll: SelectAllExecute(); break;
        case A::Delete: if (hasSelection) DeleteExecute(); break;
        case A::Back: OneLevelUp(); break;
        case A::Rename: if (hasSelection) RenameExecute(); break;
        case A::FindFile: break;
        case A::Refresh: RefreshExecute(); break;
    }
}

bool TKpFilelistView28::ActionKey(QKeyEvent* key) {
    // Returns true for any key the list owns, so eventFilter stops it there. A bound action comes
    // before Return and Shift+Del.
    if (!OwnsKey(*key)) return false;
    const int k = key->key();
    if (const std::optional<TKpListViewAction> action = ShortCuts.ActionOf(*key)) {
        RunAction(*action);
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        OpenItem();
    } else if (Selection()->hasSelection()) {  // Shift+Del
        DeletePermanentlyExecute();
    }
    return true;
}

bool TKpFilelistView28::eventFilter(QObject* watched, QEvent* event) {
    // Keys act only while no caption is being edited. A key that reaches a view's
    // viewport comes up from the caption editor inside it, which left it unhandled:
    // Return or Enter once it has taken them to end the edit, or a key such as Ctrl+N or
    // F4. It goes no further, so that the entry is not opened under its old name.
    if (event->type() == QEvent::KeyPress && (watched == details_->viewport() || watched == icons_->viewport())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!OwnsKey(*key) && key->key() != Qt::Key_F4) return false;
        key->accept();
        return true;
    }
    // ShellEvent is asked before the list's own keys and may take any event.
    if (ShellEvent(watched, event)) return true;
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (view != nullptr && event->type() == QEvent::KeyPress) {
        if (ActionKey(static_cast<QKeyEvent*>(event))) return true;
    }
    // Asked before a window's shortcut fires: the list keeps its own keys while it has the
    // focus (its Ctrl+N makes a folder, not a new training).
    if (view != nullptr && watched == view && event->type() == QEvent::ShortcutOverride &&
        OwnsKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (view != nullptr && event->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Arrow keys move the current row without a click, so on release the new item is reported
        // as a click would report it.
        if (k == Qt::Key_Up || k == Qt::Key_Down) ClickHandling();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pelm
