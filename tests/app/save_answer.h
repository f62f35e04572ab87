#pragma once
// The program's save dialog answered with one file name, kept by its own bytes, and, when
// given, the file type whose description starts with filter; installed for the lifetime
// of the object.
#include <QString>
#include <QStringList>

#include <string>
#include <utility>

#include "ui/filenames.h"
#include "ui/untFileDialog.h"

namespace pelm::test {

class SaveAnswer : public IFileDialogs {
public:
    explicit SaveAnswer(std::string answer, QString filter = {})
        : answer_(std::move(answer)), filter_(std::move(filter)) {
        SetFileDialogs(this);
    }
    ~SaveAnswer() override { SetFileDialogs(nullptr); }
    SaveAnswer(const SaveAnswer&) = delete;
    SaveAnswer& operator=(const SaveAnswer&) = delete;
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString& filters, QString* selected,
                            const QString&) override {
        for (const QString& entry : filters.split(QStringLiteral(";;"))) {
            if (filter_.isEmpty() || selected == nullptr || !entry.startsWith(filter_)) continue;
            *selected = entry;
            break;
        }
        return FileNameToQString(answer_);
    }

private:
    std::string answer_;
    QString filter_;
};

}  // namespace pelm::test
