// The video view and its options dialog on the offscreen platform: where the picture goes,
// which camera is connected and what the panel says, a camera that goes away, the dialog's
// controls, and the real camera module on a machine without a camera.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "support/test_support.h"
#include "windows/row/VideoCap.h"
#include "windows/row/VideoView.h"

namespace pelm {
namespace {

// ---- Where the video panel goes --------------------------------------------------------

struct ArrangeCase {
    // Each row gives the size mode, the inset kept free around the panel, the view's size and the
    // picture's size; expected is std::nullopt where no panel rectangle is given.
    const char* name;
    TVideoSize mode;
    int inset;
    QSize view;
    QSize picture;
    std::optional<QRect> expected;
};

TEST(VideoArrange, ThePanelGoesWhereTheSizeModeSays) {
    // Worked numbers beyond the inline ones: in the wide view the inset of 21 leaves 358x258, and
    // the 344-wide panel starts at 21 + (358 - 344) / 2 = 28. In the tall view the width fills,
    // giving Round(400 * 480 / 640) = 300 high at (600 - 300) / 2 = 150. Maximised takes all that
    // the inset leaves, 400 - 10 by 300 - 10. Original keeps 101x51 at (400 - 101) / 2 = 149 and
    // (300 - 51) / 2 = 124.
    const ArrangeCase cases[] = {
        // 358/640 >= 258/480: the height fills, Round(640 * 258 / 480) = 344 wide, centred.
        {"scaled, wide view", TVideoSize::vsScaled, 21, {400, 300}, {640, 480}, QRect(28, 21, 344, 258)},
        {"scaled, tall view", TVideoSize::vsScaled, 0, {400, 600}, {640, 480}, QRect(0, 150, 400, 300)},
        // 5 * 0.5 = 2.5 and 7 * 0.5 = 3.5: halves go to the even neighbour.
        {"scaled, half to even down", TVideoSize::vsScaled, 0, {2, 100}, {4, 5}, QRect(0, 49, 2, 2)},
        {"scaled, half to even up", TVideoSize::vsScaled, 0, {2, 100}, {4, 7}, QRect(0, 48, 2, 4)},
        {"original, centred", TVideoSize::vsOriginal, 21, {400, 300}, {101, 51}, QRect(149, 124, 101, 51)},
        // (401 - 640) / 2 = -119.5 and (301 - 480) / 2 = -89.5 truncate toward zero.
        {"original, larger than the view", TVideoSize::vsOriginal, 0, {401, 301}, {640, 480},
         QRect(-119, -89, 640, 480)},
        {"maximised", TVideoSize::vsMaximised, 5, {400, 300}, {640, 480}, QRect(5, 5, 390, 290)},
        {"picture one pixel wide", TVideoSize::vsMaximised, 5, {400, 300}, {1, 480}, std::nullopt},
        {"no picture", TVideoSize::vsScaled, 5, {400, 300}, {0, 0}, std::nullopt},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture arrives as an inclusive corner rectangle, as VideoRect reports it. A {0, 0}
        // size gives corners (0,0) to (-1,-1), a rectangle of width and height 0. The 1x480 case
        // yields no panel even with a height present.
        const QRect video(QPoint(0, 0), QPoint(c.picture.width() - 1, c.picture.height() - 1));
        // The mode is passed as a plain int, so the raw number is what the call receives.
        EXPECT_EQ(ArrangeVideoRect(static_cast<int>(c.mode), c.inset, c.view, video), c.expected);
    }
    // Mode value 3 matches none of the modes in the table and yields no rectangle. The picture
    // here is written as x, y, width and height rather than as corners.
    EXPECT_EQ(ArrangeVideoRect(3, 0, {400, 300}, QRect(0, 0, 640, 480)), std::nullopt);
}

TEST(VideoArrange, TheOptionsDialogOpensLeftOfTheViewAndOnTheScreen) {
    const struct {
        QPoint origin;
        QPoint expected;
    } cases[] = {
        {{300, 200}, {59, 200}},
        {{242, 1}, {1, 1}},
        {{241, 0}, {1, 1}},  // left 0 and top 0 both count as off the screen
        {{100, -5}, {1, 1}},
    };
    // The position is the origin moved 241 to the left: 300 - 241 = 59 with top 200 kept. Once
    // left or top reaches 0 or below, (1, 1) is returned for both. The x value labels the failing
    // row.
    for (const auto& c : cases) EXPECT_EQ(VideoOptionsPosition(c.origin, 241), c.expected) << c.origin.x();
}

// ---- The view with a camera system of the test's own ------------------------------------

class FakeVideoBackend : public IVideoBackend {
public:
    QStringList DriverList() override { return drivers; }
    // Every index tried is recorded. Indexes outside working fail. A success adds a red label
    // named "frame" that fills the host, so the view's grab shows where the picture lands.
    bool Connect(int index, QWidget* host) override {
        attempts.push_back(index);
        if (working.count(index) == 0) return false;
        connected = index;
        ++connects;
        // A red picture stands for the frames of the camera.
        auto* frame = new QLabel(host);
        frame->setObjectName(QStringLiteral("frame"));
        QPixmap red(host->size());
        red.fill(Qt::red);
        frame->setPixmap(red);
        frame->setGeometry(host->rect());
        frame->show();
        return true;
    }
    void Disconnect() override {
        // Only a disconnect of a connected camera is counted. A Disconnect with nothing connected
        // leaves disconnects as it was.
        if (connected >= 0) ++disconnects;
        connected = -1;
    }
    // The handlers are stored so the tests can play the camera's status reports (fake->status) and
    // its loss (fake->lost) themselves.
    void SetStatusHandler(std::function<void(const QString&)> handler) override { status = std::move(handler); }
    void SetLostHandler(std::function<void()> handler) override { lost = std::move(handler); }
    // Only the format dialog is offered. This is why the options dialog enables btnFormat alone,
    // and greys source, display and overlay.
    bool HasSourceDialog() const override { return false; }
    bool HasFormatDialog() const override { return true; }
    bool HasDisplayDialog() const override { return false; }
    bool HasOverlay() const override { return false; }
    void ShowSourceDialog(QWidget*) override {}
    void ShowFormatDialog(QWidget*) override { ++formatDialogs; }
    void ShowDisplayDialog(QWidget*) override {}
    void SetOverlay(bool on) override { overlay = on; }
    // The size is empty while nothing is connected. After OFF the dialog therefore reads "Size :
    // 0x0".
    QSize PictureSize() const override { return connected >= 0 ? picture : QSize(); }

    QStringList drivers{QStringLiteral("Front (cam0)"), QStringLiteral("Side (cam1)"), QStringLiteral("Top (cam2)")};
    // Index 0 is absent, so an automatic choice tries 0, fails, and connects to 1.
    std::set<int> working{1, 2};
    std::vector<int> attempts;
    int connected = -1;
    int connects = 0;
    int disconnects = 0;
    int formatDialogs = 0;
    // overlay starts true so that the view's SetOverlay(false) on connecting can be seen.
    bool overlay = true;
    // 640x480 is the picture the expected panel geometries are computed from.
    QSize picture{640, 480};
    std::function<void(const QString&)> status;
    std::function<void()> lost;
};

class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture state lives outside the view (VideoDriverName, SetVideoBackend), so it is
        // reset before the fake backend goes in. The view is constructed only once the fake is
        // installed.
        ResetVideoCapture();
        auto backend = std::make_unique<FakeVideoBackend>();
        fake = backend.get();
        SetVideoBackend(std::move(backend));
        view = std::make_unique<TVideoView>();
        view->resize(400, 300);
        view->SetBorderWidth(20);  // and the raised outer bevel of 1: an inset of 21
    }
    void TearDown() override {
        // The view is destroyed first, while the fake is still installed, and only then is the
        // global capture state reset.
        view.reset();
        ResetVideoCapture();
    }
    int CaptureWindows() const {
        // Only children named "Video" are counted. The fake's own "frame" label is not among them.
        return static_cast<int>(view->VideoPanel()->findChildren<QWidget*>(QStringLiteral("Video")).size());
    }

    FakeVideoBackend* fake = nullptr;
    std::unique_ptr<TVideoView> view;
};

TEST_F(VideoViewTest, TheFirstCameraThatWorksIsConnectedAndNamedUnlessOneIsNamed) {
    EXPECT_EQ(VideoDriverName(), QStringLiteral("No Driver"));
    EXPECT_EQ(view->Caption(), QString());
    view->SetShowVideo(true);
    // Index 0 fails and index 1 connects. Index 2 is never reached, because the search stops at
    // the first camera that works.
    EXPECT_EQ(fake->attempts, (std::vector<int>{0, 1}));
    EXPECT_TRUE(view->ShowVideo());
    EXPECT_EQ(view->Caption(), QStringLiteral("Connected"));
    EXPECT_EQ(VideoDriverName(), QStringLiteral("Side (cam1)"));
    EXPECT_FALSE(fake->overlay) << "a connected camera shows its preview";

    // A name found in the list (in any case) is the only camera tried.
    view->SetShowVideo(false);
    EXPECT_EQ(view->Caption(), QStringLiteral("Video not connected"));
    fake->attempts.clear();
    // The name matches the list without regard to case, and reads back in the list's own spelling
    // "Top (cam2)".
    SetVideoDriverName(QStringLiteral("top (CAM2)"));
    view->SetShowVideo(true);
    EXPECT_EQ(fake->attempts, (std::vector<int>{2}));
    EXPECT_EQ(VideoDriverName(), QStringLiteral("Top (cam2)"));

    SetVideoDriverName(QString());
    // Clearing the name reads "No driver" with a small d, while before any connection it reads "No
    // Driver". Both spellings are asserted.
    EXPECT_EQ(VideoDriverName(), QStringLiteral("No driver"));
}

TEST_F(VideoViewTest, WithoutAWorkingCameraThePanelSaysConnectingFailed) {
    fake->working.clear();
    SetVideoDriverName(QStringLiteral("Side (cam1)"));
    view->SetShowVideo(true);
    EXPECT_FALSE(view->ShowVideo());
    EXPECT_EQ(view->Caption(), QStringLiteral("Connecting failed"));
    EXPECT_EQ(VideoDriverName(), QStringLiteral("No Driver"));
    // Corners (0,0) to (0,0) make a 1x1 rectangle at the origin, not an empty one.
    EXPECT_EQ(VideoRect(), QRect(QPoint(0, 0), QPoint(0, 0)));
    EXPECT_EQ(CaptureWindows(), 0);
}

TEST_F(VideoViewTest, FramesReachTheViewInThePlaceTheSizeModeGives) {
    // The view is shown first so that grab() renders its children, including the fake's red frame.
    view->show();
    view->SetShowVideo(true);
    view->SetVideoSize(TVideoSize::vsScaled);
    EXPECT_EQ(view->VideoPanel()->geometry(), QRect(28, 21, 344, 258));
    // Inclusive corners 639 and 479 describe the full 640x480 picture.
    EXPECT_EQ(VideoRect(), QRect(QPoint(0, 0), QPoint(639, 479)));
    const QImage picture = view->grab().toImage();
    // This is the panel's centre: half of 344 is 172 and half of 258 is 129, offset by the panel's
    // corner (28, 21).
    EXPECT_EQ(picture.pixelColor(28 + 172, 21 + 129), QColor(Qt::red));
    // x = 10 lies inside the 21-pixel inset, left of the panel.
    EXPECT_NE(picture.pixelColor(10, 150), QColor(Qt::red)) << "the inset stays the view's own";
    // Status texts of the camera go to the status label.
    fake->status(QStringLiteral("Streaming"));
    EXPECT_EQ(view->StatusLabel()->text(), QStringLiteral("Streaming"));
}

TEST_F(VideoViewTest, OnWhileShownReplacesTheRunningCapture) {
    view->SetShowVideo(true);
    // Turning video on while it is already on disconnects the first capture, connects again, and
    // leaves a single capture window.
    view->SetShowVideo(true);
    EXPECT_EQ(fake->connects, 2);
    EXPECT_EQ(fake->disconnects, 1);
    EXPECT_EQ(CaptureWindows(), 1);
}

TEST_F(VideoViewTest, ACameraThatGoesAwaySaysVideoNotConnected) {
    view->SetShowVideo(true);
    ASSERT_TRUE(fake->lost);
    // The loss is played through the stored handler. Events are processed before the checks, so
    // they hold even if the view reacts through a queued event.
    fake->lost();
    QApplication::processEvents();
    EXPECT_FALSE(view->ShowVideo());
    EXPECT_EQ(view->Caption(), QStringLiteral("Video not connected"));
    EXPECT_EQ(fake->disconnects, 1);
    EXPECT_EQ(CaptureWindows(), 0);
}

TEST_F(VideoViewTest, AViewThatWentLeavesNoRegistrationBehind) {
    view->SetShowVideo(true);
    // The handler is copied before the view goes, so the camera can report its loss after the view
    // is destroyed.
    const std::function<void()> lost = fake->lost;
    view.reset();
    EXPECT_FALSE(VideoCaptureActive());
    EXPECT_EQ(fake->disconnects, 1);
    // A late report of the camera and a new start find no panel and no label of the old view.
    lost();
    QApplication::processEvents();
    // With no view left, starting capture fails.
    EXPECT_FALSE(StartVideoCapture());
}

TEST_F(VideoViewTest, TheOptionsDialogShowsTheCaptureAndActsAtOnce) {
    // The recording host collects informational messages, so the source button's message can be
    // compared as text.
    test::RecordingHost host;
    view->show();
    view->SetShowVideo(true);
    view->SetVideoSize(TVideoSize::vsScaled);
    TfrmVVOptions dialog(view.get());
    // OnChange re-places the panel, so a size chosen in the dialog shows at once.
    dialog.OnChange = [this] { view->ArrangeVideo(); };
    dialog.UpdateDialog();
    EXPECT_FALSE(dialog.btnSource->isEnabled());
    EXPECT_TRUE(dialog.btnFormat->isEnabled());
    EXPECT_FALSE(dialog.btnDisplay->isEnabled());
    EXPECT_FALSE(dialog.cbxOverlay->isEnabled());
    EXPECT_FALSE(dialog.btnCompression->isEnabled());
    EXPECT_EQ(dialog.cmbDrivers->count(), 3);
    EXPECT_EQ(dialog.cmbDrivers->currentText(), QStringLiteral("Side (cam1)"));
    EXPECT_EQ(dialog.lblSize->text(), QStringLiteral("Size : 640x480"));
    EXPECT_TRUE(dialog.sbtOn->isChecked());
    // Button 1 is the scaled size set just above, and button 2 turns out to be maximised.
    EXPECT_TRUE(dialog.rgpSizeButtons->button(1)->isChecked());

    // The size chosen again changes nothing; another size places the panel at once.
    const int arranged = view->ArrangeCount();
    dialog.rgpSizeButtons->button(1)->click();
    EXPECT_EQ(view->ArrangeCount(), arranged);
    dialog.rgpSizeButtons->button(2)->click();
    EXPECT_EQ(view->VideoSize(), TVideoSize::vsMaximised);
    // Maximised fills the view less the 21 inset on each side: 400 - 42 = 358 by 300 - 42 = 258.
    EXPECT_EQ(view->VideoPanel()->geometry(), QRect(21, 21, 358, 258));

    // The greyed source button is enabled by hand, to show that a click with no source dialog only
    // reports a message.
    dialog.btnSource->setEnabled(true);
    dialog.btnSource->click();
    EXPECT_EQ(host.infos, (std::vector<std::string>{"Configure Source dialog not available"}));
    dialog.btnFormat->click();
    EXPECT_EQ(fake->formatDialogs, 1);

    // Another camera from the list, then OFF: nothing to configure, no size.
    dialog.cmbDrivers->setCurrentIndex(2);
    // The change handler is called directly after the index is set. The switch to camera 2 keeps
    // video ON.
    dialog.cmbDriversChange();
    EXPECT_EQ(VideoDriverName(), QStringLiteral("Top (cam2)"));
    EXPECT_TRUE(view->ShowVideo());
    dialog.sbtOff->click();
    EXPECT_FALSE(view->ShowVideo());
    EXPECT_EQ(view->Caption(), QStringLiteral("Video not connected"));
    EXPECT_FALSE(dialog.btnFormat->isEnabled());
    EXPECT_EQ(dialog.lblSize->text(), QStringLiteral("Size : 0x0"));
    EXPECT_TRUE(dialog.sbtOff->isChecked());
    dialog.sbtOn->click();
    EXPECT_TRUE(view->ShowVideo());
}

TEST_F(VideoViewTest, ADoubleClickOnThePictureOpensTheOptionsBesideTheView) {
    // The view is placed at x = 400 so there is room on its left for the dialog.
    view->move(400, 100);
    view->show();
    QString title;
    QPoint place;
    view->SetOptionsHook([&](TfrmVVOptions& dialog) {
        title = dialog.windowTitle();
        place = dialog.pos();
        // The dialog is accepted from the event loop once it is running, so the double click
        // returns instead of waiting on the modal dialog.
        QTimer::singleShot(0, &dialog, &QDialog::accept);
    });
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->VideoPanel(), &click);
    EXPECT_EQ(title, QStringLiteral("Video options"));
    // The dialog's position lies left of the view's global origin.
    EXPECT_LT(place.x(), view->mapToGlobal(QPoint(0, 0)).x());
}

// What the tool tip shows when the mouse rests on control: the help event Qt sends then.
QString HoverText(QWidget* control) {
    // The help event is sent at the centre of the control. The result is empty when no tool tip
    // became visible.
    const QPoint at = control->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void Click(QWidget* control) {
    const QPointF at = QRectF(control->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The release carries NoButton, because no button is held once it is up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QApplication::sendEvent(control, &release);
}

TEST_F(VideoViewTest, AGreyedCameraControlSaysWhyWhenTheMouseRestsOnIt) {
    view->show();
    view->SetShowVideo(true);
    TfrmVVOptions dialog(view.get());
    dialog.show();
    const struct {
        QWidget* control;
        const char* hint;
    } missing[] = {
        {dialog.btnSource, "Configure Source dialog not available"},
        {dialog.btnDisplay, "Configure Display dialog not available"},
        {dialog.cbxOverlay, "Overlay not available"},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.hint);
        EXPECT_FALSE(c.control->isEnabled());
        EXPECT_EQ(HoverText(c.control), QString::fromLatin1(c.hint));
    }
    EXPECT_TRUE(dialog.btnFormat->isEnabled());
    // OFF is reached through real press and release events, so the mouse handling of the radio
    // button is exercised.
    Click(dialog.sbtOff);
    ASSERT_FALSE(view->ShowVideo());
    EXPECT_FALSE(dialog.btnFormat->isEnabled());
    EXPECT_EQ(HoverText(dialog.btnFormat), QStringLiteral("Only while the video is ON"));
    // The tool tip is hidden so it does not stay visible into later tests.
    QToolTip::hideText();
}

// ---- The real camera module ------------------------------------------------------------

#ifdef PELM_VIDEO_MODULE
TEST(VideoModule, WithoutACameraTheViewSaysConnectingFailedAndWritesNothing) {
    ResetVideoCapture();
    SetVideoModulePath(QStringLiteral(PELM_VIDEO_MODULE));
    // Machines that list a camera are skipped, because the expectations below hold only when
    // connecting fails.
    if (!VideoDriverList().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    test::TempFolder folder;
    const QString before = QDir::currentPath();
    // The working folder is switched to an empty temporary one, so any file the module wrote there
    // would show up in folder.names().
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.path().string())));
    {
        TVideoView view;
        view.SetShowVideo(true);
        EXPECT_EQ(view.Caption(), QStringLiteral("Connecting failed"));
        EXPECT_FALSE(view.ShowVideo());
        EXPECT_EQ(VideoDriverName(), QStringLiteral("No Driver"));
    }
    EXPECT_TRUE(folder.names().empty());
    QDir::setCurrent(before);
    // The module path is cleared and the state reset, so later tests get the default capture
    // setup.
    SetVideoModulePath(QString());
    ResetVideoCapture();
}
#endif

}  // namespace
}  // namespace pelm
