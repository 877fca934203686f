/*
 * Records, for each output, the latest time until which the service may still store an upload
 * whose answer never came. MayLand sets or extends that time. WaitUntil reports it while it lies
 * ahead. Settle and ForgetExpired drop records. Every record is keyed through Key, so spellings
 * that differ only in case, spaces or folder meet in one record.
 */
#include "GP_UploadFates.h"

#include "GP_API.h"

#include <chrono>

void TGPUploadFates::SetRules(qint64 AWaitMs, qint64 AFloorBytesPerSecond)
{
    FWaitMs = qMax(qint64(0), AWaitMs);
    FFloor = AFloorBytesPerSecond;
}

qint64 TGPUploadFates::MayLand(int AJob, const QString& AAlbum, const QString& AFileName,
                               qint64 ABytesOnTheWay, qint64 ANow)
{
    // What was still on its way arrives first, at the floor's rate at least; then the service has
    // the body and its time to store it.
    const qint64 floor = FFloor > 0 ? FFloor : TGPRateFloor().BytesPerSecond;
    // With 500000 bytes on the way and a floor of 50000 bytes per second, the wait is ANow + 10000
    // + FWaitMs.
    const qint64 until = ANow + qMax(qint64(0), ABytesOnTheWay) * 1000 / floor + FWaitMs;
    // operator[] inserts 0 for a new key, and qMax keeps the later time, so a repeated MayLand
    // never shortens a wait.
    qint64& known = FUntil[Key(AJob, AAlbum, AFileName)];
    known = qMax(known, until);
    return known;
}

std::optional<qint64> TGPUploadFates::WaitUntil(int AJob, const QString& AAlbum, const QString& AFileName,
                                                qint64 ANow) const
{
    const auto found = FUntil.find(Key(AJob, AAlbum, AFileName));
    // A record whose time has come counts as over, but it stays in the map until Settle or
    // ForgetExpired drops it.
    if (found == FUntil.end() || found->second <= ANow) return std::nullopt;
    return found->second;
}

void TGPUploadFates::Settle(int AJob, const QString& AAlbum, const QString& AFileName)
{
    FUntil.erase(Key(AJob, AAlbum, AFileName));
}

void TGPUploadFates::ForgetExpired(qint64 ANow)
{
    // erase returns the next iterator, which keeps the loop valid while it removes entries.
    for (auto it = FUntil.begin(); it != FUntil.end();)
        it = it->second <= ANow ? FUntil.erase(it) : std::next(it);
}

qint64 TGPUploadFates::Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString TGPUploadFates::ListedAlbum(const QString& AAlbum)
{
    return AAlbum.trimmed().toUpper();
}

QString TGPUploadFates::ListedFile(const QString& AFileName)
{
    return TGPApi::FileNameOnly(AFileName.trimmed()).toUpper();
}

TGPUploadFates::TKey TGPUploadFates::Key(int AJob, const QString& AAlbum, const QString& AFileName)
{
    return {AJob, ListedAlbum(AAlbum), ListedFile(AFileName)};
}
