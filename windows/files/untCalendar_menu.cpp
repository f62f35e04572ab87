// The calendar's day actions: opening and creating sessions, the select-training dialog,
// the per-day context menu (copy, paste and delete a session file) and the grid copies.
#include <QListWidget>
#include <QMenu>
#include <cmath>
#include <filesystem>

#include "core/qdUtils.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "core/untSave.h"
#include "platform/format.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/files/file_operations.h"
#include "windows/files/untCalendar.h"
#include "windows/files/untSelectTraining.h"

namespace pelm {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Items added for one popup carry the negated found-header index as their tag.
constexpr const char* kTagProperty = "tag";

}  // namespace

// Builds the fixed items once. Each popup inserts its per-day items above them and removes them
// again at the next popup.
void TfrmCalendar::BuildMenu() {
    pmnCopyData = new QMenu(this);
    pmnCopyData->setObjectName(QStringLiteral("pmnCopyData"));
    pmnCopyData->setToolTipsVisible(true);
    const auto add = [this](const QString& name, const QString& caption, const QString& hint, int tag) {
        QAction* action = pmnCopyData->addAction(caption);
        action->setObjectName(name);
        action->setStatusTip(hint);
        action->setToolTip(hint);
        action->setProperty(kTagProperty, tag);
        return action;
    };
    CopyDataNew = add(QStringLiteral("CopyDataNew1"), QStringLiteral("&New training session"),
                      QStringLiteral("Create a new training session on this day"), 9);
    pmnCopyData->addSeparator()->setProperty(kTagProperty, 8);
    // Tags 1 to 3 of the copy items match the mode each one passes to CopyDataExecute.
    CopyDataAll = add(QStringLiteral("CopyDataAll1"), QStringLiteral("Copy &All"),
                      QStringLiteral("Copy data + headers to the clipboard"), 1);
    CopyDataData = add(QStringLiteral("CopyDataData1"), QStringLiteral("Copy &Data"),
                       QStringLiteral("Copy data only to the clipboard (no headers)"), 2);
    CopyDataRow = add(QStringLiteral("CopyDataRow1"), QStringLiteral("Copy &Row"),
                      QStringLiteral("Copy current row to the clipboard"), 3);
    connect(CopyDataNew, &QAction::triggered, this, [this] { CopyDataNewExecute(); });
    connect(CopyDataAll, &QAction::triggered, this, [this] { CopyDataExecute(1); });
    connect(CopyDataData, &QAction::triggered, this, [this] { CopyDataExecute(2); });
    connect(CopyDataRow, &QAction::triggered, this, [this] { CopyDataExecute(3); });
}

// ---- Opening and creating ------------------------------------------------------------

void TfrmCalendar::OpenSession(int index) {
    // An index outside the found list opens nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= model_.Found.size()) return;
    host_.OpenTrainingFile(model_.Found[static_cast<std::size_t>(index)].path);
}

void TfrmCalendar::sgdDaysDblClick() {
    const TDateTime day = CurrentDate();
    // This also runs for Enter. A day other than the shown one is only made the shown day, and the
    // same action on it again then opens or creates a session.
    if (day != model_.ShownDate) {
        // The first double click only moves the calendar to the day.
        model_.ShownDate = day;
        UpdateCalendar();
        return;
    }
    const std::vector<int> items = model_.ItemsOfDay(day);
    if (items.empty()) {
        const std::string text = Format("Create a new training session for %s? %s",
                                        {FormatDateTime(model_.Settings().ShortDateFormat, day, model_.Settings()), ""});
        if (Ask(Q(text))) host_.NewTrainingOn(day);
        return;
    }
    // A single session opens at once. With several, the dialog lists each one's line and path in
    // ItemsOfDay order, and the chosen row maps back through that order.
    if (items.size() == 1) {
        OpenSession(items[0]);
        return;
    }
    QStringList lines;
    for (int index : items) {
        lines << Q(model_.SessionLine(index)) + QLatin1Char(' ') +
                     FileNameToQString(model_.Found[static_cast<std::size_t>(index)].path);
    }
    const int chosen = SelectTrainingDialog().Choose(lines);
    // A cancelled or out-of-range choice opens nothing.
    if (chosen >= 0 && chosen < static_cast<int>(items.size())) OpenSession(items[static_cast<std::size_t>(chosen)]);
}

void TfrmCalendar::lbxTrainingsDblClick() {
    // The list row is used as a position in ItemsOfDay for the current date; a row beyond those
    // items, or no row, opens nothing.
    const int line = lbxTrainings->currentRow();
    const std::vector<int> items = model_.ItemsOfDay(CurrentDate());
    if (line >= 0 && line < static_cast<int>(items.size())) OpenSession(items[static_cast<std::size_t>(line)]);
}

void TfrmCalendar::CopyDataNewExecute() { host_.NewTrainingOn(CurrentDate()); }

void TfrmCalendar::CopyDataExecute(int mode) {
    // The grid copies run only while the grid has focus. The text grid takes every row and column,
    // headers included, and is given the current row for the row copy.
    if (!sgdDays->hasFocus()) return;
    TextGrid grid;
    grid.SetSize(kCalendarColumns, model_.RowCount());
    for (int r = 0; r < model_.RowCount(); ++r) {
        for (int c = 0; c < kCalendarColumns; ++c) grid.SetCell(c, r, model_.GridText(c, r));
    }
    grid.currentRow = sgdDays->Row;
    CopyGridToClipboard(grid, mode);
}

// ---- The context menu ------------------------------------------------------------------

void TfrmCalendar::pmnCopyDataPopup(int col, int row) {
    // The items from the previous popup are removed and deleted later rather than at once, because
    // this can run while the menu is still in use.
    for (QAction* item : PopupItems) {
        pmnCopyData->removeAction(item);
        item->deleteLater();
    }
    PopupItems.clear();
    // Header cells and points outside the grid keep only the fixed items.
    if (col <= 0 || row <= 0) return;
    PopupDay = model_.CellDate(col, row);
    const std::vector<int> items = model_.ItemsOfDay(PopupDay);
    // The first fixed item (the new-session item) marks where the day items go: each one inserted
    // before it lands below those already added.
    QAction* top = pmnCopyData->actions().value(0);
    QAction* anchor = top;  // new items go above this one, in order
    const auto insert = [&](QAction* before, const QString& caption, const QString& hint, int index) {
        auto* item = new QAction(caption, pmnCopyData);
        item->setStatusTip(hint);
        item->setToolTip(hint);
        item->setProperty(kTagProperty, -index);
        pmnCopyData->insertAction(before, item);
        PopupItems.append(item);
        return item;
    };
    const auto separator = [&](QAction* before) {
        auto* item = new QAction(pmnCopyData);
        item->setSeparator(true);
        item->setProperty(kTagProperty, 0);
        pmnCopyData->insertAction(before, item);
        PopupItems.append(item);
    };
    const auto name = [this](int index) {
        return FileNameToQString(std::string(FileNameWithoutFolder(model_.Found[static_cast<std::size_t>(index)].path)));
    };
    // For a day with sessions A and B and a copied entry X, the final order is: Copy A, Copy B,
    // separator, Paste X, separator, Delete B, Delete A, separator, and then the fixed items.
    for (int index : items) {
        QAction* item = insert(anchor, QStringLiteral("Copy file \"%1\"").arg(name(index)),
                               QStringLiteral("Copy file \"%1\" to the clipboard").arg(name(index)), index);
        connect(item, &QAction::triggered, this, [this, index] { CopyDayClick(index); });
    }
    if (!items.empty()) separator(anchor);
    const int copied = model_.CopiedEntry;
    if (copied >= 0 && static_cast<std::size_t>(copied) < model_.Found.size()) {
        QAction* item = insert(anchor, QStringLiteral("Paste file \"%1\"").arg(name(copied)),
                               QStringLiteral("Paste file \"%1\" from the clipboard").arg(name(copied)), copied);
        connect(item, &QAction::triggered, this, [this] { PasteDayClick(); });
        separator(anchor);
    }
    // Each delete item goes to the same place, so they stand in the sessions' reverse order.
    QAction* deletePlace = nullptr;
    for (int index : items) {
        const QString path = FileNameToQString(model_.Found[static_cast<std::size_t>(index)].path);
        QAction* item = insert(deletePlace != nullptr ? deletePlace : anchor,
                               QStringLiteral("Delete file \"%1\"").arg(name(index)),
                               QStringLiteral("Delete file \"%1\"").arg(path), index);
        deletePlace = item;
        connect(item, &QAction::triggered, this, [this, index] { DeleteFileClick(index); });
    }
    if (!items.empty()) separator(anchor);
}

void TfrmCalendar::CopyDayClick(int index) {
    // Only the entry's index is recorded; the paste item of later popups reads it back.
    if (index >= 0 && static_cast<std::size_t>(index) < model_.Found.size()) model_.CopiedEntry = index;
}

void TfrmCalendar::PasteDayClick() {
    const int copied = model_.CopiedEntry;
    if (copied < 0 || static_cast<std::size_t>(copied) >= model_.Found.size()) return;
    TTraining training;
    if (!ReadTrainingFile(model_.Found[static_cast<std::size_t>(copied)].path, training, true)) return;
    // The time of day stays; the day is the one the menu was opened on.
    training.Header.Date = std::floor(PopupDay) + TimeOf(training.Header.Date);
    std::string fileName;
    // If the save dialog is cancelled or no file name comes back, nothing changes.
    if (!SaveTrainingDialog(fileName, host_.LastDir(), training, FileDialogSaveFn(this)) || fileName.empty()) return;
    CalendarEntry entry;
    // The saved file is read back as an entry; if that read fails, the entry is built from the
    // header that was written.
    if (!ReadCalendarEntry(fileName, entry)) {
        entry = MakeCalendarEntry(training.Header, fileName);
    }
    model_.Append(std::move(entry));
    // The calendar moves to the pasted day so the new session is in view.
    model_.ShownDate = std::floor(PopupDay);
    UpdateCalendar();
}

void TfrmCalendar::DeleteFileClick(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= model_.Found.size()) return;
    const std::string path = model_.Found[static_cast<std::size_t>(index)].path;
    if (!Ask(QStringLiteral("Delete file \"%1\"? %2").arg(FileNameToQString(path), QString()))) return;
    // To the desktop's trash, so that a wrong click loses no training; a refusal is said
    // and changes nothing.
    const FileOperationResult result = MoveToTrash({path});
    // On failure the first error is shown and the entry stays in the list; on success it is
    // removed and the grid rebuilt.
    if (!result.ok()) {
        Host().showError(result.errors.front());
        return;
    }
    model_.Remove(index);
    UpdateCalendar();
}

}  // namespace pelm
