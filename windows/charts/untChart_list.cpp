// The chart window's trainings list, data grid and appearance.
#include <QListWidget>
#include <QPainter>
#include <QTableView>
#include <algorithm>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "ui/untSelectColumns.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/untChart.h"

namespace pelm {

// Rebuilds the list with one checkable row per host training: the title comes from the header, and
// the check is set only when Active is non-zero. A null training gets an empty, unchecked row. The
// old row is kept when it is still in range and otherwise becomes -1. For example, with row 3
// selected and three trainings left, no row is selected.
void TfrmChart::FillTrainings(bool selectFirst) {
    // Read before clear(), which drops the selection.
    const int selected = SelectedIndex();
    {
        // Filling is no check by the user.
        const QSignalBlocker block(clbTrainings);
        clbTrainings->clear();
        for (int i = 0; i < host_->TrainingCount(); ++i) {
            const TTraining* t = host_->TrainingRef(i);
            auto* item = new QListWidgetItem(t != nullptr ? QString::fromStdString(t->Header.Title.str()) : QString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(t != nullptr && t->Header.Active != 0 ? Qt::Checked : Qt::Unchecked);
            clbTrainings->addItem(item);
        }
    }
    SetSelectedIndex(selectFirst ? 0 : (selected >= 0 && selected < clbTrainings->count() ? selected : -1));
    // The qualified call runs the base handler even in a subclass that overrides it, so this
    // refill does not trigger the subclass's own click work.
    TfrmChart::clbTrainingsClick();
    // New names may need a wider list.
    if (isVisible()) FitTrainingsArea();
}

// Refills the list with the selection kept. When no rows remain, it closes the MDI frame holding
// the window, or the window itself when it has no frame, and returns so nothing touches the
// closing widget.
void TfrmChart::TrainingRemoved() {
    FillTrainings(false);
    if (clbTrainings->count() == 0) {
        QWidget* frame = TMDIMain::SubWindowOf(this);
        (frame != nullptr ? frame : static_cast<QWidget*>(this))->close();
        return;
    }
    SyncChecks();
}

// For a null training the caption is an empty string; otherwise it is built from the training and
// the host's legend.
void TfrmChart::GetTrainingCaption(int index, std::string& caption) {
    const TTraining* t = host_->TrainingRef(index);
    caption = t != nullptr ? ChartTrainingCaption(*t, host_->TrainingsLegend()) : std::string();
}

void TfrmChart::UpdateInfo() {}

// Copies each training's Active flag to its row's check. It does nothing when the list has a
// different number of rows from the host's trainings, for example while a list with extra rows is
// shown.
void TfrmChart::SyncChecks() {
    if (clbTrainings->count() != host_->TrainingCount()) return;
    // Blocked so the checks set here do not reach ListItemChanged and get written back to the
    // trainings.
    const QSignalBlocker block(clbTrainings);
    for (int i = 0; i < clbTrainings->count(); ++i) {
        const TTraining* t = host_->TrainingRef(i);
        clbTrainings->item(i)->setCheckState(t != nullptr && t->Header.Active != 0 ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmChart::clbTrainingsClick() {
    SyncChecks();
    // repaint() draws at once rather than queuing an update.
    clbTrainings->viewport()->repaint();
}

// A user's check change selects that row first, because clbTrainingsClickCheck acts on the
// selected row.
void TfrmChart::ListItemChanged(QListWidgetItem* item) {
    SetSelectedIndex(clbTrainings->row(item));
    clbTrainingsClickCheck();
}

// Writes the selected row's check into its training's Active flag, then tells the host that this
// window changed the trainings. It does nothing when no row is selected.
void TfrmChart::clbTrainingsClickCheck() {
    const int index = SelectedIndex();
    if (index < 0) return;
    if (TTraining* t = host_->TrainingRef(index))
        t->Header.Active = clbTrainings->item(index)->checkState() == Qt::Checked ? 1 : 0;
    host_->TrainingsChanged(this);
}

// Toggles the selected row's check with signals blocked, so ListItemChanged does not also fire.
// The change is then written once through clbTrainingsClickCheck.
void TfrmChart::TrainingActiveExecute() {
    const int index = SelectedIndex();
    if (index >= 0) {
        QListWidgetItem* item = clbTrainings->item(index);
        const QSignalBlocker block(clbTrainings);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    clbTrainingsClickCheck();
}

// Opens the chart options for the selected training, but only when the host allows option changes.
void TfrmChart::clbTrainingsDblClick() {
    const int index = SelectedIndex();
    if (!host_->CanChangeOptions() || index < 0) return;
    TTraining* t = host_->TrainingRef(index);
    if (t == nullptr) return;
    host_->ExecuteChartOptions(*t);
    // Marked modified whichever button closed the dialog.
    if (host_->MDIIndexOfTraining(index) >= 0) host_->TrainingModified(index);
    host_->TrainingsChanged(this);
}

void TfrmChart::OpenTrainingExecute() {
    const int index = SelectedIndex();
    // Only a training that has its own MDI window can be shown.
    if (index >= 0 && host_->MDIIndexOfTraining(index) >= 0) host_->ShowTraining(index);
}

void TfrmChart::SelectDataColumnsExecute() {
    // The column chooser acts only while the data grid has focus.
    if (focusWidget() != sgdData) return;
    // Widths the user dragged count as the grid's own before the chooser reads them.
    ReadColumnWidthsFromView(*sgdData, *dataModel_);
    // Columns is updated only when the chooser reports a change.
    if (ExecuteSelectColumns(this, *dataModel_)) Columns = GetGridColumnWidths(dataModel_->grid());
}

// ---- Data grid ------------------------------------------------------------------------

const TTraining* TfrmChart::ActiveTraining(int index) const {
    const TTraining* t = host_->TrainingRef(index);
    // Inactive and null trainings both give nullptr, so callers skip them alike.
    return t != nullptr && t->Header.Active != 0 ? t : nullptr;
}

// Sets column 0 to one caption per active training below a fixed header row. The grid keeps at
// least two rows and one column: three active trainings give four rows, and none gives two.
void TfrmChart::FillDataRows() {
    std::vector<std::string> captions;
    for (int i = 0; i < host_->TrainingCount(); ++i) {
        if (ActiveTraining(i) == nullptr) continue;
        std::string caption;
        GetTrainingCaption(i, caption);
        captions.push_back(std::move(caption));
    }
    const int captionWidth = CaptionColumnWidth(captions);
    dataModel_->updateGrid([&captions, captionWidth](TextGrid& grid) {
        const int columns = std::max(1, grid.ColCount());
        grid.SetSize(columns, std::max<int>(2, static_cast<int>(captions.size()) + 1));
        grid.colWidths[0] = captionWidth;
        grid.fixedRows = 1;
        grid.fixedCols = 1;
        for (std::size_t r = 0; r < captions.size(); ++r) grid.SetCell(0, static_cast<int>(r) + 1, captions[r]);
    });
}

// Rewrites the captions, then puts one value per parameter into columns 1 onward. Rows and
// captions line up because both skip the same inactive trainings. Parameters beyond the grid's
// last column are dropped.
void TfrmChart::FillTrainingValues(const std::vector<int>& params) {
    FillDataRows();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < host_->TrainingCount(); ++i) {
        const TTraining* t = ActiveTraining(i);
        if (t == nullptr) continue;
        std::vector<std::string>& cells = rows.emplace_back();
        for (const int param : params) cells.push_back(FormatTrainingParam(*t, param));
    }
    dataModel_->updateGrid([&rows](TextGrid& grid) {
        // With no active training, the one data row is cleared, caption cell included.
        if (rows.empty()) {
            for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 1, {});
            return;
        }
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size() && static_cast<int>(c) + 1 < grid.ColCount(); ++c)
                grid.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    });
}

// Draws into a 10-pixel strip at the cell's right edge, filled with the grid's button colour. The
// pen line runs 5 pixels from the edge, inset 3 pixels at top and bottom. Styles above 4 leave the
// strip empty, and a negative width becomes 0.
void TfrmChart::DrawPenSample(QPainter& painter, const QRect& rect, TColor color, int width,
                              std::uint8_t style) const {
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    // save/restore returns the painter unchanged to the delegate that called this.
    painter.save();
    painter.fillRect(QRect(QPoint(right - 10, rect.top()), QPoint(right - 1, bottom - 1)),
                     sgdData->palette().color(QPalette::Button));
    if (style <= 4) {
        painter.setPen(QPen(PaintColor(color), std::max(0, width), QtPenStyle(PenStyleFromByte(style))));
        painter.drawLine(right - 5, rect.top() + 3, right - 5, bottom - 3);
    }
    painter.restore();
}

// ---- Appearance -----------------------------------------------------------------------

void TfrmChart::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    appearance_ = {font, fontColor, formColor, listColor};
    setFont(font);
    SetWidgetColor(this, formColor, fontColor);
    for (QWidget* w : {static_cast<QWidget*>(clbTrainings), static_cast<QWidget*>(sgdData)})
        SetListColors(w, listColor, fontColor);
    // Lays out the items in the new font before FitTrainingsArea measures them.
    clbTrainings->doItemsLayout();
    FitTrainingsArea();
    renderer_->SetAxisFont(font);
    renderer_->SetColors(PaintColor(fontColor), PaintColor(formColor));
    // The caption column's width depends on the new font.
    FillDataRows();
    PrepareChart();
    Chart->replot(QCustomPlot::rpQueuedReplot);
    update();
}

}  // namespace pelm
