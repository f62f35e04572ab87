// The screen-saver hold against fake screen-saver and portal services on a private bus:
// which way holds, in which order they are tried, and that the hold is given back.
#include <QtGlobal>

#ifdef PELM_HAVE_QTDBUS

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/private_bus.h"
#include "app/untScreenSaver.h"

namespace pelm {
namespace {

using test::Call;
using test::PrivateBus;

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// Stands last in the line, where the X server's suspension is: records whether it was
// asked and whether it was given back.
class RecordingWay : public IScreenSaverWay {
public:
    RecordingWay(std::vector<QString>& log, bool holds) : log_(log), holds_(holds) {}
    QString Name() const override { return QStringLiteral("last"); }
    bool Acquire(const QString&, const QString&) override {
        log_.push_back(QStringLiteral("acquire"));
        return holds_;
    }
    void Release() override { log_.push_back(QStringLiteral("release")); }

private:
    std::vector<QString>& log_;
    bool holds_;
};

// The bus calls as "interface.member path".
std::vector<QString> Described(const std::vector<Call>& calls) {
    std::vector<QString> result;
    for (const Call& call : calls) result.push_back(call.interface + QLatin1Char('.') + call.member + QLatin1Char(' ') + call.path);
    return result;
}

TEST_F(PrivateBus, TheWaysAreTriedInOrderAndTheOneThatHoldsGivesItBack) {
    const QString serviceInhibit = QStringLiteral("org.freedesktop.ScreenSaver.Inhibit /org/freedesktop/ScreenSaver");
    const QString serviceRelease = QStringLiteral("org.freedesktop.ScreenSaver.UnInhibit /org/freedesktop/ScreenSaver");
    const QString portalInhibit =
        QStringLiteral("org.freedesktop.portal.Inhibit.Inhibit /org/freedesktop/portal/desktop");
    const QString portalRelease = QStringLiteral("org.freedesktop.portal.Request.Close ") + test::kPortalRequest;
    struct Case {
        const char* what;
        bool service, portal;  // present on the bus
        QStringList refused;
        bool lastHolds;
        QString holder;  // empty: nothing holds
        std::vector<QString> busCalls;
        std::vector<QString> lastCalls;
    };
    const Case cases[] = {
        {"the screen-saver service", true, true, {}, true, kScreenSaver, {serviceInhibit, serviceRelease}, {}},
        {"no service: the portal", false, true, {}, true, QStringLiteral("org.freedesktop.portal.Inhibit"),
         {portalInhibit, portalRelease}, {}},
        {"the service refuses: the portal", true, true, {QStringLiteral("org.freedesktop.ScreenSaver.Inhibit")}, true,
         QStringLiteral("org.freedesktop.portal.Inhibit"), {serviceInhibit, portalInhibit, portalRelease}, {}},
        {"neither on the bus: the last way", false, false, {}, true, QStringLiteral("last"), {},
         {QStringLiteral("acquire"), QStringLiteral("release")}},
        {"both refuse and the last way fails: nothing holds", true, true,
         {QStringLiteral("Inhibit")}, false, QString(), {serviceInhibit, portalInhibit}, {QStringLiteral("acquire")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_->Reset(c.refused);
        SetServicePresent(kScreenSaver, c.service);
        SetServicePresent(kPortal, c.portal);
        std::vector<QString> last;
        {
            std::vector<std::unique_ptr<IScreenSaverWay>> ways = StandardScreenSaverWays();
            // The X server's way declines on the offscreen platform; the recording one follows it.
            ways.push_back(std::make_unique<RecordingWay>(last, c.lastHolds));
            ScreenSaverInhibit inhibit(std::move(ways));
            EXPECT_EQ(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Rowing program running")),
                      !c.holder.isEmpty());
            EXPECT_EQ(inhibit.Active(), !c.holder.isEmpty());
            EXPECT_EQ(inhibit.Way(), c.holder);
        }
        EXPECT_EQ(Described(fake_->Calls()), c.busCalls);
        EXPECT_EQ(last, c.lastCalls);
    }
}

TEST_F(PrivateBus, EachWayIsAskedWithItsOwnArguments) {
    {
        ScreenSaverInhibit inhibit;
        ASSERT_TRUE(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Rowing program running")));
    }
    std::vector<Call> calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, (QVariantList{QStringLiteral("PELM"), QStringLiteral("Rowing program running")}));
    EXPECT_EQ(calls[1].arguments, (QVariantList{QVariant(42u)}));  // the cookie the fake handed out

    fake_->Reset({QStringLiteral("org.freedesktop.ScreenSaver.Inhibit")});
    {
        ScreenSaverInhibit inhibit;
        ASSERT_TRUE(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Rowing program running")));
    }
    calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 3u);
    // The portal: no parent window, the idle flag 8 and the reason; Close takes nothing.
    ASSERT_EQ(calls[1].arguments.size(), 3);
    EXPECT_EQ(calls[1].arguments[0].toString(), QString());
    EXPECT_EQ(calls[1].arguments[1], QVariant(8u));
    const QVariantMap options = qdbus_cast<QVariantMap>(calls[1].arguments[2]);
    EXPECT_EQ(options, (QVariantMap{{QStringLiteral("reason"), QStringLiteral("Rowing program running")}}));
    EXPECT_EQ(calls[2].member, QStringLiteral("Close"));
    EXPECT_TRUE(calls[2].arguments.isEmpty());
}

}  // namespace
}  // namespace pelm

#endif  // PELM_HAVE_QTDBUS
