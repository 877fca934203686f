// The presenter seam: installing and restoring presenters, the window presenter's filters and
// program starts.
#include "ScriptedPresenter.h"
#include "ToolObj.nDlgPresenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Each ScriptedPresenter installs itself when constructed and puts back whatever it replaced when
// destroyed, so nested scopes stack and unwind. SetDlgPresenter returns the presenter it replaced,
// and passing null brings back the window presenter.
TEST(DlgPresenter, InstallingReturnsThePreviousAndNullRestoresTheWindowPresenter)
{
    // With nothing installed, the window presenter is the one in use.
    TnDlgPresenter* window = &DlgPresenter();
    EXPECT_NE(dynamic_cast<TnDlgWindowPresenter*>(window), nullptr);
    {
        ScriptedPresenter outer;
        EXPECT_EQ(&DlgPresenter(), &outer);
        {
            ScriptedPresenter inner;
            EXPECT_EQ(&DlgPresenter(), &inner);
        }
        EXPECT_EQ(&DlgPresenter(), &outer);
        // Null drops the scripted presenter while it is still alive, so the window presenter
        // answers until something else is installed.
        EXPECT_EQ(SetDlgPresenter(nullptr), &outer);
        EXPECT_EQ(&DlgPresenter(), window);
        // Reinstalling outer means its destructor runs at the end of the scope, restores what it
        // replaced, and leaves the window presenter in place.
        EXPECT_EQ(SetDlgPresenter(&outer), window);
    }
    EXPECT_EQ(&DlgPresenter(), window);
}

TEST(DlgPresenter, FiltersBecomeQtNameFilters)
{
    // Each case pairs a "label|patterns" filter string with the Qt name filters expected from it.
    struct TCase
    {
        QString Filter;
        QStringList Expected;
    } cases[] = {
        {"", {}},
        {"Layout file|*.Tessora", {"Layout file (*.Tessora)"}},
        {"Pictures|*.jpg;*.png|All files|*.*", {"Pictures (*.jpg *.png)", "All files (*.*)"}},
        {"Text (*.txt)|*.txt", {"Text (*.txt)"}},
    };
    // Semicolons between patterns become spaces, so "Pictures|*.jpg;*.png" yields "Pictures (*.jpg
    // *.png)". A label that already shows its pattern is not given a second one, and an empty
    // filter yields an empty list.
    for (const TCase& c : cases)
        EXPECT_EQ(TnDlgWindowPresenter::NameFilters(c.Filter), c.Expected) << c.Filter.toStdString();
}

TEST(DlgPresenter, StartProgramPassesEachArgumentWhole)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    // With sh -c, the word "sh" becomes $0, the photo path becomes $1 and the output name becomes
    // $2. A count of 2 therefore proves the path with spaces arrived as one argument.
    TnDlgWindowPresenter presenter;
    // The script writes its first argument and the number of arguments it got.
    ASSERT_TRUE(presenter.StartProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("printf '%s|%s' \"$1\" \"$#\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\""),
         QStringLiteral("sh"), QStringLiteral("/job folder/photo 1.jpg"), out}));
    // StartProgram does not wait for the program, so the test polls for up to ten seconds. The
    // script writes to a .tmp file and then moves it, so the file appears only once it is
    // complete.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(out) && waited.elapsed() < 10000)
        QThread::msleep(20);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("/job folder/photo 1.jpg|2"));
    // A program that does not exist makes StartProgram return false.
    EXPECT_FALSE(presenter.StartProgram(dir.filePath(QStringLiteral("no such program")), {}));
}

} // namespace
