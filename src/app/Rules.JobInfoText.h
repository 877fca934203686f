#pragma once
// The job list screen's status panel: what the loaded job holds (photos, templates, the photo
// service's names) and what to do next, as mark-up for the HTML label. Names from the job (the
// folder, templates, the service's job and user names) are escaped, so they show as they are.

#include <QString>
#include <QStringList>

class TMatJob;

struct TJobInfo
{
    // The working folder lists no job.
    bool ListEmpty = true;
    // A job file is loaded.
    bool Loaded = false;
    QString FolderName;
    // Participant rows, and rows whose photo file was imported.
    int Rows = 0;
    int Files = 0;
    // The templates' stored file names, in list order.
    QStringList Templates;
    QString GpJobName;
    QString GpJobInternalName;
    QString GpUserName;

    // What the panel shows of AMatJob.
    static TJobInfo FromJob(const TMatJob& AMatJob, bool AListEmpty);
};

// The panel's mark-up.
QString JobInfoText(const TJobInfo& AInfo);
