#pragma once
// The open and save dialogs, behind a seam: the program shows Qt's dialogs, tests install
// answers of their own so that no dialog ever pops up during a test run.
#include <QString>
#include <QStringList>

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
    virtual QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                                    const QString& filter) = 0;
};

// Qt's own dialogs.
class QtFileDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter, const QString& selectedFilter) override;
    QString getSaveFileName(QWidget* parent, const QString& title, const QString& proposedName,
                            const QString& filter) override;
};

// The installed dialogs (Qt's until SetFileDialogs is called; nullptr restores them).
// Not owned.
IFileDialogs& FileDialogs();
void SetFileDialogs(IFileDialogs* dialogs);

}  // namespace pelm
