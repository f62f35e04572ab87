#pragma once
// The open and save dialogs, behind a seam: the program shows Qt's dialogs, tests install
// answers of their own so that no dialog ever pops up during a test run.
#include <QString>
#include <QStringList>
#include <string_view>

#include "core/untSave.h"

class QWidget;

namespace pelm {

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // The chosen files in the dialog's order; empty on Cancel. selectedFilter is the
    // entry preselected on entry.
    virtual QStringList getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                         const QString& filter, const QString& selectedFilter) = 0;
    // The chosen name, or empty on Cancel. The dialog asks before overwriting.
    // *selectedFilter is the entry preselected on entry and the one chosen on return.
    virtual QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                                    const QString& filter, QString* selectedFilter) = 0;
};

// Qt's own dialogs.
class QtFileDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter, const QString& selectedFilter) override;
    QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                            const QString& filter, QString* selectedFilter) override;
};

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
// without a folder is proposed in the request's initial folder.
SaveDialogFn FileDialogSaveFn(QWidget* parent);

}  // namespace pelm
