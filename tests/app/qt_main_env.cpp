// One QApplication for the whole test program, created before the first test, with the
// user's folders pointed at a private temporary folder so no test touches real settings.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/private_bus.h"
#include "app/update_network.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/pelm-test-app-XXXXXX";
        const char* home = mkdtemp(pattern);
        ASSERT_NE(home, nullptr);
        home_ = home;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);  // file types registered here
        setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);  // mkdtemp made it 0700
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = new QApplication(argc_, argv_);
        pelm::SetUpdateNetworkModulePath(QStringLiteral(PELM_NETWORK_MODULE));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    void TearDown() override {
#ifdef PELM_HAVE_QTDBUS
        pelm::test::EndPrivateBus();  // while the application still exists
#endif
        delete app_;
        app_ = nullptr;
        std::error_code error;
        std::filesystem::remove_all(home_, error);
    }

private:
    int argc_ = 1;
    char name_[9] = "test_app";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
    std::string home_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
