#pragma once
// The view model of the training window's tables: the texts of a TextGrid, the fixed row
// and column drawn in black on the button face colour.
#include <QAbstractTableModel>

#include "core/qdUtils.h"

class QTableView;

namespace pelm {

class TrainingGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TrainingGridModel(const TextGrid* grid, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The grid was refilled.
    void Reset();

private:
    const TextGrid* grid_;
};

// Header views hidden (row 0 and column 0 are the headers), no editing, row selection.
void SetUpGridView(QTableView* view);
// Column widths from the grid (0 or less hides a column); row heights from the font.
void ApplyGridLayout(QTableView* view, const TextGrid& grid);

}  // namespace pelm
