#pragma once
// Whether a control's text shows whole: the text's advance in the control's font against
// the room its style gives the text (a label's contents, a check box's or radio button's
// text beside the indicator, a combo box's edit field, a button's contents), and an
// application font of a given size for the time of a test.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/gridmodel.h"

namespace pelm::test {

// The application's font at `points` (the family kept) while the object lives; the font
// the application had comes back when it goes.
class ApplicationFont {
public:
    explicit ApplicationFont(int points) : before_(QApplication::font()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(before_); }
    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

private:
    QFont before_;
};

// The text a control shows and the room its style gives that text.
struct TextRoom {
    QString text;
    int advance = 0;  // the text's width in the control's font
    int room = 0;     // the width the control gives it
    int height = 0;   // the font's line height
    int roomHeight = 0;
    bool Fits() const { return advance <= room && height <= roomHeight; }
    std::string Describe() const {
        return "\"" + text.toStdString() + "\" needs " + std::to_string(advance) + " x " + std::to_string(height) +
               " px, has " + std::to_string(room) + " x " + std::to_string(roomHeight);
    }
};

inline TextRoom RoomOf(const QWidget& widget) {
    TextRoom r;
    const QFontMetrics metrics(widget.font());
    QWidget& w = const_cast<QWidget&>(widget);
    QRect rect;
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(&w);
        option.text = box->text();
        r.text = box->text();
        rect = w.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &w);
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(&w);
        option.text = radio->text();
        r.text = radio->text();
        rect = w.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &w);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(&w);
        option.editable = combo->isEditable();
        option.currentText = combo->currentText();
        r.text = combo->currentText();
        rect = w.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &w);
    } else if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(&w);
        option.text = button->text();
        r.text = button->text();
        rect = w.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &w);
    } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        r.text = label->text();
        rect = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        // As the edit lays its line out: the style's contents, less the text margins and
        // a margin of 2 px on either side; the text needs a pixel more for the cursor and
        // its right bearing, or it scrolls.
        QStyleOptionFrame option;
        option.initFrom(&w);
        option.rect = w.rect();
        option.lineWidth = edit->hasFrame() ? w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &w) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        rect = w.style()->subElementRect(QStyle::SE_LineEditContents, &option, &w).marginsRemoved(edit->textMargins());
        rect.adjust(2, 0, -2, 0);
        r.text = edit->text();
        r.room = rect.width();
        r.roomHeight = rect.height();
        r.height = metrics.height();
        r.advance = metrics.horizontalAdvance(r.text) + 1 + std::max(0, -metrics.minRightBearing());
        return r;
    }
    r.room = rect.width();
    r.roomHeight = rect.height();
    r.height = metrics.height();
    // Mnemonic marks take no room.
    QString shown = r.text;
    shown.remove(QLatin1Char('&'));
    r.advance = metrics.horizontalAdvance(shown);
    return r;
}

// The controls of `window` in sight whose one-line text is cut: labels (not the wrapping
// ones, which break their lines), check boxes, radio buttons, combo boxes and buttons.
inline std::vector<TextRoom> CutTexts(const QWidget& window) {
    std::vector<TextRoom> cut;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->width() <= 0) continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool shown = (label != nullptr && !label->wordWrap() && !label->text().isEmpty()) ||
                           qobject_cast<const QCheckBox*>(w) != nullptr ||
                           qobject_cast<const QRadioButton*>(w) != nullptr ||
                           qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QPushButton*>(w) != nullptr;
        if (!shown) continue;
        const TextRoom r = RoomOf(*w);
        if (!r.Fits()) cut.push_back(r);
    }
    return cut;
}

// The analysis windows' grids: every row in sight without a vertical scroll bar, and
// column 0 wide enough for each row's caption with the pen sample (10 pixels) at its end.
inline void ExpectGridRowsWhole(const QTableView& grid) {
    const QAbstractItemModel* model = grid.model();
    ASSERT_NE(model, nullptr);
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString caption = model->index(r, 0).data().toString();
        EXPECT_LE(grid.rowViewportPosition(r) + grid.rowHeight(r), grid.viewport()->height())
            << "row " << r << " \"" << caption.toStdString() << "\" is not in sight";
        if (r == 0 || caption.isEmpty()) continue;
        EXPECT_LE(GridTextWidth(grid.font(), caption) + 10, grid.columnWidth(0)) << caption.toStdString();
    }
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
}

}  // namespace pelm::test
