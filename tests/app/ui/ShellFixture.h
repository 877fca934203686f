#pragma once
// The real host window on the offscreen platform, with a fresh public Documents folder, the
// scripted presenter for every dialog, recorded plain messages, stand-in screens for those the
// program does not build yet, and a screenshot per step into <build>/screenshots/.

#include "App.Globals.h"
#include "App.Guard.h"
#include "EventLoop.h"
#include "Fmx.nHtmlLabel.h"
#include "Form.AppVemitra.h"
#include "Form.GpApi.h"
#include "Form.Main.h"
#include "Form.Screen.h"
#include "Form.ScreenFactories.h"
#include "Obj.MatJob.h"
#include "PlainMessageRecorder.h"
#include "ScriptedPresenter.h"
#include "TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// A screen that records what the main window does with it: "create S", "prepare S" (with the
// export flag: "prepare S gp" / "prepare S local"), "unprepare S", "update S", "free S". While it
// is prepared it also records whether the connection panel was there already ("panel").
class TStubScreen : public TFormScreen
{
public:
    TStubScreen(TFormMain& AFormMain, TNextForm AScreen, QStringList& ATrace,
                const std::function<void(TStubScreen&)>& AOnPrepare)
        : TFormScreen(AFormMain), FScreen(AScreen), FTrace(ATrace), FOnPrepare(AOnPrepare)
    {
        LayoutForm()->setObjectName(QStringLiteral("LayoutForm") + Name());
        auto* start = new QPushButton(QStringLiteral("Start..."), LayoutForm());
        start->setObjectName(QStringLiteral("ButtonStart"));
        QObject::connect(start, &QPushButton::clicked, this, [this] {
            // What a run's click handler does: the processing guard for the whole run.
            Guarded([this] {
                TFormMain::TProcessingGuard guard(FormMain());
                if (OnRun) OnRun();
            });
        });
        FTrace << QStringLiteral("create ") + Name();
    }
    ~TStubScreen() override { FTrace << QStringLiteral("free ") + Name(); }

    using TFormScreen::Prepare;
    void Prepare(TMatJob& AMatJob) override
    {
        TFormScreen::Prepare(AMatJob);
        FTrace << QStringLiteral("prepare ") + Name() + PanelNote();
        if (FOnPrepare) FOnPrepare(*this);
    }
    void Prepare(TMatJob& AMatJob, bool AExportModeGp) override
    {
        TFormScreen::Prepare(AMatJob);
        FTrace << QStringLiteral("prepare ") + Name() +
                      (AExportModeGp ? QStringLiteral(" gp") : QStringLiteral(" local")) + PanelNote();
        if (FOnPrepare) FOnPrepare(*this);
    }
    void UnPrepare() override { FTrace << QStringLiteral("unprepare ") + Name(); }
    void UpdateGUI() override
    {
        FTrace << QStringLiteral("update ") + Name();
        FormMain().UpdateGUI(Name() + QStringLiteral(" screen"));
    }

    QString Name() const { return nRttiTools::EnumToStr(FScreen); }
    // The body of the run that ButtonStart starts.
    std::function<void()> OnRun;

private:
    QString PanelNote() const { return FormMain().FormGpApi() ? QStringLiteral(" panel") : QString(); }

    TNextForm FScreen;
    QStringList& FTrace;
    const std::function<void(TStubScreen&)>& FOnPrepare;
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDocuments = std::make_unique<QTemporaryDir>();
        FOldDocuments = qgetenv("VEMITRA_DOCUMENTS");
        qputenv("VEMITRA_DOCUMENTS", FDocuments->path().toUtf8());
        TAppGlobals::SetFirstParamSource([this] { return FirstParam; });
        // The screens later issues build; the job list and the debug screen are the program's.
        for (TNextForm screen :
             {TNextForm::ImportGp, TNextForm::Template, TNextForm::Preview, TNextForm::ExportGp})
            FSavedFactories[screen] = TScreenFactories::Set(screen, [this, screen](TFormMain& AFormMain) {
                return std::make_unique<TStubScreen>(AFormMain, screen, Trace, OnStubPrepare);
            });
        FSavedPanel = TScreenFactories::GetPanel();
        TScreenFactories::SetPanel([this](TFormMain& AFormMain) {
            std::unique_ptr<TFormGpApi> panel = FSavedPanel(AFormMain);
            Trace << QStringLiteral("create panel");
            QObject::connect(panel.get(), &QObject::destroyed,
                             [this] { Trace << QStringLiteral("free panel"); });
            return panel;
        });
    }

    void TearDown() override
    {
        FHost.reset();
        TAppGlobals::DestroyGlobals();
        for (auto& saved : FSavedFactories)
            TScreenFactories::Set(saved.first, saved.second);
        TScreenFactories::SetPanel(FSavedPanel);
        TAppGlobals::SetFirstParamSource({});
        qputenv("VEMITRA_DOCUMENTS", FOldDocuments);
    }

    // Creates and shows the host window and waits until its first show switched to the job list.
    void Start()
    {
        FHost = std::make_unique<TFormAppVemitra>();
        FHost->show();
        ASSERT_TRUE(WaitUntil([this] { return Main().CurrForm() == TNextForm::Job; }))
            << "no job list after start";
    }

    TFormAppVemitra& Host() { return *FHost; }
    TFormMain& Main() { return FHost->FormMain(); }
    TMatJob& Job() { return Main().MatJob(); }
    QString Documents() const { return FDocuments->path(); }
    QString WorkingFolder() const { return FDocuments->filePath(QStringLiteral("Vemitra")); }
    QString OptionsFile() const { return FDocuments->filePath(QStringLiteral("Vemitra/Vemitra.options")); }
    QString JobFile(const QString& AJob) const
    {
        return FDocuments->filePath(QStringLiteral("Vemitra/") + AJob + QStringLiteral("/Job.VemitraJob"));
    }
    // Writes the file, making its folder first.
    static void Write(const QString& AFile, const QByteArray& ABytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(AFile).absolutePath()));
        writeAll(AFile, ABytes);
    }
    // The bytes of a job file with these job data lines and templates.
    static QByteArray JobBytes(const QStringList& AJobData, const QStringList& ATemplates = {})
    {
        TMatJob job;
        for (const QString& line : AJobData)
            job.JobData().Add(line);
        for (const QString& name : ATemplates)
            job.TmpList().AddTemplate(name, true);
        return job.SaveToString().toUtf8();
    }
    // A job folder with a job file of these bytes (none: a folder without job file).
    void MakeJob(const QString& AJob, const QByteArray& ABytes = "TmpCount=0\r\nEditCount=0\r\n",
                 bool AFile = true)
    {
        ASSERT_TRUE(QDir().mkpath(WorkingFolder() + QLatin1Char('/') + AJob));
        if (AFile) writeAll(JobFile(AJob), ABytes);
    }

    template <typename T> T* Find(const QString& AName)
    {
        T* widget = FHost->findChild<T*>(AName);
        EXPECT_NE(widget, nullptr) << "no " << AName.toStdString();
        return widget;
    }
    QAction* Action(TMainAction AAction) { return Main().Action(AAction); }
    // Clicks the widget as a mouse would and lets queued work run.
    void Click(const QString& AName)
    {
        auto* widget = Find<QWidget>(AName);
        if (!widget) return;
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        Settle(20);
    }
    // The side menu's enabled actions, one letter each in menu order (see Rules.Screen.Test.cpp).
    QString Menu()
    {
        const QString letters = QStringLiteral("JITPLGDO");
        QString text;
        for (int i = 0; i < MainActionCount; ++i)
            text += Action(TMainAction(i))->isEnabled() ? letters[i] : QLatin1Char('-');
        return text;
    }
    // What the caption shows, blanks simplified.
    QString CaptionPlain()
    {
        return Find<TnHtmlLabel>(QStringLiteral("LabelScreenCaption"))->PlainText().simplified();
    }
    // The status panel's lines as shown.
    QStringList JobInfoLines()
    {
        QStringList lines;
        for (const QString& line :
             Find<TnHtmlLabel>(QStringLiteral("TextJobInfo"))->PlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) lines << line.trimmed();
        return lines;
    }

    // Saves the host window's picture (or AWidget's: a dialog's content) as
    // <build>/screenshots/<test>_<AStep>.png.
    void Screenshot(const QString& AStep, QWidget* AWidget = nullptr)
    {
        Settle(20);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(dir);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
                             QString::fromLatin1(info->name()) + QLatin1Char('_') + AStep +
                             QStringLiteral(".png");
        QWidget* widget = AWidget ? AWidget : FHost.get();
        EXPECT_TRUE(widget->grab().save(dir + QLatin1Char('/') + name)) << name.toStdString();
    }

    ScriptedPresenter Script;
    PlainMessageRecorder PlainMessages;
    QStringList Trace;
    // Runs inside every stand-in screen's Prepare.
    std::function<void(TStubScreen&)> OnStubPrepare;
    QString FirstParam;

private:
    std::unique_ptr<QTemporaryDir> FDocuments;
    QByteArray FOldDocuments;
    std::map<TNextForm, TScreenFactory> FSavedFactories;
    TPanelFactory FSavedPanel;
    std::unique_ptr<TFormAppVemitra> FHost;
};
