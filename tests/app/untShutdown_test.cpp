// The power-off after rowing: the flag a session sets, and the logind request on a
// private bus with a fake logind (nothing here can switch the machine off).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/untShutdown.h"
#include "core/qdVersion.h"

#ifdef PELM_HAVE_QTDBUS
#include <QDateTime>

#include "app/private_bus.h"
#endif

namespace pelm {
namespace {

// Stands in for the machine's power-off. It records each message and delay it is asked with and
// always reports success, so nothing in these tests can switch anything off.
class RecordingPowerOff : public IPowerOff {
public:
    bool PowerOff(const std::string& message, int delaySeconds) override {
        calls.push_back({message, delaySeconds});
        return true;
    }
    std::vector<std::pair<std::string, int>> calls;
};

// Only the global flag decides. While it is false, ShutdownIfRequested returns false and the
// service is never called. Once it is true, the call returns true and the service gets exactly one
// request: the message naming the program and a 10-second delay.
TEST(ShutdownAfterRowingFlag, PowersOffWithTheMessageOnlyWhenASessionAskedForIt) {
    RecordingPowerOff recorder;
    SetPowerOffService(&recorder);
    ShutdownAfterRowing = false;
    EXPECT_FALSE(ShutdownIfRequested());
    EXPECT_TRUE(recorder.calls.empty());
    ShutdownAfterRowing = true;
    EXPECT_TRUE(ShutdownIfRequested());
    // The flag and the service are global state that other tests see. Both are put back before the
    // ASSERT, so a failed size check cannot leave the service pointing at this test's recorder
    // once it is gone.
    ShutdownAfterRowing = false;
    SetPowerOffService(nullptr);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, "Done rowing. Shutdown initiated by " + GetFileDescription() + ".");
    EXPECT_EQ(recorder.calls[0].second, 10);
}

#ifdef PELM_HAVE_QTDBUS

using test::Call;
using test::PrivateBus;

TEST_F(PrivateBus, PowerOffSchedulesLogindTenSecondsAheadWithTheWallMessage) {
    SystemPowerOff powerOff;
    int fallbacks = 0;
    // The fallback counts its calls and returns true. The test can then tell whether PowerOff used
    // it; with logind answering, the count must stay at zero.
    powerOff.Fallback = [&] { return ++fallbacks > 0; };
    // Microseconds since the epoch, taken just before and just after the call, bound the time sent
    // to logind. The time asked for must lie 10 s (10,000,000 µs) after some moment between the
    // two. For example, if before is 1,000,000,000 µs, the lowest accepted value is 1,010,000,000.
    const qulonglong before = static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    EXPECT_TRUE(powerOff.PowerOff(ShutdownMessage(), 10));
    const qulonglong after = static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    EXPECT_EQ(fallbacks, 0);
    const std::vector<Call> calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, QStringLiteral("SetWallMessage"));
    // The wall message is sent first, with the message text and true as its two arguments.
    // ScheduleShutdown follows as the second and last call.
    EXPECT_EQ(calls[0].arguments, (QVariantList{QString::fromStdString(ShutdownMessage()), true}));
    EXPECT_EQ(calls[1].member, QStringLiteral("ScheduleShutdown"));
    ASSERT_EQ(calls[1].arguments.size(), 2);
    EXPECT_EQ(calls[1].arguments[0].toString(), QStringLiteral("poweroff"));
    const qulonglong when = calls[1].arguments[1].toULongLong();
    EXPECT_GE(when, before + 10'000'000u);
    EXPECT_LE(when, after + 10'000'000u);
}

TEST_F(PrivateBus, ALogindRefusalIsAnAnswerNotAReasonToTryAnotherWay) {
    // The fake logind refuses ScheduleShutdown. PowerOff then returns false without calling the
    // fallback, because a refusal comes from a logind that is present.
    fake_->Reset({QStringLiteral("ScheduleShutdown")});
    SystemPowerOff powerOff;
    int fallbacks = 0;
    powerOff.Fallback = [&] { return ++fallbacks > 0; };
    EXPECT_FALSE(powerOff.PowerOff(ShutdownMessage(), 10));
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(PrivateBus, WithoutLogindTheFallbackIsUsed) {
    // With logind gone from the bus, PowerOff calls the fallback exactly once, returns its true
    // and makes no bus call. The service is put back before the checks so the fixture's bus is
    // whole again.
    SetServicePresent(QStringLiteral("org.freedesktop.login1"), false);
    SystemPowerOff powerOff;
    int fallbacks = 0;
    powerOff.Fallback = [&] { return ++fallbacks > 0; };
    EXPECT_TRUE(powerOff.PowerOff(ShutdownMessage(), 10));
    SetServicePresent(QStringLiteral("org.freedesktop.login1"), true);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_TRUE(fake_->Calls().empty());
}

#endif  // PELM_HAVE_QTDBUS

}  // namespace
}  // namespace pelm
