// The chart window's copies (grid text, window image) and its settings.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QTableView>
#include <filesystem>
#include <qcustomplot.h>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "ui/filenames.h"
#include "core/untSave.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untFileDialog.h"
#include "ui/untMDIMain.h"
#include "ui/untPlacement.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/untChart.h"

namespace pelm {

namespace {

QWidget* Frame(QWidget* window) {
    // Placement is read from and written to the MDI sub-window frame when the window sits in one,
    // otherwise from the window itself.
    QWidget* sub = TMDIMain::SubWindowOf(window);
    return sub != nullptr ? sub : window;
}

}  // namespace

void TfrmChart::CopyDataExecute(int mode) {
    // Copies only while the data grid has the focus; otherwise nothing happens.
    if (focusWidget() != sgdData) return;
    // The current row is at least 1, so with no current index (-1) or the header row 0, mode 3
    // copies row 1.
    dataModel_->setCurrentRow(std::max(sgdData->currentIndex().row(), 1));
    CopyGridToClipboard(dataModel_->grid(), mode);
}

QImage TfrmChart::ChartImage() {
    UpdateInfo();
    // The appearance, panel visibility and selection are kept so that each can be restored after
    // the grab.
    const Appearance kept = appearance_;
    const bool shown[4] = {pnlTraining1->isVisibleTo(this), pnlTraining2->isVisibleTo(this),
                           pnlTraining3->isVisibleTo(this), pnlTraining4->isVisibleTo(this)};
    const int selected = SelectedIndex();

    // The image's own look: black on white, the info shown, the views' controls hidden.
    UpdateAppearance(kept.font, clBlack, clWhite, clWhite);
    pnlTraining1->setVisible(true);
    // Of the views' panels, only the second is kept in the image, and only for the "Session"
    // section.
    pnlTraining2->setVisible(IniSection == "Session");
    pnlTraining3->setVisible(false);
    pnlTraining4->setVisible(false);
    // Clearing the selection keeps the list's highlight out of the image.
    SetSelectedIndex(-1);
    // Layout requests posted by the visibility changes are handled now, and the chart is replotted
    // at once, so the grab sees the final layout and colours.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Chart->replot(QCustomPlot::rpImmediateRefresh);
    QImage image = grab().toImage().convertToFormat(QImage::Format_RGB32);

    UpdateAppearance(kept.font, kept.fontColor, kept.formColor, kept.listColor);
    pnlTraining1->setVisible(shown[0]);
    pnlTraining2->setVisible(shown[1]);
    pnlTraining3->setVisible(shown[2]);
    pnlTraining4->setVisible(shown[3]);
    SetSelectedIndex(selected);

    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    const int w = image.width();
    const int h = image.height();
    // Only the right and bottom edges get a line; the caption is drawn from (2, 1).
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.drawLine(w - 1, h - 1, 0, h - 1);
    painter.setFont(kept.font);
    const QString caption = QStringLiteral("%1 (%2)").arg(QString::fromStdString(GetProductTitle()),
                                                          QString::fromStdString(NowStr()));
    painter.drawText(QRect(2, 1, w - 3, h - 2), Qt::AlignLeft | Qt::AlignTop, caption);
    painter.end();
    // Reduced to sixteen colours only after the frame and caption are drawn.
    return ToSixteenColors(image);
}

void TfrmChart::CopyChart(bool toFile) {
    const int selected = SelectedIndex();
    std::string proposed = GetAppFileName();
    // The proposed file name is the selected training's file when that training exists, otherwise
    // the application's file name.
    if (selected >= 0 && host_->TrainingRef(selected) != nullptr) proposed = host_->TrainingFileName(selected);
    const QImage image = ChartImage();
    QApplication::clipboard()->setImage(image);
    if (!toFile) return;
    const QString folder = QString::fromStdString(host_->LastDir());
    const QString base = QFileInfo(FileNameToQString(proposed)).completeBaseName();
    const QString filter = QtFilterEntries("Windows bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*").join(";;");
    QString chosenFilter;
    QString name = FileDialogs().getSaveFileName(this, QStringLiteral("Save chart as file"),
                                                 folder.isEmpty() ? base : folder + QLatin1Char('/') + base,
                                                 filter, &chosenFilter, QStringLiteral("bmp"));
    if (name.isEmpty()) return;
    // A name typed without a suffix gets ".bmp".
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".bmp");
    QString error;
    // On failure the error is shown and the last folder is left unchanged.
    if (!SaveBmp(image, name, &error)) {
        pelm::Host().showError(error.toStdString());
        return;
    }
    host_->SetLastDir(QFileInfo(name).absolutePath().toStdString());
}

// ---- Settings -------------------------------------------------------------------------

std::vector<std::string> TfrmChart::OwnKeys() const {
    return {"Left", "Top", "Width", "Height", "Columns", "Data", "DataHeight", "Trainings", "TrainingsWidth"};
}

void TfrmChart::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    // Without a section, nothing is read and no placement is applied.
    if (IniSection.empty()) return;
    std::error_code ec;
    IniFile ini;
    // Keys are read only when the file exists and loads; otherwise the fields keep their present
    // values, but placement still runs.
    if (!iniFile.empty() && std::filesystem::exists(iniFile, ec) && ini.load(iniFile)) {
        const std::string& s = IniSection;
        Bounds.Left = ini.readInteger(s, "Left", Bounds.Left);
        Bounds.Top = ini.readInteger(s, "Top", Bounds.Top);
        Bounds.Width = ini.readInteger(s, "Width", Bounds.Width);
        Bounds.Height = ini.readInteger(s, "Height", Bounds.Height);
        Columns = ini.readString(s, "Columns", Columns);
        DataVisible = ini.readBool(s, "Data", DataVisible);
        // A hidden data area keeps its present DataHeight instead of the stored one.
        if (DataVisible) DataHeight = ini.readInteger(s, "DataHeight", DataHeight);
        TrainingsVisible = ini.readBool(s, "Trainings", TrainingsVisible);
        if (TrainingsVisible) TrainingsWidth = ini.readInteger(s, "TrainingsWidth", TrainingsWidth);
    }
    QWidget* frame = Frame(this);
    switch (static_cast<int>(placement)) {
        case wsmByFile: SetFormPlacement(frame, Bounds); break;
        case wsmMaximized: if (Owner() != nullptr) Owner()->FillClientArea(frame); break;
        case wsmFull: frame->showMaximized(); break;
        // Any other placement mode only sets openAtOwnSize_.
        default: openAtOwnSize_ = true; break;
    }
    const std::string widths = Columns;
    // Widths reach only the columns the grid already has, so a view must size its grid first;
    // unusable entries are skipped.
    dataModel_->updateGrid([&widths](TextGrid& grid) { SetGridColumnWidthsSkippingBad(grid, widths); });
    UpdateLayout(nullptr);
}

void TfrmChart::SaveSettings(const std::string& iniFile) {
    if (IniSection.empty()) return;
    // Widths are read back from the view first, so columns the user dragged are what gets saved.
    ReadColumnWidthsFromView(*sgdData, *dataModel_);
    Columns = GetGridColumnWidths(dataModel_->grid());
    // Columns and Bounds are updated in memory even when the file then cannot be written.
    Bounds = GetFormPlacement(Frame(this));
    if (iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const std::string& s = IniSection;
    // Only this window's keys go: the section also holds the main window's axis keys.
    for (const std::string& key : OwnKeys()) ini.deleteKey(s, key);
    ini.writeInteger(s, "Left", Bounds.Left);
    ini.writeInteger(s, "Top", Bounds.Top);
    ini.writeInteger(s, "Width", Bounds.Width);
    ini.writeInteger(s, "Height", Bounds.Height);
    ini.writeString(s, "Columns", Columns);
    ini.writeBool(s, "Data", DataVisible);
    // The panel's actual height is written, not the DataHeight field; the width below is taken the
    // same way.
    if (DataVisible) ini.writeInteger(s, "DataHeight", pnlData->height());
    ini.writeBool(s, "Trainings", TrainingsVisible);
    if (TrainingsVisible) ini.writeInteger(s, "TrainingsWidth", pnlTrainings->width());
    ini.updateFile();
}

bool TfrmChart::FormCloseQuery() {
    // Closing is never refused; the settings are saved first.
    SaveSettings(GetIniFileName(1));
    return true;
}

}  // namespace pelm
