/*
 * Turns a typed job name into a folder name and decides whether it can be used in a working
 * folder. CleanName replaces characters, Refusal rejects names that no job folder may have, and
 * the two Check methods wrap that in a TJobNameCheck with a result, a message and the folder name
 * to use. A folder counts as an existing job only when it holds the job file.
 */
#include "Rules.JobFolder.h"

#include "Sys.Errors.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace {

// Messages take the "Title|Text" form with the title "Problem".
QString Problem(const QString& AText)
{
    return QStringLiteral("Problem|") + AText;
}

} // namespace

QString TJobFolder::CleanName(const QString& ATypedName)
{
    // The name rule of the program, then what it leaves that Windows refuses too (< > and control
    // characters), so that a job folder can move between systems.
    return nPath::ReplaceNonFilenameChars(nStr::ValidFileName(ATypedName, QLatin1Char('_')),
                                          QLatin1Char('_'));
}

bool TJobFolder::IsDeviceName(const QString& AName)
{
    // The part before the first dot is trimmed and upper-cased: "com1.txt" and "aux .log" give
    // "COM1" and "AUX".
    const QString base = AName.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (plain.contains(base)) return true;
    // Only COM or LPT followed by one digit from 1 to 9 counts; "COM0" and "COM10" are allowed
    // names.
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
    return false;
}

int TJobFolder::FolderNameLength(const QString& AName)
{
#ifdef Q_OS_WIN
    // On Windows the limit counts UTF-16 units and elsewhere UTF-8 bytes, so "é" counts 1 here and
    // 2 there.
    return int(AName.size());
#else
    return int(AName.toUtf8().size());
#endif
}

QString TJobFolder::Refusal(const QString& AName, const QString& AShown)
{
    // When cleaning left nothing, the message shows the typed text, since the empty name says
    // nothing to the operator.
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('.')) || AName.endsWith(QLatin1Char('.')) ||
        IsDeviceName(AName))
        return Problem(
            QStringLiteral("\"%1\" cannot be used as a job name.").arg(AName.isEmpty() ? AShown : AName));
    if (FolderNameLength(AName) > MaxJobNameLength) {
#ifdef Q_OS_WIN
        const QString unit = QStringLiteral("characters");
#else
        const QString unit = QStringLiteral("bytes of UTF-8");
#endif
        return Problem(
            QStringLiteral("The job name is too long: it has %1 %2, a job name can have at most "
                           "%3, so that the files named after the job fit.")
                .arg(QString::number(FolderNameLength(AName)), unit, QString::number(MaxJobNameLength)));
    }
    // An empty string means the name is acceptable.
    return QString();
}

TJobNameCheck TJobFolder::CheckNewJobName(const QString& AWorkingFolder, const QString& ATypedName)
{
    TJobNameCheck check;
    const QString name = CleanName(ATypedName);
    check.Message = Refusal(name, ATypedName);
    if (!check.Message.isEmpty()) {
        check.Result = TJobNameCheck::TResult::Unusable;
        return check;
    }
    check.FolderName = name;
    // Without a working folder there is nothing to collide with, so the cleaned name is returned
    // as usable.
    if (AWorkingFolder.isEmpty() || !QFileInfo(AWorkingFolder).isDir()) return check;
    for (const QString& existing : ListJobs(AWorkingFolder)) {
        if (existing.compare(name, Qt::CaseInsensitive) != 0) continue;
        // A folder differing only in case is reused with its spelling on disk; it blocks the name
        // only when it holds a job file.
        check.FolderName = existing;
        if (HasJobFile(AWorkingFolder, existing)) {
            check.Result = TJobNameCheck::TResult::Exists;
            check.Message = Problem(QStringLiteral("A job named \"%1\" already exists.").arg(existing));
        }
        break;
    }
    return check;
}

TJobNameCheck TJobFolder::CheckJobFolder(const QString& AWorkingFolder, const QString& AFolderName)
{
    TJobNameCheck check;
    // This name is not cleaned; it is checked as given, and the job file is looked up under that
    // exact name.
    check.Message = Refusal(AFolderName, AFolderName);
    if (!check.Message.isEmpty()) {
        check.Result = TJobNameCheck::TResult::Unusable;
        return check;
    }
    check.FolderName = AFolderName;
    if (HasJobFile(AWorkingFolder, AFolderName)) {
        check.Result = TJobNameCheck::TResult::Exists;
        check.Message = Problem(QStringLiteral("A job named \"%1\" already exists.").arg(AFolderName));
    }
    return check;
}

bool TJobFolder::CreateFolder(const QString& AFolder, QString& AReason)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(AFolder.toStdU16String()), error);
    // create_directories reports no error when the folder already exists, so an existing folder
    // also gives true.
    if (!error) return true;
    AReason = QString::fromLocal8Bit(error.message());
    return false;
}

QStringList TJobFolder::ListJobs(const QString& AWorkingFolder)
{
    QStringList names;
    for (const QString& folder : nPath::GetFolders(AWorkingFolder, QStringLiteral("*"), false)) {
        const QString name = nPath::ExtractFileName(folder);
        // Folders whose names start with a dot are never listed as jobs.
        if (!name.startsWith(QLatin1Char('.'))) names << name;
    }
    return names;
}

QString TJobFolder::JobFile(const QString& AWorkingFolder, const QString& AJobName)
{
    return nPath::Combine({AWorkingFolder, AJobName, JobFileName});
}

bool TJobFolder::HasJobFile(const QString& AWorkingFolder, const QString& AJobName)
{
    return nFile::FileExists(JobFile(AWorkingFolder, AJobName));
}
