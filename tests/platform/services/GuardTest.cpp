/*
 * Checks what runGuarded returns and reports when its callable finishes, aborts or throws, and
 * that an exception from the error sink itself does not escape.
 */
#include "Brondal/Nerror.h"
#include "services/Guard.h"
#include "host/testing/TestHost.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(Guard, AbortIsSilentOthersGoToTheSink)
{
    EXPECT_TRUE(runGuarded([] {}));
    EXPECT_FALSE(runGuarded([] { Abort(); }));
    EXPECT_FALSE(runGuarded([] { throw ENError(QStringLiteral("Строка не найдена"), -1); }));
    EXPECT_FALSE(runGuarded([] { throw std::runtime_error("bad thing"); }));
    EXPECT_FALSE(runGuarded([] { throw 42; }));

    const auto& errors = TestHost().Errors().Errors();
    // Five calls leave three entries, since success and Abort report nothing; the entries follow
    // the order of the throws.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].ClassName, QStringLiteral("ENError"));
    EXPECT_EQ(errors[0].Message, QStringLiteral("Строка не найдена"));
    EXPECT_EQ(errors[1].ClassName, QStringLiteral("std::exception"));
    EXPECT_EQ(errors[1].Message, QStringLiteral("bad thing"));
    EXPECT_EQ(errors[2].Message, QStringLiteral("Неизвестная ошибка"));
}

TEST(Guard, SinkThatThrowsIsContained)
{
    struct TBadSink : IErrorSink {
        void report(const TErrorInfo&) override { throw std::logic_error("sink"); }
    } sink;
    Services::SetErrorSink(&sink);
    EXPECT_FALSE(runGuarded([] { throw Exception(QStringLiteral("x")); }));
    // The local sink dies with this test, so the host's sink must be put back or the services
    // would keep a dangling pointer.
    Services::SetErrorSink(&TestHost().Errors());
}
