#pragma once
// The texts a window shows and the colour each one is drawn on, to measure whether every
// text reads. Each shown, enabled control is taken with the palette colours the style
// paints its text and its ground in; where the ground is the style's own drawing (a tab
// widget's pane, a tab), it is read from a picture of the window.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace pelm::test {

struct DrawnText {
    std::string what;  // the control's class and text, for a failure message
    QColor text;
    QColor ground;
};

namespace detail {

inline QColor PixelOf(QWidget* widget, QPoint at) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(std::clamp(at.x(), 0, image.width() - 1), std::clamp(at.y(), 0, image.height() - 1));
}

// What a window-coloured part of the widget stands on: the nearest of the widget and its
// parents that paints a ground of its own.
inline QColor GroundOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w != widget) {
            if (auto* bar = qobject_cast<QProgressBar*>(w)) return bar->palette().color(QPalette::Base);
            if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs != nullptr && tabs->currentWidget() != nullptr) {
                // The style paints the pane; a page's corner shows it.
                const QPoint corner = tabs->currentWidget()->mapTo(tabs, QPoint(1, 1));
                return PixelOf(tabs, corner);
            }
        }
        if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
    }
    return QApplication::palette().color(QPalette::Window);
}

inline std::string Describe(const QWidget* w, const QString& text) {
    return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" (" +
           w->objectName().toStdString() + ")";
}

}  // namespace detail

// Every text of the window's shown, enabled controls (a disabled text is meant to recede).
inline std::vector<DrawnText> DrawnTexts(QWidget* window) {
    std::vector<DrawnText> texts;
    std::vector<QWidget*> widgets{window};
    for (QWidget* w : window->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        const QPalette& p = w->palette();
        const auto add = [&](const QString& text, QPalette::ColorRole textRole, const QColor& ground) {
            texts.push_back({detail::Describe(w, text), p.color(QPalette::Active, textRole), ground});
        };
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty()) add(label->text(), label->foregroundRole(), detail::GroundOf(w));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            add(static_cast<QAbstractButton*>(w)->text(), QPalette::WindowText, detail::GroundOf(w));
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
            if (tool->autoRaise())
                add(tool->text(), QPalette::ButtonText, detail::GroundOf(w));
            else
                add(tool->text(), QPalette::ButtonText, p.color(QPalette::Active, QPalette::Button));
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!button->text().isEmpty() && !button->isFlat())
                add(button->text(), QPalette::ButtonText, p.color(QPalette::Active, QPalette::Button));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (!group->title().isEmpty()) add(group->title(), QPalette::WindowText, detail::GroundOf(w));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A drop-down list writes on its button face, an editable one in its edit.
            if (combo->isEditable())
                add(combo->currentText(), QPalette::Text, p.color(QPalette::Active, QPalette::Base));
            else
                add(combo->currentText(), QPalette::ButtonText, p.color(QPalette::Active, QPalette::Button));
        } else if (qobject_cast<QHeaderView*>(w)) {
            add(QStringLiteral("header"), QPalette::ButtonText, p.color(QPalette::Active, QPalette::Button));
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                   qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
            if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a combo's own edit, taken above
            add(QString(), QPalette::Text, p.color(QPalette::Active, QPalette::Base));
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i) || !bar->isTabEnabled(i)) continue;
                const QRect r = bar->tabRect(i);
                texts.push_back({detail::Describe(w, bar->tabText(i)), p.color(QPalette::Active, QPalette::WindowText),
                                 detail::PixelOf(bar, QPoint(r.left() + 4, r.center().y()))});
            }
        }
    }
    return texts;
}

}  // namespace pelm::test
