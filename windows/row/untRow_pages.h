#pragma once
// The row window's diagnostic "Data" grid: one row per raw sample of the wheel sensor,
// kept as numbers and formatted only when shown, so that hours of rowing cost a few
// dozen bytes a sample.
#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace pelm {

class RowRawGrid : public QAbstractTableModel {
public:
    static constexpr int ColumnCount = 7;
    static const char* const Headings[ColumnCount];

    struct Row {
        int index = 0;
        double wheel = 0;
        int heartRaw = 0;
        int heartCorrected = 0;
        bool hasForce = false;
        double force = 0;
        std::string pattern;
        std::string detection;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The row of raw sample index (1..), the grid grown to it when needed.
    Row& At(int index);
    void SetForce(int index, double force);
    void Clear();
    const std::vector<Row>& Rows() const { return rows_; }
    // The cell's text as shown: "%9.7f" wheel, "%d" heart values, "%6.1f" force.
    std::string Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> rows_;
};

}  // namespace pelm
