#pragma once
// The open and save dialogs, behind a seam: the program shows Qt's dialogs, tests install
// answers of their own so that no dialog ever pops up during a test run.
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "core/untSave.h"

namespace pelm {

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The chosen files in the dialog's order; empty on Cancel. selectedFilter is the
    // entry preselected on entry.
    virtual QStringList getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                         const QString& filter, const QString& selectedFilter) = 0;
    // The chosen name, or empty on Cancel. A name typed without extension gets the one of
    // the chosen filter (defaultSuffix, without dot, under a filter that has no single
    // extension) before the dialog asks about overwriting an existing file, so the
    // question is about the file that will be written; a folder that does not exist is
    // refused. *selectedFilter (may be nullptr) is the entry preselected on entry and the
    // one chosen on return.
    virtual QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                                    const QString& filter, QString* selectedFilter,
                                    const QString& defaultSuffix) = 0;
};

// Qt's own dialogs.
class QtFileDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter, const QString& selectedFilter) override;
    QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                            const QString& filter, QString* selectedFilter, const QString& defaultSuffix) override;
};

// Qt's own save dialog as the program shows it (never the desktop's native one, whose
// checks see the name before its extension is added): the extension of the chosen
// filter, or the default suffix, is added to a name typed without one before the
// overwrite question; a name in a folder that does not exist gets a message and the
// dialog stays open.
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // filter: Qt entries joined by ";;"; proposedName: a folder, or a file name with or
    // without its folder.
    SaveFileDialog(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter,
                   const QString& selectedFilter, const QString& defaultSuffix);

public slots:
    void accept() override;

private:
    QString defaultSuffix_;
};

// Qt's own dialog gives the name column room for about 26 letters, so ordinary training
// names ("2026-12-15 18.30 Anna de Vries 2000m test.vtg") are cut, its size and date
// columns cut their texts in a larger font ("657...KiB"), and its columns leave part of
// the view empty. When the dialog is shown, and again when files are listed, its detail
// view's name column gets room for such a name, every other column for its title and
// for any size or date (and the types listed), the dialog grows until every column fits
// beside a scroll bar (within the screen), and the last column fills what is left.
// Nothing happens to a native dialog.
void FitFileNameColumn(QFileDialog& dialog);

// The extension of a Qt filter entry's first pattern: "Trainings (*.vtg)" gives "vtg";
// empty when that pattern is not "*.<ext>" ("All files (*)").
QString FilterEntrySuffix(const QString& entry);

// "The folder "<folder>" does not exist." and a hint.
std::string MissingFolderText(const std::string& folder);

// The installed dialogs (Qt's until SetFileDialogs is called; nullptr restores them).
// Not owned.
IFileDialogs& FileDialogs();
void SetFileDialogs(IFileDialogs* dialogs);

// A filter of "description|pattern|" pairs as Qt's entries "description (pattern ...)"
// (join them with ";;"). The patterns in the description's brackets are replaced by the
// entry's own, separated by blanks; "*.*" becomes "*", which also matches names without
// a dot. A last description without a pattern (an all-files entry without one) stays
// as it is.
QStringList QtFilterEntries(std::string_view filter);

// The save dialog of SaveTrainingDialog, shown through FileDialogs(). A proposed name
// without a folder is proposed in the request's initial folder; the request's default
// extension is the dialog's default suffix. A chosen name whose folder does not exist is
// refused with a message (nothing is created), whatever dialog is installed.
SaveDialogFn FileDialogSaveFn(QWidget* parent);

}  // namespace pelm
