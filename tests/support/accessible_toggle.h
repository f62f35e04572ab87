#pragma once
// Toggling a check box or radio button the way an accessibility tool does: through the
// button's accessible toggle action, which changes the check without any click; and any
// other accessible action of a control.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

namespace pelm::test {

inline void ToggleByAccessibility(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

// Any of a control's accessible actions (press, toggle, ...), as an accessibility tool
// runs it on the control's accessible interface.
inline void DoAccessibleAction(QWidget* control, const QString& action) {
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action)) << action.toStdString();
    actions->doAction(action);
}

}  // namespace pelm::test
