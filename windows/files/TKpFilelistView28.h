#pragma once
// The training-file list view: one folder (or the mounted file systems) in a report list
// with the file columns and fourteen columns taken from the file headers, sorted by a
// column click, with the file-manager operations by keys and a context menu.
//
// The folder lives in the view (Directory); the process's working folder is never
// changed. Operations never overwrite: a paste or rename onto an existing name is
// refused and said so.
#include <QAbstractTableModel>
#include <QIcon>
#include <QKeySequence>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "windows/files/file_list_logic.h"

class QKeyEvent;
class QComboBox;
class QListView;
class QMenu;
class QMimeData;
class QStackedWidget;
class QTreeView;
class QAbstractItemView;
class QItemSelectionModel;
class QModelIndex;

namespace pelm {

// The rows as a table model: column c shows texts[c]; the captions can be edited
// (rename).
class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetRows(std::vector<FileListRow> rows, bool drives);
    const std::vector<FileListRow>& Rows() const { return rows_; }
    std::vector<FileListRow>& MutableRows() { return rows_; }
    bool Drives() const { return drives_; }
    void Sorted() { emit layoutChanged(); }

    // An in-place edit of a caption ended: (row, new name).
    std::function<void(int, const QString&)> OnRename;

private:
    std::vector<FileListRow> rows_;
    bool drives_ = false;
    QIcon folderIcon_;
    QIcon fileIcon_;
    QIcon driveIcon_;
};

enum class TKpListViewAction {
    Copy, Paste, Cut, Open, View, NewFolder, SelectAll, Delete, Back, Rename, FindFile, Refresh
};
inline constexpr int kListViewActionCount = 12;

// The list's key bindings: one key per action and whether the action is enabled. While
// the list has the focus its keys win over the window's shortcuts; a disabled action
// leaves its key to the window.
struct TKpFileListShortCuts {
    TKpFileListShortCuts();
    QKeySequence& Key(TKpListViewAction action) { return keys[static_cast<std::size_t>(action)]; }
    const QKeySequence& Key(TKpListViewAction action) const { return keys[static_cast<std::size_t>(action)]; }
    bool Enabled(TKpListViewAction action) const { return enabled[static_cast<std::size_t>(action)]; }
    void SetEnabled(TKpListViewAction action, bool on) { enabled[static_cast<std::size_t>(action)] = on; }
    // The enabled action bound to the key pressed, if any.
    std::optional<TKpListViewAction> ActionOf(const QKeyEvent& key) const;

    std::array<QKeySequence, kListViewActionCount> keys;
    std::array<bool, kListViewActionCount> enabled;
    bool OpenWithEnter = true;
    bool DblClickToOpen = true;
};

class TKpFilelistView28 : public QWidget {
    Q_OBJECT
public:
    explicit TKpFilelistView28(QWidget* parent = nullptr);
    ~TKpFilelistView28() override;

    static constexpr const char* kDrives = "Drives";

    // ---- Properties ----
    // The folder shown, as bytes with a trailing "/", or "Drives". Writing a folder that
    // does not exist leaves the previous one.
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& folder);
    QString Mask() const { return options_.mask; }
    void SetMask(const QString& mask);
    void SetShowFolders(bool show);
    void SetParentDirEnabled(bool enabled);
    void SetParentDirCaption(const QString& caption);
    QString ParentDirCaption() const { return options_.parentCaption; }
    void SetHideFileExt(bool hide);
    void SetFileSize(TFileSizeUnit unit);
    bool ReadOnly = false;
    // The full path (bytes) of the last clicked entry.
    std::string SelectedItem;
    int SelectedNumber() const;
    std::int64_t SelectedSize() const;
    // Free space of the shown folder's file system in KB (0 for the drive view).
    std::int64_t DriveFreeSpace() const;
    // 0 large icons, 1 small icons, 2 list, 3 details.
    int ViewStyle() const { return viewStyle_; }
    void SetViewStyle(int style);

    // The key bindings; after a change ApplyShortCuts shows the keys in the context menu.
    TKpFileListShortCuts ShortCuts;
    void ApplyShortCuts();

    // Fired with the full path when an entry is clicked or reached with Up or Down.
    std::function<void(const std::string&)> OnItemChange;
    // A file is about to be opened: (name, folder with "/"); true when handled, otherwise
    // the desktop opens it.
    std::function<bool(const std::string&, const std::string&)> OnExecute;
    // The folder changed (tree, combo and captions follow).
    std::function<void(const std::string&)> OnDirChange;
    // An operation changed the folders in the folder (a refresh: perhaps anywhere, and the
    // folder is empty); the linked tree and combo read them again.
    std::function<void(const std::string&)> OnFoldersChanged;
    // Selection or contents changed (counters).
    std::function<void()> OnSelectionChange;

    // ---- Operations ----
    void UpdateFileList();
    void OneLevelUp();
    void OpenItem();
    void ColumnClick(int column);
    int SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }

    void CopyExecute();
    void CutExecute();
    void PasteExecute();
    void ViewExecute();
    void DeleteExecute();
    void DeletePermanentlyExecute();
    void RenameExecute();
    void NewFolderExecute();
    void SelectAllExecute();
    void RefreshExecute();

    // "Send To", Properties, drag and drop (TKpFilelistView28_send.cpp).
    void SendToFolderExecute();
    void SendToClipboardContentsExecute();
    void SendToClipboardNameExecute();
    void SendToDesktopExecute();
    void PropertiesExecute();
    // Files dropped on owner (the window around the list) are pasted into the folder shown,
    // as a paste of copied files.
    void AcceptDroppedFiles(QWidget* owner);
    void DropFiles(const std::vector<std::string>& paths);
    // The selected entries as file addresses and their paths as text, as a drag carries them.
    QMimeData* SelectedFilesData() const;
    QMenu* SendToMenu() const { return sendTo_; }
    // The linked path combo: F4 drops it down and focuses it, Esc closes it.
    QComboBox* DirTreeCombo = nullptr;
    // The desktop's folder dialog behind "Any Folder ..."'s Browse: true with folder chosen.
    std::function<bool(QString& folder)> ChooseFolder;

    // The selected rows' full paths in list order, without the parent entry.
    std::vector<std::string> SelectedPaths() const;
    // Selects the entry with that full path (bytes); false when it is not listed.
    bool SelectPath(const std::string& path);
    int CurrentRow() const;

    TFileListModel* Model() const { return model_; }
    QTreeView* Details() const { return details_; }
    QListView* Icons() const { return icons_; }
    QMenu* PopupMenu() const { return popup_; }
    QWidget* ActiveView() const;
    QItemSelectionModel* Selection() const;
    // Every column's width (the hidden ones 0).
    std::vector<int> ColumnWidths() const;
    void SetColumnWidth(int column, int width);

    // The clipboard file list and its mode, shared by copy, cut and paste.
    std::vector<std::string> ClipboardFiles;
    bool ClipboardMove = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildColumns();
    void ClickHandling();
    void ApplySortIndicator();
    void ResortKeepingSelection();
    void RefillKeeping(const std::string& selectPath);
    void ShowErrors(const std::vector<std::string>& errors);
    void PutOnClipboard(bool move);
    void RenameRow(int row, const QString& name);
    bool ActionKey(QKeyEvent* key);
    bool OwnsKey(const QKeyEvent& key) const;
    void RunAction(TKpListViewAction action);
    void BuildShellMenus();
    bool ShellEvent(QObject* watched, QEvent* event);
    bool ComboKey(QKeyEvent* key);
    bool DragDropEvent(QEvent* event);
    void StartDrag(QAbstractItemView* view);

    TFileListModel* model_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTreeView* details_ = nullptr;
    QListView* icons_ = nullptr;
    QMenu* popup_ = nullptr;
    std::array<QAction*, kListViewActionCount> menuActions_{};  // nullptr: no menu entry
    std::string directory_ = kDrives;
    FileListOptions options_;
    int sortColumn_ = 0;
    bool descending_ = true;
    int viewStyle_ = 3;
    bool columnsBuilt_ = false;  // the file columns have their widths
    QMenu* sendTo_ = nullptr;
    QWidget* dropOwner_ = nullptr;
    QPoint dragStart_;
    bool dragArmed_ = false;  // the left button went down on an entry
    bool dragCopy_ = false;   // with Ctrl held: a copy, else a move
    QPersistentModelIndex ctrlToggle_;  // leaves the selection unless a drag starts
};

}  // namespace pelm
