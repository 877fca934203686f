// Fuzz target for the reader of the answers on the client's own connection (GP_AnswerReader.h):
// the input after its first byte is what a service sends (interim answers, a head, a body that is
// announced, chunked or ended by the connection), read once cut into reads and once in one read,
// each followed by the connection's end. The first byte picks the body's limit (bits 0-1), a
// HEAD request (bit 2), the program's bounds or small ones that short inputs reach (bit 3), and
// how the reads are cut (bits 4-7: the longest read, and the seed of the points).
// Properties: the body handed on stays within the limit (one byte over, as the transport's watch
// takes it, shows a longer body), nothing comes after the owner said stop, an announced body is
// never exceeded and a whole one is exactly as long as announced, a broken answer says why, and
// the outcome is the same wherever the answer was cut.

#include "FuzzSupport.h"
#include "GP_AnswerReader.h"

#include <random>
#include <string>

namespace {

const qint64 kLimits[] = {0, 10, 1000, 1 << 20};

struct TOutcome
{
    TGPAnswerReader::TState State = TGPAnswerReader::TState::NeedMore;
    TGPResponse Head;
    qint64 Announced = -1;
    QString Reason;
    QByteArray Body;

    bool operator==(const TOutcome& AOther) const
    {
        return State == AOther.State && Head.Status == AOther.Head.Status &&
               Head.StatusText == AOther.Head.StatusText && Head.ContentType == AOther.Head.ContentType &&
               Announced == AOther.Announced && Reason == AOther.Reason && Body == AOther.Body;
    }
};

// Reads AAnswer in pieces of at most AMaxRead bytes cut at points drawn from ASeed; one read when
// AMaxRead is 0.
TOutcome Read(const QByteArray& AAnswer, uint8_t ASelector, qsizetype AMaxRead, uint32_t ASeed)
{
    const qint64 limit = kLimits[ASelector & 3];
    const bool headRequest = (ASelector & 4) != 0;
    const bool small = (ASelector & 8) != 0;
    TGPAnswerReader reader(headRequest, small ? 256 : TGPAnswerReader::kMaxHead,
                           small ? 32 : TGPAnswerReader::kMaxFrameLine);
    TOutcome outcome;
    bool stopped = false;
    qint64 handed = 0; // body bytes the reader handed on, kept or not
    // As the transport's watch does: an announced length over the limit ends the request, a body
    // is kept up to one byte over the limit, and then the request ends.
    reader.OnAnnounced = [&](const std::vector<qint64>& ALengths) {
        for (const qint64 length : ALengths)
            if (length > limit) return !(stopped = true);
        return true;
    };
    reader.OnBody = [&](const char* AData, qint64 ASize) {
        Fuzz::Check(!stopped, "the reader handed on body bytes after it was told to stop");
        Fuzz::Check(ASize > 0, "the reader handed on an empty piece of body");
        handed += ASize;
        outcome.Body.append(AData, qMin(ASize, limit + 1 - outcome.Body.size()));
        stopped = outcome.Body.size() > limit;
        return !stopped;
    };

    std::minstd_rand cuts(ASeed);
    for (qsizetype from = 0; from < AAnswer.size();) {
        const qsizetype size = AMaxRead > 0 ? 1 + qsizetype(cuts() % uint32_t(AMaxRead)) : AAnswer.size();
        reader.Feed(AAnswer.mid(from, size));
        from += size;
    }
    outcome.State = reader.End();
    outcome.Head = reader.Head();
    outcome.Announced = reader.Announced();
    outcome.Reason = reader.Reason();

    Fuzz::Check(outcome.Body.size() <= limit + 1, "the body went past its limit");
    Fuzz::Check(handed <= AAnswer.size(), "the reader handed on more body than it read");
    if (outcome.Announced >= 0)
        Fuzz::Check(handed <= outcome.Announced, "the reader handed on more than the announced body");
    if (outcome.State == TGPAnswerReader::TState::Whole && outcome.Announced >= 0)
        Fuzz::Check(handed == outcome.Announced, "a whole answer's body is not as long as announced");
    Fuzz::Check((outcome.State == TGPAnswerReader::TState::Broken) == !outcome.Reason.isEmpty(),
                "a broken answer without its reason, or a reason without a broken answer");
    Fuzz::Check((outcome.State == TGPAnswerReader::TState::Stopped) == stopped,
                "the reader stopped without being told to, or went on after it was");
    if (outcome.State == TGPAnswerReader::TState::Whole || !reader.InHead())
        Fuzz::Check(outcome.Head.Status >= 200 && outcome.Head.Status <= 999 &&
                        outcome.Head.StatusText.size() <= TGPHttp::kMaxReasonPhrase,
                    "an answer read past its head without a status or with a long reason phrase");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray answer;
    if (!Fuzz::Split(AData, ASize, &selector, &answer)) return 0;
    const qsizetype maxRead = qsizetype(1) << ((selector >> 4) & 7);
    const TOutcome cut = Read(answer, selector, maxRead, uint32_t(selector) * 7919u + uint32_t(ASize));
    const TOutcome whole = Read(answer, selector, 0, 0);
    Fuzz::Check(cut == whole, "the answer reads differently when cut into other reads");
    return 0;
}
