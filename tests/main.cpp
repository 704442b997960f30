// Test entry point: a QApplication on the offscreen platform, then GoogleTest,
// with a fresh test host installed around every test.
#include "host/testing/TestHost.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Unexpected host calls fail the running test at the point they happen.
class TTestHostListener final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        FHost = std::make_unique<TTestHost>();
        FHost->OnFailure = [](const QString& message) { ADD_FAILURE() << "test host: " << message.toStdString(); };
    }
    void OnTestEnd(const ::testing::TestInfo&) override { FHost.reset(); }

private:
    std::unique_ptr<TTestHost> FHost;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TTestHostListener);
    return RUN_ALL_TESTS();
}
