/*
 * Hosts the document windows in a QMdiArea and keeps two things in step with them: the Window menu
 * and a window switcher in the status bar. The menu's arrangements take the open, visible,
 * non-minimised windows front to back and hand their count to pure geometry helpers (MosaicRects,
 * TileRects, CascadeRects), then apply the returned cells. The switcher adds one panel per open
 * TMDIChild after the status bar's fixed panels. UpdateWindowSwitcher rebuilds these panels,
 * DrawSwitcherPanel paints them and SwitchToPanel acts on a click. FormCreate must record the
 * fixed panels before the switcher does anything. Windows marked Closed but not yet gone are
 * skipped throughout. FillFollower keeps filled windows matched to the area as it resizes.
 */
#include "ui/untMDIMain.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/qdUtils.h"
#include "ui/MBar.h"
#include "ui/untMDIChild.h"
#include "ui/untPanelBar.h"

namespace pelm {

namespace {

const QString kDots = QStringLiteral("...");

// A null widget or one that is not a TMDIChild counts as open; only a TMDIChild whose close was
// carried out counts as closed.
bool IsClosedChild(const QWidget* widget) {
    const auto* child = qobject_cast<const TMDIChild*>(widget);
    return child && child->Closed;
}

}  // namespace

// Lays n cells on a near-square grid: the column count is the ceiling of the square root, and
// there are just enough rows to hold n. For n = 5 in 1000×600: 3 columns, 2 rows, cells of
// 333×300, the fifth at (333, 300). Integer division can leave a few pixels unused at the right
// and bottom, and the last row may be partly empty.
std::vector<QRect> MosaicRects(int n, int width, int height) {
    std::vector<QRect> cells;
    if (n < 1) return cells;
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    while (columns * columns < n) ++columns;  // guard against a rounded-down root
    const int rows = (n + columns - 1) / columns;
    const int cellWidth = width / columns;
    const int cellHeight = height / rows;
    for (int i = 0; i < n; ++i)
        cells.emplace_back((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
    return cells;
}

// Splits the area into n strips, stacked when horizontal, side by side otherwise. Each edge is
// computed from the whole size, so the strips cover it exactly and the rounding is spread over
// them. For height 100 and n = 3: tops 0, 33 and 66, heights 33, 33 and 34.
std::vector<QRect> TileRects(int n, int width, int height, bool horizontal) {
    std::vector<QRect> cells;
    if (n < 1) return cells;
    for (int i = 0; i < n; ++i) {
        if (horizontal) {
            const int top = height * i / n;
            cells.emplace_back(0, top, width, height * (i + 1) / n - top);
        } else {
            const int left = width * i / n;
            cells.emplace_back(left, 0, width * (i + 1) / n - left, height);
        }
    }
    return cells;
}

// Offsets each window by step down and to the right. A run of offsets restarts at the top-left
// after reaching about a third of the shorter side. All cells share one size that makes the last
// window of a full run end at the area's corner. For 800×600, step 30 and n = 10: longestRun is
// 600/3/30 + 1 = 7, cells are 620×420, and the eighth window starts again at (0, 0).
std::vector<QRect> CascadeRects(int n, int width, int height, int step) {
    std::vector<QRect> cells;
    if (n < 1) return cells;
    // A step below 1 would divide by zero in the run length.
    step = std::max(step, 1);
    const int longestRun = std::max(std::min(width, height) / 3 / step, 0) + 1;
    const int run = std::min(n, longestRun);
    const int w = std::max(width - (run - 1) * step, 1);
    const int h = std::max(height - (run - 1) * step, 1);
    for (int i = 0; i < n; ++i) cells.emplace_back((i % run) * step, (i % run) * step, w, h);
    return cells;
}

// Shares the bar width left after the fixed panels among windowCount switcher panels, each at most
// maxPanelWidth. The remainder goes to the last fixed panel, so the row fills the bar. With
// clientWidth 800, other fixed panels 200, a last design width of 100 and 3 windows capped at 150:
// available is 500, each panel 150, and the last fixed panel 800 − 450 − 300 + 100 = 150.
SwitcherWidths SwitcherPanelWidths(int clientWidth, int fixedWidths, int lastFixedDesignWidth,
                                   int windowCount, int maxPanelWidth) {
    SwitcherWidths result;
    const int f = lastFixedDesignWidth + fixedWidths;
    // With no windows, the last fixed panel returns to its design width and panelWidth is left as
    // SwitcherWidths initialises it.
    if (windowCount < 1) {
        result.lastFixedWidth = lastFixedDesignWidth;
        return result;
    }
    const int available = clientWidth - f;
    // A bar narrower than the fixed panels gives a negative share, clamped to 0; the last fixed
    // panel then ends up narrower than its design width.
    result.panelWidth = std::clamp(available / windowCount, 0, maxPanelWidth);
    result.lastFixedWidth = clientWidth - windowCount * result.panelWidth - f + lastFixedDesignWidth;
    return result;
}

// Shortens text until it fits maxWidth as measured by textWidth. Mode 1 puts "..." at the start,
// mode 2 at both ends, and mode 0 or any other value at the end. Each round drops a character on
// the side the dots are on; mode 2 drops one from the front and one from the back. The core never
// goes below three characters, so the result can still be wider than maxWidth.
QString TruncateSwitcherText(const QString& text, int maxWidth, int mode,
                             const std::function<int(const QString&)>& textWidth) {
    // Text that already fits, or has three characters or fewer, is returned without dots.
    if (textWidth(text) <= maxWidth || text.size() <= 3) return text;
    QString core = text;
    for (;;) {
        QString shown;
        switch (mode) {
        case 1: shown = kDots + core; break;
        case 2: shown = kDots + core + kDots; break;
        default: shown = core + kDots; break;
        }
        // The width is measured with the dots included, so every round tests exactly what would be
        // shown.
        if (textWidth(shown) <= maxWidth || core.size() <= 3) return shown;
        switch (mode) {
        case 1: core.remove(0, 1); break;
        case 2:
            core.remove(0, 1);
            // The back is chopped only while the front removal has left more than three
            // characters, so the core stops at three.
            if (core.size() > 3) core.chop(1);
            break;
        default: core.chop(1); break;
        }
    }
}

// Gives the text's left offset inside a panel: 2 for mode 0, pushed to the right for mode 1,
// centred for mode 2. For a panel 150 wide and text 100 wide, mode 1 gives 150 − 100 − 9 + 2 = 43
// and mode 2 gives 41 / 2 + 2 = 22.
int SwitcherTextLeft(int panelWidth, int textWidth, int mode) {
    switch (mode) {
    case 1: return (panelWidth - textWidth - 9) + 2;
    case 2: return (panelWidth - textWidth - 9) / 2 + 2;
    default: return 2;
    }
}

// Windows filled to the client area, each with the bounds it was given: while a window
// still has them, a new size of the area is filled again.
class TMDIMain::FillFollower : public QObject {
public:
    // Watches the area's viewport by its own pointer: the viewport still gets events
    // while the area around it is being destroyed.
    explicit FillFollower(QMdiArea* area) : QObject(area), viewport_(area->viewport()) {
        // Watches the viewport because its size is the client area that filled windows are set to.
        viewport_->installEventFilter(this);
    }

    // Removes any earlier entry for sub, and any entry for a destroyed window, before recording
    // sub's current geometry, so each window is listed at most once.
    void Filled(QMdiSubWindow* sub) {
        Forget(sub);
        filled_.push_back({sub, sub->geometry()});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the viewport handle the resize as usual.
        if (watched == viewport_ && event->type() == QEvent::Resize) Refill();
        return false;
    }

private:
    struct Entry {
        // Becomes null when the sub-window is destroyed, so such entries are recognised and
        // dropped.
        QPointer<QMdiSubWindow> sub;
        QRect given;
    };
    void Forget(const QMdiSubWindow* sub) {
        filled_.erase(std::remove_if(filled_.begin(), filled_.end(),
                                     [sub](const Entry& e) { return e.sub.isNull() || e.sub == sub; }),
                      filled_.end());
    }
    // Refits each window still at its given bounds to the new viewport and records the new
    // geometry as given, so the next resize recognises it again. A window that was moved, resized,
    // minimised or maximised leaves the list for good.
    void Refill() {
        const QRect area(QPoint(0, 0), viewport_->size());
        std::vector<Entry> kept;
        for (Entry& e : filled_) {
            if (e.sub.isNull() || e.sub->isMinimized() || e.sub->isMaximized() || e.sub->geometry() != e.given)
                continue;  // moved, resized or arranged since: the user's bounds stay
            e.sub->setGeometry(area);
            kept.push_back({e.sub, e.sub->geometry()});
        }
        filled_ = std::move(kept);
    }

    QWidget* viewport_;
    std::vector<Entry> filled_;
};

TMDIMain::TMDIMain(QWidget* parent) : TFormMain(parent) {
    mdiArea_ = new QMdiArea(this);
    // Parented to the area, so it is destroyed with it.
    fillFollower_ = new FillFollower(mdiArea_);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TMDIMain::SubWindowActivated);

    // Single-shot with a 500 ms wait. RestartSwitcherTimer restarts the wait on each call, so a
    // burst of closes rebuilds the panels once.
    SwitcherTimer = new QTimer(this);
    SwitcherTimer->setSingleShot(true);
    SwitcherTimer->setInterval(500);
    connect(SwitcherTimer, &QTimer::timeout, this, [this] { UpdateWindowSwitcher(); });
    // The panel bar paints its panels through this callback; DrawSwitcherPanel leaves the fixed
    // ones alone.
    StatusPanels->drawPanel = [this](QPainter& painter, int index, const QRect& rect) {
        DrawSwitcherPanel(painter, index, rect);
    };
    // A new bar width changes each switcher panel's share.
    connect(StatusPanels, &TPanelBar::resized, this, [this] { UpdateWindowSwitcher(); });
    BuildWindowMenu();
}

TMDIMain::~TMDIMain() {
    // The area and the panels go after this part of the window: cut them off first.
    disconnect(mdiArea_, nullptr, this, nullptr);
    disconnect(StatusPanels, nullptr, this, nullptr);
    StatusPanels->drawPanel = nullptr;
    SwitcherTimer->stop();
}

void TMDIMain::BuildWindowMenu() {
    WindowMenu1 = new QMenu(QStringLiteral("&Window"), this);
    WindowMenu1->setObjectName(QStringLiteral("WindowMenu1"));
    // Inserted before the Help menu, so Help1 must already exist when the constructor calls this.
    menuBar()->insertMenu(Help1->menuAction(), WindowMenu1);
    WindowCascade = NewAction(WindowMenu1, QStringLiteral("WindowCascade"), QStringLiteral("&Cascade"),
                              "Cascade", {}, ActionIcon(QStringLiteral("pelm-window-cascade")));
    WindowTileHorizontal = NewAction(WindowMenu1, QStringLiteral("WindowTileHorizontal"),
                                     QStringLiteral("Tile &Horizontally"), "Tile horizontally", {},
                                     ActionIcon(QStringLiteral("pelm-window-tile-horizontal")));
    WindowTileVertical = NewAction(WindowMenu1, QStringLiteral("WindowTileVertical"),
                                   QStringLiteral("&Tile Vertically"), "Tile vertically", {},
                                   ActionIcon(QStringLiteral("pelm-window-tile-vertical")));
    WindowTileMosaic = NewAction(WindowMenu1, QStringLiteral("WindowTileMosaic"),
                                 QStringLiteral("Tile M&osaic"), "Tile mosaic", {},
                                 ActionIcon(QStringLiteral("view-grid-symbolic")));
    WindowMenu1->addSeparator()->setObjectName(QStringLiteral("WindowN1"));
    WindowMinimizeAll = NewAction(WindowMenu1, QStringLiteral("WindowMinimizeAll"),
                                  QStringLiteral("&Minimize All"), "Minimize all windows", {},
                                  ActionIcon(QStringLiteral("window-minimize-symbolic")));
    WindowArrangeIcons = NewAction(WindowMenu1, QStringLiteral("WindowArrangeIcons"),
                                   QStringLiteral("&Arrange icons"), "Arange icons", {},
                                   ActionIcon(QStringLiteral("view-app-grid-symbolic")));
    SetMenuOnly(WindowMinimizeAll);
    SetMenuOnly(WindowArrangeIcons);
    WindowMaximize = NewAction(WindowMenu1, QStringLiteral("WindowMaximize"), QStringLiteral("Ma&ximize"),
                               "Maximize current window (use Shift to maximize all windows)", {},
                               ActionIcon(QStringLiteral("window-maximize-symbolic")));
    connect(WindowCascade, &QAction::triggered, this, [this] { WindowCascadeExecute(); });
    connect(WindowTileHorizontal, &QAction::triggered, this, [this] { WindowTileHorizontalExecute(); });
    connect(WindowTileVertical, &QAction::triggered, this, [this] { WindowTileVerticalExecute(); });
    connect(WindowTileMosaic, &QAction::triggered, this, [this] { WindowTileMosaicExecute(); });
    connect(WindowMinimizeAll, &QAction::triggered, this, [this] { WindowMinimizeAllExecute(); });
    connect(WindowArrangeIcons, &QAction::triggered, this, [this] { WindowArrangeIconsExecute(); });
    connect(WindowMaximize, &QAction::triggered, this, [this] { WindowMaximizeExecute(); });
    // The enabled states and the numbered window list are refreshed each time the menu opens, not
    // on every window change.
    connect(WindowMenu1, &QMenu::aboutToShow, this, [this] {
        UpdateActions();
        UpdateWindowList();
    });
}

void TMDIMain::UpdateWindowList() {
    // The frame lists its document windows under the Window menu's own items, numbered
    // in creation order, the current one checked.
    for (QAction* item : windowListItems_) {
        // Removes and deletes the items from the last opening, the separator among them, so the
        // list does not pile up.
        WindowMenu1->removeAction(item);
        delete item;
    }
    windowListItems_.clear();
    QWidget* active = ActiveMDIChild();
    int number = 0;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* widget = sub->widget();
        if (!widget || IsClosedChild(widget)) continue;
        if (number == 0) windowListItems_.push_back(WindowMenu1->addSeparator());
        // Only the first nine open windows get an item, numbered 1 to 9 as mnemonics. The
        // separator is added only when at least one window is open.
        if (++number > 9) break;
        QString caption = widget->windowTitle();
        // A single & would be read as a mnemonic marker, so each one is doubled to show as
        // written.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = WindowMenu1->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
        item->setCheckable(true);
        item->setChecked(widget == active);
        // A QPointer makes a window deleted before the item is triggered be ignored.
        QPointer<QWidget> target(widget);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target) ActivateMDIChild(target);
        });
        windowListItems_.push_back(item);
    }
}

// Records the status bar's panels before any switcher panel exists. Their count marks where
// switcher panels start, and the last one's width becomes the design width that
// SwitcherPanelWidths adjusts. UpdateWindowSwitcher does nothing while the count is below 1.
void TMDIMain::FormCreate() {
    fixedPanelCount_ = StatusPanels->PanelCount();
    lastFixedPanelWidth_ = fixedPanelCount_ > 0 ? StatusPanels->Panel(fixedPanelCount_ - 1).width : 0;
    TFormMain::FormCreate();
    UpdateWindowSwitcher();
}

QMdiSubWindow* TMDIMain::AddMDIChild(QWidget* child) {
    if (!child) return nullptr;
    // A window that set its own size keeps it. Left alone, the sub-window takes the size
    // its content's layout hints at, which for a window of value cells and stretches is a
    // fraction of what it asked for.
    const QSize asked = child->testAttribute(Qt::WA_Resized) ? child->size() : QSize();
    QMdiSubWindow* sub = mdiArea_->addSubWindow(child);
    if (asked.isValid()) {
        const QSize hint = child->sizeHint();
        // The frame is what the sub-window's hint adds around its content's hint. Adding it makes
        // the content, not the frame, the asked size. For example, asked 600×400 with a content
        // hint of 300×200 and a sub-window hint of 310×230 gives a 10×30 frame and a 610×430
        // sub-window.
        const QSize frame = hint.isValid() ? (sub->sizeHint() - hint).expandedTo(QSize(0, 0)) : QSize(0, 0);
        sub->resize(asked + frame);
    }
    // Makes the sub-window go together with its closed content.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    mdiArea_->setActiveSubWindow(sub);
    UpdateActions();
    UpdateWindowSwitcher();
    return sub;
}

// Accepts the sub-window itself or its content widget; anything else gives nullptr.
QMdiSubWindow* TMDIMain::SubWindowOf(const QWidget* child) {
    if (!child) return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(const_cast<QWidget*>(child))) return sub;
    return qobject_cast<QMdiSubWindow*>(child->parentWidget());
}

QList<QMdiSubWindow*> TMDIMain::FrontToBack() const {
    // Qt returns stacking order with the topmost window last; after the reversal index 0 is the
    // front-most window. MDISubWindow, MDIChildren and MDIIndexOf all count in this order.
    QList<QMdiSubWindow*> list = mdiArea_->subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return list;
}

// Counts windows marked Closed too, unlike OpenChildCount.
int TMDIMain::MDIChildCount() const { return static_cast<int>(mdiArea_->subWindowList().size()); }

QMdiSubWindow* TMDIMain::MDISubWindow(int index) const {
    const QList<QMdiSubWindow*> list = FrontToBack();
    if (index < 0 || index >= list.size()) return nullptr;
    return list[index];
}

QWidget* TMDIMain::MDIChildren(int index) const {
    QMdiSubWindow* sub = MDISubWindow(index);
    return sub ? sub->widget() : nullptr;
}

int TMDIMain::MDIIndexOf(const QWidget* child) const {
    const QMdiSubWindow* sub = SubWindowOf(child);
    const QList<QMdiSubWindow*> list = FrontToBack();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i] == sub) return static_cast<int>(i);
    // Returned when child has no sub-window in this area.
    return -1;
}

QWidget* TMDIMain::ActiveMDIChild() const {
    QMdiSubWindow* sub = mdiArea_->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TMDIMain::ActivateMDIChild(QWidget* child) {
    QMdiSubWindow* sub = SubWindowOf(child);
    if (!sub) return;
    // A minimised window is restored first so that activating it shows it.
    if (sub->isMinimized()) sub->showNormal();
    mdiArea_->setActiveSubWindow(sub);
    sub->raise();
}

int TMDIMain::OpenChildCount() const {
    int count = 0;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (!IsClosedChild(sub->widget())) ++count;
    return count;
}

int TMDIMain::ClientAreaWidth() const { return mdiArea_->viewport()->width(); }

int TMDIMain::ClientAreaHeight() const { return mdiArea_->viewport()->height(); }

// Sets the sub-window to the viewport's full size at its origin and registers it with the fill
// follower. The follower keeps it filled through area resizes until the user changes it. A
// minimised or maximised window is restored first so the geometry applies to its normal state.
void TMDIMain::FillClientArea(QWidget* form) {
    QMdiSubWindow* sub = SubWindowOf(form);
    if (!sub) return;
    if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
    sub->setGeometry(0, 0, ClientAreaWidth(), ClientAreaHeight());
    fillFollower_->Filled(sub);
}

// Front to back, the windows the arrangements move: not minimised, not hidden and not marked
// Closed.
std::vector<QMdiSubWindow*> TMDIMain::Arrangeable() const {
    std::vector<QMdiSubWindow*> result;
    for (QMdiSubWindow* sub : FrontToBack())
        if (!sub->isMinimized() && !sub->isHidden() && !IsClosedChild(sub->widget()))
            result.push_back(sub);
    return result;
}

void TMDIMain::WindowCascadeExecute() {
    // Qt's own cascade keeps each window's size, so filled windows would run off the area.
    std::vector<QMdiSubWindow*> windows = Arrangeable();
    if (windows.empty()) return;
    std::reverse(windows.begin(), windows.end());  // the current window ends on top
    const QStyle* style = windows.front()->style();
    // One title bar plus one frame width, so each window's title shows below the one in front of
    // it.
    const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) +
                     style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.front());
    const std::vector<QRect> cells =
        CascadeRects(static_cast<int>(windows.size()), ClientAreaWidth(), ClientAreaHeight(), step);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(cells[i]);
        // Raising in back-to-front order leaves the current window on top.
        windows[i]->raise();
    }
    // Lines up minimised windows along the bottom after the arrangement.
    WindowArrangeIconsExecute();
}

void TMDIMain::WindowTileHorizontalExecute() {
    const std::vector<QMdiSubWindow*> windows = Arrangeable();
    const std::vector<QRect> cells =
        TileRects(static_cast<int>(windows.size()), ClientAreaWidth(), ClientAreaHeight(), true);
    // Windows come front to back, so the current window gets the top strip (the left one in the
    // vertical tile).
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(cells[i]);
    }
    WindowArrangeIconsExecute();
}

void TMDIMain::WindowTileVerticalExecute() {
    const std::vector<QMdiSubWindow*> windows = Arrangeable();
    const std::vector<QRect> cells =
        TileRects(static_cast<int>(windows.size()), ClientAreaWidth(), ClientAreaHeight(), false);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(cells[i]);
    }
    WindowArrangeIconsExecute();
}

void TMDIMain::WindowTileMosaicExecute() {
    // The back-most window takes the top-left cell, the current one the last cell.
    std::vector<QMdiSubWindow*> windows = Arrangeable();
    std::reverse(windows.begin(), windows.end());
    const std::vector<QRect> cells =
        MosaicRects(static_cast<int>(windows.size()), ClientAreaWidth(), ClientAreaHeight());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized()) windows[i]->showNormal();
        windows[i]->setGeometry(cells[i]);
    }
}

void TMDIMain::WindowMinimizeAllExecute() {
    const QList<QMdiSubWindow*> list = FrontToBack();
    // Goes from the back-most window to the front, skipping windows marked Closed.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!IsClosedChild((*it)->widget())) (*it)->showMinimized();
    WindowArrangeIconsExecute();
}

void TMDIMain::WindowArrangeIconsExecute() {
    // Minimised windows side by side along the bottom, rows growing upwards.
    const int width = ClientAreaWidth();
    int x = 0;
    int bottom = ClientAreaHeight();
    int rowHeight = 0;
    for (QMdiSubWindow* sub : FrontToBack()) {
        if (!sub->isMinimized() || sub->isHidden()) continue;
        const QSize size = sub->size();
        // Wraps to a new row higher up once the next window would pass the right edge. With width
        // 500 and minimised windows 160×30, the first three sit at x 0, 160 and 320, and the
        // fourth would end at 640 so it starts a row 30 higher. A window wider than the area still
        // takes a row of its own, since a wrap needs x > 0.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void TMDIMain::WindowMaximizeExecute() {
    if (IsShiftDown()) {
        // MDIChildren counts from the front, so the windows are filled from the back-most forward.
        for (int i = MDIChildCount() - 1; i >= 0; --i) FillClientArea(MDIChildren(i));
    } else if (QWidget* active = ActiveMDIChild()) {
        FillClientArea(active);
    }
}

void TMDIMain::UpdateActions() {
    TFormMain::UpdateActions();
    // The Window actions exist only after BuildWindowMenu; until then only the base update runs.
    if (!WindowMenu1) return;
    const bool any = OpenChildCount() > 0;
    WindowTileMosaic->setEnabled(any);
    WindowMaximize->setEnabled(any);
}

void TMDIMain::SubWindowActivated(QMdiSubWindow* window) {
    if (window) {
        // A TMDIChild updates the switcher itself through FormActivate; other content, or no
        // window at all, updates it below.
        if (auto* child = qobject_cast<TMDIChild*>(window->widget())) {
            child->FormActivate();
            UpdateActions();
            return;
        }
    }
    UpdateWindowSwitcher();
    UpdateActions();
}

void TMDIMain::SetSwitcherEnabled(bool enabled) {
    // Switching off removes the panels here, because UpdateWindowSwitcher returns early while the
    // switcher is off.
    if (switcherEnabled_ && !enabled) StatusPanels->DeletePanelsFrom(fixedPanelCount_);
    switcherEnabled_ = enabled;
    UpdateWindowSwitcher();
}

void TMDIMain::SetSwitcherTruncation(int mode) {
    switcherTruncation_ = mode;
    UpdateWindowSwitcher();
}

void TMDIMain::RestartSwitcherTimer() {
    // Stopping first drops a pending timeout, so the update waits a full interval after the last
    // call.
    SwitcherTimer->stop();
    SwitcherTimer->start();
}

// Rebuilds the switcher panels from scratch. Every open window counts toward the width share, but
// only TMDIChild windows get a panel. Panels are sorted by caption, ignoring case, and the active
// window's panel is lowered, which DrawSwitcherPanel shows in bold.
void TMDIMain::UpdateWindowSwitcher() {
    if (!switcherEnabled_ || fixedPanelCount_ < 1) return;
    StatusPanels->DeletePanelsFrom(fixedPanelCount_);

    int n = 0;
    QStringList captions;
    for (QMdiSubWindow* sub : FrontToBack()) {
        QWidget* widget = sub->widget();
        if (IsClosedChild(widget)) continue;
        ++n;
        if (qobject_cast<TMDIChild*>(widget)) captions << widget->windowTitle();
    }
    int fixedWidths = 0;
    // Adds up the fixed panels except the last, which is sized from its design width.
    for (int i = 0; i < fixedPanelCount_ - 1; ++i) fixedWidths += StatusPanels->Panel(i).width;
    const SwitcherWidths widths = SwitcherPanelWidths(StatusPanels->width(), fixedWidths,
                                                      lastFixedPanelWidth_, n, MaxSwitcherPanelWidth);
    // The last fixed panel takes the leftover so the row fills the bar.
    StatusPanels->SetPanelWidth(fixedPanelCount_ - 1, widths.lastFixedWidth);
    if (n == 0) return;

    // stable_sort keeps captions that compare equal in front-to-back order.
    std::stable_sort(captions.begin(), captions.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const QWidget* active = ActiveMDIChild();
    const bool activeListed = active && qobject_cast<const TMDIChild*>(active) && !IsClosedChild(active);
    bool loweredGiven = false;
    for (const QString& caption : captions) {
        TStatusPanel panel{caption, widths.panelWidth, Qt::AlignLeft, TPanelBevel::Raised, true};
        // Only the first panel with the active window's caption is lowered, even when two windows
        // share it.
        if (!loweredGiven && activeListed && caption == active->windowTitle()) {
            panel.bevel = TPanelBevel::Lowered;
            loweredGiven = true;
        }
        StatusPanels->AddPanel(panel);
    }
    StatusPanels->update();
}

void TMDIMain::DrawSwitcherPanel(QPainter& painter, int index, const QRect& rect) {
    if (index < fixedPanelCount_) return;  // the progress bar covers an owner-drawn panel 0
    const TStatusPanel& panel = StatusPanels->Panel(index);
    painter.fillRect(rect.adjusted(1, 1, -1, -1), StatusPanels->palette().color(QPalette::Window));
    QFont font = StatusPanels->font();
    // The lowered panel is the active window's, so its caption is bold.
    font.setBold(panel.bevel == TPanelBevel::Lowered);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Truncates to the panel width less 7, then places the text by the same truncation mode.
    const QString text = TruncateSwitcherText(panel.text, panel.width - 7, switcherTruncation_,
                                              [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
    const int left = rect.left() + SwitcherTextLeft(panel.width, metrics.horizontalAdvance(text),
                                                    switcherTruncation_);
    painter.setPen(StatusPanels->palette().color(QPalette::WindowText));
    painter.drawText(QRect(left, rect.top() + 1, rect.right() - left, rect.height() - 1),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TMDIMain::StatusBarMouseMove(int x, int y) {
    TFormMain::StatusBarMouseMove(x, y);
    hoverPanel_ = StatusPanels->PanelAt(x);
    // The tooltip changes only over a switcher panel; over a fixed panel it keeps what it had.
    if (hoverPanel_ >= fixedPanelCount_ && hoverPanel_ < StatusPanels->PanelCount())
        StatusPanels->setToolTip(QStringLiteral("Click to switch to window [") +
                                 StatusPanels->Panel(hoverPanel_).text + QStringLiteral("]"));
}

void TMDIMain::StatusBarClick(int x, int y) {
    TFormMain::StatusBarClick(x, y);
    hoverPanel_ = StatusPanels->PanelAt(x);
    SwitchToPanel(hoverPanel_);
}

void TMDIMain::SwitchToPanel(int panel) {
    if (panel < fixedPanelCount_ || panel >= StatusPanels->PanelCount()) return;
    const QString caption = StatusPanels->Panel(panel).text;
    // Front to back; a second window of the same caption wins, so clicking a caption two
    // windows share brings up the one behind the active one.
    QWidget* chosen = nullptr;
    for (QMdiSubWindow* sub : FrontToBack()) {
        QWidget* widget = sub->widget();
        if (!qobject_cast<TMDIChild*>(widget) || IsClosedChild(widget)) continue;
        if (widget->windowTitle() != caption) continue;
        if (chosen) {
            chosen = widget;
            break;
        }
        chosen = widget;
    }
    // Falls back to the window at the panel's position counted front to back when no open
    // TMDIChild carries the caption.
    if (!chosen) chosen = MDIChildren(panel - fixedPanelCount_);
    if (!chosen) return;
    ActivateMDIChild(chosen);
    // Rebuilds the panels so the lowered one follows the newly active window.
    UpdateWindowSwitcher();
}

void TMDIMain::resizeEvent(QResizeEvent* event) {
    TFormMain::resizeEvent(event);
    // A new main window width changes the bar width the switcher panels share.
    UpdateWindowSwitcher();
}

}  // namespace pelm
