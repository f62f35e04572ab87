/*
 * Swaps in its own Qt host for the object's lifetime and polls every 5 ms for the active modal
 * widget; each new message box is recorded with its text and default button, then answered with
 * Return. The destructor puts the earlier host back.
 */
#include "enter_on_boxes.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/untHost.h"
#include "ui/untHostQt.h"

namespace pelm::test {

struct EnterOnEveryBox::State {
    QtHost host;
    IHost* previous = nullptr;
    QTimer poll;
    QPointer<QMessageBox> answered;
};

EnterOnEveryBox::EnterOnEveryBox() : state_(std::make_unique<State>()) {
    state_->previous = &Host();
    SetHost(&state_->host);
    QObject::connect(&state_->poll, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // answered holds the last box taken, so a box still shown while its Return is handled is
        // not recorded twice; the QPointer turns null once that box is deleted.
        if (box == nullptr || box == state_->answered) return;
        state_->answered = box;
        boxes.push_back({box->text().toStdString(), box->standardButton(box->defaultButton())});
        QTest::keyClick(box, Qt::Key_Return);
    });
    state_->poll.start(5);
}

EnterOnEveryBox::~EnterOnEveryBox() { SetHost(state_->previous); }

}  // namespace pelm::test
