#pragma once
// The live camera picture on the row window's right side: a panel with a status label and
// an inner video panel that hosts the capture window, and its "Video options" dialog,
// opened by a double click.
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <functional>
#include <optional>

#include "core/untTypes.h"
#include "ui/untDialog.h"
#include "ui/untPanelBar.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace pelm {

enum class TVideoSize { vsOriginal, vsScaled, vsMaximised };

// Where the video panel goes in a view of the given outer size: the picture at its own
// size centred, scaled keeping its aspect ratio inside the inset, or over the whole inset
// area. Nothing (nullopt) for a picture without width or an unknown size mode.
std::optional<QRect> ArrangeVideoRect(int sizeMode, int inset, QSize view, const QRect& videoRect);

// Where the options dialog opens: its right edge at the view's client origin (x, y),
// each coordinate at least 1.
QPoint VideoOptionsPosition(QPoint clientOrigin, int dialogWidth);

class TVideoView : public QFrame {
    Q_OBJECT
public:
    explicit TVideoView(QWidget* parent = nullptr);
    ~TVideoView() override;

    void SetupVideo();
    bool ShowVideo() const;
    void SetShowVideo(bool show);
    TVideoSize VideoSize() const { return videoSize_; }
    void SetVideoSize(TVideoSize size);
    QString Caption() const;
    void SetCaption(const QString& caption);
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);
    void ArrangeVideo();
    // The options dialog, modal; every change takes effect at once.
    void ShowOptions();

    // The panel's frame: border inside the bevels, the bevels and their width.
    void SetBorderWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBevels(TPanelBevel outer, TPanelBevel inner, int width);
    int Inset() const;

    QLabel* StatusLabel() const { return lblStatus_; }
    QFrame* VideoPanel() const { return pnlVideo_; }
    TColor FontColor() const { return fontColor_; }
    TColor FormColor() const { return formColor_; }
    TColor ListColor() const { return listColor_; }

    // Tests: how often the video panel was placed.
    int ArrangeCount() const { return arrangeCount_; }
    // Called with the dialog once it is made and placed, before it is shown (tests).
    void SetOptionsHook(std::function<void(class TfrmVVOptions&)> hook) { optionsHook_ = std::move(hook); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* lblStatus_ = nullptr;
    QFrame* pnlVideo_ = nullptr;
    QLabel* lblVideoText_ = nullptr;  // the video panel's text, behind the capture window
    TVideoSize videoSize_ = TVideoSize::vsOriginal;
    TColor fontColor_;
    TColor formColor_;
    TColor listColor_;
    int borderWidth_ = 0;
    TPanelBevel bevelOuter_ = TPanelBevel::Raised;
    TPanelBevel bevelInner_ = TPanelBevel::None;
    int bevelWidth_ = 1;
    int arrangeCount_ = 0;
    std::function<void(class TfrmVVOptions&)> optionsHook_;
};

class TfrmVVOptions : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmVVOptions(TVideoView* view);

    void UpdateDialog();
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    std::function<void()> OnChange;

    QGroupBox* gbxConfigure = nullptr;
    QPushButton* btnSource = nullptr;
    QPushButton* btnFormat = nullptr;
    QPushButton* btnDisplay = nullptr;
    QPushButton* btnCompression = nullptr;
    QComboBox* cmbDrivers = nullptr;
    QCheckBox* cbxOverlay = nullptr;
    QLabel* lblSize = nullptr;
    QGroupBox* rgpSize = nullptr;
    QButtonGroup* rgpSizeButtons = nullptr;
    QGroupBox* gbxState = nullptr;
    QToolButton* sbtOn = nullptr;
    QToolButton* sbtOff = nullptr;

    void btnSourceClick();
    void btnFormatClick();
    void btnDisplayClick();
    void cmbDriversChange();
    void cbxOverlayClick();
    void rgpSizeClick();
    void sbtOnClick();
    void sbtOffClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Changed();
    void SetSizeIndex(int index);

    QPointer<TVideoView> view_;
    bool filling_ = false;
};

}  // namespace pelm
