/*
 * Turns a loaded job into the job list screen's status panel. FromJob copies what the panel needs
 * out of the job into a plain TJobInfo: the folder, the row and file counts, the template names
 * and the service's three names. JobInfoText renders that struct as mark-up. Every entry helper
 * begins with "</FONT>", which closes the size-14 FONT that the previous entry's EntryEnd left
 * open, so the helpers must be appended in order. Text that comes from the job is escaped before
 * it enters the mark-up.
 */
#include "Rules.JobInfoText.h"

#include "Obj.MatJob.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nHtmlMarkup.h"

namespace {

// Ends an entry. It closes the entry's bold and colour, then opens a size-14 font that holds a
// non-breaking space and a line break, which makes the gap below the entry. That font stays open
// until the next entry's leading "</FONT>".
const QString EntryEnd = QStringLiteral("</B></FONT><FONT size=\"14\">&nbsp;<BR>");

QString Heading(const QString& AText)
{
    return QStringLiteral("</FONT><B><FONT size=\"12\" color=\"#909090\">") + AText + EntryEnd;
}

// AColor is a literal colour. AText goes in unchanged, so callers escape anything taken from the
// job before passing it.
QString Colored(const char* AColor, const QString& AText)
{
    return QStringLiteral("</FONT><FONT size=\"12\" color=\"") + QLatin1String(AColor) +
           QStringLiteral("\">") + AText + EntryEnd;
}

QString Value(const QString& AText)
{
    return Colored("#FFFFFF", AText);
}

QString Hint(const QString& AText)
{
    return Colored("#6485C3", AText);
}

QString Warning(const QString& AText)
{
    return Colored("#CB525D", AText);
}

const QString Spacer = QStringLiteral("<BR>");

// The stored name without folder and extension; stored names may use either delimiter.
QString TemplateTitle(const QString& AStoredName)
{
    // lastIndexOf gives -1 when a delimiter is missing, so the larger of the two results is the
    // last delimiter of either kind. With no delimiter, -1 + 1 keeps the whole string. Example:
    // "a\\b/c.x.y" gives slash 3, name "c.x.y" and title "c.x"; only the last extension is
    // removed.
    const int slash =
        qMax(AStoredName.lastIndexOf(QLatin1Char('/')), AStoredName.lastIndexOf(QLatin1Char('\\')));
    const QString name = AStoredName.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// An empty value shows the hint in the hint colour instead of an empty white line.
QString ValueOrHint(const QString& AValue, const QString& AHint)
{
    return AValue.isEmpty() ? Hint(AHint) : Value(nHtmlMarkup::Escape(AValue));
}

} // namespace

TJobInfo TJobInfo::FromJob(const TMatJob& AMatJob, bool AListEmpty)
{
    TJobInfo info;
    info.ListEmpty = AListEmpty;
    // An empty file name means no job file is loaded. The other fields keep their defaults, and
    // the panel then shows only the heading and the selection hint.
    info.Loaded = !AMatJob.FileName().isEmpty();
    if (!info.Loaded) return info;
    // The name shown for the job is taken from the parent path of its job file.
    info.FolderName = nPath::ExtractParentPathname(AMatJob.FileName());
    info.Rows = AMatJob.ImageCountCsv();
    info.Files = AMatJob.ImageCountFiles();
    for (int i = 0; i < AMatJob.TmpList().Count(); ++i)
        info.Templates << AMatJob.TmpList().GetFilenameWithRelPath(i);
    info.GpJobName = AMatJob.JobData().GetValue(QStringLiteral("GpJobName"));
    info.GpJobInternalName = AMatJob.JobData().GetValue(QStringLiteral("GpJobInternalName"));
    info.GpUserName = AMatJob.JobData().GetValue(QStringLiteral("GpUserName"));
    return info;
}

QString JobInfoText(const TJobInfo& AInfo)
{
    // ListEmpty is checked before Loaded, so an empty list wins even when a job is passed in.
    if (AInfo.ListEmpty)
        return Value(QStringLiteral("No jobs in list.")) + Hint(QStringLiteral("Please create a new job."));
    // The companion program's word stays in this heading: the name replacement passes the HTML label by.
    QString text = Heading(QStringLiteral("Lodix jobname"));
    if (!AInfo.Loaded) return text + Hint(QStringLiteral("Please select a job."));

    text += Value(nHtmlMarkup::Escape(AInfo.FolderName));
    text += Heading(QStringLiteral("Photos"));
    // There are three cases: no rows, every row's photo imported, or neither. In the last case the
    // panel shows both counts and their difference with a warning. Example: Rows 40 and Files 37
    // give "3 photo(s) missing.".
    if (AInfo.Rows == 0) {
        text += Value(QStringLiteral("No photos in job.")) +
                Hint(QStringLiteral("Please import job to import photos."));
    } else if (AInfo.Rows == AInfo.Files) {
        text += Value(QStringLiteral("%1 photo(s) in job.").arg(AInfo.Rows)) +
                Value(QStringLiteral("All photos imported."));
    } else {
        text += Value(QStringLiteral("%1 photo(s) in job.").arg(AInfo.Rows)) +
                Value(QStringLiteral("%1 photo(s) imported.").arg(AInfo.Files)) +
                Value(QStringLiteral("%1 photo(s) missing.").arg(AInfo.Rows - AInfo.Files)) +
                Warning(QStringLiteral("Please import job to import missing photos."));
    }

    text += Heading(QStringLiteral("Templates"));
    // Numbering starts at 1. Only the escaped title is shown, without folder or extension.
    for (int i = 0; i < AInfo.Templates.size(); ++i)
        text += Value(QString::number(i + 1) + QStringLiteral(": ") +
                      nHtmlMarkup::Escape(TemplateTitle(AInfo.Templates[i])));
    if (AInfo.Templates.isEmpty())
        text += Value(QStringLiteral("No templates selected.")) +
                Hint(QStringLiteral("Please select at least one template."));

    // Spacer is a bare line break that separates the templates from the service's names.
    text += Spacer;
    text += Heading(QStringLiteral("GotPhoto jobname")) +
            ValueOrHint(AInfo.GpJobName, QStringLiteral("Job name is set in import."));
    text += Heading(QStringLiteral("GotPhoto internal jobname")) +
            ValueOrHint(AInfo.GpJobInternalName, QStringLiteral("Internal name is set in import."));
    text += Heading(QStringLiteral("GotPhoto user name")) +
            ValueOrHint(AInfo.GpUserName, QStringLiteral("User name is set in import."));
    return text;
}
