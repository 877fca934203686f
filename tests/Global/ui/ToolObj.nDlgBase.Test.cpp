// The dialog helper's choosers: file and folder choices through the presenter, and the colour
// picker with its hex field, swatches and colour panel.
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(DlgChoosers, FileOpenReportsTheChosenFileOrKeepsTheGivenName)
{
    ScriptedPresenter script;
    TnDlg dlg;
    // An empty scripted answer stands for cancel. FileOpen then returns false and ResultStr keeps
    // the given name, without the folder joined to it.
    script.ExpectFileOpen(QStringLiteral("Open CSV"), QString());
    EXPECT_FALSE(dlg.FileOpen(QStringLiteral("Open CSV"), QStringLiteral("Metadata.csv"),
                              QStringLiteral("/jobs/A/"), QStringLiteral("CSV file|*.csv;*.txt|All|*.*"),
                              QStringLiteral(".csv")));
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Metadata.csv"));

    script.ExpectFileOpen(QStringLiteral("Open CSV"), QStringLiteral("/jobs/B/Other.csv"));
    // The three-argument overload takes a full path, and an accepted answer replaces ResultStr
    // whole.
    EXPECT_TRUE(dlg.FileOpen(QStringLiteral("Open CSV"), QStringLiteral("/jobs/A/Metadata.csv"),
                             QStringLiteral("CSV file|*.csv")));
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("/jobs/B/Other.csv"));

    script.ExpectFileSave(QStringLiteral("Save layout"), QString());
    EXPECT_FALSE(dlg.FileSaveAs(QStringLiteral("Save layout"), QStringLiteral("/jobs/A/Card.Tessora"),
                                QStringLiteral("Layout file|*.Tessora"), QStringLiteral(".Tessora")));
    // On cancel, FileSaveAs leaves only the name part of the given path in ResultStr.
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Card.Tessora"));

    // Every call, cancelled or not, records one request, so there are three entries, in call
    // order.
    ASSERT_EQ(script.FileChoices().size(), 3u);
    const TnFileChoice& open = script.FileChoices()[0];
    EXPECT_EQ(open.FileName, QStringLiteral("Metadata.csv"));
    EXPECT_EQ(open.InitialDir, QStringLiteral("/jobs/A/"));
    EXPECT_EQ(open.Filter, QStringLiteral("CSV file|*.csv;*.txt|All|*.*"));
    EXPECT_EQ(open.DefaultExt, QStringLiteral(".csv"));
    // The overload with a path splits it into folder and name.
    EXPECT_EQ(script.FileChoices()[1].FileName, QStringLiteral("Metadata.csv"));
    EXPECT_EQ(script.FileChoices()[1].InitialDir, QStringLiteral("/jobs/A/"));
    EXPECT_EQ(script.FileChoices()[2].FileName, QStringLiteral("Card.Tessora"));
    EXPECT_EQ(script.FileChoices()[2].InitialDir, QStringLiteral("/jobs/A/"));
}

TEST(DlgChoosers, DirSelectKeepsTheCurrentFolderOnCancelAndWritesIntoAnEdit)
{
    ScriptedPresenter script;
    TnDlg dlg;
    script.ExpectFolder(QStringLiteral("Job folder"), QString());
    EXPECT_FALSE(dlg.DirSelect(QStringLiteral("Job folder"), QString(), QStringLiteral("/jobs/A")));
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("/jobs/A"));

    // With an edit, the edit's text is the starting folder, as the InitialDir checked at the end
    // shows.
    QLineEdit edit(QStringLiteral("/jobs/A"));
    script.ExpectFolder(QStringLiteral("Job folder"), QString());
    EXPECT_FALSE(dlg.DirSelect(QStringLiteral("Job folder"), QString(), &edit, false));
    // A cancelled choice leaves the edit's text unchanged.
    EXPECT_EQ(edit.text(), QStringLiteral("/jobs/A"));
    script.ExpectFolder(QStringLiteral("Job folder"), QStringLiteral("/jobs/B with blank"));
    EXPECT_TRUE(dlg.DirSelect(QStringLiteral("Job folder"), QString(), &edit, false));
    // The chosen folder is written into the edit as given, blank included.
    EXPECT_EQ(edit.text(), QStringLiteral("/jobs/B with blank"));
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("/jobs/B with blank"));
    // Index 1 is the first call made with the edit, the second folder request in total.
    EXPECT_EQ(script.FileChoices()[1].InitialDir, QStringLiteral("/jobs/A"));
}

// The real system choosers, driven once they are up.
TEST(DlgChoosers, RealFileChooserStartsWhereToldAndReturnsTheChosenFile)
{
    // The chooser needs an existing file so that it can select one in the second round.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Card.Tessora"));
    QFile(file).open(QIODevice::WriteOnly);
    TnDlg dlg;
    // The timers below are owned by context, so a lambda that has not yet fired is dropped when
    // the test ends.
    QObject context;
    bool checked = false;
    // FileOpen blocks in the chooser's modal loop, so a zero-delay timer runs once the chooser is
    // up and finds it as the active modal widget.
    QTimer::singleShot(0, &context, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda only leaves the lambda, so checked is what shows that these
        // checks ran.
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Open layout"));
        EXPECT_EQ(QDir(chooser->directory()), QDir(dir.path()));
        // The "label|pattern" filter reaches Qt as "label (pattern)".
        EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("Layout file (*.Tessora)")});
        checked = true;
        chooser->reject();
    });
    EXPECT_FALSE(dlg.FileOpen(QStringLiteral("Open layout"), QStringLiteral("Card.Tessora"), dir.path(),
                              QStringLiteral("Layout file|*.Tessora"), QStringLiteral(".Tessora")));
    EXPECT_TRUE(checked);
    // On reject, ResultStr keeps the name that was passed in, as with the scripted presenter.
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Card.Tessora"));

    QTimer::singleShot(0, &context, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(file);
        static_cast<QDialog*>(chooser)->accept(); // public in QDialog
    });
    EXPECT_TRUE(dlg.FileOpen(QStringLiteral("Open layout"), file, QStringLiteral("Layout file|*.Tessora")));
    // The paths are compared as QFileInfo rather than as strings, so the chooser may spell the
    // temporary path differently.
    EXPECT_EQ(QFileInfo(dlg.ResultStr), QFileInfo(file));

    QTimer::singleShot(0, &context, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        // DirSelect opens the chooser in Directory mode with the ReadOnly option set.
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(chooser->testOption(QFileDialog::ReadOnly));
        chooser->reject();
    });
    EXPECT_FALSE(dlg.DirSelect(QStringLiteral("Folder"), QString(), dir.path(), false));
    // On cancel, ResultStr falls back to the current folder that was passed in.
    EXPECT_EQ(dlg.ResultStr, dir.path());
}

// --- Colour picker

TEST(DlgColor, HexFieldRules)
{
    // Each case pairs field text with the colour that HexTextToColor must return, as 0xAARRGGBB.
    struct TCase
    {
        QString Text;
        quint32 Color;
    } cases[] = {
        {"#FF112233", 0xFF112233},
        {"#80ff00aa", 0x80FF00AA},
        {"FF0000", 0x00FF0000}, // no alpha given: fully transparent
        {"  #12-34 zz 56 ", 0x00123456},
        {"", 0x00000000},
        {"#", 0x00000000},
        {"123456789ABCDEF0", 0x9ABCDEF0},    // the low 32 bits of a 64-bit number
        {"1123456789ABCDEF0", 0xFFFFFFFF},   // more than 64 bits
        {"00000000000000000FF", 0x000000FF}, // leading zeros do not count
    };
    // The rules shown by the cases are these. Characters that are not hex digits are skipped, so "
    // #12-34 zz 56 " reads as 123456. The digits add up to a 64-bit number and the low 32 bits are
    // kept. More than 64 significant bits gives 0xFFFFFFFF. Text with no digits gives 0.
    for (const TCase& c : cases)
        EXPECT_EQ(TnDlgColor::HexTextToColor(c.Text), c.Color) << c.Text.toStdString();
    // The output is '#' followed by eight upper-case digits, padded with zeros.
    EXPECT_EQ(TnDlgColor::ColorToHexText(0x0A0B0C0D), QStringLiteral("#0A0B0C0D"));
}

TEST(DlgColor, PickerThroughTheRealWindow)
{
    TnDlg dlg;
    QObject context;
    // dlg is captured by reference, so ResultColor can be read while the window is still open and
    // shows each live change.
    QTimer::singleShot(0, &context, [&dlg] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), QSize(560, 360));
        auto* hex = window->findChild<QLineEdit*>(QStringLiteral("ColorText"));
        ASSERT_NE(hex, nullptr);
        // The starting colour is the first argument of InputColor, shown in the field's own form.
        EXPECT_EQ(hex->text(), QStringLiteral("#FF112233"));

        // Finishing the edit reads the text and writes it back in its own form.
        hex->setText(QStringLiteral("#80ff0000"));
        // Emitting editingFinished runs the field's handler directly, with no change of focus.
        Q_EMIT hex->editingFinished();
        EXPECT_EQ(dlg.ResultColor(), 0x80FF0000u);
        EXPECT_EQ(hex->text(), QStringLiteral("#80FF0000"));
        hex->setText(QStringLiteral("00FF00"));
        Q_EMIT hex->editingFinished();
        // Six digits leave alpha at 0, so green is stored as 0x0000FF00 and not as opaque green.
        EXPECT_EQ(dlg.ResultColor(), 0x0000FF00u);
        EXPECT_EQ(hex->text(), QStringLiteral("#0000FF00"));

        // 40 swatches in table order; the last one is opaque white.
        QWidget* presets = window->findChild<QWidget*>(QStringLiteral("ColorSelectLayout"));
        ASSERT_NE(presets, nullptr);
        // The test relies on findChildren returning the swatches in preset order: index 1 must be
        // 0xFF003399.
        const auto swatches = presets->findChildren<QPushButton*>();
        ASSERT_EQ(swatches.size(), 40);
        swatches[1]->click();
        EXPECT_EQ(dlg.ResultColor(), 0xFF003399u);
        EXPECT_EQ(hex->text(), QStringLiteral("#FF003399"));
        // The last swatch matches PresetColors().back(), which is checked after the window closes.
        swatches.constLast()->click();
        EXPECT_EQ(dlg.ResultColor(), 0xFFFFFFFFu);

        // The panel is square and picks by mouse: the bottom of the brightness area is black.
        auto* panel = window->findChild<TnColorPanel*>(QStringLiteral("ColorPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->width(), panel->height());
        // SaturationArea gives the picking rectangle inside the panel, and its bottom-left corner
        // is the lowest brightness.
        const QPoint bottomLeft = panel->SaturationArea().bottomLeft();
        QMouseEvent press(QEvent::MouseButtonPress, bottomLeft, panel->mapToGlobal(bottomLeft),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the press synchronously, so the new colour can be checked on the next
        // line.
        QApplication::sendEvent(panel, &press);
        EXPECT_EQ(dlg.ResultColor(), 0xFF000000u);
        EXPECT_EQ(hex->text(), QStringLiteral("#FF000000"));
        auto* box = window->findChild<TnColorBox*>(QStringLiteral("ColorBox"));
        ASSERT_NE(box, nullptr);
        // The colour box follows the panel's pick as well as the hex field.
        EXPECT_EQ(box->Color(), 0xFF000000u);

        hex->setText(QStringLiteral("#4033CC99"));
        Q_EMIT hex->editingFinished();
        // A hex edit is passed on to the panel and the box, alpha 0x40 included.
        EXPECT_EQ(panel->Color(), 0x4033CC99u);
        EXPECT_EQ(box->Color(), 0x4033CC99u);
        // Clicking OK closes the window, which makes Show return true.
        window->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    });
    // Msg, InputColor and ButtonOKCancel build the window, and Show then runs it modally; the
    // timer lambda above runs inside that loop.
    EXPECT_TRUE(dlg.Msg(QStringLiteral("Fill colour"))
                    .InputColor(0xFF112233, QString(), QStringLiteral("Presets"))
                    .ButtonOKCancel()
                    .Show());
    EXPECT_EQ(dlg.ResultColor(), 0x4033CC99u);
    EXPECT_EQ(TnDlgColor::PresetColors().back(), 0xFFFFFFFFu);
    // The preset table starts with opaque black and ends with opaque white.
    EXPECT_EQ(TnDlgColor::PresetColors().front(), 0xFF000000u);
}

TEST(DlgColor, CaptionsOfThePicker)
{
    TnDlg dlg;
    // With no captions given, InputColor labels the hex field and the presets with its default
    // texts.
    dlg.Msg(QStringLiteral("Colour")).InputColor(0xFF000000);
    QStringList texts;
    // The labels are gathered from LayoutMain, so the check covers whatever InputColor put there.
    for (const QLabel* label : dlg.LayoutMain()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hex color with opacity")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Color presets")));
    // A second Msg and InputColor on the same dlg shows the captions that are passed in.
    dlg.Msg(QStringLiteral("Colour"))
        .InputColor(0xFF000000, QStringLiteral("Hex"), QStringLiteral("Presets"));
    texts.clear();
    for (const QLabel* label : dlg.LayoutMain()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hex")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Presets")));
    // The setter shows the colour without running the field's handler.
    dlg.SetResultColor(0x11223344);
    // The field shows the colour in the same '#' plus eight-digit form that ColorToHexText
    // produces.
    EXPECT_EQ(dlg.ColorText()->text(), QStringLiteral("#11223344"));
}

} // namespace
