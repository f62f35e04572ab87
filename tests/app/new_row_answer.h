#pragma once
// Answers the main window's new-session dialog once it is shown (modally, from inside the
// code under test): `edit` runs on it, then OK, or Cancel when ok is false. The connect
// dialog of a live session is answered the same way.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/untMain.h"
#include "windows/row/untConnect.h"
#include "windows/row/untNewRow.h"

namespace pelm::test {

inline void AnswerNewRow(TfrmMain& main, std::function<void(TfrmNewRow&)> edit = {}, bool ok = true) {
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [&main, edit, ok, poll](int left) {
        TfrmNewRow* d = main.NewRowDialog;
        if (d && d->isVisible()) {
            if (edit) edit(*d);
            ok ? d->btbOk->click() : d->btbCancel->click();
        } else if (left > 0) {
            QTimer::singleShot(5, &main, [poll, left] { (*poll)(left - 1); });
            return;
        }
        *poll = nullptr;  // breaks the cycle
    };
    QTimer::singleShot(0, &main, [poll] { (*poll)(2000); });
}

// Presses OK in the connect dialog once it is shown modally.
inline void AnswerConnect() {
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [poll](int left) {
        if (auto* d = qobject_cast<TfrmConnect*>(QApplication::activeModalWidget())) {
            d->btbOk->click();
        } else if (left > 0) {
            QTimer::singleShot(5, [poll, left] { (*poll)(left - 1); });
            return;
        }
        *poll = nullptr;  // breaks the cycle
    };
    QTimer::singleShot(0, [poll] { (*poll)(2000); });
}

}  // namespace pelm::test
