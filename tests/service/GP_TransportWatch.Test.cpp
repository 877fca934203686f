// The watches of one request, without a network and without waiting: each case tells the watch
// what moved at which millisecond and looks at it, as the transport does.
#include "GP_TransportWatch.h"

#include "GP_Transport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>

namespace {

using TEnd = TGPTransportWatch::TEnd;

// One thing the transport tells the watch; Value is a byte count, or for Look whether the task
// was cancelled.
struct TStep
{
    enum TKind { Sent, Received, Queued, Announced, Taken, Sink, Look } Kind;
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
    } catch (const EGPTooSlow& E) {
        return QStringLiteral("too slow (%1 bytes/s): ").arg(E.BytesPerSecond()) + E.Message();
    } catch (const EGPTimeOut& E) {
        return QStringLiteral("time-out: ") + E.Message();
    } catch (const EGPNetworkError& E) {
        return QStringLiteral("network: ") + E.Message();
    } catch (const EFileError& E) {
        return QStringLiteral("file: ") + E.Message();
    }
    return QStringLiteral("<none>");
}

// Tells the watch each step in turn (AApply: whether that step ended the request) and returns
// the index of the step that ended it, -1 when none did. Only the step that ends the request tells
// the caller to abort it.
template <typename TSteps, typename TApply> int StepThatEnds(const TSteps& ASteps, TApply AApply)
{
    int ending = -1;
    int index = 0;
    for (const auto& step : ASteps) {
        if (AApply(step)) {
            EXPECT_EQ(ending, -1) << "a second step ended the request: " << index;
            ending = index;
        }
        ++index;
    }
    return ending;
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
        // Without a run the request is its line alone: a body its system still holds while nothing
        // moves is a service that stopped reading.
        {"without a run, a body the system still queues is no reason to wait",
         300,
         1000,
         100000,
         1000,
         {{S::Sent, 100, 0}, {S::Queued, 2000, 0}, {S::Look, 0, 299}, {S::Look, 0, 300}},
         3,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        {"once the service has acknowledged the body, silence is silence",
         300,
         1000,
         100000,
         1000,
         {{S::Queued, 2000, 0}, {S::Sent, 2100, 500}, {S::Queued, 0, 500}, {S::Look, 0, 800}},
         3,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        // A request without a run's meter is its line alone.
        {"a request alone below the floor",
         10000,
         1000,
         400,
         100000,
         {{S::Received, 1, 100}, {S::Received, 8, 450}, {S::Look, 0, 499}, {S::Look, 0, 500}},
         3,
         TEnd::TooSlow,
         "The connection is too slow: 8 bytes in 400 ms, less than 1000 bytes per second"},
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
        // Qt ends an upload's progress with a total of 0, before the reply's end is seen.
        {"a total that falls back takes no bytes back",
         10000,
         500,
         1000,
         100000,
         {{S::Sent, 1000, 100}, {S::Sent, 0, 1050}, {S::Received, 24, 1060}, {S::Look, 0, 1100}},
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
        const int ending = StepThatEnds(c.Steps, [&](const TStep& step) {
            bool ends = false;
            switch (step.Kind) {
            case TStep::Sent:
                ends = watch.Sent(step.Value, step.At);
                break;
            case TStep::Received:
                ends = watch.Received(step.Value, step.At);
                break;
            case TStep::Queued:
                watch.Queued(step.Value);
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
            return ends;
        });
        EXPECT_EQ(ending, c.EndingStep);
        EXPECT_EQ(watch.End(), c.End);
        EXPECT_EQ(watch.Reason(), QString::fromUtf8(c.Reason));
    }
}

// An upload of a run: the transport tells the watch how large the whole request is, what the
// service acknowledged of it and what the system still queues; another transfer of the run moves
// now and then, and the run's line may be found too slow meanwhile. The floor is 1000 bytes per
// second from a second after the first byte.
TEST(GP_TransportWatch, JudgesAnUploadByWhatTheServiceAcknowledged)
{
    struct TStep
    {
        enum TKind { Sent, Queued, Received, Other, Verdict, Look } Kind;
        qint64 Value;
        qint64 At;
    };
    using S = TStep;
    const struct
    {
        const char* Name;
        int TimeOut;
        int RateFloorFrom;
        qint64 Size; // the whole request
        std::initializer_list<TStep> Steps;
        int EndingStep;
        TEnd End;
        const char* Reason;
    } cases[] = {
        // The silence counts from when the line could have carried the run's queued bytes at the
        // floor (2000 bytes at 1000 per second), as long as the run's line moves.
        {"a body queued while the run's other transfers move is on its way",
         300,
         100000,
         10000,
         {{S::Sent, 100, 0},
          {S::Queued, 2000, 0},
          {S::Other, 50, 200},
          {S::Look, 0, 300},
          {S::Other, 50, 2100},
          {S::Look, 0, 2299},
          {S::Look, 0, 2300}},
         6,
         TEnd::TimedOut,
         "The request timed out: nothing came for 2300 ms"},
        {"a body queued while nothing of the run moves: the service stopped reading",
         300,
         100000,
         10000,
         {{S::Sent, 100, 0}, {S::Queued, 2000, 0}, {S::Other, 50, 0}, {S::Look, 0, 299}, {S::Look, 0, 300}},
         4,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        {"the answer's silence counts from the acknowledgement of the whole body",
         300,
         100000,
         1000,
         {{S::Sent, 500, 0},
          {S::Queued, 500, 0},
          {S::Sent, 1000, 100},
          {S::Queued, 0, 100},
          {S::Look, 0, 399},
          {S::Look, 0, 400}},
         5,
         TEnd::TimedOut,
         "The request timed out: nothing came for 300 ms"},
        // A byte every half second keeps the time-out away; only the answer's own bytes count
        // toward the floor, not the body that went before it.
        {"an answer that trickles after the whole body is the service's",
         10000,
         1000,
         5000,
         {{S::Sent, 5000, 0},
          {S::Received, 1, 100},
          {S::Received, 2, 600},
          {S::Look, 0, 1099},
          {S::Received, 3, 1100},
          {S::Look, 0, 1100}},
         5,
         TEnd::TimedOut,
         "The request timed out: the answer brought 3 bytes in 1000 ms, less than 1000 bytes per second"},
        {"a line found too slow does not end an upload the service has whole",
         10000,
         1000,
         1000,
         {{S::Sent, 1000, 0},
          {S::Verdict, 0, 50},
          {S::Look, 0, 100},
          {S::Received, 40, 200},
          {S::Look, 0, 300}},
         -1,
         TEnd::None,
         ""},
        {"before the whole body, a line found too slow ends it",
         10000,
         1000,
         1000,
         {{S::Sent, 999, 0}, {S::Verdict, 0, 50}, {S::Look, 0, 100}},
         2,
         TEnd::TooSlow,
         "too slow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto meter = std::make_shared<TGPLineMeter>();
        const int other = meter->Join(0);
        TGPRequest request;
        request.TimeOut = c.TimeOut;
        request.MinBytesPerSecond = 1000;
        request.RateFloorFrom = c.RateFloorFrom;
        request.LineMeter = meter;
        TGPTransportWatch watch(request, 0);
        watch.Sending(c.Size);
        const int ending = StepThatEnds(c.Steps, [&](const TStep& step) {
            bool ends = false;
            switch (step.Kind) {
            case TStep::Sent:
                ends = watch.Sent(step.Value, step.At);
                break;
            case TStep::Queued:
                watch.Queued(step.Value);
                break;
            case TStep::Received:
                ends = watch.Received(step.Value, step.At);
                break;
            case TStep::Other:
                meter->Moved(other, step.Value, step.At);
                break;
            case TStep::Verdict:
                meter->SetTooSlow(10, QStringLiteral("too slow"));
                break;
            case TStep::Look:
                ends = watch.Look(step.At, false);
                break;
            }
            return ends;
        });
        EXPECT_EQ(ending, c.EndingStep);
        EXPECT_EQ(watch.End(), c.End);
        EXPECT_EQ(watch.Reason(), QString::fromUtf8(c.Reason));
    }
}

TEST(GP_TransportWatch, RaisesWhatTheRequestEndsWith)
{
    TGPRequest request;
    request.TimeOut = 100000;
    request.MinBytesPerSecond = 100;
    request.RateFloorFrom = 1000;
    request.MaxReplyBytes = 1000;
    const struct
    {
        void (*Ends)(TGPTransportWatch&);
        const char* Raised;
    } cases[] = {
        {[](TGPTransportWatch&) {}, "<none>"},
        {[](TGPTransportWatch& AWatch) { AWatch.Look(0, true); }, "network: The request was cancelled"},
        {[](TGPTransportWatch& AWatch) { AWatch.Look(100000, false); },
         "time-out: The request timed out: nothing came for 100000 ms"},
        {[](TGPTransportWatch& AWatch) { AWatch.Taken(1001); },
         "network: The reply is longer than the 1000 bytes allowed"},
        {[](TGPTransportWatch& AWatch) {
             AWatch.Received(50, 10);
             AWatch.Look(1010, false);
         },
         "too slow (50 bytes/s): The connection is too slow: 50 bytes in 1000 ms, less than 100 bytes per "
         "second"},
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

namespace {

// One thing that happens on a run's line: other requests join, move bytes (split evenly over
// those still running) and leave, the first ones first, some as the service's stall; the request
// under test moves bytes (its received total) and looks. At is on the run's clock.
struct TLineStep
{
    enum TKind { Join, Moved, Leave, Stall, Own, Look } Kind;
    qint64 Value;
    qint64 At;
};

struct TLineCase
{
    const char* Name;
    qint64 Start; // the request's start on the run's clock
    std::initializer_list<TLineStep> Steps;
    TEnd End; // after the last step
    const char* Reason;
    qint64 Rate; // the rate a TooSlow end names
};

} // namespace

// The floor is 1000 bytes per second from a second after the first byte; a line of eight requests
// that moves 3200 bytes per second gives each 400, well below the floor, as the measured line
// did (512 kbit/s shared by eight, against a floor of 20 KB/s).
TEST(GP_TransportWatch, JudgesARequestBelowTheFloorByItsLine)
{
    using S = TLineStep;
    const TLineCase cases[] = {
        {"eight share a line that moves: each goes on with its share",
         0,
         {{S::Join, 7, 0},
          {S::Moved, 7 * 40, 100},
          {S::Own, 40, 100},
          {S::Moved, 7 * 400, 1100},
          {S::Own, 440, 1100},
          {S::Look, 0, 1101},
          {S::Moved, 7 * 400, 2100},
          {S::Own, 840, 2100},
          {S::Look, 0, 2101}},
         TEnd::None,
         "",
         -1},
        {"a trickle among transfers that move: cut as a time-out",
         0,
         {{S::Join, 7, 0},
          {S::Moved, 7 * 40, 100},
          {S::Own, 1, 100},
          {S::Moved, 7 * 457, 1100},
          {S::Own, 5, 1100},
          {S::Look, 0, 1101}},
         TEnd::TimedOut,
         "The request timed out: 5 bytes in 1001 ms, less than an eighth of its share of the line",
         -1},
        {"an uneven share is no trickle",
         0,
         {{S::Join, 7, 0},
          {S::Moved, 7 * 40, 100},
          {S::Own, 10, 100},
          {S::Moved, 7 * 440, 1100},
          {S::Own, 100, 1100},
          {S::Look, 0, 1101}},
         TEnd::None,
         "",
         -1},
        {"eight that move 800 bytes per second together: the line is too slow",
         0,
         {{S::Join, 7, 0},
          {S::Moved, 7 * 10, 100},
          {S::Own, 10, 100},
          {S::Moved, 7 * 100, 1100},
          {S::Own, 110, 1100},
          {S::Look, 0, 1100}},
         TEnd::TooSlow,
         "The connection is too slow: 810 bytes in 1000 ms, less than 1000 bytes per second",
         810},
        {"the run's only request below the floor: the line is too slow",
         0,
         {{S::Own, 5, 100}, {S::Own, 505, 1100}, {S::Look, 0, 1100}},
         TEnd::TooSlow,
         "The connection is too slow: 505 bytes in 1000 ms, less than 1000 bytes per second",
         505},
        // A later pass fetches again only what failed: the line moved well before.
        {"alone after the line moved well: a trickle, not a slow line",
         5000,
         {{S::Join, 7, 0},
          {S::Moved, 8000, 100},
          {S::Moved, 8000, 2000},
          {S::Leave, 7, 2000},
          {S::Own, 1, 5100},
          {S::Own, 5, 6100},
          {S::Look, 0, 6101}},
         TEnd::TimedOut,
         "The request timed out: 5 bytes in 1001 ms, less than an eighth of its share of the line",
         -1},
        {"two that share a line which slowed down after a fast start: each goes on with its share",
         1500,
         {{S::Join, 1, 0},
          {S::Moved, 9000, 1000},
          {S::Own, 10, 1600},
          {S::Moved, 300, 2600},
          {S::Own, 310, 2600},
          {S::Look, 0, 2601}},
         TEnd::None,
         "",
         -1},
        // The earlier attempt of the same photo stalled: its time on the line is no measure of
        // the line, which carried the others at 5000 bytes per second.
        {"alone after the line moved well and an earlier attempt stalled: still a trickle",
         3100,
         {{S::Join, 7, 0},
          {S::Moved, 1000, 100},
          {S::Moved, 1000, 500},
          {S::Leave, 7, 500},
          {S::Join, 1, 500},
          {S::Moved, 5, 600},
          {S::Stall, 1, 3000},
          {S::Own, 1, 3200},
          {S::Own, 5, 4201},
          {S::Look, 0, 4201}},
         TEnd::TimedOut,
         "The request timed out: 5 bytes in 1001 ms, less than an eighth of its share of the line",
         -1},
        {"alone on a line that never showed the floor in this run: too slow",
         1100,
         {{S::Join, 1, 0},
          {S::Moved, 150, 100},
          {S::Moved, 150, 1000},
          {S::Leave, 1, 1000},
          {S::Own, 1, 1200},
          {S::Own, 500, 2201},
          {S::Look, 0, 2201}},
         TEnd::TooSlow,
         "The connection is too slow: 500 bytes in 1001 ms, less than 1000 bytes per second",
         499},
        // The other transfer took 3000 bytes at once, then next to nothing: over the last two
        // seconds of its time the line carried 200 bytes.
        {"the request's own start lies on the run's clock",
         3000,
         {{S::Join, 1, 0},
          {S::Moved, 3000, 100},
          {S::Own, 100, 3100},
          {S::Look, 0, 4099},
          {S::Own, 200, 4100},
          {S::Look, 0, 4100}},
         TEnd::TooSlow,
         "The connection is too slow: 200 bytes in 1000 ms, less than 1000 bytes per second",
         200},
        {"before its floor starts, nothing is judged",
         0,
         {{S::Join, 7, 0}, {S::Own, 1, 100}, {S::Look, 0, 1099}},
         TEnd::None,
         "",
         -1},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto meter = std::make_shared<TGPLineMeter>();
        TGPRequest request;
        request.TimeOut = 0;
        request.MinBytesPerSecond = 1000;
        request.RateFloorFrom = 1000;
        request.LineMeter = meter;
        // Made when the request starts, so that it joins the run then.
        std::optional<TGPTransportWatch> watch;
        std::vector<int> others; // the other requests still running, first joined first
        const auto leave = [&](const TLineStep& AStep, bool AStalled) {
            for (qint64 i = 0; i < AStep.Value && !others.empty(); ++i) {
                meter->Leave(others.front(), AStep.At, AStalled);
                others.erase(others.begin());
            }
        };
        const int ending = StepThatEnds(c.Steps, [&](const TLineStep& step) {
            if (!watch && step.At >= c.Start) watch.emplace(request, c.Start);
            bool ends = false;
            switch (step.Kind) {
            case TLineStep::Join:
                for (int i = 0; i < step.Value; ++i)
                    others.push_back(meter->Join(step.At));
                break;
            case TLineStep::Leave:
                leave(step, false);
                break;
            case TLineStep::Stall:
                leave(step, true);
                break;
            case TLineStep::Moved:
                for (size_t i = 0; i < others.size(); ++i)
                    meter->Moved(others[i],
                                 step.Value / qint64(others.size()) +
                                     (i == 0 ? step.Value % qint64(others.size()) : 0),
                                 step.At);
                break;
            case TLineStep::Own:
                ends = watch->Received(step.Value, step.At - c.Start);
                break;
            case TLineStep::Look:
                ends = watch->Look(step.At - c.Start, false);
                break;
            }
            return ends;
        });
        ASSERT_TRUE(watch);
        EXPECT_EQ(watch->End(), c.End);
        EXPECT_EQ(watch->Reason(), QString::fromUtf8(c.Reason));
        EXPECT_EQ(watch->TooSlowRate(), c.Rate);
        EXPECT_EQ(ending >= 0, c.End != TEnd::None);
        // The verdict is the run's.
        EXPECT_EQ(meter->TooSlowRate(), c.Rate);
    }
}

TEST(GP_TransportWatch, ALineFoundTooSlowEndsEveryRequestOfTheRun)
{
    auto meter = std::make_shared<TGPLineMeter>();
    TGPRequest request;
    request.TimeOut = 0;
    request.MinBytesPerSecond = 1000;
    request.RateFloorFrom = 1000;
    request.LineMeter = meter;
    TGPTransportWatch first(request, 0);
    TGPTransportWatch second(request, 0);
    EXPECT_FALSE(first.Received(200, 100));
    EXPECT_FALSE(second.Received(200, 400));
    // The second's floor has not started yet; the first finds the line too slow.
    EXPECT_FALSE(second.Look(1100, false));
    EXPECT_TRUE(first.Look(1100, false));
    const QString reason =
        QStringLiteral("The connection is too slow: 400 bytes in 1000 ms, less than 1000 bytes per second");
    EXPECT_EQ(first.Reason(), reason);
    // The other one ends with the same verdict at its next look, whatever it moved meanwhile.
    EXPECT_FALSE(second.Received(50000, 1150));
    EXPECT_TRUE(second.Look(1200, false));
    EXPECT_EQ(second.End(), TEnd::TooSlow);
    EXPECT_EQ(second.Reason(), reason);
    EXPECT_EQ(second.TooSlowRate(), 400);
    // One that starts afterwards ends before it sends anything.
    TGPTransportWatch third(request, 2000);
    EXPECT_TRUE(third.LineTooSlow());
    EXPECT_EQ(Raised(third), QStringLiteral("too slow (400 bytes/s): ") + reason);
    // A later verdict does not replace the first.
    meter->SetTooSlow(5, QStringLiteral("other"));
    EXPECT_EQ(meter->TooSlowRate(), 400);
    EXPECT_EQ(meter->TooSlowReason(), reason);
}

namespace {

// A request of a run whose floor is 1000 bytes per second from a second after its first byte.
TGPRequest RunRequest(const std::shared_ptr<TGPLineMeter>& AMeter)
{
    TGPRequest request;
    request.TimeOut = 0;
    request.MinBytesPerSecond = 1000;
    request.RateFloorFrom = 1000;
    request.LineMeter = AMeter;
    return request;
}

} // namespace

// Ten small photos come whole at once; two trickle a byte now and then, side by side, in every
// pass. Neither is a measure of the line for the other: the line carried the ten well above the
// floor, so each is the service's stall, and is asked for again in the next pass.
TEST(GP_TransportWatch, TransfersThatStallTogetherAfterTheOthersAreEachTheServicesStall)
{
    auto meter = std::make_shared<TGPLineMeter>();
    const TGPRequest request = RunRequest(meter);
    std::vector<int> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(meter->Join(0));
    for (const int photo : ten)
        meter->Moved(photo, 70, 100);
    for (const int photo : ten)
        meter->Leave(photo, 200);
    for (const qint64 pass : {0, 2000, 4000}) {
        SCOPED_TRACE(pass);
        TGPTransportWatch first(request, pass);
        TGPTransportWatch second(request, pass);
        EXPECT_FALSE(first.Received(1, 50));
        EXPECT_FALSE(second.Received(1, 60));
        EXPECT_FALSE(first.Received(3, 1000));
        EXPECT_FALSE(second.Received(3, 1010));
        EXPECT_TRUE(first.Look(1050, false));
        EXPECT_TRUE(second.Look(1060, false));
        for (const TGPTransportWatch* watch : {&first, &second}) {
            EXPECT_EQ(watch->End(), TEnd::TimedOut);
            EXPECT_EQ(watch->Reason().left(24), QStringLiteral("The request timed out: 3"));
        }
        first.Finish(1050);
        second.Finish(1060);
        EXPECT_FALSE(meter->TooSlow());
    }
}

// Four transfers share a line that carries 8000 bytes per second for ten seconds, then 400 for
// good. However fast it was before, the line is named too slow within two floor starts of the
// drop, with what it carries now; not before it has carried so little for one.
TEST(GP_TransportWatch, ALineThatDropsForGoodIsTooSlowWithinTwoFloorStarts)
{
    auto meter = std::make_shared<TGPLineMeter>();
    const TGPRequest request = RunRequest(meter);
    std::vector<int> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(meter->Join(0));
    TGPTransportWatch watch(request, 0);
    qint64 own = 0;
    qint64 ended = -1;
    for (qint64 at = 100; at <= 20000 && ended < 0; at += 100) {
        const qint64 each = at <= 10000 ? 200 : 10;
        for (const int other : others)
            meter->Moved(other, each, at);
        own += each;
        if (watch.Received(own, at) || watch.Look(at, false)) ended = at;
    }
    EXPECT_GE(ended, 11000);
    EXPECT_LE(ended, 12100);
    EXPECT_EQ(watch.End(), TEnd::TooSlow);
    EXPECT_EQ(watch.TooSlowRate(), 400);
}

// A transfer that got its share of the line until the line dropped, then starved until its
// time-out, is no stall of the service: its time after the drop shows what the line carries now.
// A transfer that starts after the drop is found on a line too slow, not taken to share one that
// carried the floor before.
TEST(GP_TransportWatch, ATransferThatTimesOutAfterADropWithItsShareStillShowsTheLine)
{
    auto meter = std::make_shared<TGPLineMeter>();
    TGPRequest request = RunRequest(meter);
    const int whole = meter->Join(0); // ended whole before the drop
    request.TimeOut = 500;
    TGPTransportWatch starved(request, 0);
    request.TimeOut = 0;
    std::optional<TGPTransportWatch> late; // starts after the drop
    qint64 starvedTotal = 0;
    qint64 lateTotal = 0;
    qint64 starvedEnded = -1;
    qint64 lateEnded = -1;
    for (qint64 at = 100; at <= 15000 && lateEnded < 0; at += 100) {
        if (at <= 10000) meter->Moved(whole, 400, at);
        if (at == 10000) meter->Leave(whole, at);
        if (starvedEnded < 0) {
            // 2000 bytes per second until the drop, 100 after it, nothing from the 12th second.
            if (at <= 12000) starved.Received(starvedTotal += at <= 10000 ? 200 : 10, at);
            if (starved.Look(at, false)) {
                starvedEnded = at;
                starved.Finish(at);
            }
        }
        if (at == 11500) late.emplace(request, at);
        if (at > 11500) {
            if (late->Received(lateTotal += 10, at - 11500) || late->Look(at - 11500, false)) lateEnded = at;
        }
    }
    EXPECT_EQ(starvedEnded, 12500);
    EXPECT_EQ(starved.End(), TEnd::TimedOut);
    ASSERT_TRUE(late);
    EXPECT_GE(lateEnded, 12600);
    EXPECT_LE(lateEnded, 13700);
    EXPECT_EQ(late->End(), TEnd::TooSlow);
}

TEST(GP_LineMeter, KeepsTheBytesAndTheRunningRequestsOverTime)
{
    TGPLineMeter meter;
    EXPECT_EQ(meter.FirstMoved(), -1);
    const int first = meter.Join(100);
    const int second = meter.Join(200);
    meter.Moved(first, 0, 250); // nothing moved is no first byte
    EXPECT_EQ(meter.FirstMoved(), -1);
    meter.Moved(second, 300, 300);
    meter.Leave(second, 500);
    // A time told late (another thread's) does not run the integral backwards.
    meter.Moved(first, 50, 450);
    const struct
    {
        qint64 At;
        qint64 Bytes;
        qint64 RunningMs;
    } readings[] = {
        // 1 from 100, 2 from 200 to 500, then 1.
        {500, 350, 100 + 2 * 300},
        {600, 350, 100 + 2 * 300 + 100},
        {400, 350, 100 + 2 * 300}, // never less than what is counted already
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.At);
        EXPECT_EQ(meter.Read(r.At).Bytes, r.Bytes);
        EXPECT_EQ(meter.Read(r.At).RunningMs, r.RunningMs);
    }
    EXPECT_EQ(meter.FirstMoved(), 300);
    meter.Leave(first, 700);
    meter.Leave(first, 800); // a request leaves once
    EXPECT_EQ(meter.Read(1000).RunningMs, 100 + 2 * 300 + 200);
    EXPECT_FALSE(meter.TooSlow());
    EXPECT_EQ(meter.TooSlowRate(), -1);
}

// Each request has the line from its start to its end (or until the service had its whole body),
// once it moved a byte; a stall's time is no time on it, nor is the time of one that runs far below
// its share. What the line carried then is the whole run's bytes over that time.
TEST(GP_LineMeter, TellsWhatTheLineCarriedWhileOtherRequestsHadIt)
{
    TGPLineMeter meter;
    const int stall = meter.Join(0);
    const int idle = meter.Join(0); // never moves a byte
    const int a = meter.Join(100);
    const int b = meter.Join(300);
    meter.Moved(stall, 1, 0); // the stall: 0 to 2000, ended as one
    meter.Moved(a, 10, 150);  // a: 100 to 400
    meter.Moved(b, 10, 350);  // b: 300 to 600, overlapping a
    meter.Leave(a, 400);
    meter.Leave(b, 600);
    meter.Leave(stall, 2000, true);
    const int late = meter.Join(1000);
    meter.Moved(late, 10, 1100); // runs on
    const int upload = meter.Join(1500);
    meter.Moved(upload, 500, 1600);
    meter.OffTheLine(upload, 1700); // its body is whole at 1700: from then on it waits
    meter.Leave(upload, 3000);
    const int trickle = meter.Join(2600);
    meter.Moved(trickle, 1, 2650); // far below its share of what the line moves from then on
    const int instant = meter.Join(2700);
    meter.Moved(instant, 3000, 2700);
    meter.Leave(instant, 2700);
    meter.Moved(late, 1000, 2700);
    Q_UNUSED(idle)
    const struct
    {
        int Request;
        qint64 Now;
        qint64 Window;
        qint64 Floor;
        qint64 Bytes;
        qint64 Ms;
    } cases[] = {
        {late, 1000, 10000, 0, 20, 500},     // a and b together once, the stall not at all
        {late, 1000, 200, 0, 0, 200},        // only the latest 200 ms of it: 400 to 600
        {late, 1200, 10000, 0, 20, 500},     // its own time is not the others'
        {upload, 1200, 10000, 0, 30, 700},   // the late one's time counts for another
        {-1, 1200, 10000, 0, 30, 700},       // everybody's, up to 1200
        {late, 2400, 10000, 0, 520, 700},    // the upload until its body was whole
        {late, 3000, 10000, 0, 4520, 701},   // a transfer over within the clock's ms took one,
                                             // the trickle is no measure of the line
        {-1, 3000, 10000, 1000, 4531, 2500}, // the late one got its share of the floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Request << " " << c.Now << " " << c.Window << " " << c.Floor);
        const TGPLineMeter::TCarried carried = meter.OthersCarried(c.Request, c.Now, c.Window, c.Floor);
        EXPECT_EQ(carried.Bytes, c.Bytes);
        EXPECT_EQ(carried.Ms, c.Ms);
    }
    EXPECT_TRUE(meter.FarBelowShare(trickle, 3000, 1000));
    EXPECT_FALSE(meter.FarBelowShare(late, 3000, 1000));
    EXPECT_EQ(meter.LastMoved(), 2700);
    // What the uploads queue adds up, and never below none.
    meter.Queued(500);
    meter.Queued(300);
    meter.Queued(-200);
    EXPECT_EQ(meter.Queued(), 600);
    meter.Queued(-1000);
    EXPECT_EQ(meter.Queued(), 0);
}
