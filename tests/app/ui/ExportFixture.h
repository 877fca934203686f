#pragma once
// The export screens in the real main window on the offscreen platform: a job folder "Cards" of the
// working folder made by the export's test job (templates, participant table, photos), opened
// through the job list, and the service export against the photo-service stand-in.

#include "../ExportJobFixture.h"
#include "ScreenFixture.h"

#include "CodeReader.h"
#include "ExternalTools.h"
#include "Form.ExportGp.h"
#include "Obj.SampleLayout.h"
#include "Rules.Export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

class ExportScreenTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The shell's fixture puts a stand-in in the place of the export screen.
        const TScreenFactory exportForm = TScreenFactories::Get(TNextForm::ExportGp);
        ScreenTest::SetUp();
        TScreenFactories::Set(TNextForm::ExportGp, exportForm);
        Made = std::make_unique<TExportJob>(WorkingFolder() + QStringLiteral("/Cards"));
    }

    // The sample card (photo, names, QR code of the access code, Code 128 of the barcode) as a
    // template of the job; its absolute file name.
    QString AddSampleCard(const QString& AName, const QString& AFormat = QStringLiteral(".jpg"),
                          const QString& AImageType = QStringLiteral("individual"))
    {
        TDocTree doc;
        TSampleLayout::Build(doc);
        const QString file = Made->Path(AName);
        EXPECT_TRUE(doc.SaveToFile(file));
        TTmpItem& item = *Made->Job.TmpList()[Made->Job.TmpList().AddTemplate(AName, true)];
        item.OutputFormat = AFormat;
        item.OutputImageType = AImageType;
        item.OutputAlbumName = QStringLiteral("Album of ") + AName;
        return file;
    }

    // Writes the made job (job data lines ADataLines added) and opens it through the job list.
    void OpenJob(const QStringList& ADataLines = {})
    {
        for (const QString& line : ADataLines)
            Made->Job.JobData().Add(line);
        ASSERT_TRUE(Made->Job.SaveToFile());
        ASSERT_TRUE(Made->Job.SaveCsvFile());
        StartWithJob(QFileInfo(Made->Folder).fileName());
    }

    // Opens the local (AService false) or the service export.
    void EnterExport(bool AService)
    {
        Click(AService ? QStringLiteral("ButtonExportApi") : QStringLiteral("ButtonExportLocal"));
        ASSERT_NE(ExportScreen(), nullptr);
        ASSERT_EQ(ExportScreen()->ExportModeGp(), AService);
    }

    TFormExportGp* ExportScreen() { return dynamic_cast<TFormExportGp*>(Main().Screen(TNextForm::ExportGp)); }

    // The start question of ACount combinations, answered with Yes; the dialogs that the run
    // asks next are expected after it.
    void ExpectStart(bool AService, int ACount)
    {
        Script.Expect(TExportRules::StartConfirmation(AService, ACount, Job().FolderExport())).Click(mrYes);
    }
    // "Start export...": the whole run happens inside the click.
    void ClickStart() { Click(QStringLiteral("ButtonStart")); }
    // Both, for a script that expects nothing yet: the dialogs the run asks after the start
    // question are expected between ExpectStart and ClickStart.
    void StartExport(bool AService, int ACount)
    {
        ExpectStart(AService, ACount);
        ClickStart();
    }

    QString ExportFolder() const { return JobFolder() + QStringLiteral("/Export"); }
    QString PdfFile() const
    {
        return JobFolder() + QStringLiteral("/Vemitra") + QFileInfo(JobFolder()).fileName() +
               QStringLiteral(".pdf");
    }
    QString Label(const QString& AName) { return Find<QLabel>(AName)->text(); }
    int BarValue(const QString& AName) { return Find<QProgressBar>(AName)->value(); }
    QCheckBox* Check(const QString& AName) { return Find<QCheckBox>(AName); }

    // The files of the Export folder with their bytes.
    QMap<QString, QByteArray> ExportBytes() const
    {
        QMap<QString, QByteArray> bytes;
        for (const QString& name : Made->ExportFiles())
            bytes[name] = readAll(ExportFolder() + QLatin1Char('/') + name);
        return bytes;
    }
    // The file names (without folder) of Made's walk, in cursor order.
    QStringList WalkFiles()
    {
        QStringList names;
        for (const QString& file : Made->WalkNames())
            names << QFileInfo(file).fileName();
        return names;
    }

    // What every way out of a run leaves: idle, closing allowed, the side menu on, the client's
    // handlers detached, the options back and the run's parts gone, every dialog answered.
    void ExpectIdle()
    {
        ASSERT_NE(ExportScreen(), nullptr);
        EXPECT_EQ(ExportScreen()->Processing(), 0);
        EXPECT_TRUE(Main().AllowClose());
        EXPECT_FALSE(gGPApi->OnProgress);
        EXPECT_FALSE(gGPApi->OnMessage);
        EXPECT_TRUE(Visible(QStringLiteral("LayoutOptions")));
        EXPECT_FALSE(Visible(QStringLiteral("LayoutStop")));
        EXPECT_FALSE(Visible(QStringLiteral("LayoutPreview")));
        EXPECT_FALSE(Enabled(QStringLiteral("ButtonStopPrepare")));
        EXPECT_FALSE(Enabled(QStringLiteral("ButtonStopUpload")));
        EXPECT_FALSE(ExportScreen()->findChild<QTimer*>(QStringLiteral("TimerBlink"))->isActive());
        EXPECT_FALSE(Find<QLabel>(QStringLiteral("LabelStart"))->font().bold());
        EXPECT_EQ(Visible(QStringLiteral("LayoutConnect")), ExportScreen()->ExportModeGp());
        EXPECT_TRUE(Menu().startsWith(QStringLiteral("JITPLG"))) << Menu().toStdString();
        EXPECT_EQ(Script.Pending(), 0);
    }

    // The user comment of a picture file as exiftool reads it.
    static QString UserComment(const QString& AFile)
    {
        return RunTool(QStringLiteral("exiftool"),
                       {QStringLiteral("-s3"), QStringLiteral("-UserComment"), AFile});
    }

    std::unique_ptr<TExportJob> Made;
};
