#pragma once
// The toolbar bar: one toolbar per top-level menu, one button per menu item whose action
// has an icon, is visible and is not kept to the menu, built from the main window's menu bar rather than designed
// by hand. The user can drag the toolbars and hide each from the bar's popup menu; the
// layout is kept in section "Toolbars" as "Left Top Visible" under the cleaned caption.
//
// The toolbars live in the main window's top toolbar area. Positions are kept as rows
// (Top) and order within a row (Left); a restored layout puts a row break wherever Top
// changes.
#include <QMainWindow>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;

namespace pelm {

// Every action has a picture for its menu item; one kept to the menu gets no toolbar
// button, so the toolbar holds the everyday actions and fits the window.
void SetMenuOnly(QAction* action, bool on = true);
bool IsMenuOnly(const QAction* action);

class TMenuBar : public QObject {
    Q_OBJECT
public:
    static constexpr int kSpacerWidth = 10;

    // Menu: the owner's menu bar. The toolbars are built by BuildToolbars.
    explicit TMenuBar(QMainWindow* owner);
    // Writes the layout when it was not written yet (SaveLayout).
    ~TMenuBar() override;

    QMenuBar* Menu() const { return menu_; }
    void SetMenu(QMenuBar* menu) { menu_ = menu; }
    // The settings file; empty means the program file's name with ".ini" (stored then).
    const std::string& Filename();
    void SetFilename(const std::string& fileName) { fileName_ = fileName; }
    bool DoubleWidth() const { return doubleWidth_; }
    void SetDoubleWidth(bool on);  // buttons twice as wide; rebuilds when built

    // Frees the toolbars and builds them again from the menu, then restores the stored
    // layout. A stored value that is not three integers is ignored (defaults).
    void BuildToolbars();
    // One checkable item per toolbar, in menu order; owned by the caller.
    QMenu* BuildPopupMenu(QWidget* parent = nullptr);
    // Toggles the toolbar of popup item itemIndex (the itemIndex-th toolbar in menu order).
    void ToolbarItemClick(int itemIndex);
    // Keeps blank, "-", 0-9, A-Z and a-z: "&File" gives "File".
    static std::string CleanToolbarCaption(std::string_view caption);

    // Writes every toolbar's "Left Top Visible", in menu order, when the file is writable. Later calls
    // (and the destructor) write again only after another build.
    void SaveLayout();

    // Shows or hides the whole bar; a toolbar the user hid stays hidden.
    void SetVisible(bool on);
    bool IsVisible() const { return visible_; }

    // In menu order.
    const std::vector<QToolBar*>& Toolbars() const { return toolbarList_; }
    QToolBar* Toolbar(std::string_view caption) const;
    bool ToolbarVisible(const QToolBar* toolbar) const;  // the user's choice
    void SetToolbarVisible(QToolBar* toolbar, bool on);
    // True when at least one toolbar was restored visible (the bar then has a full edge).
    bool RestoredVisible() const { return restoredVisible_; }
    // The Left and Top that SaveLayout would write.
    void ToolbarPosition(const QToolBar* toolbar, int& left, int& top) const;

private:
    struct Entry {
        QPointer<QToolBar> toolbar;
        std::string key;
        bool visible = true;
        int left = 0;
        int top = 0;
    };
    void Clear();
    void ApplyVisibility();
    Entry* Find(const QToolBar* toolbar);
    const Entry* Find(const QToolBar* toolbar) const;

    QPointer<QMainWindow> owner_;
    QPointer<QMenuBar> menu_;
    std::string fileName_;
    bool doubleWidth_ = false;
    bool visible_ = true;
    bool restoredVisible_ = false;
    bool built_ = false;
    bool saved_ = true;
    std::vector<Entry> entries_;
    std::vector<QToolBar*> toolbarList_;
};

}  // namespace pelm
