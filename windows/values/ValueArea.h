#pragma once
// Value areas: panels showing the items of one TValueData in rows of cells. TValueArea
// holds the layout (value_layout.h) and mirrors it in TValueRow and TValueCell widgets
// placed by hand: rows share the height, cells their row's width, the last taking what
// is left. The user edits the layout through the area's context menu; the layout is kept
// as the key "Items" of the settings file.
//
// A double click on a value cell, or the menu's "&Options", hands a copy of the cell's item
// to the options handler (the value options dialog, untValueOptions.h, unless replaced);
// an accepted copy replaces the item.
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/untTypes.h"
#include "windows/values/ValueArea_data.h"
#include "windows/values/value_cell_paint.h"
#include "windows/values/value_layout.h"

class QMenu;
class QAction;

namespace pelm {

class IniFile;
class TValueArea;

class TValueCell : public QWidget {
    Q_OBJECT
public:
    TValueCell(TValueArea* area, QWidget* row);
    std::int32_t ID() const { return id_; }
    // Also sets the tooltip to the item's description.
    void SetID(std::int32_t id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TValueArea* area_;
    std::int32_t id_ = kEmptyCellID;
};

class TValueRow : public QWidget {
    Q_OBJECT
public:
    TValueRow(TValueArea* area, int index);
    int Index() const { return index_; }
    int CellCount() const { return static_cast<int>(cells_.size()); }
    TValueCell* Cell(int index) const;

    // Makes the cells match the area's layout row `index`.
    void Sync(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceCells();

    TValueArea* area_;
    int index_;
    std::vector<TValueCell*> cells_;
};

class TValueArea : public QWidget, private ValueDataView {
    Q_OBJECT
public:
    // Gets a copy of the item; returns the edited copy when the user accepted it.
    using OptionsHandler = std::function<std::optional<TValueItem>(TValueArea& area, const TValueItem& item)>;

    explicit TValueArea(QWidget* parent = nullptr);
    ~TValueArea() override;

    TValueData* Data() const { return data_; }
    // Registers with the new data, rebuilds the menu and repaints.
    void SetData(TValueData* values);

    const std::string& IniSection() const { return iniSection_; }
    void SetIniSection(std::string section) { iniSection_ = std::move(section); }
    const std::string& DefaultItems() const { return defaultItems_; }
    void SetDefaultItems(std::string items) { defaultItems_ = std::move(items); }
    bool UseThemes() const { return useThemes_; }
    void SetUseThemes(bool value);
    // The options dialog's preview: no menu, no double click, and cells paint the
    // dialog's edited copy instead of the stored item.
    bool IsPreview() const { return isPreview_; }
    void SetPreview(bool preview);
    void SetPreviewItem(std::optional<TValueItem> item);
    void SetOptionsHandler(OptionsHandler handler) { optionsHandler_ = std::move(handler); }

    TColor FontColor() const { return fontColor_; }
    TColor ListColor() const { return listColor_; }
    TColor Color() const { return color_; }
    // The owner window's font and colours; then repaints.
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor color, TColor listColor);

    // Settings ("Items" in IniSection). An empty file name means the program's own
    // settings file. LoadItems needs data and returns the number of pieces skipped;
    // SaveItems also needs the data's CanChange and a writable file.
    int LoadItems(const std::string& fileName);
    int LoadItems(const IniFile& ini);
    void SaveItems(const std::string& fileName) const;
    void SaveItems(IniFile& ini) const;

    // Repaints every cell.
    void Update();
    void ClearArea();
    void AddRow();
    // An ID that names no item becomes an empty cell. Nothing without data, for a negative
    // row, or past the layout's caps.
    void AddCellToRow(int row, std::int32_t id);
    void ChangeCell(int row, int cell, std::int32_t id);
    void DeleteRow(int row);
    void DeleteCell(int row, int cell);

    const ValueLayout& Layout() const { return layout_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    TValueRow* Row(int index) const;
    TValueCell* Cell(int row, int cell) const;
    ValueHit HitAt(QPoint areaPoint) const { return layout_.HitTest(width(), height(), areaPoint.x(), areaPoint.y()); }
    ValueHit LastHit() const { return hit_; }

    // The context menu, rebuilt from the data's switches; nullptr when there is none.
    QMenu* BuildPopupMenu();
    QMenu* PopupMenu() const { return popup_; }
    // What happens before the menu pops up at this point of the area: hit test, enabled
    // entries, the item entries (added the first time), the checked item.
    void PrepareMenu(QPoint areaPoint);
    // The double click at a point of the area.
    void DoubleClickAt(QPoint areaPoint);

    // How this area's cells paint.
    ValueCellStyle CellStyle() const;
    // The item a value cell shows: the preview copy or the data's item.
    TValueItem CellItem(std::int32_t id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ValueDataUpdate() override { Update(); }
    void ValueDataMenusChanged() override { BuildPopupMenu(); }
    void ValueDataDetached() override;

    void SyncWidgets();
    void PlaceRows();
    void FillItemMenus();
    void MenuAddCell(std::int32_t id);
    void MenuChangeCell(std::int32_t id);
    void RequestOptions();
    std::int32_t CellIDFor(std::int32_t id) const;

    TValueData* data_ = nullptr;
    std::string iniSection_ = "ValueArea";
    std::string defaultItems_;
    bool useThemes_ = false;
    bool isPreview_ = false;
    std::optional<TValueItem> previewItem_;
    TColor fontColor_;
    TColor color_;
    TColor listColor_;
    ValueLayout layout_;
    std::vector<TValueRow*> rows_;
    ValueHit hit_;
    OptionsHandler optionsHandler_;

    QMenu* popup_ = nullptr;
    bool doubleClickOptions_ = false;
    bool itemsFilled_ = false;
    QAction* actAddRow_ = nullptr;
    QAction* actDeleteRow_ = nullptr;
    QMenu* menuAddCell_ = nullptr;
    QMenu* menuChangeCell_ = nullptr;
    QAction* actDeleteCell_ = nullptr;
    QAction* actOptions_ = nullptr;
};

}  // namespace pelm
