#pragma once
// Toggling a check box or radio button the way an accessibility tool does: through the
// button's accessible toggle action, which changes the check without any click.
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

}  // namespace pelm::test
