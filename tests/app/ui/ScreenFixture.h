#pragma once
// The import and template screens in the real main window on the offscreen platform: the shell's
// fixture with the program's own forms for those two screens, a photo-service stand-in that the
// program-wide client talks to, and helpers to open a job and to act while a run is under way.

#include "../../service/GpTestSupport.h"
#include "ShellFixture.h"

#include "Form.ImportGp.h"
#include "Form.Template.h"
#include "GP_API.h"
#include "GpStandIn.h"
#include "ToolObj.nDlg.h"

#include <QDirIterator>
#include <QTableWidget>
#include <QTimer>

class ScreenTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The shell's fixture puts stand-ins in the place of the screens it does not test.
        const TScreenFactory import = TScreenFactories::Get(TNextForm::ImportGp);
        const TScreenFactory templ = TScreenFactories::Get(TNextForm::Template);
        ShellTest::SetUp();
        TScreenFactories::Set(TNextForm::ImportGp, import);
        TScreenFactories::Set(TNextForm::Template, templ);
        ASSERT_TRUE(Server.Start());
    }

    // Starts the program against the stand-in and opens the job folder AJob (made with the job
    // file AJobBytes when it does not exist yet) by a click in the job list.
    void StartWithJob(const QString& AJob, const QByteArray& AJobBytes = "TmpCount=0\r\nEditCount=0\r\n")
    {
        if (!QFileInfo::exists(JobFile(AJob))) MakeJob(AJob, AJobBytes);
        Start();
        GpTest::ConnectTo(*gGPApi, Server);
        auto* grid = Find<QTableWidget>(QStringLiteral("GridJobs"));
        ASSERT_NE(grid, nullptr);
        const QList<QTableWidgetItem*> items = grid->findItems(AJob, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << AJob.toStdString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualItemRect(items.first()).center());
        Settle(20);
        ASSERT_EQ(Job().FileName(), JobFile(AJob));
        FJob = AJob;
    }

    QString JobFolder() const { return WorkingFolder() + QLatin1Char('/') + FJob; }
    QString ImportFolder() const { return JobFolder() + QStringLiteral("/Import"); }
    QString ImportPath(const QString& AName) const { return ImportFolder() + QLatin1Char('/') + AName; }
    // The files of the Import folder, sorted.
    QStringList ImportFiles() const { return QDir(ImportFolder()).entryList(QDir::Files, QDir::Name); }

    TFormImportGp* ImportScreen() { return dynamic_cast<TFormImportGp*>(Main().Screen(TNextForm::ImportGp)); }
    TFormTemplate* TemplateScreen()
    {
        return dynamic_cast<TFormTemplate*>(Main().Screen(TNextForm::Template));
    }
    bool Visible(const QString& AName)
    {
        auto* widget = Find<QWidget>(AName);
        return widget && widget->isVisible();
    }
    bool Enabled(const QString& AName)
    {
        auto* widget = Find<QWidget>(AName);
        return widget && widget->isEnabled();
    }

    // A service job that the client's job choice will list.
    qint64 AddServiceJob(const QString& AName, const QString& AInternalName)
    {
        GpStandInJob job;
        job.Name = AName;
        job.InternalName = AInternalName;
        return Server.AddJob(job);
    }
    // The job data that the connection panel's job choice stores for a service job.
    static QByteArray ServiceJobBytes(qint64 AId, const QString& AName, const QString& AInternalName)
    {
        return JobBytes({QStringLiteral("GpJobID=%1").arg(AId), QStringLiteral("GpJobName=") + AName,
                         QStringLiteral("GpJobInternalName=") + AInternalName});
    }
    // The import screen, logged in (a token of the stand-in) as after the panel's login.
    void EnterImportLoggedIn()
    {
        gGPApi->SetToken(Server.IssueToken());
        Click(QStringLiteral("ButtonImportApi"));
        ASSERT_NE(ImportScreen(), nullptr);
    }

    // Runs AAction once, from the event loop, as soon as APredicate holds (checked every 5 ms);
    // a run pumps the event loop while it waits, so this is how a test acts in the middle of one.
    void WhenRunning(std::function<bool()> APredicate, std::function<void()> AAction)
    {
        FWatch = std::make_unique<QTimer>();
        FWatch->setInterval(5);
        QObject::connect(FWatch.get(), &QTimer::timeout, FWatch.get(),
                         [this, APredicate = std::move(APredicate), AAction = std::move(AAction)] {
                             if (!APredicate()) return;
                             FWatch->stop();
                             AAction();
                         });
        FWatch->start();
    }
    bool WatchFired() const { return FWatch && !FWatch->isActive(); }

    // What every way out of a run leaves: closing allowed, the client's handlers detached, the
    // start strip back.
    void ExpectIdle()
    {
        EXPECT_TRUE(Main().AllowClose());
        EXPECT_FALSE(gGPApi->OnProgress);
        EXPECT_FALSE(gGPApi->OnMessage);
        EXPECT_TRUE(Visible(QStringLiteral("LayoutStart")));
        EXPECT_FALSE(Visible(QStringLiteral("LayoutStop")));
        EXPECT_TRUE(Enabled(QStringLiteral("LayoutConnect")));
        EXPECT_TRUE(Menu().startsWith(QStringLiteral("JIT"))) << "side menu still disabled";
        EXPECT_EQ(Script.Pending(), 0);
    }

    // Every file below AFolder with its size and time, relative names; AExclude (a sub-folder)
    // left out.
    static QStringList Snapshot(const QString& AFolder, const QString& AExclude = QString())
    {
        QStringList entries;
        QDirIterator it(AFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!AExclude.isEmpty() && (path == AExclude || path.startsWith(AExclude + QLatin1Char('/'))))
                continue;
            const QFileInfo info = it.fileInfo();
            entries << QDir(AFolder).relativeFilePath(path) + QLatin1Char(' ') +
                           QString::number(info.size()) + QLatin1Char(' ') +
                           info.lastModified().toString(Qt::ISODateWithMs);
        }
        entries.sort();
        return entries;
    }

    GpStandIn Server;
    QString FJob;

private:
    std::unique_ptr<QTimer> FWatch;
};
