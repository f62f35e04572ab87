#pragma once
// The program's save dialog answered with one file name, kept by its own bytes; installed
// for the lifetime of the object.
#include <QString>
#include <QStringList>

#include <string>
#include <utility>

#include "ui/filenames.h"
#include "ui/untFileDialog.h"

namespace pelm::test {

class SaveAnswer : public IFileDialogs {
public:
    explicit SaveAnswer(std::string answer) : answer_(std::move(answer)) { SetFileDialogs(this); }
    ~SaveAnswer() override { SetFileDialogs(nullptr); }
    SaveAnswer(const SaveAnswer&) = delete;
    SaveAnswer& operator=(const SaveAnswer&) = delete;
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return FileNameToQString(answer_);
    }

private:
    std::string answer_;
};

}  // namespace pelm::test
