#include "ui/untFileDialog.h"

#include <QFileDialog>

namespace pelm {

namespace {
IFileDialogs* installed = nullptr;
}  // namespace

QStringList QtFileDialogs::getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                            const QString& filter, const QString& selectedFilter) {
    QString selected = selectedFilter;
    return QFileDialog::getOpenFileNames(parent, title, folder, filter, &selected);
}

QString QtFileDialogs::getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                                       const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, proposedName, filter);
}

IFileDialogs& FileDialogs() {
    static QtFileDialogs qtDialogs;
    return installed != nullptr ? *installed : qtDialogs;
}

void SetFileDialogs(IFileDialogs* dialogs) { installed = dialogs; }

}  // namespace pelm
