/*
 * Builds a user-arranged area of value cells: rows of cells whose IDs are stored in layout_. Edits
 * change layout_ first, and SyncWidgets then grows or shrinks the row and cell widgets by position
 * until they match it, reassigning every ID. Cells own no state beyond their ID; each paint asks
 * the area for the style, the data and the item to draw. The area registers with its TValueData,
 * and ValueDataDetached clears the pointer when that data goes away. The layout is read from and
 * written to the "Items" key of the ini section as text.
 */
#include "windows/values/ValueArea.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "core/qdUtils.h"
#include "platform/inifile.h"
#include "ui/untColors.h"
#include "windows/values/untValueOptions.h"
#include "windows/values/value_cell_geometry.h"

namespace pelm {

namespace {

// Rows and cells are deleted from menu actions and double clicks that may have started in
// them; they go once control is back in the event loop.
void Discard(QWidget* widget) {
    // Hiding makes the widget disappear at once, even though its deletion waits for the event
    // loop.
    widget->hide();
    widget->deleteLater();
}

void PaintCaption(QWidget* widget, const QString& caption) {
    QPainter painter(widget);
    painter.drawText(widget->rect(), Qt::AlignCenter, caption);
}

}  // namespace

// ---- Cell ---------------------------------------------------------------------------

TValueCell::TValueCell(TValueArea* area, QWidget* row) : QWidget(row), area_(area) {}

void TValueCell::SetID(std::int32_t id) {
    id_ = id;
    const TValueData* values = area_->Data();
    // Without data the tooltip is empty.
    const std::string hint = values ? values->GetItem(id).Description : std::string();
    setToolTip(QString::fromStdString(hint));
}

void TValueCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ValueCellStyle style = area_->CellStyle();
    // The whole cell, border included, is filled first; a cell smaller than twice the border shows
    // nothing but that fill.
    painter.fillRect(rect(), style.background);
    const QSize client(width() - 2 * kValueCellBorder, height() - 2 * kValueCellBorder);
    if (client.width() <= 0 || client.height() <= 0) return;
    // Translating and clipping to the inner rectangle let the paint helpers draw from (0, 0)
    // without going over the border.
    painter.translate(kValueCellBorder, kValueCellBorder);
    painter.setClipRect(QRect(QPoint(0, 0), client));
    const TValueData* values = area_->Data();
    // The logo cell is painted even without data; an empty ID or missing data gives an empty cell.
    if (id_ == kLogoCellID)
        PaintLogoCell(painter, client, values, style);
    else if (id_ == kEmptyCellID || !values)
        PaintEmptyCell(painter, client, style);
    else
        PaintValueCell(painter, client, area_->CellItem(id_), values->Colors(), style);
}

void TValueCell::mouseDoubleClickEvent(QMouseEvent* event) {
    // The point is mapped to area coordinates, so the area can tell which row and cell was
    // double-clicked.
    area_->DoubleClickAt(mapTo(area_, event->position().toPoint()));
}

// ---- Row ----------------------------------------------------------------------------

TValueRow::TValueRow(TValueArea* area, int index) : QWidget(area), area_(area), index_(index) {
    setAutoFillBackground(true);
}

TValueCell* TValueRow::Cell(int index) const {
    // Any index outside the row's cells returns null.
    if (index < 0 || index >= CellCount()) return nullptr;
    return cells_[static_cast<std::size_t>(index)];
}

void TValueRow::Sync(int index) {
    index_ = index;
    const int count = area_->Layout().CellCount(index);
    // Cells are removed from the end and added at the end, so existing widgets are reused by
    // position. Every ID is then set again, because deleting a cell in the middle shifts the IDs
    // of the cells after it.
    while (CellCount() > count) {
        Discard(cells_.back());
        cells_.pop_back();
    }
    while (CellCount() < count) {
        cells_.push_back(new TValueCell(area_, this));
        // A child created under an already visible parent stays hidden until it is shown.
        cells_.back()->show();
    }
    for (int cell = 0; cell < count; ++cell) cells_[static_cast<std::size_t>(cell)]->SetID(area_->Layout().CellID(index, cell));
    PlaceCells();
    update();
}

void TValueRow::PlaceCells() {
    const std::vector<ValueRect> rects = area_->Layout().CellRects(index_, {0, 0, width(), height()});
    // Only rects that have a matching cell widget are applied.
    for (std::size_t i = 0; i < rects.size() && i < cells_.size(); ++i)
        cells_[i]->setGeometry(rects[i].left, rects[i].top, rects[i].width(), rects[i].height());
}

void TValueRow::resizeEvent(QResizeEvent*) { PlaceCells(); }

void TValueRow::paintEvent(QPaintEvent*) {
    if (cells_.empty()) PaintCaption(this, tr("Right click to add a cell"));
}

// ---- Area: data, appearance, layout -------------------------------------------------

TValueArea::TValueArea(QWidget* parent)
    : QWidget(parent), fontColor_(clBlack), color_(clBtnFace), listColor_(clWindow),
      optionsHandler_(ExecuteValueOptions) {
    SetWidgetColor(this, color_);
    setFocusPolicy(Qt::NoFocus);
}

TValueArea::~TValueArea() {
    // Unregistering stops the data from calling back into an area that is being destroyed.
    if (data_) data_->UnregisterArea(this);
}

void TValueArea::SetData(TValueData* values) {
    // Setting the same data again does nothing. The old data is unregistered before the new data
    // is registered.
    if (values == data_) return;
    if (data_) data_->UnregisterArea(this);
    if (values) values->RegisterArea(this);
    data_ = values;
    // The popup menu depends on the data, so it is rebuilt together with the widgets.
    BuildPopupMenu();
    SyncWidgets();
    Update();
}

void TValueArea::ValueDataDetached() {
    // The data has already dropped this area, so only the pointer is cleared. The layout is kept,
    // and the cells then paint as empty.
    data_ = nullptr;
    BuildPopupMenu();
    Update();
}

void TValueArea::SetUseThemes(bool value) {
    useThemes_ = value;
    Update();
}

void TValueArea::SetPreview(bool preview) {
    isPreview_ = preview;
    BuildPopupMenu();
}

void TValueArea::SetPreviewItem(std::optional<TValueItem> item) {
    previewItem_ = std::move(item);
    Update();
}

void TValueArea::UpdateAppearance(const QFont& font, TColor fontColor, TColor color, TColor listColor) {
    setFont(font);
    fontColor_ = fontColor;
    color_ = color;
    listColor_ = listColor;
    SetWidgetColor(this, color);
    Update();
}

ValueCellStyle TValueArea::CellStyle() const {
    // The captions and values are written on the area's colour, which the user may pick.
    const QColor ground = ColorToQColor(color_);
    // When the area's colour is valid, the text colour is adjusted to stay readable on it;
    // otherwise the chosen font colour is used as it is.
    return {font(), ground, ground.isValid() ? ReadableTextOn(ground, fontColor_) : ColorToQColor(fontColor_),
            useThemes_};
}

TValueItem TValueArea::CellItem(std::int32_t id) const {
    // In preview with an item set, every cell shows that item whatever its ID.
    if (isPreview_ && previewItem_) return *previewItem_;
    return data_ ? data_->GetItem(id) : TValueItem{};
}

void TValueArea::Update() {
    update();
    // The cells are separate widgets, so each one is repainted together with the area.
    for (TValueRow* row : rows_)
        for (int cell = 0; cell < row->CellCount(); ++cell) row->Cell(cell)->update();
}

TValueRow* TValueArea::Row(int index) const {
    if (index < 0 || index >= RowCount()) return nullptr;
    return rows_[static_cast<std::size_t>(index)];
}

TValueCell* TValueArea::Cell(int row, int cell) const {
    const TValueRow* r = Row(row);
    return r ? r->Cell(cell) : nullptr;
}

std::int32_t TValueArea::CellIDFor(std::int32_t id) const {
    // An ID the data does not accept as a cell ID becomes an empty cell instead of being rejected.
    return data_ && data_->IsCellID(id) ? id : kEmptyCellID;
}

void TValueArea::ClearArea() {
    layout_.Clear();
    SyncWidgets();
}

void TValueArea::AddRow() {
    // The layout edits report whether anything changed, and the widgets are resynced only when
    // something did.
    if (layout_.AddRow()) SyncWidgets();
}

void TValueArea::AddCellToRow(int row, std::int32_t id) {
    // Adding or changing a cell needs data to check the ID; deleting does not.
    if (!data_) return;
    if (layout_.AddCellToRow(row, CellIDFor(id))) SyncWidgets();
}

void TValueArea::ChangeCell(int row, int cell, std::int32_t id) {
    if (!data_) return;
    if (layout_.SetCellID(row, cell, CellIDFor(id))) SyncWidgets();
}

void TValueArea::DeleteRow(int row) {
    if (layout_.DeleteRow(row)) SyncWidgets();
}

void TValueArea::DeleteCell(int row, int cell) {
    if (layout_.DeleteCell(row, cell)) SyncWidgets();
}

void TValueArea::SyncWidgets() {
    while (RowCount() > layout_.RowCount()) {
        Discard(rows_.back());
        rows_.pop_back();
    }
    while (RowCount() < layout_.RowCount()) {
        // The new row's index is the row count before it is added.
        rows_.push_back(new TValueRow(this, RowCount()));
        rows_.back()->show();
    }
    // Rows are placed before each one syncs, because Sync lays out cells from the row's current
    // size.
    PlaceRows();
    for (int row = 0; row < RowCount(); ++row) rows_[static_cast<std::size_t>(row)]->Sync(row);
    update();
}

void TValueArea::PlaceRows() {
    const std::vector<ValueRect> rects = layout_.RowRects(width(), height());
    for (std::size_t i = 0; i < rects.size() && i < rows_.size(); ++i)
        rows_[i]->setGeometry(rects[i].left, rects[i].top, rects[i].width(), rects[i].height());
}

void TValueArea::resizeEvent(QResizeEvent*) { PlaceRows(); }

void TValueArea::paintEvent(QPaintEvent*) {
    if (rows_.empty()) PaintCaption(this, tr("Right click to add a row"));
}

// ---- Area: settings -----------------------------------------------------------------

int TValueArea::LoadItems(const IniFile& ini) {
    if (!data_) return 0;
    const std::string text = ini.readString(iniSection_, "Items", defaultItems_);
    // The default items are used when the key is missing. IDs the data rejects are dropped from
    // the layout, and their count is returned.
    const int skipped = layout_.FromText(text, [this](std::int32_t id) { return data_->IsCellID(id); });
    SyncWidgets();
    Update();
    return skipped;
}

int TValueArea::LoadItems(const std::string& fileName) {
    if (!data_) return 0;
    return LoadItems(IniFile(ValueSettingsFileName(fileName)));
}

void TValueArea::SaveItems(IniFile& ini) const {
    // Nothing is written when there is no data or the data does not allow changes.
    if (!data_ || !data_->CanChange()) return;
    ini.writeString(iniSection_, "Items", layout_.ToText());
}

void TValueArea::SaveItems(const std::string& fileName) const {
    if (!data_ || !data_->CanChange()) return;
    const std::string name = ValueSettingsFileName(fileName);
    IniFile ini;
    // A file that exists but cannot be read is never replaced by one holding only our key.
    if (!IsFileWritable(name) || !ini.load(name)) return;
    // The existing file is loaded first, so rewriting it keeps every other key and changes only
    // Items.
    SaveItems(ini);
    ini.updateFile();
}

}  // namespace pelm
