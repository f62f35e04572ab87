/*
 * Lays out the start-up splash in fixed pixels: the picture, the icon with the title, a status
 * line, then a progress bar with a version label on it that hides halfway through the display
 * time. SetSteps sets the bar's range and each SetStatus moves it one step. showEvent centres the
 * dialog and starts both timers. SplashTimer then stops the display timer and closes the dialog
 * only while ShowModal is waiting in exec. SetDisplayTime changes the interval from 2000 to 3000
 * ms, so it has to come before the splash is shown.
 */
#include "app/untSplash.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "core/qdVersion.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"

namespace pelm {

namespace {
constexpr int kNameHeight = 40;
constexpr int kParamHeight = 22;
constexpr int kBarHeight = 18;
}  // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Loading ..."));
    InitAppResources();
    SetWidgetColor(this, GetDialogColor());

    const QPixmap picture = ReadPngPicture(QStringLiteral(":/pelm/splash.png"));
    // A missing picture still leaves a 400 by 220 area, so the rows below keep their place.
    const int pictureWidth = picture.isNull() ? 400 : picture.width();
    const int pictureHeight = picture.isNull() ? 220 : picture.height();
    imgSplash = new QLabel(this);
    imgSplash->setPixmap(picture);
    imgSplash->setGeometry(9, 9, pictureWidth, pictureHeight);

    int y = 9 + pictureHeight + 2;
    imgIcon = new QLabel(this);
    imgIcon->setPixmap(ReadPngPicture(QStringLiteral(":/pelm/pelm-32.png")));
    // Centres the 32-pixel icon in the 40-pixel title row, 4 pixels down.
    imgIcon->setGeometry(9, y + (kNameHeight - 32) / 2, 32, 32);
    pnlName = new QLabel(QString::fromStdString(GetFileDescription()), this);
    pnlName->setObjectName(QStringLiteral("lblname"));
    pnlName->setAlignment(Qt::AlignCenter);
    pnlName->setWordWrap(true);
    // The title starts 36 pixels right of the icon's left edge: 32 for the icon and 4 between.
    pnlName->setGeometry(9 + 36, y, pictureWidth - 36, kNameHeight);
    y += kNameHeight;
    pnlParam = new QLabel(QStringLiteral("Loading ..."), this);
    pnlParam->setObjectName(QStringLiteral("pnlParam"));
    pnlParam->setAlignment(Qt::AlignCenter);
    pnlParam->setGeometry(9, y, pictureWidth, kParamHeight);
    y += kParamHeight;
    pbrParam = new QProgressBar(this);
    pbrParam->setObjectName(QStringLiteral("pbrParam"));
    pbrParam->setTextVisible(false);
    pbrParam->setGeometry(9, y, pictureWidth, kBarHeight);
    SetSteps(0);
    lblVersion = new QLabel(pbrParam);
    lblVersion->setText(QString::fromStdString(GetProductName() + " " + GetFileVersion() + " "));
    QFont versionFont = lblVersion->font();
    // This comes to 18 - 2 - 2 = 14 pixels, never below 6.
    versionFont.setPixelSize(std::max(6, kBarHeight - 2 - 2));
    lblVersion->setFont(versionFont);
    lblVersion->move(1, 1);
    lblVersion->adjustSize();
    // The version stands on the bar's groove, not on the splash's colour.
    KeepTextReadable(lblVersion, QPalette::WindowText, pbrParam->palette().color(QPalette::Base));

    // There are 9-pixel margins on each side; with a 220-pixel picture the height is 220 + 20 + 40
    // + 22 + 18 = 320.
    setFixedSize(pictureWidth + 18, pictureHeight + 20 + kNameHeight + kParamHeight + kBarHeight);

    tmrSplash = new QTimer(this);
    tmrSplash->setInterval(2000);
    connect(tmrSplash, &QTimer::timeout, this, &TfrmSplash::SplashTimer);
    tmrVersion = new QTimer(this);
    tmrVersion->setSingleShot(true);
    connect(tmrVersion, &QTimer::timeout, lblVersion, &QWidget::hide);
    UpdateAppearance(font());
}

void TfrmSplash::SetSteps(int steps) {
    steps_ = std::max(0, steps);
    // A range of 0..0 would turn the bar into a busy indicator.
    pbrParam->setRange(0, std::max(1, steps_));
    pbrParam->setValue(0);
}

int TfrmSplash::Position() const { return pbrParam->value(); }

void TfrmSplash::SetDisplayTime() { tmrSplash->setInterval(3000); }

void TfrmSplash::SetStatus(const QString& text) {
    // Stops at steps_, so with no steps the bar stays at 0.
    if (pbrParam->value() < steps_) pbrParam->setValue(pbrParam->value() + 1);
    pnlParam->setText(text);
    repaint();
}

void TfrmSplash::UpdateAppearance(const QFont& font) {
    setFont(font);
    QFont bold = font;
    bold.setBold(true);
    pnlName->setFont(bold);
}

int TfrmSplash::ShowModal() {
    waiting_ = true;
    const QPointer<TfrmSplash> self(this);
    const int result = exec();
    if (self) waiting_ = false;  // whoever freed the splash meanwhile ended the wait
    return result;
}

void TfrmSplash::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // The version label hides after half the display time: 1000 ms, or 1500 after SetDisplayTime.
    tmrVersion->setInterval(tmrSplash->interval() / 2);
    tmrVersion->start();
    tmrSplash->start();
    QDialog::showEvent(event);
}

void TfrmSplash::SplashTimer() {
    tmrSplash->stop();
    // When the splash is shown without waiting, it stays up after the timer; only a modal wait is
    // ended here.
    if (waiting_) accept();
}

}  // namespace pelm
