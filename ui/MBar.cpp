/*
 * Builds one toolbar per top-level menu of the owner's menu bar and gives it the submenu's
 * visible, iconed actions that are not kept to the menu, then places the toolbars in rows from the
 * "Left Top Visible" values stored in the settings file. Each toolbar has an Entry holding its
 * key, the user's visibility choice and its stored position; what is shown on screen combines that
 * choice with the whole bar's visible_ flag. A ShownWatcher marks toolbars that have been on
 * screen, so ToolbarPosition can report live geometry for them. SaveLayout writes once per
 * BuildToolbars: saved_ starts true, so nothing is written before a first build.
 */
#include "ui/MBar.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <charconv>
#include <climits>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "platform/inifile.h"
#include "ui/untFormMain.h"

namespace pelm {

namespace {

constexpr char kSection[] = "Toolbars";
// Dynamic property on the action; an action that never had it set reads as false.
constexpr char kMenuOnlyProperty[] = "pelmMenuOnly";

// Separators, submenus, hidden actions and actions without an icon never become buttons.
bool IsButtonItem(const QAction* item) {
    return item && !item->isSeparator() && !item->menu() && item->isVisible() && !item->icon().isNull() &&
           !IsMenuOnly(item);
}

// "Left Top Visible": three integers separated by single blanks. Anything else is no
// layout at all (the toolbar keeps its defaults).
bool ParseLayout(const std::string& value, int& left, int& top, bool& visible) {
    // "120 0 1" gives left 120, top 0, visible; "120  0 1" fails at the second blank, "120 0 1x"
    // fails at the end check, and "120 0 2" parses as hidden because only 1 counts as visible.
    int numbers[3];
    const char* p = value.data();
    const char* end = value.data() + value.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != ' ') return false;
            ++p;
        }
        // An out-of-range number gives a non-zero errc and rejects the whole value.
        const auto [next, ec] = std::from_chars(p, end, numbers[i]);
        if (ec != std::errc() || next == p) return false;
        p = next;
    }
    if (p != end) return false;
    left = numbers[0];
    top = numbers[1];
    visible = numbers[2] == 1;
    return true;
}

// Notes that a toolbar has been on screen, so its geometry is a real position.
class ShownWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The property is never cleared, so a toolbar hidden later still counts as shown;
        // returning false lets the event go on.
        if (event->type() == QEvent::Show) watched->setProperty("pelmShown", true);
        return false;
    }
};

}  // namespace

void SetMenuOnly(QAction* action, bool on) {
    if (action) action->setProperty(kMenuOnlyProperty, on);
}

bool IsMenuOnly(const QAction* action) { return action && action->property(kMenuOnlyProperty).toBool(); }

TMenuBar::TMenuBar(QMainWindow* owner) : QObject(owner), owner_(owner) {
    if (owner) menu_ = owner->menuBar();
}

TMenuBar::~TMenuBar() { SaveLayout(); }

const std::string& TMenuBar::Filename() {
    // Resolved on first use and cached; a later SetFilename replaces it.
    if (fileName_.empty()) fileName_ = GetIniFileName(1);
    return fileName_;
}

// "&Data & Graphs" gives "Data  Graphs": each '&' is dropped but both blanks stay, and non-ASCII
// bytes are dropped too.
std::string TMenuBar::CleanToolbarCaption(std::string_view caption) {
    std::string result;
    for (const char c : caption)
        if (c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
            (c >= 'a' && c <= 'z'))
            result += c;
    return result;
}

void TMenuBar::Clear() {
    for (Entry& entry : entries_)
        if (entry.toolbar) {
            if (owner_) owner_->removeToolBar(entry.toolbar);
            // A toolbar destroyed elsewhere reads as null through QPointer and is skipped.
            delete entry.toolbar.data();
        }
    entries_.clear();
    toolbarList_.clear();
}

void TMenuBar::BuildToolbars() {
    if (!menu_ || !owner_) return;
    Clear();
    IniFile ini;
    ini.load(Filename());
    restoredVisible_ = false;
    // The watcher is a child of this bar and is reused across rebuilds.
    auto* watcher = findChild<ShownWatcher*>();
    if (!watcher) watcher = new ShownWatcher(this);

    struct Placed {
        std::size_t entry;
        bool restored;
    };
    std::vector<Placed> placed;
    int defaultLeft = 0;
    for (QAction* item : menu_->actions()) {
        QMenu* sub = item->menu();
        if (!sub || !item->isVisible()) continue;
        const QList<QAction*> items = sub->actions();
        // A menu without a single button item gives no toolbar, so entries_ can be shorter than
        // the menu.
        if (std::none_of(items.begin(), items.end(), IsButtonItem)) continue;

        const std::string key = CleanToolbarCaption(item->text().toStdString());
        auto* toolbar = new QToolBar(QString::fromStdString(key), owner_);
        toolbar->setObjectName(QStringLiteral("Toolbar_") + QString::fromStdString(key));
        toolbar->setFloatable(false);
        toolbar->setAllowedAreas(Qt::TopToolBarArea);
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolbar->setIconSize(QSize(16, 16));
        toolbar->installEventFilter(watcher);
        // Spacers stand only where a button follows the separator.
        for (qsizetype i = 0; i < items.size(); ++i) {
            QAction* subItem = items[i];
            if (subItem->isSeparator()) {
                // Of several separators in a row, only the last one, the one right before a
                // button, adds a spacer; a trailing separator adds none.
                if (i + 1 < items.size() && IsButtonItem(items[i + 1])) {
                    auto* spacer = new QWidget(toolbar);
                    spacer->setFixedWidth(kSpacerWidth);
                    toolbar->addWidget(spacer);
                }
            } else if (IsButtonItem(subItem)) {
                toolbar->addAction(subItem);
            }
        }

        Entry entry;
        entry.toolbar = toolbar;
        entry.key = key;
        // Unstored toolbars line up on row 0 by the summed widths of the toolbars before them in
        // menu order.
        entry.left = defaultLeft;
        entry.top = 0;
        bool restored = false;
        if (ini.valueExists(kSection, key)) {
            int left = 0, top = 0;
            bool visible = true;
            if (ParseLayout(ini.readString(kSection, key, ""), left, top, visible)) {
                entry.left = left;
                entry.top = top;
                entry.visible = visible;
                restored = true;
                if (visible) restoredVisible_ = true;
            }
        }
        // Added for restored toolbars too, so a later toolbar's default does not depend on what
        // was stored.
        defaultLeft += toolbar->sizeHint().width();
        entries_.push_back(entry);
        toolbarList_.push_back(toolbar);
        placed.push_back({entries_.size() - 1, restored});
    }

    // Rows by Top, order inside a row by Left; a row break wherever Top changes.
    std::stable_sort(placed.begin(), placed.end(), [this](const Placed& a, const Placed& b) {
        const Entry& x = entries_[a.entry];
        const Entry& y = entries_[b.entry];
        if (x.top != y.top) return x.top < y.top;
        return x.left < y.left;
    });
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Entry& entry = entries_[placed[i].entry];
        // Only changes of Top matter; the size of the gap between two Tops is never used.
        if (i > 0 && entry.top != entries_[placed[i - 1].entry].top)
            owner_->addToolBarBreak(Qt::TopToolBarArea);
        owner_->addToolBar(Qt::TopToolBarArea, entry.toolbar);
    }
    built_ = true;
    saved_ = false;
    // Applies the current width setting to the newly made buttons.
    SetDoubleWidth(doubleWidth_);
    ApplyVisibility();
}

void TMenuBar::SetDoubleWidth(bool on) {
    doubleWidth_ = on;
    for (QToolBar* toolbar : toolbarList_)
        for (QAction* action : toolbar->actions())
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
                button->setMinimumWidth(on ? 2 * button->sizeHint().width() : 0);
}

void TMenuBar::ApplyVisibility() {
    for (Entry& entry : entries_)
        if (entry.toolbar) entry.toolbar->setVisible(visible_ && entry.visible);
}

void TMenuBar::SetVisible(bool on) {
    visible_ = on;
    ApplyVisibility();
}

TMenuBar::Entry* TMenuBar::Find(const QToolBar* toolbar) {
    for (Entry& entry : entries_)
        if (entry.toolbar == toolbar) return &entry;
    return nullptr;
}

const TMenuBar::Entry* TMenuBar::Find(const QToolBar* toolbar) const {
    for (const Entry& entry : entries_)
        if (entry.toolbar == toolbar) return &entry;
    return nullptr;
}

QToolBar* TMenuBar::Toolbar(std::string_view caption) const {
    for (const Entry& entry : entries_)
        if (entry.key == caption) return entry.toolbar;
    return nullptr;
}

bool TMenuBar::ToolbarVisible(const QToolBar* toolbar) const {
    const Entry* entry = Find(toolbar);
    return entry && entry->visible;
}

void TMenuBar::SetToolbarVisible(QToolBar* toolbar, bool on) {
    if (Entry* entry = Find(toolbar)) {
        entry->visible = on;
        ApplyVisibility();
    }
}

QMenu* TMenuBar::BuildPopupMenu(QWidget* parent) {
    // The bar's children were created from the last menu to the first, and the popup walks
    // them from the last child to the first: its items stand in menu order.
    auto* popup = new QMenu(parent);
    const int count = static_cast<int>(entries_.size());
    for (int index = 0; index < count; ++index) {
        const Entry& entry = entries_[static_cast<std::size_t>(index)];
        QAction* item = popup->addAction(QString::fromStdString(entry.key));
        item->setCheckable(true);
        item->setChecked(entry.visible);
        // The index is captured by value; ToolbarItemClick checks it against the current entries.
        connect(item, &QAction::triggered, this, [this, index] { ToolbarItemClick(index); });
    }
    return popup;
}

void TMenuBar::ToolbarItemClick(int itemIndex) {
    // Item i stands for child count - i - 1, which is the i-th toolbar in menu order.
    if (itemIndex < 0 || itemIndex >= static_cast<int>(entries_.size())) return;
    Entry& entry = entries_[static_cast<std::size_t>(itemIndex)];
    entry.visible = !entry.visible;
    ApplyVisibility();
}

void TMenuBar::ToolbarPosition(const QToolBar* toolbar, int& left, int& top) const {
    const Entry* entry = Find(toolbar);
    if (!entry) {
        left = top = 0;
        return;
    }
    left = entry->left;
    top = entry->top;
    // A toolbar that has been on screen reports where the user left it, its Top counted
    // from the first row of the toolbar area.
    if (!toolbar->property("pelmShown").toBool() || toolbar->isHidden()) return;
    // Toolbars at y 24 and 50 give Tops 0 and 26; this toolbar itself is shown, so areaTop ends
    // finite.
    int areaTop = INT_MAX;
    for (const Entry& other : entries_)
        if (other.toolbar && other.toolbar->property("pelmShown").toBool() && !other.toolbar->isHidden())
            areaTop = std::min(areaTop, other.toolbar->y());
    left = toolbar->x();
    top = toolbar->y() - areaTop;
}

void TMenuBar::SaveLayout() {
    if (!built_ || saved_) return;
    // Set before the writable check, so a read-only file is not tried again until the next build.
    saved_ = true;
    const std::string& file = Filename();
    if (!IsFileWritable(file)) return;
    IniFile ini;
    // Loading first keeps the file's other sections and keys.
    ini.load(file);
    // From the last child to the first, which is menu order: new keys follow the menu.
    for (const Entry& entry : entries_) {
        if (!entry.toolbar) continue;
        int left = 0, top = 0;
        ToolbarPosition(entry.toolbar, left, top);
        ini.writeString(kSection, entry.key,
                        std::to_string(left) + " " + std::to_string(top) + " " + (entry.visible ? "1" : "0"));
    }
    ini.updateFile();
}

}  // namespace pelm
