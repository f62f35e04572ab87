// The value area's context menu, its hit test and the options request.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

#include "windows/values/ValueArea.h"

namespace pelm {

namespace {

// Every entry is always created; visibility only hides what the data's switches forbid. The action
// pointers therefore stay valid for PrepareMenu to enable or disable.
QAction* AddEntry(QMenu* menu, const QString& caption, const QString& hint, bool visible) {
    QAction* action = menu->addAction(caption);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    action->setVisible(visible);
    return action;
}

// The entries both cell submenus start with.
void AddFixedCellEntries(QMenu* menu, bool checkable, const std::function<void(std::int32_t)>& chosen) {
    const struct {
        const char* caption;
        const char* hint;
        std::int32_t id;
    } entries[] = {{"Empty", "Empty cell", kEmptyCellID}, {"Logo", "Application logo", kLogoCellID}};
    for (const auto& entry : entries) {
        QAction* action = AddEntry(menu, QObject::tr(entry.caption), QObject::tr(entry.hint), true);
        action->setData(entry.id);
        action->setCheckable(checkable);
        const std::int32_t id = entry.id;
        // The lambda copies `chosen` and the ID, and `menu` is the context object, so the
        // connection ends when the submenu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [chosen, id] { chosen(id); });
    }
    menu->addSeparator();
}

}  // namespace

QMenu* TValueArea::BuildPopupMenu() {
    if (popup_) popup_->deleteLater();  // it may be the menu now open
    popup_ = nullptr;
    // Every pointer is cleared and itemsFilled_ reset together, so item entries are refilled into
    // the new submenus on the next PrepareMenu.
    actAddRow_ = actDeleteRow_ = actDeleteCell_ = actOptions_ = nullptr;
    menuAddCell_ = menuChangeCell_ = nullptr;
    doubleClickOptions_ = false;
    itemsFilled_ = false;
    // A preview area, or one without data, gets no menu; contextMenuEvent then ignores the event.
    if (!data_ || isPreview_) return nullptr;
    const bool canAdd = data_->CanAdd();
    const bool canChange = data_->CanChange();
    const bool canOptions = data_->CanOptions();
    // With all three switches off, doubleClickOptions_ stays false, so a double click opens
    // nothing either.
    if (!canAdd && !canChange && !canOptions) return nullptr;
    doubleClickOptions_ = canOptions;

    popup_ = new QMenu(this);
    actAddRow_ = AddEntry(popup_, tr("&Add row"), tr("Add a row to this area"), canAdd);
    connect(actAddRow_, &QAction::triggered, this, [this] { AddRow(); });
    actDeleteRow_ = AddEntry(popup_, tr("&Delete row"), tr("Delete this row"), canAdd);
    connect(actDeleteRow_, &QAction::triggered, this, [this] { DeleteRow(hit_.row); });
    popup_->addSeparator()->setVisible(canAdd);

    menuAddCell_ = new QMenu(tr("Add &cell"), popup_);
    AddFixedCellEntries(menuAddCell_, false, [this](std::int32_t id) { MenuAddCell(id); });
    QAction* addCell = popup_->addMenu(menuAddCell_);
    addCell->setStatusTip(tr("Add a cell to this row"));
    addCell->setVisible(canAdd);
    menuChangeCell_ = new QMenu(tr("C&hange cell"), popup_);
    AddFixedCellEntries(menuChangeCell_, true, [this](std::int32_t id) { MenuChangeCell(id); });
    QAction* changeCell = popup_->addMenu(menuChangeCell_);
    changeCell->setStatusTip(tr("Change the contents of this cell"));
    changeCell->setVisible(canChange);

    actDeleteCell_ = AddEntry(popup_, tr("D&elete cell"), tr("Delete this cell"), canAdd);
    connect(actDeleteCell_, &QAction::triggered, this, [this] { DeleteCell(hit_.row, hit_.cell); });
    // This separator shows only when there are visible entries above it and Options below it.
    popup_->addSeparator()->setVisible((canAdd || canChange) && canOptions);
    actOptions_ = AddEntry(popup_, tr("&Options"), tr("Set item options"), canOptions);
    connect(actOptions_, &QAction::triggered, this, [this] { RequestOptions(); });
    if (canOptions) popup_->setDefaultAction(actOptions_);
    return popup_;
}

void TValueArea::FillItemMenus() {
    // The items are listed once per built menu, on the first PrepareMenu, not in BuildPopupMenu.
    if (itemsFilled_ || !data_) return;
    itemsFilled_ = true;
    for (const TValueItem& item : data_->Items()) {
        const std::int32_t id = item.ID;
        for (QMenu* menu : {menuAddCell_, menuChangeCell_}) {
            QAction* action = AddEntry(menu, QString::fromStdString(item.Name), QString::fromStdString(item.Description), true);
            action->setData(id);
            action->setCheckable(menu == menuChangeCell_);
            if (menu == menuAddCell_)
                connect(action, &QAction::triggered, this, [this, id] { MenuAddCell(id); });
            else
                connect(action, &QAction::triggered, this, [this, id] { MenuChangeCell(id); });
        }
    }
}

void TValueArea::PrepareMenu(QPoint areaPoint) {
    // hit_ is stored even without a menu. The menu's handlers later read it, for example
    // DeleteRow(hit_.row).
    hit_ = HitAt(areaPoint);
    if (!popup_) return;
    const bool row = hit_.row >= 0;
    const bool cell = row && hit_.cell >= 0;
    const std::int32_t cellID = cell ? layout_.CellID(hit_.row, hit_.cell) : kEmptyCellID;
    actDeleteRow_->setEnabled(row);
    menuAddCell_->menuAction()->setEnabled(row);
    menuChangeCell_->menuAction()->setEnabled(cell);
    actDeleteCell_->setEnabled(cell);
    // The reserved IDs -1 (empty) and -2 (logo) fail `cellID >= 0`, so Options is offered only for
    // a cell that shows an item.
    actOptions_->setEnabled(cell && cellID >= 0);
    FillItemMenus();
    for (QAction* action : menuChangeCell_->actions()) {
        if (action->isSeparator()) continue;
        // Only the check mark moves: nothing may run as if the user had chosen it.
        const QSignalBlocker blocker(action);
        // A hit on a cell showing the logo checks only the "Logo" entry; a hit outside any cell
        // clears every check.
        action->setChecked(cell && action->data().toInt() == cellID);
    }
}

void TValueArea::contextMenuEvent(QContextMenuEvent* event) {
    if (!popup_) {
        event->ignore();
        return;
    }
    PrepareMenu(event->pos());
    // A menu handler may rebuild popup_ during exec. The local pointer stays valid because the old
    // menu is only scheduled for deletion.
    QMenu* menu = popup_;
    menu->exec(event->globalPos());
}

void TValueArea::MenuAddCell(std::int32_t id) {
    if (hit_.row < 0 || !data_) return;
    // Widgets are resynced only when the layout actually changed, but every cell is repainted
    // either way.
    if (layout_.AddCell(hit_.row, CellIDFor(id))) SyncWidgets();
    Update();
}

void TValueArea::MenuChangeCell(std::int32_t id) {
    if (hit_.row < 0 || hit_.cell < 0 || !data_) return;
    if (layout_.SetCellID(hit_.row, hit_.cell, CellIDFor(id))) SyncWidgets();
    Update();
}

void TValueArea::DoubleClickAt(QPoint areaPoint) {
    if (!doubleClickOptions_ || isPreview_) return;
    hit_ = HitAt(areaPoint);
    RequestOptions();
}

void TValueArea::RequestOptions() {
    if (hit_.row < 0 || hit_.cell < 0 || !data_ || !optionsHandler_) return;
    const std::int32_t id = layout_.CellID(hit_.row, hit_.cell);
    if (!data_->HasItem(id)) return;
    // QPointer becomes null if the area is destroyed during the handler's modal loop, which the
    // check after the call relies on.
    const QPointer<TValueArea> self(this);
    const std::optional<TValueItem> edited = optionsHandler_(*this, data_->GetItem(id));
    // The handler runs a modal dialog: the area or its data may have gone meanwhile.
    if (!self || !data_) return;
    if (edited) data_->SetItem(id, *edited);
    // Runs on cancel too: the options dialog writes colour changes straight into the shared data,
    // and every area must repaint to show them.
    data_->UpdateAreas();
}

}  // namespace pelm
