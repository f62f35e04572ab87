#pragma once
// The row window's Text page: the chosen stroke parameters of the last stroke as large
// text lines that can be read from the rowing machine, a highlight that moves from line
// to line at a set interval, and the row window's language choice. What the lines say is
// row_texts'; this is the widget side.
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/untTypes.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSplitter;

namespace pelm {

class RowTextPage : public QWidget {
    Q_OBJECT
public:
    // What the lines show: the session's record (or null), its last stored stroke and
    // whether it is warming up.
    struct Source {
        const TTraining* training = nullptr;
        int lastStroke = 0;
        bool warmingUp = false;
    };
    explicit RowTextPage(QWidget* parent, std::function<Source()> source);

    // ---- Operations ----
    // The display edits anew: one per set display flag, in display order.
    void BuildTextPage();
    // Name and value into every display edit.
    void UpdateTextPage();
    // Captions, scroll-bar texts and check boxes in a language (the catalogue's names
    // must be set already); the display edits are rebuilt.
    void ApplyLanguage(int language);
    // One step of the timer: the lines are renewed and, when the page is shown, the
    // highlight moves to the next line (to the first after the last).
    void tmrParamsTimer();
    // The timer runs while a session rows: from its first stroke and after a continue.
    void StartTimer();
    void StopTimer();

    // ---- State ----
    const std::vector<bool>& Flags() const { return flags_; }
    // Check boxes follow without their click handlers; the display edits are rebuilt.
    void SetFlags(std::vector<bool> flags);
    int Scale() const;
    int UpdateInterval() const;
    int Language() const { return language_; }
    // The line that carries the highlight, -1 for none.
    int Highlighted() const { return highlight_; }
    std::vector<std::string> Lines() const;
    // The user picked a language on the page; the row window applies it program-wide.
    std::function<void(int)> LanguageChosen;

    // ---- Layout keys ----
    // The flags, scale and interval of a layout the row window has read and checked: the
    // page never reads a layout file itself, so a value refused there is never shown.
    // A scale or interval outside its scroll bar's range leaves the bar as it is.
    void ApplyLayout(const std::string& checkParams, int scale, int updateInterval);

    // ---- Controls (public so tests look at them as the user would) ----
    QWidget* pnlCheckParams = nullptr;
    QSplitter* splText = nullptr;
    QGroupBox* rgpLanguageParams = nullptr;
    QButtonGroup* languageGroup = nullptr;
    QGroupBox* gbxCheckParams = nullptr;
    QScrollArea* sbxCheckParams = nullptr;
    std::vector<QCheckBox*> cbxCheckParams;
    QGroupBox* gbxScaleParams = nullptr;
    QScrollBar* sbrScaleParams = nullptr;
    QLineEdit* edtScaleParams = nullptr;
    QGroupBox* gbxUpdateParams = nullptr;
    QScrollBar* sbrUpdateParams = nullptr;
    QLineEdit* edtUpdateParams = nullptr;
    QGroupBox* gbxDisplayParams = nullptr;
    QScrollArea* sbxDisplayParams = nullptr;
    std::vector<QLineEdit*> DisplayEdits;
    QTimer tmrParams;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLeftPanel();
    void BuildCheckBoxes();
    QGroupBox* BuildScrollGroup(QScrollBar*& bar, QLineEdit*& edit, int min, int max);
    void sbrScaleParamsChange(bool fromBar);
    void sbrUpdateParamsChange(bool fromBar);
    void Highlight(int index);
    void PlaceDisplayEdits();
    bool PageShown() const;

    std::function<Source()> source_;
    std::vector<int> visible_;     // catalogue index of each visible stroke parameter
    std::vector<bool> flags_;
    int language_ = 0;
    int highlight_ = -1;
    bool loading_ = false;         // the page is being filled: no rebuild meanwhile
    QWidget* displayHolder_ = nullptr;
};

}  // namespace pelm
