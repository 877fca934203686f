// The watches of one request, without a network and without waiting: each case tells the watch
// what moved at which millisecond and looks at it, as the transport does.
#include "GP_TransportWatch.h"

#include "GP_Transport.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace {

using TEnd = TGPTransportWatch::TEnd;

// One thing the transport tells the watch; Value is a byte count, or for Look whether the task
// was cancelled.
struct TStep
{
    enum TKind { Sent, Received, Announced, Taken, Sink, Look } Kind;
    qint64 Value;
    qint64 At; // ms since the request started
};

struct TCase
{
    const char* Name;
    int TimeOut;
    qint64 MinBytesPerSecond;
    int RateFloorFrom;
    qint64 Limit;
    std::initializer_list<TStep> Steps;
    int EndingStep; // the index of the step that ends the request; -1: none does
    TEnd End;
    const char* Reason;
};

// What Raise() raises: the exception's kind and message.
QString Raised(const TGPTransportWatch& AWatch)
{
    try {
        AWatch.Raise();
    } catch (const EGPTimeOut& E) {
        return QStringLiteral("time-out: ") + E.Message();
    } catch (const EGPNetworkError& E) {
        return QStringLiteral("network: ") + E.Message();
    } catch (const EFileError& E) {
        return QStringLiteral("file: ") + E.Message();
    }
    return QStringLiteral("<none>");
}

} // namespace

TEST(GP_TransportWatch, EndsARequestForTheFirstReasonThatArises)
{
    using S = TStep;
    const TCase cases[] = {
        {"silent until the time-out",
         300,
         0,
         0,
         1000,
         {{S::Look, 0, 299}, {S::Look, 0, 300}},
         1,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        {"a moving byte starts the time-out anew",
         300,
         0,
         0,
         1000,
         {{S::Sent, 10, 200}, {S::Look, 0, 499}, {S::Received, 5, 450}, {S::Look, 0, 749}, {S::Look, 0, 750}},
         4,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        {"the same totals again move nothing",
         300,
         0,
         0,
         1000,
         {{S::Received, 5, 100}, {S::Received, 5, 350}, {S::Look, 0, 400}},
         2,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        {"no time-out", 0, 0, 0, 1000, {{S::Look, 0, 10000000}}, -1, TEnd::None, ""},
        {"a trickle below the floor",
         10000,
         1000,
         400,
         100000,
         {{S::Received, 1, 100}, {S::Received, 8, 450}, {S::Look, 0, 499}, {S::Look, 0, 500}},
         3,
         TEnd::TimedOut,
         "The request timed out: 8 bytes in 400 ms, less than 1000 bytes per second"},
        {"bytes sent count for the floor too",
         10000,
         1000,
         400,
         100000,
         {{S::Sent, 300, 100}, {S::Received, 200, 500}, {S::Look, 0, 600}},
         -1,
         TEnd::None,
         ""},
        {"a healthy transfer passes the floor from the start",
         10000,
         1000,
         0,
         100000,
         {{S::Received, 5, 1}, {S::Look, 0, 2}, {S::Received, 900, 900}, {S::Look, 0, 901}},
         -1,
         TEnd::None,
         ""},
        {"the wait before the first byte is the time-out's",
         10000,
         1000,
         400,
         100000,
         {{S::Look, 0, 5000}, {S::Received, 1000, 5001}, {S::Look, 0, 5500}},
         -1,
         TEnd::None,
         ""},
        {"no floor", 10000, 0, 400, 100000, {{S::Received, 1, 1}, {S::Look, 0, 9000}}, -1, TEnd::None, ""},
        {"an announced length over the limit",
         10000,
         0,
         0,
         1000,
         {{S::Announced, 1000, 0}, {S::Announced, 2000, 0}},
         1,
         TEnd::TooLong,
         "The reply announces 2000 bytes, more than the 1000 allowed"},
        {"more received than the limit",
         10000,
         0,
         0,
         1000,
         {{S::Received, 1000, 5}, {S::Received, 1001, 6}},
         1,
         TEnd::TooLong,
         "The reply is longer than the 1000 bytes allowed"},
        {"more taken than the limit",
         10000,
         0,
         0,
         1000,
         {{S::Taken, 600, 0}, {S::Taken, 400, 0}, {S::Taken, 1, 0}},
         2,
         TEnd::TooLong,
         "The reply is longer than the 1000 bytes allowed"},
        {"a sink without a reason",
         10000,
         0,
         0,
         1000,
         {{S::Sink, 0, 0}},
         0,
         TEnd::SinkFailed,
         "The reply could not be stored"},
        {"a cancel goes before a time-out due at the same look",
         300,
         0,
         0,
         1000,
         {{S::Look, 1, 400}},
         0,
         TEnd::Cancelled,
         "The request was cancelled"},
        {"the first reason stays",
         300,
         0,
         0,
         1000,
         {{S::Announced, 5000, 0}, {S::Look, 0, 400}, {S::Look, 1, 500}, {S::Sink, 0, 600}},
         0,
         TEnd::TooLong,
         "The reply announces 5000 bytes, more than the 1000 allowed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGPRequest request;
        request.TimeOut = c.TimeOut;
        request.MinBytesPerSecond = c.MinBytesPerSecond;
        request.RateFloorFrom = c.RateFloorFrom;
        request.MaxReplyBytes = c.Limit;
        TGPTransportWatch watch(request);
        int index = 0;
        int ending = -1;
        for (const TStep& step : c.Steps) {
            bool ends = false;
            switch (step.Kind) {
            case TStep::Sent:
                ends = watch.Sent(step.Value, step.At);
                break;
            case TStep::Received:
                ends = watch.Received(step.Value, step.At);
                break;
            case TStep::Announced:
                ends = watch.Announced({100, step.Value});
                break;
            case TStep::Taken:
                ends = watch.Taken(step.Value);
                break;
            case TStep::Sink:
                ends = watch.SinkFailed(QString());
                break;
            case TStep::Look:
                ends = watch.Look(step.At, step.Value != 0);
                break;
            }
            // Only the step that ends the request tells the caller to abort it.
            if (ends) {
                EXPECT_EQ(ending, -1) << "a second step ended the request: " << index;
                ending = index;
            }
            ++index;
        }
        EXPECT_EQ(ending, c.EndingStep);
        EXPECT_EQ(watch.End(), c.End);
        EXPECT_EQ(watch.Reason(), QString::fromUtf8(c.Reason));
    }
}

TEST(GP_TransportWatch, RaisesWhatTheRequestEndsWith)
{
    TGPRequest request;
    request.TimeOut = 100;
    request.MaxReplyBytes = 10;
    const struct
    {
        void (*Ends)(TGPTransportWatch&);
        const char* Raised;
    } cases[] = {
        {[](TGPTransportWatch&) {}, "<none>"},
        {[](TGPTransportWatch& AWatch) { AWatch.Look(0, true); }, "network: The request was cancelled"},
        {[](TGPTransportWatch& AWatch) { AWatch.Look(100, false); },
         "time-out: The request timed out: nothing came for 100 ms"},
        {[](TGPTransportWatch& AWatch) { AWatch.Taken(11); },
         "network: The reply is longer than the 10 bytes allowed"},
        {[](TGPTransportWatch& AWatch) {
             AWatch.SinkFailed(QStringLiteral("Cannot write \"a.jpg\": Disk full"));
         },
         "file: Cannot write \"a.jpg\": Disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raised);
        TGPTransportWatch watch(request);
        c.Ends(watch);
        EXPECT_EQ(Raised(watch), QString::fromUtf8(c.Raised));
    }
}

TEST(GP_TransportWatch, LooksOftenEnoughForEachWatch)
{
    const struct
    {
        int TimeOut;
        qint64 MinBytesPerSecond;
        int RateFloorFrom;
        int CancelPoll;
        int Interval;
    } cases[] = {
        {30000, 0, 60000, 20, 20}, // the cancel poll is the shortest
        {100, 0, 60000, 20, 10},   // a tenth of a short time-out
        {30000, 1000, 50, 20, 5},  // a tenth of an early floor
        {30000, 1000, 0, 20, 1},   // never below a millisecond
        {0, 0, 0, 0, 1},           // nothing to watch but a cancel
        {0, 20480, 60000, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.TimeOut << " " << c.MinBytesPerSecond << " " << c.RateFloorFrom
                                        << " " << c.CancelPoll);
        TGPRequest request;
        request.TimeOut = c.TimeOut;
        request.MinBytesPerSecond = c.MinBytesPerSecond;
        request.RateFloorFrom = c.RateFloorFrom;
        EXPECT_EQ(TGPTransportWatch(request).Interval(c.CancelPoll), c.Interval);
    }
}
