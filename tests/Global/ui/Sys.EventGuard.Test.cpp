// The one event guard: nothing a handler raises gets past it, and the report goes through the
// replaceable reporter, or the plain message box when there is none or it fails.
#include "Sys.EventGuard.h"

#include "PlainMessageRecorder.h"
#include "Sys.Errors.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Installs a reporter for the lifetime of the object and gives the previous one back.
class ReporterScope
{
public:
    explicit ReporterScope(TExceptionReporter AReporter)
        : FPrevious(SetExceptionReporter(std::move(AReporter)))
    {}
    ~ReporterScope() { SetExceptionReporter(FPrevious); }
    ReporterScope(const ReporterScope&) = delete;
    ReporterScope& operator=(const ReporterScope&) = delete;

private:
    TExceptionReporter FPrevious;
};

} // namespace

TEST(EventGuard, WithoutAReporterThePlainMessageBoxSaysWhatWasRaised)
{
    PlainMessageRecorder messages;
    bool ran = false;
    EXPECT_TRUE(Guarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages.Messages.isEmpty());

    EXPECT_FALSE(Guarded([] { throw EConvertError(QStringLiteral("\"x\" is not a number")); }));
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(Guarded([] { throw 7; }));
    EXPECT_EQ(messages.Messages, (QStringList{"\"x\" is not a number", "disk full", "Unknown error."}));
}

TEST(EventGuard, TheInstalledReporterGetsTheExceptionItself)
{
    PlainMessageRecorder messages;
    QStringList reported;
    {
        ReporterScope scope([&](const std::exception_ptr& AError) {
            try {
                std::rethrow_exception(AError);
            } catch (const EFileError& AFileError) {
                reported << QStringLiteral("file: ") + AFileError.Message();
            } catch (...) {
                reported << QStringLiteral("other: ") + ExceptionMessage(AError);
            }
        });
        EXPECT_FALSE(Guarded([] { throw EFileError(QStringLiteral("Cannot open \"a.csv\"")); }));
        ShowException(std::make_exception_ptr(std::logic_error("broken")));
    }
    EXPECT_EQ(reported, (QStringList{"file: Cannot open \"a.csv\"", "other: broken"}));
    EXPECT_TRUE(messages.Messages.isEmpty());
    // Gone with its scope: the default is back.
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("after"); }));
    EXPECT_EQ(messages.Messages, QStringList{"after"});
}

TEST(EventGuard, AReporterThatFailsLeavesThePlainMessageBox)
{
    PlainMessageRecorder messages;
    ReporterScope scope([](const std::exception_ptr&) { throw std::runtime_error("no dialog"); });
    EXPECT_NO_THROW(ShowException(std::make_exception_ptr(EWriteError(QStringLiteral("write failed")))));
    EXPECT_FALSE(Guarded([] { throw EReadError(QStringLiteral("read failed")); }));
    EXPECT_EQ(messages.Messages, (QStringList{"write failed", "read failed"}));
}

// From a timer, as the event loop calls handlers: the loop goes on after the failure.
TEST(EventGuard, AGuardedTimerHandlerLeavesTheEventLoopRunning)
{
    PlainMessageRecorder messages;
    int calls = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        Guarded([&] {
            if (++calls == 1) throw EConvertError(QStringLiteral("first call fails"));
        });
    });
    timer.start(0);
    for (int i = 0; i < 200 && calls < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(calls, 3);
    EXPECT_EQ(messages.Messages, QStringList{"first call fails"});
}
