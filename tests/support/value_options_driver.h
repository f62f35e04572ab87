#pragma once
// Answering the value options dialog where a value area runs it modally: the action runs
// inside the dialog's own event loop once the dialog shows, and presses OK or Cancel itself.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

#include "windows/values/untValueOptions.h"

namespace pelm::test {

// True (in the returned flag) once the action ran. Gives up after about ten seconds
// without a dialog, so a test that opens none fails instead of leaving a timer behind.
inline std::shared_ptr<bool> WhenValueOptionsShow(std::function<void(TfrmValueOptions&)> act) {
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran, ticks] {
        auto* dialog = qobject_cast<TfrmValueOptions*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (++*ticks > 2000) timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(*dialog);
    });
    timer->start();
    return ran;
}

// A colour dialog that answers with one colour and notes the colour it was opened with.
struct AnsweringColorDialog {
    explicit AnsweringColorDialog(QColor answer) {
        SetValueColorChooser([this, answer](QWidget*, QColor& color) {
            openedWith = color;
            if (!accept) return false;
            color = answer;
            return true;
        });
    }
    ~AnsweringColorDialog() { SetValueColorChooser({}); }
    AnsweringColorDialog(const AnsweringColorDialog&) = delete;
    AnsweringColorDialog& operator=(const AnsweringColorDialog&) = delete;

    bool accept = true;
    QColor openedWith;
};

}  // namespace pelm::test
