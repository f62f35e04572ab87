#include "ui/untFileDialog.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/untHost.h"
#include "ui/filenames.h"

namespace pelm {

namespace {

IFileDialogs* installed = nullptr;

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

QString QtEntry(std::string_view description, std::string_view patterns) {
    const std::size_t open = description.rfind(" (");
    if (open != std::string_view::npos && description.ends_with(')')) description = description.substr(0, open);
    QStringList list;
    for (std::string_view pattern : SplitAt(patterns, ';')) {
        while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
        if (pattern.empty()) continue;
        list << (pattern == "*.*" ? QStringLiteral("*") : QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size())));
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())),
                                         list.join(QLatin1Char(' ')));
}

// Fits the columns each time the dialog it watches is shown, and again once files are
// listed (in the background), so that their types fit too.
class NameColumnFitter : public QObject {
public:
    explicit NameColumnFitter(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
        dialog->installEventFilter(this);
        refit_.setSingleShot(true);
        refit_.setInterval(0);
        connect(&refit_, &QTimer::timeout, this, [this] {
            if (dialog_->isVisible()) FitFileNameColumn(*dialog_);
        });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The scroll bar of a long folder may come (or go) after the listing's last
        // signal, when the view lays out: the columns give it room then.
        if (watched == scrollBar_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            refit_.start();
            return false;
        }
        if (watched != dialog_ || event->type() != QEvent::Show) return false;
        auto* view = dialog_->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view != nullptr && view->verticalScrollBar() != scrollBar_.data()) {
            scrollBar_ = view->verticalScrollBar();
            scrollBar_->installEventFilter(this);
        }
        // The model exists once Qt made the dialog's widgets, at the latest when shown.
        auto* model = dialog_->findChild<QFileSystemModel*>();
        if (model != nullptr && model != watched_) {
            watched_ = model;
            connect(model, &QAbstractItemModel::rowsInserted, &refit_, qOverload<>(&QTimer::start));
            connect(model, &QAbstractItemModel::layoutChanged, &refit_, qOverload<>(&QTimer::start));
            // A file's type comes after its name.
            connect(model, &QAbstractItemModel::dataChanged, &refit_, qOverload<>(&QTimer::start));
        }
        FitFileNameColumn(*dialog_);
        return false;
    }

private:
    QFileDialog* dialog_;
    QPointer<QFileSystemModel> watched_;
    QPointer<QObject> scrollBar_;  // QObject: it may be compared while being destroyed
    QTimer refit_;
};

}  // namespace

namespace {

// The width the view's own items ask for a text: the text, the icon where the column
// has one (the small icon of the style, as the view sets no size of its own) and their
// margins.
int ItemWidth(const QTreeView& view, const QString& text, bool icon) {
    QStyleOptionViewItem item;
    item.initFrom(&view);
    item.font = view.font();
    item.fontMetrics = view.fontMetrics();
    item.text = text;
    item.features = QStyleOptionViewItem::HasDisplay;
    if (icon) {
        item.features |= QStyleOptionViewItem::HasDecoration;
        const int small = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
        item.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(small, small);
        item.decorationPosition = QStyleOptionViewItem::Left;
    }
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), &view).width();
}

// The columns of the dialog's file model.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The widest text a column of sizes or dates can show, as the file model writes them
// (the system locale's data sizes and short dates), whatever the folder holds.
QStringList WidestTexts(int column) {
    const QLocale locale = QLocale::system();
    QStringList texts;
    if (column == kSizeColumn) {
        // Just below each unit's next step, where a size has the most digits.
        qint64 unit = 1;
        for (int step = 0; step <= 4; ++step, unit *= 1024) texts << locale.formattedDataSize(unit * 1024 - 1);
    } else if (column == kDateColumn) {
        for (int month : {9, 12})
            for (int hour : {10, 22})
                texts << locale.toString(QDateTime(QDate(2028, month, 28), QTime(hour, 58)), QLocale::ShortFormat);
    }
    return texts;
}

}  // namespace

void FitFileNameColumn(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;
    QHeaderView* header = view->header();
    if (header->count() < 1) return;
    // The last column back at its own width (the state Qt kept may hold it stretched).
    header->setStretchLastSection(false);
    const int ordinaryName = ItemWidth(*view, QStringLiteral("2026-12-15 18.30 Anna de Vries 2000m test.vtg"), true);
    int name = std::max(header->sectionSize(0), ordinaryName);
    int columns = name;
    // Every other column wide enough for its title and for what it shows: any size or
    // date, and the types of the files listed so far.
    for (int section = 1; section < header->count(); ++section) {
        if (header->isSectionHidden(section)) continue;
        int width = std::max(header->sectionSizeHint(section),
                             static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(section));
        for (const QString& text : WidestTexts(section)) width = std::max(width, ItemWidth(*view, text, false));
        header->resizeSection(section, width);
        columns += width;
    }
    // Room for the scroll bar a long folder brings, so that it never hides a column.
    const QScrollBar* scrollBar = view->verticalScrollBar();
    const int scrollBarRoom =
        scrollBar->isVisible() ? 0 : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar);
    // The dialog grows by what the columns lack, on the first use as on every later one
    // (Qt keeps the columns' widths, not the dialog's).
    const int lacking = columns - view->viewport()->width();
    int shortfall = lacking;
    if (lacking + scrollBarRoom > 0 && !dialog.isMaximized()) {
        int width = dialog.width() + lacking + scrollBarRoom;
        if (const QScreen* screen = dialog.screen()) width = std::min(width, screen->availableGeometry().width());
        shortfall -= std::max(0, width - dialog.width());
        dialog.resize(width, dialog.height());
    }
    // A screen too narrow for them all: the name column gives up what is lacking (down
    // to its title's width); a size or date cut short says nothing, a long name cut in
    // its middle still tells the files apart. A scroll bar that comes with the listing
    // fits the columns again then.
    if (shortfall > 0) name = std::max(header->sectionSizeHint(0), name - shortfall);
    header->resizeSection(0, name);
    // The last column takes what is left: the columns fill the view whatever its width.
    header->setStretchLastSection(true);
}

QStringList QtFileDialogs::getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                            const QString& filter, const QString& selectedFilter) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!selectedFilter.isEmpty()) dialog.selectNameFilter(selectedFilter);
    new NameColumnFitter(&dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    QStringList names = dialog.selectedFiles();
    // Qt lists a name that is not UTF-8 with U+FFFD in place of its bytes.
    for (QString& name : names) name = ResolveDecodedFileName(name);
    return names;
}

QString QtFileDialogs::getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                                       const QString& filter, QString* selectedFilter, const QString& defaultSuffix) {
    SaveFileDialog dialog(parent, title, proposedName, filter, selectedFilter != nullptr ? *selectedFilter : QString(),
                          defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (selectedFilter != nullptr) *selectedFilter = dialog.selectedNameFilter();
    return ResolveDecodedFileName(dialog.selectedFiles().value(0));
}

SaveFileDialog::SaveFileDialog(QWidget* parent, const QString& title, const QString& proposedName,
                               const QString& filter, const QString& selectedFilter, const QString& defaultSuffix)
    : QFileDialog(parent), defaultSuffix_(defaultSuffix) {
    setOption(QFileDialog::DontUseNativeDialog);
    new NameColumnFitter(this);
    setWindowTitle(title);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    if (!filter.isEmpty()) setNameFilters(filter.split(QStringLiteral(";;")));
    if (!selectedFilter.isEmpty()) selectNameFilter(selectedFilter);
    const QString suffix = FilterEntrySuffix(selectedNameFilter());
    setDefaultSuffix(suffix.isEmpty() ? defaultSuffix_ : suffix);
    const QFileInfo proposed(proposedName);
    if (proposedName.isEmpty()) return;
    if (proposed.isDir()) {
        setDirectory(proposed.absoluteFilePath());
    } else {
        if (!proposed.path().isEmpty() && proposedName.contains(QLatin1Char('/'))) setDirectory(proposed.absolutePath());
        selectFile(proposed.fileName());
    }
}

void SaveFileDialog::accept() {
    // The filter may have changed since the dialog opened: its extension is the one added.
    const QString suffix = FilterEntrySuffix(selectedNameFilter());
    setDefaultSuffix(suffix.isEmpty() ? defaultSuffix_ : suffix);
    const QString chosen = selectedFiles().value(0);
    const QFileInfo info(chosen);
    if (!chosen.isEmpty() && !info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(MissingFolderText(info.absolutePath().toStdString())));
        return;
    }
    QFileDialog::accept();  // asks before replacing an existing file
}

QString FilterEntrySuffix(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(QStringLiteral("("));
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    const QString patterns = open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : entry;
    const QString first = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*.")) || first.size() < 3) return {};
    const QString suffix = first.mid(2);
    return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString() : suffix;
}

std::string MissingFolderText(const std::string& folder) {
    return "The folder \"" + folder + "\" does not exist.\nPlease check the path.";
}

IFileDialogs& FileDialogs() {
    static QtFileDialogs qtDialogs;
    return installed != nullptr ? *installed : qtDialogs;
}

void SetFileDialogs(IFileDialogs* dialogs) { installed = dialogs; }

QStringList QtFilterEntries(std::string_view filter) {
    if (filter.ends_with('|')) filter.remove_suffix(1);
    QStringList entries;
    if (filter.empty()) return entries;
    const std::vector<std::string_view> parts = SplitAt(filter, '|');
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (i + 1 < parts.size() && !parts[i + 1].empty()) {
            entries << QtEntry(parts[i], parts[i + 1]);
        } else {
            entries << QString::fromUtf8(parts[i].data(), static_cast<qsizetype>(parts[i].size()));
        }
    }
    return entries;
}

SaveDialogFn FileDialogSaveFn(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [owner](const SaveDialogRequest& request) -> std::optional<SaveDialogChoice> {
        const QStringList entries = QtFilterEntries(request.filter);
        QString selected = entries.value(request.filterIndex - 1);
        std::filesystem::path proposed(request.proposedName);
        if (!request.initialDir.empty() && !proposed.has_parent_path())
            proposed = std::filesystem::path(request.initialDir) / proposed;
        const QString chosen = FileDialogs().getSaveFileName(
            owner.data(), QString::fromStdString(request.title), FileNameToQString(proposed.string()),
            entries.join(QStringLiteral(";;")), &selected, QString::fromStdString(request.defaultExtension).toLower());
        if (chosen.isEmpty()) return std::nullopt;
        // Nothing makes a folder the user did not see: a name in a missing one is refused.
        // Checked on the file system's bytes, so a folder whose name is no UTF-8 passes.
        const std::string name = FileNameToStd(chosen);
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(name), error).parent_path();
        if (!std::filesystem::is_directory(folder, error)) {
            Host().showError(MissingFolderText(folder.string()));
            return std::nullopt;
        }
        const qsizetype index = entries.indexOf(selected);
        return SaveDialogChoice{name, index < 0 ? request.filterIndex : static_cast<int>(index) + 1};
    };
}

}  // namespace pelm
