// The "Video options" dialog of the video view: the camera's configuration dialogs, the
// camera list, the picture size and ON/OFF. Every change takes effect at once.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/untHost.h"
#include "ui/untColors.h"
#include "windows/row/VideoCap.h"
#include "windows/row/VideoView.h"

namespace pelm {

// Builds the dialog's three groups on one grid: camera configuration with the driver list, the
// size radio group and the ON/OFF pair. Cancel is hidden because each handler applies its change
// at once. Every control reaches the view through a handler that ends in UpdateDialog.
TfrmVVOptions::TfrmVVOptions(TVideoView* view) : TFormDialog(view), view_(view) {
    setObjectName(QStringLiteral("frmVVOptions"));
    setWindowTitle(QStringLiteral("Video options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    btbCancel->hide();
    btbOk->setToolTip(QStringLiteral("Accept changes"));

    auto* layout = new QGridLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(13);

    gbxConfigure = new QGroupBox(QStringLiteral("&Configure"), ClientArea);
    auto* configure = new QGridLayout(gbxConfigure);
    btnSource = new QPushButton(QStringLiteral("So&urce..."), gbxConfigure);
    btnFormat = new QPushButton(QStringLiteral("&Format..."), gbxConfigure);
    btnDisplay = new QPushButton(QStringLiteral("&Display..."), gbxConfigure);
    btnCompression = new QPushButton(QStringLiteral("&Compression..."), gbxConfigure);
    // Compression is never enabled: UpdateDialog disables it again on every refresh.
    btnCompression->setEnabled(false);
    for (QPushButton* button : {btnSource, btnFormat, btnDisplay, btnCompression}) {
        button->setMinimumSize(100, 25);
        // With autoDefault off, Enter in the dialog does not press a focused configure button and
        // open a camera dialog.
        button->setAutoDefault(false);
    }
    cmbDrivers = new QComboBox(gbxConfigure);
    cmbDrivers->setObjectName(QStringLiteral("cmbDrivers"));
    cmbDrivers->setMinimumWidth(210);
    cbxOverlay = new QCheckBox(QStringLiteral("O&verlay"), gbxConfigure);
    // The placeholder is replaced with the real dimensions by UpdateDialog before the dialog first
    // shows.
    lblSize = new QLabel(QStringLiteral("Size : 000x000"), gbxConfigure);
    lblSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    configure->addWidget(btnSource, 0, 0);
    configure->addWidget(btnFormat, 0, 1);
    configure->addWidget(btnDisplay, 1, 0);
    configure->addWidget(btnCompression, 1, 1);
    configure->addWidget(cmbDrivers, 2, 0, 1, 2);
    configure->addWidget(cbxOverlay, 3, 0);
    configure->addWidget(lblSize, 3, 1);
    layout->addWidget(gbxConfigure, 0, 0, 1, 2);

    rgpSize = new QGroupBox(QStringLiteral("&Size"), ClientArea);
    auto* sizes = new QVBoxLayout(rgpSize);
    // The button ids 0, 1 and 2 are cast to and from TVideoSize in UpdateDialog and rgpSizeClick,
    // so the order of sizeNames must follow that enum.
    rgpSizeButtons = new QButtonGroup(this);
    const QString sizeNames[] = {QStringLiteral("O&riginal size"), QStringLiteral("R&etain aspect ratio"),
                                 QStringLiteral("M&aximum size")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(sizeNames[i], rgpSize);
        rgpSizeButtons->addButton(button, i);
        sizes->addWidget(button);
    }
    layout->addWidget(rgpSize, 1, 0);

    gbxState = new QGroupBox(QStringLiteral("S&tate"), ClientArea);
    auto* state = new QVBoxLayout(gbxState);
    sbtOn = new QToolButton(gbxState);
    sbtOn->setText(QStringLiteral("ON"));
    sbtOff = new QToolButton(gbxState);
    sbtOff->setText(QStringLiteral("OFF"));
    // A QButtonGroup is exclusive by default, so checking ON unchecks OFF and a click on the
    // checked button cannot uncheck it.
    auto* onOff = new QButtonGroup(this);
    for (QToolButton* button : {sbtOn, sbtOff}) {
        button->setCheckable(true);
        button->setMinimumSize(50, 25);
        onOff->addButton(button);
        state->addWidget(button);
    }
    // This is only the start state; showEvent's refresh sets the real one.
    sbtOff->setChecked(true);
    layout->addWidget(gbxState, 1, 1);
    // The empty stretching row keeps the groups at the top when the dialog is made taller.
    layout->setRowStretch(2, 1);

    connect(btnSource, &QPushButton::clicked, this, &TfrmVVOptions::btnSourceClick);
    connect(btnFormat, &QPushButton::clicked, this, &TfrmVVOptions::btnFormatClick);
    connect(btnDisplay, &QPushButton::clicked, this, &TfrmVVOptions::btnDisplayClick);
    // activated is emitted only for a user's choice, not for the clear, addItems and
    // setCurrentIndex calls in UpdateDialog, so refilling the list does not re-enter
    // cmbDriversChange.
    connect(cmbDrivers, &QComboBox::activated, this, [this] { cmbDriversChange(); });
    connect(cbxOverlay, &QCheckBox::clicked, this, [this] { cbxOverlayClick(); });
    // idClicked comes only from user clicks; rgpSizeClick still checks filling_.
    connect(rgpSizeButtons, &QButtonGroup::idClicked, this, [this] { rgpSizeClick(); });
    connect(sbtOn, &QToolButton::clicked, this, [this] { sbtOnClick(); });
    connect(sbtOff, &QToolButton::clicked, this, [this] { sbtOffClick(); });
    resize(241, 298);
}

// Refreshes before showing, so each opening reflects the camera's present state.
void TfrmVVOptions::showEvent(QShowEvent* event) {
    UpdateDialog();
    TFormDialog::showEvent(event);
}

// Besides the base class's work, the driver list gets the list colours and the font, and its
// button text goes through KeepTextReadable against its own button colour.
void TfrmVVOptions::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TFormDialog::UpdateAppearance(font, fontColor, formColor, listColor);
    SetListColors(cmbDrivers, listColor, fontColor);
    KeepTextReadable(cmbDrivers, QPalette::ButtonText, cmbDrivers->palette().color(QPalette::Button),
                     ColorToQColor(fontColor));
    cmbDrivers->setFont(font);
    for (QToolButton* button : {sbtOn, sbtOff}) button->setFont(font);
}

void TfrmVVOptions::UpdateDialog() {
    // view_ can become null when the view is destroyed first; the controls are then left as they
    // were.
    if (view_.isNull()) return;
    // Set for the whole refill so that rgpSizeClick ignores any size signal raised meanwhile;
    // cleared only at the end.
    filling_ = true;
    // Restarts the picture at the panel's present size (and back in preview mode).
    if (view_->ShowVideo()) {
        view_->SetShowVideo(false);
        view_->SetShowVideo(true);
    }
    // Read after the restart, so it reports whether the video actually runs now.
    const bool shown = view_->ShowVideo();
    // A greyed control says why on its hint: the camera lacks the dialog, or no camera runs.
    const auto offer = [shown](QWidget* control, bool available, const char* missing) {
        control->setEnabled(shown && available);
        control->setToolTip(!shown      ? QStringLiteral("Only while the video is ON")
                            : available ? QString()
                                        : QString::fromLatin1(missing));
    };
    offer(btnSource, HasSourceDialog(), "Configure Source dialog not available");
    offer(btnFormat, HasFormatDialog(), "Configure Format dialog not available");
    offer(btnDisplay, HasDisplayDialog(), "Configure Display dialog not available");
    offer(cbxOverlay, HasOverlay(), "Overlay not available");
    btnCompression->setEnabled(false);
    cmbDrivers->clear();
    const QStringList drivers = VideoDriverList();
    cmbDrivers->addItems(drivers);
    // indexOf gives -1 when the current driver is not in the list, and setCurrentIndex(-1) leaves
    // the box with no selection.
    cmbDrivers->setCurrentIndex(static_cast<int>(drivers.indexOf(VideoDriverName())));
    lblSize->setText(QStringLiteral("Size : %1x%2").arg(VideoWidth()).arg(VideoHeight()));
    SetSizeIndex(static_cast<int>(view_->VideoSize()));
    sbtOn->setChecked(shown);
    sbtOff->setChecked(!shown);
    filling_ = false;
}

// An index outside 0..2 finds no button, and the group keeps its old check.
void TfrmVVOptions::SetSizeIndex(int index) {
    // Setting a radio button by hand raises no idClicked: nothing is re-arranged here.
    if (QAbstractButton* button = rgpSizeButtons->button(index)) button->setChecked(true);
}

// OnChange is optional. It is raised after the configure dialogs, a driver change and a size
// change, but not after an overlay or ON/OFF click.
void TfrmVVOptions::Changed() {
    if (OnChange) OnChange();
}

// After the camera's own dialog returns, the refresh restarts the picture and re-reads its size.
// When the camera has no such dialog, only a message is shown and nothing is refreshed or
// reported.
void TfrmVVOptions::btnSourceClick() {
    if (HasSourceDialog()) {
        ShowSourceDialog(this);
        UpdateDialog();
        Changed();
    } else {
        Host().showInfo("Configure Source dialog not available");
    }
}

void TfrmVVOptions::btnFormatClick() {
    if (HasFormatDialog()) {
        ShowFormatDialog(this);
        UpdateDialog();
        Changed();
    } else {
        Host().showInfo("Configure Format dialog not available");
    }
}

void TfrmVVOptions::btnDisplayClick() {
    if (HasDisplayDialog()) {
        ShowDisplayDialog(this);
        UpdateDialog();
        Changed();
    } else {
        Host().showInfo("Configure Display dialog not available");
    }
}

// activated also fires when the current driver is picked again. The early return then avoids a
// needless restart. Capture is stopped before the name changes, so the new driver starts from a
// stopped state.
void TfrmVVOptions::cmbDriversChange() {
    const QString line = cmbDrivers->currentText();
    if (line == VideoDriverName()) return;
    StopVideoCapture();
    SetVideoDriverName(line);
    StartVideoCapture();
    UpdateDialog();
    Changed();
}

// A checked box starts overlay and an unchecked one starts preview; OnChange is not raised.
void TfrmVVOptions::cbxOverlayClick() {
    if (cbxOverlay->isChecked()) {
        StartOverlay();
    } else {
        StartPreview();
    }
    UpdateDialog();
}

void TfrmVVOptions::rgpSizeClick() {
    if (filling_ || view_.isNull()) return;
    // A click on the size already chosen changes nothing, as a radio group's click does.
    if (rgpSizeButtons->checkedId() == static_cast<int>(view_->VideoSize())) return;
    // The checked id is the new TVideoSize, e.g. id 2 for the third button.
    view_->SetVideoSize(static_cast<TVideoSize>(rgpSizeButtons->checkedId()));
    UpdateDialog();
    Changed();
}

// In the exclusive pair, a click on ON always leaves it checked, so this asks for video ON. The
// refresh then sets both buttons to what the view reports, so a failed start shows OFF again.
void TfrmVVOptions::sbtOnClick() {
    if (view_.isNull()) return;
    view_->SetShowVideo(sbtOn->isChecked());
    UpdateDialog();
}

void TfrmVVOptions::sbtOffClick() {
    if (view_.isNull()) return;
    // A click on OFF leaves OFF checked, so this asks for video OFF.
    view_->SetShowVideo(!sbtOff->isChecked());
    UpdateDialog();
}

}  // namespace pelm
