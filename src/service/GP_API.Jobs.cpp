// The service's jobs and the albums of the chosen job.
#include "GP_API.h"

#include <QJsonObject>
#include <algorithm>
#include <vector>

namespace {

QJsonObject ItemOf(const QJsonArray& AArray, int AIndex, const char* AWhat)
{
    // Any index outside 0..size-1 throws EListError with the item kind and the index, so an index
    // of 5 into a three-item job list gives "Job index out of bounds (5)". An element that is not
    // an object comes back as an empty QJsonObject.
    if (AIndex < 0 || AIndex >= AArray.size())
        throw EListError(QStringLiteral("%1 index out of bounds (%2)").arg(QLatin1String(AWhat)).arg(AIndex));
    return AArray.at(AIndex).toObject();
}

// Why a list reply is no list: no JSON at all (a login page, a cut reply) or another JSON value.
QString ListReplyError(const TGPResponse& AResponse, const char* AWhat)
{
    const QString what = QLatin1String(AWhat);
    // A JSON object is reported as such. Anything else is reported as no JSON, with the trimmed
    // Content-Type added when the reply has one, so a login page shows its HTML type.
    if (AResponse.Json.isObject())
        return QStringLiteral("The %1 reply is a JSON object, not a list").arg(what);
    const QByteArray type = AResponse.ContentType.trimmed();
    return type.isEmpty()
               ? QStringLiteral("The %1 reply is no JSON").arg(what)
               : QStringLiteral("The %1 reply is no JSON (%2)").arg(what, QString::fromLatin1(type));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGPJobs, TGPGalleries

QJsonObject TGPJobs::Item(int AIndex) const
{
    return ItemOf(FArray, AIndex, "Job");
}

// Each accessor reads one member of the item at AIndex, so an index out of range throws through
// ItemOf before the member is read.
int TGPJobs::IDs(int AIndex) const
{
    return TGPJson::ToInt(TGPJson::Member(Item(AIndex), QStringLiteral("id")));
}

QString TGPJobs::Names(int AIndex) const
{
    return TGPJson::ToText(TGPJson::Member(Item(AIndex), QStringLiteral("name")));
}

QString TGPJobs::InternalNames(int AIndex) const
{
    return TGPJson::ToText(TGPJson::Member(Item(AIndex), QStringLiteral("internal_name")));
}

QJsonObject TGPGalleries::Item(int AIndex) const
{
    return ItemOf(FArray, AIndex, "Album");
}

int TGPGalleries::IDs(int AIndex) const
{
    return TGPJson::ToInt(TGPJson::Member(Item(AIndex), QStringLiteral("id")));
}

QString TGPGalleries::Names(int AIndex) const
{
    return TGPJson::ToText(TGPJson::Member(Item(AIndex), QStringLiteral("name")));
}

QString TGPGalleries::Descriptions(int AIndex) const
{
    return TGPJson::ToText(TGPJson::Member(Item(AIndex), QStringLiteral("description")));
}

int TGPGalleries::PhotoCount(int AIndex) const
{
    return TGPJson::ToInt(TGPJson::Member(Item(AIndex), QStringLiteral("photo_count")));
}

// Linear search that returns the name of the first album whose id equals AId, and an empty QString
// when no album matches.
QString TGPGalleries::GetNameById(int AId) const
{
    for (int i = 0; i < Count(); ++i)
        if (IDs(i) == AId) return Names(i);
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Jobs

void TGPApi::ListFailed(const QString& ATag)
{
    // The communication log viewer shows the user log: the reason belongs there.
    AddLogCurrentException(9, ATag);
    // This must run inside a catch handler, because the failure text is built from
    // std::current_exception().
    FLastFailure = TGPFailure::Of(std::current_exception(), true).Text();
}

// Sorts the elements in descending order of the key's text, because the comparator tests B before
// A. The stable sort keeps equal keys in reply order: texts "b", "a", "b" come out as "b", "b",
// "a", and the two "b" elements keep their original order.
void TGPApi::SortJsonArray(QJsonArray& AArray, const QString& AKey)
{
    // The key's text is read once per element, not once per comparison.
    std::vector<std::pair<QString, QJsonValue>> items;
    items.reserve(size_t(AArray.size()));
    for (const QJsonValue& value : std::as_const(AArray))
        items.emplace_back(TGPJson::ToText(value.toObject().value(AKey)), value);
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& A, const auto& B) { return B.first < A.first; });
    QJsonArray sorted;
    for (const auto& item : items)
        sorted.append(item.second);
    AArray = sorted;
}

bool TGPApi::GetJobs()
{
    // The list is emptied before the busy check, so a refused or failed call leaves no jobs from
    // an earlier load.
    FJobs.FArray = QJsonArray();
    if (FOperationInProgress) return false;
    FOperationInProgress = true;
    bool result = false;
    try {
        TGPRequest request =
            NewRequest("GET", FUrlApi, QStringLiteral("/v4/jobs?limit=%1").arg(FMaxJobsLoaded), FTimeOut);
        Simulated(request, FTiming.SimulateLong, 200, XTESTJOBS);
        const TGPResponse response = Execute(request);
        // Only a status of 0 or 200 gets past here.
        if (response.Status != 0 && response.Status != 200) RaiseStatusError(response);
        // A login page or an object in place of the list is no list with no jobs.
        if (!response.Json.isArray()) throw EGPJsonError(ListReplyError(response, "job list"));
        // The raw reply text is kept in reply order, even when the array below is sorted.
        FJobs.FJsonstring = QString::fromUtf8(response.Content);
        QJsonArray jobs = response.Json.toArray();
        if (FJobs.Sorted()) {
            try {
                SortJsonArray(jobs, QStringLiteral("created"));
            } catch (...) {
                // A sort that throws falls back to the reply's order and is logged; the load still
                // succeeds.
                jobs = response.Json.toArray();
                AddLogCurrentException(1, QStringLiteral("SRT"));
            }
        }
        FJobs.FArray = jobs;
        AddLog(QStringLiteral("%1 Jobs loaded.").arg(FJobs.Count()), true, 9);
        FLastFailure.clear();
        result = true;
    } catch (...) {
        ListFailed(QStringLiteral("GTJ"));
        result = false;
    }
    // Every path after the busy check ends here, because the catch takes all exceptions, so the
    // busy flag is always released.
    FOperationInProgress = false;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Albums

bool TGPApi::GetGalleries(bool AForce)
{
    FGalleries.FArray = QJsonArray();
    // A forced call neither checks nor takes the busy flag and does not log the count. This lets
    // it run inside an operation that already holds the flag, as SettleAlbums does.
    if (FOperationInProgress && !AForce) return false;
    if (!AForce) FOperationInProgress = true;
    bool result = false;
    try {
        // With no job selected no request is made; the call returns false without throwing and
        // sets a failure text.
        if (FCurrentJobID <= 0) {
            AddLog(QStringLiteral("Error: No Job selected."), true, 9);
            FLastFailure = QStringLiteral("No job of the photo service is selected.");
        } else {
            TGPRequest request = NewRequest(
                "GET", FUrlApi,
                QStringLiteral("/v4/jobs/%1/galleries?limit=%2").arg(FCurrentJobID).arg(FMaxGalleriesLoaded),
                FTimeOut);
            Simulated(request, FTiming.SimulateLong, 200, XGALLERIES);
            const TGPResponse response = Execute(request);
            if (response.Status != 0 && response.Status != 200) RaiseStatusError(response);
            // The reply text is stored before the array check, so a JSON reply that is not a list
            // keeps its text while FArray stays empty.
            if (response.HasJson()) FGalleries.FJsonstring = QString::fromUtf8(response.Content);
            if (!response.Json.isArray()) throw EGPJsonError(ListReplyError(response, "album list"));
            FGalleries.FArray = response.Json.toArray();
            // This records which job the list belongs to; SecureGallery compares it with the
            // current job.
            FGalleries.FJobId = FCurrentJobID;
            result = true;
            FLastFailure.clear();
            if (!AForce) AddLog(QStringLiteral("%1 Albums loaded.").arg(FGalleries.Count()), true, 9);
        }
    } catch (...) {
        ListFailed(QStringLiteral("GGL"));
        result = false;
    }
    if (!AForce) FOperationInProgress = false;
    return result;
}

bool TGPApi::SecureGallery(const QString& AGalleryName, bool AForce)
{
    // The current album is cleared first, so every failing path leaves it at -1.
    FCurrentGalleryId = -1;
    if (FOperationInProgress && !AForce) return false;
    if (!AForce) FOperationInProgress = true;
    bool result = false;
    try {
        const QString name = AGalleryName.trimmed();
        bool found = false;
        // An empty list, or one loaded for another job, cannot be searched. It is replaced by an
        // empty list of the current job, so a creation always follows.
        if (FGalleries.Count() < 1 || FGalleries.FJobId != FCurrentJobID) {
            // A list started here belongs to the current job, so that the album created next is
            // found by the following calls instead of being created again.
            FGalleries.FArray = QJsonArray();
            FGalleries.FJobId = FCurrentJobID;
        } else {
            for (int i = 0; i < FGalleries.Count() && !found; ++i) {
                // Names are compared exactly with the trimmed name, so a difference in case counts
                // as another album.
                if (FGalleries.Names(i) != name) continue;
                found = true;
                FCurrentGalleryId = FGalleries.IDs(i);
                if (!AForce)
                    AddLog(QStringLiteral("Using existing Album \"%1\" (ID = %2).")
                               .arg(name, QString::number(FCurrentGalleryId)),
                           true, 9);
            }
        }
        // CreateGallery runs only when no album of that name was found.
        result = found || CreateGallery(name, AForce);
        if (result) FLastFailure.clear();
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("SGL"));
        FLastFailure = TGPFailure::Of(std::current_exception(), true).Text();
        FCurrentGalleryId = -1;
        result = false;
    }
    if (!AForce) FOperationInProgress = false;
    return result;
}

bool TGPApi::CreateGallery(const QString& AGalleryName, bool AForce)
{
    TGPRequest request =
        NewRequest("POST", FUrlApi, QStringLiteral("/v4/jobs/%1/galleries").arg(FCurrentJobID), FTimeOut);
    // The body carries the name, a fixed description and the job id. The simulated reply gives the
    // next simulated id.
    request.SendOnce = true;
    request.Body = TGPJsonWriter()
                       .Add(QStringLiteral("name"), AGalleryName)
                       .Add(QStringLiteral("description"), "(Lodix)")
                       .Add(QStringLiteral("job_id"), FCurrentJobID)
                       .ToJson();
    Simulated(request, FTiming.SimulateShort, 201,
              TGPJsonWriter()
                  .Add(QStringLiteral("resource_id"), QString::number(FSimulatedGalleryId + 1))
                  .ToJson());
    const TGPResponse response = Execute(request);
    // Anything but 201 throws through RaiseStatusError.
    if (response.Status != 201) RaiseStatusError(response);
    const QJsonValue resourceId = response.Json.toObject().value(QStringLiteral("resource_id"));
    // A 201 reply without resource_id does not throw: it returns false with a BadReply failure
    // text.
    if (resourceId.isUndefined()) {
        AddLog(QStringLiteral("Album \"%1\" could not be created.").arg(AGalleryName), true, 9);
        FLastFailure =
            TGPFailure{TGPFailureKind::BadReply, QStringLiteral("The member \"resource_id\" is missing")}
                .Text();
        return false;
    }
    const int id = TGPJson::ToInt(resourceId);
    // The simulated counter advances only after a successful creation, so the next simulated album
    // gets the next number.
    if (FSimulate) ++FSimulatedGalleryId;
    FCurrentGalleryId = id;
    if (!AForce)
        AddLog(QStringLiteral("Using newly created Album \"%1\" (ID = %2).")
                   .arg(AGalleryName, QString::number(id)),
               true, 9);
    // The new album is appended to the local list with the same members the accessors read. A
    // later SecureGallery for the same name in this job then finds it without fetching the list
    // again. The id, job and photo count are stored as text.
    QJsonObject album;
    album.insert(QStringLiteral("id"), QString::number(id));
    album.insert(QStringLiteral("name"), AGalleryName);
    album.insert(QStringLiteral("description"), QJsonValue(QJsonValue::Null));
    album.insert(QStringLiteral("job_id"), QString::number(FCurrentJobID));
    album.insert(QStringLiteral("photo_count"), QStringLiteral("0"));
    FGalleries.FArray.append(album);
    return true;
}

void TGPApi::SetCurrentJobID(int AValue)
{
    // Only a change of job clears the album list, the current album and FCsv, which all belong to
    // the previous job. Setting the same id again keeps them.
    if (AValue != FCurrentJobID) {
        FGalleries.FArray = QJsonArray();
        FCurrentGalleryId = -1;
        FCsv.Clear();
    }
    FCurrentJobID = AValue;
}
