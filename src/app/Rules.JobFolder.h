#pragma once
// The jobs of the working folder: every sub-folder is a job (its job file "Job.VemitraJob" may
// still be missing), and the rules for the folder name of a new job. A job must never land on
// another job's folder or on a name that some system cannot hold, so a name is refused when its
// cleaned form is empty, "." or "..", starts with a dot (the job list never shows such a folder)
// or ends with one, is a Windows device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any
// letter case and with any extension), is too long for the files named after it
// (MaxJobNameLength), or names a folder that already holds a job file (letter case ignored on
// every platform, so that a job folder can be carried between systems).

#include <QString>
#include <QStringList>
#include <cstdint>

// The job file inside each job folder.
inline const QString JobFileName = QStringLiteral("Job.VemitraJob");

// The result of checking a typed job name.
struct TJobNameCheck
{
    enum class TResult : uint8_t { Ok, Unusable, Exists };
    TResult Result = TResult::Ok;
    // The folder name to use: the cleaned name, or the spelling of an existing folder of that name
    // without job file (that folder becomes the job, its files kept).
    QString FolderName;
    // "Problem|..." for a refused name, empty for Ok.
    QString Message;
};

class TJobFolder
{
public:
    // The typed name made a folder name: the characters no file name may hold replaced by "_",
    // blanks trimmed at both ends.
    static QString CleanName(const QString& ATypedName);
    // Whether the name (with or without extension) is one of the Windows device names.
    static bool IsDeviceName(const QString& AName);
    // Checks the name for a new job in the working folder (which need not exist).
    static TJobNameCheck CheckNewJobName(const QString& AWorkingFolder, const QString& ATypedName);
    // Checks a folder of the working folder, named as it is (not cleaned: it already is a folder
    // name here), for becoming a job: the same refusals as for a new name.
    static TJobNameCheck CheckJobFolder(const QString& AWorkingFolder, const QString& AFolderName);

    // The most a file or folder name can hold: 255 bytes of UTF-8 (255 UTF-16 code units on
    // Windows).
    static constexpr int MaxFileNameLength = 255;
    // What the longest names made from a job name add to it: the job's PDF "Vemitra<name>.pdf"
    // while it is written as "<pdf>.<8 hex digits>.tmp", and the pages of a failed run in
    // "Vemitra<name> (incomplete).pdf".
    static constexpr int JobNameFileOverhead = 24;
    // The longest job name, so that every file named after the job can be made.
    static constexpr int MaxJobNameLength = MaxFileNameLength - JobNameFileOverhead;
    // A name's length in the unit of MaxFileNameLength.
    static int FolderNameLength(const QString& AName);

    // Creates the folder with its missing parents; false with the system's reason when it
    // cannot be made.
    static bool CreateFolder(const QString& AFolder, QString& AReason);

    // The job folder names of the working folder: its sub-folders, without those starting with
    // ".", sorted without regard to letter case. Raises EDirectoryError when the folder cannot
    // be listed.
    static QStringList ListJobs(const QString& AWorkingFolder);
    // The job file of a job folder.
    static QString JobFile(const QString& AWorkingFolder, const QString& AJobName);
    static bool HasJobFile(const QString& AWorkingFolder, const QString& AJobName);

private:
    // The refusal of a folder name for a job ("Problem|..."), empty when it can be one. AShown is
    // how the message names an empty name.
    static QString Refusal(const QString& AName, const QString& AShown);
};
