#pragma once
// A column chooser that answers with fixed checks, or cancels, and keeps what it was offered.
#include <cstddef>
#include <vector>

#include "ui/untSelectColumns.h"

namespace pelm::test {

class AnsweringColumns : public ISelectColumnsDialog {
public:
    bool Execute(QWidget*, std::vector<ColumnChoice>& choices) override {
        offered = choices;
        if (!ok) return false;
        for (std::size_t i = 0; i < choices.size() && i < checks.size(); ++i) choices[i].checked = checks[i];
        return true;
    }
    bool ok = true;
    std::vector<bool> checks;
    std::vector<ColumnChoice> offered;
};

}  // namespace pelm::test
