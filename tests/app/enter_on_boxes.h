#pragma once
// The program's own host (real message boxes) for as long as it lives, each box answered
// with Enter once it is shown, as a hasty user answers: the text and the default button
// of every box are kept. The host there was before comes back afterwards.
#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

namespace pelm::test {

class EnterOnEveryBox {
public:
    struct Box {
        std::string text;
        QMessageBox::StandardButton defaultButton;
    };

    EnterOnEveryBox();
    ~EnterOnEveryBox();
    EnterOnEveryBox(const EnterOnEveryBox&) = delete;
    EnterOnEveryBox& operator=(const EnterOnEveryBox&) = delete;

    std::vector<Box> boxes;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pelm::test
