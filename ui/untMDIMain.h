#pragma once
// The MDI frame: document windows in a QMdiArea, the Window menu with its arrangements
// and the window switcher (one status panel per document window).
//
// Window order follows the class library the program was designed with: index 0 is the
// front (current) window, the last index the back-most. QMdiArea's stacking order is
// back-to-front, so index i is that list's element size-1-i. "The active window" is the
// current sub-window, which stays set while a modal dialog has the focus.
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ui/untFormMain.h"

class QMdiArea;
class QMdiSubWindow;
class QTimer;

namespace pelm {

// Mosaic cells for n windows: c = ceil(sqrt n) columns, r = ceil(n / c) rows, cells of
// width div c by height div r filled row by row from the top left. Empty for n < 1.
std::vector<QRect> MosaicRects(int n, int width, int height);
// Horizontal tiling stacks the windows top to bottom, vertical puts them side by side.
std::vector<QRect> TileRects(int n, int width, int height, bool horizontal);
// Cascade for n windows, back-most first, each `step` pixels right of and below the one
// before, all of one size that keeps the last of a run inside width x height. A run ends
// before the windows would shrink below two thirds of the area; the next starts at the
// top left again. Empty for n < 1.
std::vector<QRect> CascadeRects(int n, int width, int height, int step);

struct SwitcherWidths {
    int panelWidth = 0;      // each switcher panel
    int lastFixedWidth = 0;  // the last fixed panel, so the switcher stands at the right
};
// fixedWidths: the widths of the fixed panels except the last one, added up.
SwitcherWidths SwitcherPanelWidths(int clientWidth, int fixedWidths, int lastFixedDesignWidth,
                                   int windowCount, int maxPanelWidth);
// A caption shortened with "..." until textWidth(result) <= maxWidth. Mode 0 cuts at the
// end, 1 at the start, 2 at both ends. A caption is never cut below 3 characters (one of
// 3 or fewer characters stays as it is).
QString TruncateSwitcherText(const QString& text, int maxWidth, int mode,
                             const std::function<int(const QString&)>& textWidth);
// Left of the text inside its panel for the truncation mode.
int SwitcherTextLeft(int panelWidth, int textWidth, int mode);

class TMDIMain : public TFormMain {
    Q_OBJECT
public:
    static constexpr int MaxSwitcherPanelWidth = 100;

    explicit TMDIMain(QWidget* parent = nullptr);
    ~TMDIMain() override;

    // Notes the fixed status panels (those present now), then the base's FormCreate.
    void FormCreate() override;

    QMdiArea* MdiArea() const { return mdiArea_; }
    // Puts a document window into a sub-window that is deleted when it closes, shows it
    // and makes it current.
    QMdiSubWindow* AddMDIChild(QWidget* child);
    // The sub-window holding a document window (nullptr when it has none).
    static QMdiSubWindow* SubWindowOf(const QWidget* child);

    int MDIChildCount() const;
    QWidget* MDIChildren(int index) const;          // nullptr outside 0..count-1
    QMdiSubWindow* MDISubWindow(int index) const;   // the same, the sub-window
    int MDIIndexOf(const QWidget* child) const;     // -1 when not a child
    QWidget* ActiveMDIChild() const;                // the current window, or nullptr
    void ActivateMDIChild(QWidget* child);          // shows and brings it to the front
    int OpenChildCount() const override;            // children not marked closed

    // Normal state, placed at 0,0 with the client area's size. The client area is the
    // MDI viewport, which already excludes bars and borders. The window keeps filling the
    // area when it changes size (the main window reaching its maximised size after the
    // first windows opened, bars shown or hidden) until it is moved, resized or arranged.
    void FillClientArea(QWidget* form);
    int ClientAreaWidth() const;
    int ClientAreaHeight() const;

    void WindowCascadeExecute();
    void WindowTileHorizontalExecute();
    void WindowTileVerticalExecute();
    void WindowTileMosaicExecute();
    void WindowMinimizeAllExecute();
    void WindowArrangeIconsExecute();
    void WindowMaximizeExecute();  // with Shift: every window

    // Window switcher.
    void UpdateWindowSwitcher();
    void RestartSwitcherTimer();  // 500 ms, then one update
    void SetSwitcherEnabled(bool enabled);
    bool SwitcherEnabled() const { return switcherEnabled_; }
    void SetSwitcherTruncation(int mode);
    int SwitcherTruncation() const { return switcherTruncation_; }
    int FixedPanelCount() const { return fixedPanelCount_; }
    int LastFixedPanelWidth() const { return lastFixedPanelWidth_; }
    int HoverPanel() const { return hoverPanel_; }
    // Activates the window a switcher panel stands for (the click rule).
    void SwitchToPanel(int panel);
    QTimer* SwitcherTimer = nullptr;

    void UpdateActions() override;
    // Lists the document windows at the end of the Window menu (runs when it opens).
    void UpdateWindowList();

    QMenu* WindowMenu1 = nullptr;
    QAction* WindowCascade = nullptr;
    QAction* WindowTileHorizontal = nullptr;
    QAction* WindowTileVertical = nullptr;
    QAction* WindowTileMosaic = nullptr;
    QAction* WindowMinimizeAll = nullptr;
    QAction* WindowArrangeIcons = nullptr;
    QAction* WindowMaximize = nullptr;

protected:
    void StatusBarMouseMove(int x, int y) override;
    void StatusBarClick(int x, int y) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindowMenu();
    void SubWindowActivated(QMdiSubWindow* window);
    void DrawSwitcherPanel(QPainter& painter, int index, const QRect& rect);
    QList<QMdiSubWindow*> FrontToBack() const;
    // Sub-windows in front-to-back order whose document is not closed and not minimised.
    std::vector<QMdiSubWindow*> Arrangeable() const;

    QMdiArea* mdiArea_ = nullptr;
    class FillFollower;
    FillFollower* fillFollower_ = nullptr;
    bool switcherEnabled_ = false;
    int switcherTruncation_ = 0;
    int fixedPanelCount_ = 0;
    int lastFixedPanelWidth_ = 0;
    int hoverPanel_ = -1;
    std::vector<QAction*> windowListItems_;
};

}  // namespace pelm
