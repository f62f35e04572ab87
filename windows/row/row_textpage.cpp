/*
 * Shows the chosen stroke parameters as read-only text lines, beside a panel of controls: language
 * radios, one check box per visible parameter, and scale and update-interval scroll bars, each
 * with a read-only edit. flags_ runs parallel to visible_ and decides which lines exist.
 * BuildTextPage recreates the line edits whenever flags, scale or language change, then
 * UpdateTextPage fills them from the source_ callback. While the page is shown, tmrParams
 * refreshes the lines and moves a highlight through them. loading_ suppresses rebuilds while
 * several settings are applied at once, as ApplyLayout does.
 */
#include "windows/row/row_textpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "windows/row/row_texts.h"

namespace pelm {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The read-only edit beside a scroll bar shows its whole text from the start: the panel
// is never narrower than the text in the current language.
void SetScrollEditText(QLineEdit* edit, const std::string& text) {
    edit->setText(Q(text));
    // Cursor at 0 keeps the start of the text in view.
    edit->setCursorPosition(0);
    // The minimum width is the text's pixel advance plus 16, so layout shrinking cannot clip the
    // text.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + 16);
}

}  // namespace

RowTextPage::RowTextPage(QWidget* parent, std::function<Source()> source)
    : QWidget(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("tshText"));
    visible_ = VisibleStrokeParams();
    // flags_ must match visible_ in size before BuildLeftPanel, whose check boxes read flags_[i].
    flags_.assign(visible_.size(), false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splText = new QSplitter(Qt::Horizontal, this);
    splText->setObjectName(QStringLiteral("splText"));
    layout->addWidget(splText);
    BuildLeftPanel();

    auto* pnlParams = new QWidget(splText);
    pnlParams->setObjectName(QStringLiteral("pnlParams"));
    auto* right = new QVBoxLayout(pnlParams);
    right->setContentsMargins(4, 4, 4, 4);
    gbxDisplayParams = new QGroupBox(pnlParams);
    gbxDisplayParams->setObjectName(QStringLiteral("gbxDisplayParams"));
    auto* box = new QVBoxLayout(gbxDisplayParams);
    sbxDisplayParams = new QScrollArea(gbxDisplayParams);
    sbxDisplayParams->setObjectName(QStringLiteral("sbxDisplayParams"));
    // Not resizable: PlaceDisplayEdits sizes the holder itself, and the viewport filter below
    // re-places the lines on every resize.
    sbxDisplayParams->setWidgetResizable(false);
    sbxDisplayParams->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    displayHolder_ = new QWidget;
    sbxDisplayParams->setWidget(displayHolder_);
    sbxDisplayParams->viewport()->installEventFilter(this);
    box->addWidget(sbxDisplayParams);
    right->addWidget(gbxDisplayParams);
    splText->addWidget(pnlParams);
    // The left panel keeps its width; extra width goes to the display lines.
    splText->setStretchFactor(0, 0);
    splText->setStretchFactor(1, 1);
    splText->setSizes({260, 400});

    // The interval is in seconds, the timer in milliseconds; the timer only runs after StartTimer.
    tmrParams.setInterval(kUpdateParamsDefault * 1000);
    connect(&tmrParams, &QTimer::timeout, this, [this] { tmrParamsTimer(); });
    sbrScaleParams->setValue(kScaleParamsDefault);
    sbrUpdateParams->setValue(kUpdateParamsDefault);
    // Sets every title and both edit texts even if the setValue calls above emitted nothing, then
    // rebuilds the page.
    ApplyLanguage(0);
}

void RowTextPage::BuildLeftPanel() {
    pnlCheckParams = new QWidget(splText);
    pnlCheckParams->setObjectName(QStringLiteral("pnlCheckParams"));
    auto* left = new QVBoxLayout(pnlCheckParams);
    left->setContentsMargins(4, 4, 4, 4);

    rgpLanguageParams = new QGroupBox(pnlCheckParams);
    rgpLanguageParams->setObjectName(QStringLiteral("rgpLanguageParams"));
    auto* languages = new QHBoxLayout(rgpLanguageParams);
    languageGroup = new QButtonGroup(this);
    int id = 0;
    // Button ids 0 and 1 are the language indices compared with language_.
    for (const char* name : {"English", "Nederlands"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(name), rgpLanguageParams);
        languageGroup->addButton(radio, id++);
        languages->addWidget(radio);
    }
    languageGroup->button(0)->setChecked(true);
    // On the check, not the click: a key, a click or an accessibility tool may choose.
    connect(languageGroup, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // The index != language_ test stops the check made by ApplyLanguage itself from calling
        // LanguageChosen again.
        if (checked && index != language_ && LanguageChosen) LanguageChosen(index);
    });
    left->addWidget(rgpLanguageParams);

    gbxCheckParams = new QGroupBox(pnlCheckParams);
    gbxCheckParams->setObjectName(QStringLiteral("gbxCheckParams"));
    auto* checks = new QVBoxLayout(gbxCheckParams);
    sbxCheckParams = new QScrollArea(gbxCheckParams);
    sbxCheckParams->setObjectName(QStringLiteral("sbxCheckParams"));
    sbxCheckParams->setWidgetResizable(true);
    checks->addWidget(sbxCheckParams);
    // Stretch 1 gives the check list all spare height.
    left->addWidget(gbxCheckParams, 1);
    BuildCheckBoxes();

    gbxScaleParams = BuildScrollGroup(sbrScaleParams, edtScaleParams, kScaleParamsMin, kScaleParamsMax);
    gbxScaleParams->setObjectName(QStringLiteral("gbxScaleParams"));
    connect(sbrScaleParams, &QScrollBar::valueChanged, this, [this] { sbrScaleParamsChange(false); });
    // actionTriggered comes from user actions on the bar itself and additionally moves focus to
    // the edit. Arrow keys in the edit change the value through setValue, so they reach only the
    // valueChanged path.
    connect(sbrScaleParams, &QScrollBar::actionTriggered, this, [this] { sbrScaleParamsChange(true); });
    left->addWidget(gbxScaleParams);
    gbxUpdateParams = BuildScrollGroup(sbrUpdateParams, edtUpdateParams, kUpdateParamsMin, kUpdateParamsMax);
    gbxUpdateParams->setObjectName(QStringLiteral("gbxUpdateParams"));
    connect(sbrUpdateParams, &QScrollBar::valueChanged, this, [this] { sbrUpdateParamsChange(false); });
    connect(sbrUpdateParams, &QScrollBar::actionTriggered, this, [this] { sbrUpdateParamsChange(true); });
    left->addWidget(gbxUpdateParams);
    splText->addWidget(pnlCheckParams);
}

QGroupBox* RowTextPage::BuildScrollGroup(QScrollBar*& bar, QLineEdit*& edit, int min, int max) {
    auto* group = new QGroupBox(pnlCheckParams);
    auto* row = new QHBoxLayout(group);
    edit = new QLineEdit(group);
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    row->addWidget(edit, 1);
    bar = new QScrollBar(Qt::Vertical, group);
    bar->setRange(min, max);
    // Page step 1: a click in the trough moves the value by one, like an arrow.
    bar->setPageStep(1);
    // The upper arrow raises the value, as the up arrow key on the edit does.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    // The bar is as tall as one edit line, so it acts as a spin control beside it.
    bar->setFixedHeight(edit->sizeHint().height());
    row->addWidget(bar);
    return group;
}

void RowTextPage::BuildCheckBoxes() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    cbxCheckParams.clear();
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        auto* box = new QCheckBox(holder);
        box->setChecked(flags_[i]);
        // Index i is captured by value, so each box writes its own flags_ entry. The equality test
        // skips a rebuild when the flag already matches.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (flags_[i] == on) return;
            flags_[i] = on;
            BuildTextPage();
        });
        layout->addWidget(box);
        cbxCheckParams.push_back(box);
    }
    layout->addStretch(1);
    // The holder is replaced as a whole, so cbxCheckParams was cleared to stay in step with the
    // new boxes.
    sbxCheckParams->setWidget(holder);
}

// ---- Language --------------------------------------------------------------------------

void RowTextPage::ApplyLanguage(int language) {
    // language_ is whatever LanguageIndex makes of the argument; it picks captions and the radio
    // below.
    language_ = LanguageIndex(language);
    const TextPageCaptions& c = kTextPageCaptions;
    rgpLanguageParams->setTitle(Q(PickLanguageText(c.Language, language_)));
    gbxCheckParams->setTitle(Q(PickLanguageText(c.CheckParams, language_)));
    gbxScaleParams->setTitle(Q(PickLanguageText(c.ScaleParams, language_)));
    gbxUpdateParams->setTitle(Q(PickLanguageText(c.UpdateParams, language_)));
    gbxDisplayParams->setTitle(Q(PickLanguageText(c.DisplayParams, language_)));
    // Checking the radio emits idToggled, but index equals language_, so LanguageChosen is not
    // called back.
    if (QAbstractButton* radio = languageGroup->button(language_)) radio->setChecked(true);
    SetScrollEditText(edtScaleParams, ScaleText(Scale(), language_));
    SetScrollEditText(edtUpdateParams, UpdateText(UpdateInterval(), language_));
    for (std::size_t i = 0; i < cbxCheckParams.size(); ++i)
        cbxCheckParams[i]->setText(Q(StrokeParameters[static_cast<std::size_t>(visible_[i])].ShortName));
    BuildTextPage();
}

// ---- Scale and interval ----------------------------------------------------------------

int RowTextPage::Scale() const { return sbrScaleParams->value(); }
int RowTextPage::UpdateInterval() const { return sbrUpdateParams->value(); }

void RowTextPage::sbrScaleParamsChange(bool fromBar) {
    SetScrollEditText(edtScaleParams, ScaleText(Scale(), language_));
    if (fromBar) edtScaleParams->setFocus();
    // The line font grows with the scale, so the lines must be recreated.
    BuildTextPage();
}

void RowTextPage::sbrUpdateParamsChange(bool fromBar) {
    SetScrollEditText(edtUpdateParams, UpdateText(UpdateInterval(), language_));
    if (fromBar) edtUpdateParams->setFocus();
    // QTimer::setInterval keeps a running timer running and a stopped one stopped.
    tmrParams.setInterval(UpdateInterval() * 1000);
}

// ---- Display edits ---------------------------------------------------------------------

void RowTextPage::SetFlags(std::vector<bool> flags) {
    // A shorter list is padded with false and a longer one is cut, so flags_ keeps the size of
    // visible_.
    flags.resize(visible_.size(), false);
    flags_ = std::move(flags);
    for (std::size_t i = 0; i < cbxCheckParams.size(); ++i) {
        // Blocking toggled avoids one rebuild per box; a single rebuild follows.
        const QSignalBlocker quiet(cbxCheckParams[i]);
        cbxCheckParams[i]->setChecked(flags_[i]);
    }
    BuildTextPage();
}

void RowTextPage::BuildTextPage() {
    // Guards against re-entry and against rebuilds while ApplyLayout sets several values.
    if (loading_) return;
    loading_ = true;
    for (QLineEdit* edit : DisplayEdits) delete edit;
    DisplayEdits.clear();
    // The old indices point at deleted edits, so no line is highlighted until the timer or a click
    // picks one.
    highlight_ = -1;
    QFont font = sbxDisplayParams->font();
    // Qt reports a point size of −1 for a font set in pixels, so the pixel size is scaled instead.
    // Example: 9 pt at scale 3 becomes 27 pt.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * Scale());
    } else {
        font.setPixelSize(font.pixelSize() * Scale());
    }
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        if (!flags_[i]) continue;
        auto* edit = new QLineEdit(displayHolder_);
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setFont(font);
        // The tag is the index into visible_ and flags_, not the position among the lines. With
        // flags {false, true, true}, the two edits carry tags 1 and 2.
        edit->setProperty("tag", static_cast<int>(i));
        // The first text comes without training data; UpdateTextPage below replaces it.
        edit->setText(QString::fromStdString(TextPageLine(visible_[i], nullptr, 0, false)));
        edit->installEventFilter(this);
        edit->show();
        DisplayEdits.push_back(edit);
    }
    PlaceDisplayEdits();
    // loading_ must be cleared first, or UpdateTextPage would return at once.
    loading_ = false;
    UpdateTextPage();
}

void RowTextPage::PlaceDisplayEdits() {
    // The lines span the viewport minus 4-pixel margins on both sides, never below zero.
    const int width = std::max(0, sbxDisplayParams->viewport()->width() - 8);
    int top = 4;
    for (QLineEdit* edit : DisplayEdits) {
        const int height = edit->sizeHint().height();
        edit->setGeometry(4, top, width, height);
        top += height + 4;
    }
    // The holder's height is the final top. Two 20-pixel lines give tops 4 and 28 and a height of
    // 52.
    displayHolder_->resize(sbxDisplayParams->viewport()->width(), top);
}

void RowTextPage::UpdateTextPage() {
    if (loading_) return;
    // Without a source, the lines are built from an empty Source.
    const Source s = source_ ? source_() : Source{};
    for (QLineEdit* edit : DisplayEdits) {
        const int i = edit->property("tag").toInt();
        if (i < 0 || static_cast<std::size_t>(i) >= visible_.size()) continue;
        const QString text = Q(TextPageLine(visible_[static_cast<std::size_t>(i)], s.training, s.lastStroke, s.warmingUp));
        // Only changed texts are set, so unchanged lines keep their cursor and scroll.
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(0);
        }
    }
}

std::vector<std::string> RowTextPage::Lines() const {
    std::vector<std::string> lines;
    for (const QLineEdit* edit : DisplayEdits) lines.push_back(edit->text().toStdString());
    return lines;
}

// ---- Timer and highlight ---------------------------------------------------------------

void RowTextPage::StartTimer() {
    // A running timer is left alone, so repeated starts do not restart its countdown.
    if (!tmrParams.isActive()) tmrParams.start(UpdateInterval() * 1000);
}

void RowTextPage::StopTimer() { tmrParams.stop(); }

bool RowTextPage::PageShown() const {
    // Inside a stacked widget, the page counts as shown only while it is the current page.
    if (auto* pages = qobject_cast<const QStackedWidget*>(parentWidget())) return pages->currentWidget() == this;
    return isVisible();
}

void RowTextPage::tmrParamsTimer() {
    UpdateTextPage();
    if (!PageShown() || DisplayEdits.empty()) return;
    // The highlight wraps. With 3 lines, −1 or 2 gives 0, and 0 gives 1.
    const int next = highlight_ < 0 || highlight_ + 1 >= static_cast<int>(DisplayEdits.size()) ? 0 : highlight_ + 1;
    Highlight(next);
    // setFocus sends a FocusIn, which the event filter maps back to the same index.
    DisplayEdits[static_cast<std::size_t>(next)]->setFocus();
    sbxDisplayParams->ensureWidgetVisible(DisplayEdits[static_cast<std::size_t>(next)]);
}

void RowTextPage::Highlight(int index) {
    // The highlight swaps text and background colours of one line.
    for (int i = 0; i < static_cast<int>(DisplayEdits.size()); ++i) {
        QLineEdit* edit = DisplayEdits[static_cast<std::size_t>(i)];
        // Every line starts from the holder's palette, so the line highlighted before reverts to
        // normal colours.
        QPalette p = displayHolder_->palette();
        if (i == index) {
            const QColor text = p.color(QPalette::Text);
            p.setColor(QPalette::Text, p.color(QPalette::Base));
            p.setColor(QPalette::Base, text);
        }
        edit->setPalette(p);
    }
    highlight_ = index;
}

bool RowTextPage::eventFilter(QObject* watched, QEvent* event) {
    // The viewport width sets the line width, so the lines are placed again after each resize.
    if (sbxDisplayParams != nullptr && watched == sbxDisplayParams->viewport() && event->type() == QEvent::Resize) {
        PlaceDisplayEdits();
    } else if (event->type() == QEvent::FocusIn) {
        // A line the user clicks on takes the highlight; the timer goes on from there.
        const auto it = std::find(DisplayEdits.begin(), DisplayEdits.end(), watched);
        if (it != DisplayEdits.end()) Highlight(static_cast<int>(it - DisplayEdits.begin()));
    } else if (event->type() == QEvent::FontChange && (watched == edtScaleParams || watched == edtUpdateParams)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // Setting the same text again recomputes the minimum width for the new font.
        SetScrollEditText(edit, edit->text().toStdString());
    } else if (event->type() == QEvent::KeyPress && (watched == edtScaleParams || watched == edtUpdateParams)) {
        QScrollBar* bar = watched == edtScaleParams ? sbrScaleParams : sbrUpdateParams;
        auto* edit = static_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The step is clamped to the bar's range; setValue then emits valueChanged, which
            // updates the edit and its effect.
            bar->setValue(std::clamp(bar->value() + (key == Qt::Key_Up ? 1 : -1), bar->minimum(), bar->maximum()));
        } else {
            // Other keys reach the read-only edit, so any selection they make is dropped and the
            // text start stays in view.
            edit->deselect();
            edit->setCursorPosition(0);
        }
        // Only Up and Down are consumed; every other key goes on to the edit.
        return key == Qt::Key_Up || key == Qt::Key_Down;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Layout keys -----------------------------------------------------------------------

void RowTextPage::ApplyLayout(const std::string& checkParams, int scale, int updateInterval) {
    // While loading_ is set, the valueChanged handlers still update the edit texts, but
    // BuildTextPage returns at once. Out-of-range values keep the bar's current value.
    loading_ = true;
    if (scale >= sbrScaleParams->minimum() && scale <= sbrScaleParams->maximum()) sbrScaleParams->setValue(scale);
    if (updateInterval >= sbrUpdateParams->minimum() && updateInterval <= sbrUpdateParams->maximum())
        sbrUpdateParams->setValue(updateInterval);
    loading_ = false;
    // SetFlags ends with the single rebuild for all three settings.
    SetFlags(TextToFlags(checkParams, visible_.size()));
}

}  // namespace pelm
