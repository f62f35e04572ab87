// One QApplication for the whole test program, created before the first test. The
// program's home folder is its own (support/throwaway_home.h).
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/private_bus.h"
#include "app/update_network.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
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
    }

private:
    int argc_ = 1;
    char name_[9] = "test_app";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
