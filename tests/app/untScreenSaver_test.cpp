// The screen-saver inhibit against a fake screen-saver service on a private bus.
#include <QtGlobal>

#ifdef PELM_HAVE_QTDBUS

#include <gtest/gtest.h>

#include <vector>

#include "app/private_bus.h"
#include "app/untScreenSaver.h"

namespace pelm {
namespace {

using test::Call;
using test::PrivateBus;

TEST_F(PrivateBus, TheScreenSaverIsInhibitedForTheRunAndReleasedAtTheEnd) {
    {
        ScreenSaverInhibit inhibit;
        ASSERT_TRUE(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Showing a rowing session")));
        EXPECT_TRUE(inhibit.Active());
    }
    const std::vector<Call> calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[0].arguments, (QVariantList{QStringLiteral("PELM"), QStringLiteral("Showing a rowing session")}));
    EXPECT_EQ(calls[1].member, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[1].arguments, (QVariantList{QVariant(42u)}));
}

TEST_F(PrivateBus, WithoutAScreenSaverServiceTheInhibitIsSkipped) {
    SetServicePresent(QStringLiteral("org.freedesktop.ScreenSaver"), false);
    ScreenSaverInhibit inhibit;
    EXPECT_FALSE(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Showing a rowing session")));
    EXPECT_FALSE(inhibit.Active());
    SetServicePresent(QStringLiteral("org.freedesktop.ScreenSaver"), true);
}

}  // namespace
}  // namespace pelm

#endif  // PELM_HAVE_QTDBUS
