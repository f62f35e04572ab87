// The file list's "Send To" menu, Properties, F4 and dragging files in and out: the
// pieces of a shell folder view that a Linux desktop offers through its own services
// (file addresses, the clipboard, the desktop folder, the file manager's D-Bus service).
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#ifdef PELM_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

#include "core/untHost.h"
#include "ui/filenames.h"
#include "windows/files/TKpFilelistView28.h"
#include "windows/files/file_operations.h"
#include "windows/files/send_to.h"

namespace pelm {

namespace {

// The most characters the path field takes; a folder chosen with Browse is cut to the same length.
constexpr int kSendToPathLength = 285;
// The clipboard takes a text file of up to this size.
constexpr std::size_t kClipboardTextLimit = 16u * 1024u * 1024u;
// A drag starts this much farther than the desktop's own drag distance.
constexpr int kDragExtra = 10;

// Turns a byte path into a QString through FileNameToQString, for display, messages and the Qt
// calls that take text.
QString Decoded(const std::string& bytes) { return FileNameToQString(bytes); }

// True only when stat succeeds and reports a directory, so a missing path gives false. Since stat
// follows links, a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "Send to any folder": the folder the selected entries are copied into.
class SendToFolderDialog : public QDialog {
public:
    // OK is the default button, so Enter in the path field accepts the dialog. The caller reads
    // edit after exec returns Accepted.
    SendToFolderDialog(QWidget* parent, const std::function<bool(QString&)>& chooseFolder) : QDialog(parent) {
        setObjectName(QStringLiteral("dlgSendToFolder"));
        setWindowTitle(QStringLiteral("Send to any folder"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Please enter the send_to path"), this));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtSendToPath"));
        edit->setMaxLength(kSendToPathLength);
        layout->addWidget(edit);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        auto* browse = new QPushButton(QStringLiteral("Browse"), this);
        ok->setDefault(true);
        buttons->addStretch(1);
        for (QPushButton* button : {ok, cancel, browse}) buttons->addWidget(button);
        layout->addStretch(1);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Browse opens the chooser at whatever is typed. When the chooser returns false, the field
        // is left unchanged; focus goes back to the field either way.
        connect(browse, &QPushButton::clicked, this, [this, chooseFolder] {
            QString folder = edit->text();
            if (chooseFolder && chooseFolder(folder)) edit->setText(folder.left(kSendToPathLength));
            edit->setFocus();
        });
        // At least 333 by 135 pixels, or larger when the layout's size hint needs more.
        resize(std::max(333, sizeHint().width()), std::max(135, sizeHint().height()));
    }
    QLineEdit* edit = nullptr;
};

}  // namespace

// Appends "Send To" and Properties to popup_ and sets the views to hand out drags only. It
// dereferences popup_, details_ and icons_, so they must exist first. It also overwrites
// ChooseFolder, so a caller's own chooser must be set after this runs.
void TKpFilelistView28::BuildShellMenus() {
    popup_->addSeparator();
    sendTo_ = popup_->addMenu(QStringLiteral("Se&nd To"));
    auto add = [this](QMenu* menu, const char* caption, void (TKpFilelistView28::*slot)()) {
        connect(menu->addAction(QString::fromLatin1(caption)), &QAction::triggered, this, slot);
    };
    add(sendTo_, "Any Folder ...", &TKpFilelistView28::SendToFolderExecute);
    add(sendTo_, "Clipboard as Contents", &TKpFilelistView28::SendToClipboardContentsExecute);
    add(sendTo_, "Clipboard as FileName", &TKpFilelistView28::SendToClipboardNameExecute);
    add(sendTo_, "DeskTop as ShortCut", &TKpFilelistView28::SendToDesktopExecute);
    popup_->addSeparator();
    add(popup_, "&Properties", &TKpFilelistView28::PropertiesExecute);

    // Returns true only when the dialog gave a folder; on cancel, folder keeps the starting text.
    ChooseFolder = [this](QString& folder) {
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), folder);
        if (!chosen.isEmpty()) folder = chosen;
        return !chosen.isEmpty();
    };
    // Drags start here, at the list's own distance; the views only hand them out.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)})
        view->setDragDropMode(QAbstractItemView::DragOnly);
}

// Returns a new QMimeData holding one file URL and one text line per selected path, both in
// SelectedPaths order. QDrag::setMimeData and QClipboard::setMimeData take ownership of it. An
// empty selection yields empty URLs and empty text.
QMimeData* TKpFilelistView28::SelectedFilesData() const {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    QStringList lines;
    for (const std::string& path : SelectedPaths()) {
        urls << FileUrlOf(path);
        lines << Decoded(path);
    }
    mime->setUrls(urls);
    mime->setText(lines.join(QLatin1Char('\n')));
    return mime;
}

// Copies the selection into a typed or browsed folder through PasteFiles, so the paste rules
// apply. An empty or all-blank entry cancels silently. A path that is not an existing folder is
// reported and nothing is copied.
void TKpFilelistView28::SendToFolderExecute() {
    const std::vector<std::string> paths = SelectedPaths();
    if (model_->Drives() || paths.empty()) {
        Host().showWarning("No file(s) selected");
        return;
    }
    SendToFolderDialog dialog(this, ChooseFolder);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString text = dialog.edit->text().trimmed();
    if (text.isEmpty()) return;
    const std::string target = FileNameToStd(text);
    if (!IsFolder(target)) {
        Host().showError("Cannot send to \"" + text.toStdString() + "\": there is no such folder");
        return;
    }
    const FileOperationResult result = PasteFiles(paths, target, false);
    // The list is refilled only when IsSameOrInside holds both ways between the shown folder and
    // the target. Errors are shown after the refill, so the list is already current behind the
    // message.
    if (IsSameOrInside(directory_, target) && IsSameOrInside(target, directory_)) RefillKeeping({});
    ShowErrors(result.errors);
}

// Takes only the first selected entry that is not a folder and ignores the rest. It puts that file
// on the clipboard as a picture when Qt can decode it, otherwise as text.
void TKpFilelistView28::SendToClipboardContentsExecute() {
    std::string file;
    for (const std::string& path : SelectedPaths()) {
        if (!IsFolder(path)) {
            file = path;
            break;
        }
    }
    if (model_->Drives() || file.empty()) {
        Host().showWarning("No file(s) selected");
        return;
    }
    // A picture by what the file holds, whatever its extension says.
    QImageReader reader(Decoded(file));
    reader.setDecideFormatFromContent(true);
    // If canRead succeeds but read returns a null image, the error is shown and the clipboard is
    // not touched; there is no fallback to text.
    if (reader.canRead()) {
        const QImage image = reader.read();
        if (image.isNull()) {
            Host().showError("Cannot read the picture \"" + Decoded(file).toStdString() + "\": " +
                             reader.errorString().toStdString());
            return;
        }
        QGuiApplication::clipboard()->setImage(image);
        return;
    }
    // The limit is 16 × 1024 × 1024 = 16777216 bytes. Anything ReadTextContents reports as an
    // error, presumably including a larger file, is shown instead.
    const TextContents contents = ReadTextContents(file, kClipboardTextLimit);
    if (!contents.error.empty()) {
        Host().showError(contents.error);
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(contents.text));
}

// Puts the selection on the clipboard as file URLs plus plain-text paths, the same data a drag
// carries.
void TKpFilelistView28::SendToClipboardNameExecute() {
    if (model_->Drives() || SelectedPaths().empty()) {
        Host().showWarning("No file(s) selected");
        return;
    }
    QGuiApplication::clipboard()->setMimeData(SelectedFilesData());
}

// Writes one desktop link per selected path. A failure on one path does not stop the others; all
// errors are gathered, one per line, into a single message at the end.
void TKpFilelistView28::SendToDesktopExecute() {
    const std::vector<std::string> paths = SelectedPaths();
    if (model_->Drives() || paths.empty()) {
        Host().showWarning("No file(s) selected");
        return;
    }
    // The user's desktop folder, as Qt reports it, converted to bytes.
    const std::string desktop = FileNameToStd(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    std::string failures;
    for (const std::string& path : paths) {
        const FileOperationResult result = WriteDesktopLink(path, desktop);
        for (const std::string& error : result.errors) failures += "\n" + error;
    }
    if (!failures.empty()) Host().showError("Error - PersistFile.Save failed" + failures);
}

// In the drive view this does nothing, not even a warning. With nothing selected, it asks for the
// shown folder's properties. The failure text names only the first path.
void TKpFilelistView28::PropertiesExecute() {
    std::vector<std::string> paths = SelectedPaths();
    if (model_->Drives()) return;
    // Nothing selected: the folder shown.
    if (paths.empty()) paths.push_back(directory_);
    const std::string first = Decoded(paths.front()).toStdString();
    const std::string noManager =
        "No file manager answered, so the properties of \"" + first + "\" cannot be shown";
#ifdef PELM_HAVE_QTDBUS
    QStringList uris;
    for (const std::string& path : paths) uris << FileUrlOf(path).toString(QUrl::FullyEncoded);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Host().showWarning(noManager + " (there is no session bus).");
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    // ShowItemProperties takes the URI list and a startup-id string, sent here empty.
    call << uris << QString();
    // Asked without waiting: a file manager that hangs never holds the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [noManager](QDBusPendingCallWatcher* done) {
        // The watcher is released on every outcome, success or error.
        done->deleteLater();
        const QDBusPendingReply<> reply = *done;
        // Success shows nothing; only an error reply, a timeout included, brings up a warning.
        if (reply.isError()) Host().showWarning(noManager + " (" + reply.error().message().toStdString() + ").");
    });
#else
    Host().showWarning(noManager + ".");
#endif
}

// Moves the drop filter from the previous owner to the new one. A null owner only removes the old
// filter.
void TKpFilelistView28::AcceptDroppedFiles(QWidget* owner) {
    if (dropOwner_ != nullptr) dropOwner_->removeEventFilter(this);
    dropOwner_ = owner;
    if (owner == nullptr) return;
    owner->setAcceptDrops(true);
    owner->installEventFilter(this);
}

// Overwrites ClipboardFiles and ClipboardMove, so a pending copy or cut is lost. The drop then
// goes through PasteExecute exactly as a paste of copied files would. Nothing happens in the drive
// view or for an empty list.
void TKpFilelistView28::DropFiles(const std::vector<std::string>& paths) {
    if (model_->Drives() || paths.empty()) return;
    ClipboardFiles = paths;
    ClipboardMove = false;
    PasteExecute();
}

// Any Shift, Ctrl or Alt modifier leaves the key alone. F4 is consumed. Esc returns false even
// after closing the popup, so the key still travels on.
bool TKpFilelistView28::ComboKey(QKeyEvent* key) {
    if (DirTreeCombo == nullptr || (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (key->key() == Qt::Key_F4) {
        DirTreeCombo->setFocus(Qt::ShortcutFocusReason);
        DirTreeCombo->showPopup();
        return true;
    }
    // Esc closes the dropped-down combo, then acts as it always does.
    if (key->key() == Qt::Key_Escape && DirTreeCombo->view()->isVisible()) DirTreeCombo->hidePopup();
    return false;
}

// Serves DragEnter, DragMove and Drop alike; the cast holds because the enter and move events
// derive from QDropEvent. Only Drop pastes. It always returns true, so the owner itself never sees
// these events.
bool TKpFilelistView28::DragDropEvent(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QObject* source = drop->source();
    // A drag out of this list onto its own window would paste every file onto itself.
    const bool own = source == details_ || source == icons_;
    // Counts as files only when at least one URL is a local path.
    const bool files = drop->mimeData() != nullptr && !LocalPaths(drop->mimeData()->urls()).empty();
    if (own) {
        // Taken and left alone, so that the main window does not open them as trainings.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    // Ignoring here makes the desktop show no-drop for non-file data or over the drive list.
    if (!files || model_->Drives()) {
        drop->ignore();
        return true;
    }
    // Always a copy, even when the source offered a move.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) DropFiles(LocalPaths(drop->mimeData()->urls()));
    return true;
}

// exec blocks until the drop ends. The default is a move, or a copy if Ctrl was held at the press.
void TKpFilelistView28::StartDrag(QAbstractItemView* view) {
    if (SelectedPaths().empty()) return;
    auto* drag = new QDrag(view);
    drag->setMimeData(SelectedFilesData());
    const Qt::DropAction done =
        drag->exec(Qt::CopyAction | Qt::MoveAction, dragCopy_ ? Qt::CopyAction : Qt::MoveAction);
    // The receiver moved the files (a file manager does): the list shows what is left.
    if (done == Qt::MoveAction) RefillKeeping({});
}

// Handles three kinds of watched objects: the drop owner (drag events), the views' viewports
// (mouse presses and moves for dragging) and the views themselves (F4/Esc through ComboKey).
bool TKpFilelistView28::ShellEvent(QObject* watched, QEvent* event) {
    if (watched == dropOwner_ && dropOwner_ != nullptr) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
            return DragDropEvent(event);
        return false;
    }
    QAbstractItemView* view = nullptr;
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)})
        if (watched == v->viewport()) view = v;
    if (view == nullptr) {
        if (event->type() == QEvent::KeyPress && (watched == details_ || watched == icons_))
            return ComboKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Armed only for a left press on an entry outside the drive view; a press on empty
            // space never starts a drag.
            dragArmed_ = mouse->button() == Qt::LeftButton && !model_->Drives() &&
                         view->indexAt(mouse->position().toPoint()).isValid();
            dragStart_ = mouse->position().toPoint();
            dragCopy_ = (mouse->modifiers() & Qt::ControlModifier) != 0;
            // Ctrl on a selected entry: a copy of the whole selection may follow, so the
            // entry leaves the selection only when the button comes up without a drag.
            const QModelIndex at = view->indexAt(dragStart_);
            // Set only for a Ctrl press on an already selected row. Returning true swallows the
            // press, so the view does not deselect the row before a copy drag could start.
            ctrlToggle_ = dragArmed_ && dragCopy_ && Selection()->isSelected(at.siblingAtColumn(0))
                              ? QPersistentModelIndex(at.siblingAtColumn(0))
                              : QPersistentModelIndex();
            return ctrlToggle_.isValid();
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!dragArmed_ || !(mouse->buttons() & Qt::LeftButton)) return false;
            // With a drag distance of 10, a move of 12 right and 9 down (21) starts a drag, while
            // 12 and 8 (20) does not. Moves below the threshold are swallowed so the view does not
            // extend the selection.
            if ((mouse->position().toPoint() - dragStart_).manhattanLength() <=
                QApplication::startDragDistance() + kDragExtra)
                return true;
            // Disarmed and the toggle dropped before exec, so the nested drag loop cannot start a
            // second drag and the Ctrl entry stays selected.
            dragArmed_ = false;
            ctrlToggle_ = QPersistentModelIndex();
            StartDrag(view);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            dragArmed_ = false;
            // Without a drag, the release performs the deselect deferred at the press, toggling
            // the whole row.
            const QPersistentModelIndex toggle = ctrlToggle_;
            ctrlToggle_ = QPersistentModelIndex();
            if (!toggle.isValid()) return false;
            Selection()->setCurrentIndex(toggle, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace pelm
