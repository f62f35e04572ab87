#pragma once
// The About box: the picture and title, the version block, credits and the usage
// statistics, each on its own page.
#include <QDialog>
#include <QFont>
#include <QString>
#include <string>

#include "core/untTypes.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace pelm {

// The version block's website as an address: "http://" is put in front only when the
// value names no scheme of its own.
QString WebsiteUrl(const std::string& website);

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Fills the grid's last row when its first cell is empty, else a new row.
    static void AddRow(const QString& name, const QString& value, QTableWidget* grid);
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);

    QTabWidget* pgcAbout = nullptr;
    QLabel* imgSplash = nullptr;
    QLabel* pnlName = nullptr;
    QTableWidget* stgVersion = nullptr;
    QTableWidget* stgCredits = nullptr;
    QTableWidget* stgStatistics = nullptr;
    QPushButton* btnOk = nullptr;
    TColor DesignColor;
    QFont DesignFont;

    // What a double click on a version row opens ("" for other rows).
    QString RowAddress(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* NewGrid(QWidget* page, const QString& header);
};

}  // namespace pelm
