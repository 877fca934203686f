// The settings dialog behind "Application settings...".
#include "ShellFixture.h"

#include "Form.Options.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

class OptionsTest : public ShellTest
{
protected:
    // Looks up the child of type T named AName inside the dialog's embedded control. If there is
    // no control or no such child, it records a failure that carries the name and returns null.
    template <typename T> static T* In(TnDlgEx& ADlg, const char* AName)
    {
        T* widget = ADlg.EmbedControl() ? ADlg.EmbedControl()->findChild<T*>(QLatin1String(AName)) : nullptr;
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    // Gathers the text of every label in the embedded control, in findChildren order, so tests can
    // search the dialog's wording without knowing object names.
    static QStringList Labels(TnDlgEx& ADlg)
    {
        QStringList texts;
        for (QLabel* label : ADlg.EmbedControl()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }
};

TEST_F(OptionsTest, ShowsTheStoredSettingsAndOKStoresAndWritesThem)
{
    // The stored quality is not a number, so the spin box is expected to show 80. The editor path
    // must come back unchanged through OK.
    Write(OptionsFile(), "[Default]\r\nExportJpgQuality=abc\r\nPhotoEditor=/opt/editor\r\n");
    Start();
    const QString other = Documents() + QStringLiteral("/Other");
    // Creates a job in a sibling of the working folder, so choosing that folder later leaves
    // exactly one job in the grid.
    MakeJob(QStringLiteral("../Other/Other Job"));
    Script.Expect(QStringLiteral("Application settings"))
        .Do([&](TnDlgEx& ADlg) {
            const QStringList labels = Labels(ADlg);
            EXPECT_TRUE(labels.contains(QStringLiteral("Vemitra working folder")))
                << labels.join('|').toStdString();
            EXPECT_TRUE(labels.contains(
                QStringLiteral("Each Vemitra job will be stored in a subfolder of the working folder.")));
            EXPECT_FALSE(labels.join(QLatin1Char('|')).contains(QLatin1String("Lodix")));
            auto* quality = In<QSpinBox>(ADlg, "SpinBoxQuality");
            EXPECT_EQ(quality->value(), 80);
            EXPECT_EQ(quality->minimum(), 10);
            EXPECT_EQ(quality->maximum(), 100);
            // QSpinBox clamps values to its 10..100 range: 5 becomes 10 and 150 becomes 100.
            quality->setValue(5);
            EXPECT_EQ(quality->value(), 10);
            quality->setValue(150);
            EXPECT_EQ(quality->value(), 100);
            EXPECT_EQ(In<QLabel>(ADlg, "LabelFolderMain")->text(), QDir::toNativeSeparators(WorkingFolder()));
            EXPECT_EQ(In<QLabel>(ADlg, "LabelPhotoEditor")->text(), QStringLiteral("/opt/editor"));
            // Only one settings dialog at a time.
            TFormOptions second;
            EXPECT_FALSE(second.ShowDialog());
            // Restores 80 so that after OK the file is expected to hold ExportJpgQuality=80.
            In<QSpinBox>(ADlg, "SpinBoxQuality")->setValue(80);
            // The folder chooser is answered with the Other folder by the ExpectFolder queued
            // below, before the dialog closes with OK.
            In<QPushButton>(ADlg, "ButtonFolderMainSelect")->click();
            Screenshot(QStringLiteral("dialog"), ADlg.LayoutMain());
        })
        .Click(mrOk);
    // Scripted answers are queued before the click on ButtonOptions that opens the dialog; they
    // are used in the order the dialogs appear.
    Script.ExpectFolder(QStringLiteral("Select main working folder"), QDir::toNativeSeparators(other));
    Click(QStringLiteral("ButtonOptions"));

    // OK updates both the option store and the file on disk. PhotoEditor, which no control
    // changed, stays in the file.
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptExportJpgQuality), QStringLiteral("80"));
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptFolderMain), QDir::toNativeSeparators(other));
    const QByteArray file = readAll(OptionsFile());
    EXPECT_TRUE(file.contains("ExportJpgQuality=80\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains(
        QByteArray(QByteArray("FolderMain=") + QDir::toNativeSeparators(other).toUtf8() + "\r\n")));
    EXPECT_TRUE(file.contains("PhotoEditor=/opt/editor\r\n"));
    // The job list shows the new working folder's jobs.
    auto* grid = Find<QTableWidget>(QStringLiteral("GridJobs"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Other Job"));
}

TEST_F(OptionsTest, CancelKeepsStoreAndFileAndACancelledChooserKeepsTheShownValues)
{
    Start();
    Script.Expect(QStringLiteral("Application settings"))
        .Do([&](TnDlgEx& ADlg) {
            In<QPushButton>(ADlg, "ButtonFolderMainSelect")->click();
            EXPECT_EQ(In<QLabel>(ADlg, "LabelFolderMain")->text(), QDir::toNativeSeparators(WorkingFolder()));
            In<QPushButton>(ADlg, "ButtonPhotoEditorSelect")->click();
            EXPECT_EQ(In<QLabel>(ADlg, "LabelPhotoEditor")->text(), QStringLiteral("/usr/bin/gimp"));
            In<QSpinBox>(ADlg, "SpinBoxQuality")->setValue(42);
        })
        .Click(mrCancel);
    // An empty folder answer makes the chooser count as cancelled, so the label keeps the working
    // folder.
    Script.ExpectFolder(QStringLiteral("Select main working folder"), QString());
    Script.ExpectFileOpen(QStringLiteral("Select external photo editor (e.g. PhotoEditor.exe)"),
                          QStringLiteral("/usr/bin/gimp"));
    // The dialog is opened through the main action instead of the button. Pending at zero shows
    // that the dialog and both choosers each used their scripted answer.
    Action(TMainAction::ActionOptions)->trigger();
    EXPECT_EQ(Script.Pending(), 0);
    // Any file may be the editor here.
    ASSERT_FALSE(Script.FileChoices().empty());
#ifndef Q_OS_WIN
    EXPECT_EQ(Script.FileChoices().back().Filter, QStringLiteral("All files|*"));
#endif
    // Cancel leaves the store at its defaults: 80 for quality, no editor, even though the spin box
    // was set to 42 and an editor was chosen.
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptExportJpgQuality), QStringLiteral("80"));
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptPhotoEditor), QString());
    // No options file was written beforehand, so Cancel must not create one.
    EXPECT_FALSE(QFileInfo::exists(OptionsFile()));
}
