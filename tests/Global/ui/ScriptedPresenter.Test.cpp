// The scripted presenter itself: a test that uses it must fail when the code asks something
// unexpected, asks in another order, leaves an expectation unanswered or a dialog open.
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The failure messages that AAction reports, in order, kept away from the running test.
std::vector<std::string> FailuresOf(const std::function<void()>& AAction)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Only failures raised on this thread while the reporter exists go into results; the inner
        // scope ends the interception before the messages are read, so later failures count
        // against the running test again.
        AAction();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) {
        // ADD_FAILURE puts "Failed" and a line break before the message.
        std::string message = results.GetTestPartResult(i).message();
        const std::string prefix = "Failed\n";
        // The prefix is removed only when the message starts with it; other messages are kept
        // whole.
        if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
        messages.push_back(message);
    }
    return messages;
}

TEST(ScriptedPresenter, FailsOnAnUnexpectedDialog)
{
    // EXPECT_NONFATAL_FAILURE passes only if the block raises exactly one nonfatal failure
    // containing the text. The unexpected dialog is answered as not confirmed, and the transcript
    // records the answer as "unexpected".
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            TnDlg dlg;
            EXPECT_FALSE(dlg.MsgOK(QStringLiteral("Surprise|Boo")).Show());
            EXPECT_EQ(script.Transcript().constFirst(), QStringLiteral("Dialog Surprise|Boo -> unexpected"));
        },
        "unexpected Dialog \"Surprise|Boo\"");
    // Another question than the next expected one fails, and so does the expectation left over.
    const auto failures = FailuresOf([] {
        // Two failures come from two moments: the mismatch when the dialog is shown, and the
        // unanswered expectation when the script is destroyed at the end of the lambda.
        ScriptedPresenter script;
        script.Expect(QStringLiteral("Question|A?")).Click(mrYes);
        TnDlg dlg;
        EXPECT_FALSE(dlg.MsgYesNo(QStringLiteral("Question|B?")).Show());
    });
    ASSERT_EQ(failures.size(), 2u);
    // The mismatch message names both the question asked and the expectation still waiting.
    EXPECT_EQ(failures[0], "unexpected Dialog \"Question|B?\"; expected Dialog \"Question|A?\"");
    EXPECT_EQ(failures[1], "expected but never asked: Dialog \"Question|A?\"");
}

TEST(ScriptedPresenter, PatternMatchesTheWholeText)
{
    ScriptedPresenter script;
    // The pattern must match the whole dialog text, not just a part of it.
    script.ExpectMatch(QRegularExpression(QStringLiteral("Saved\\|File \\d+\\.txt"))).Click(mrOk);
    TnDlg dlg;
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Saved|File 20240131.txt")).Show());
    // The transcript shows the scripted answer as the numeric modal result of the clicked button.
    EXPECT_EQ(script.Transcript().constFirst(), QStringLiteral("Dialog Saved|File 20240131.txt -> 1"));
    // A text that only contains a match is another question.
    const auto failures = FailuresOf([] {
        ScriptedPresenter inner;
        inner.ExpectMatch(QRegularExpression(QStringLiteral("Saved\\|File \\d+\\.txt"))).Click(mrOk);
        TnDlg other;
        // The trailing words mean the pattern does not cover the whole text, so this is reported
        // as unexpected and the expectation is left over.
        other.MsgOK(QStringLiteral("Saved|File 1.txt and more")).Show();
    });
    ASSERT_EQ(failures.size(), 2u);
    // Only the first message is checked here; the second is the leftover expectation.
    EXPECT_EQ(failures[0], "unexpected Dialog \"Saved|File 1.txt and more\"; expected Dialog "
                           "\"Saved\\|File \\d+\\.txt\"");
}

TEST(ScriptedPresenter, FailsOnUnansweredExpectationsAndQuestionsOfAnotherKind)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            script.ExpectFileOpen(QStringLiteral("Open layout"), QStringLiteral("/a.Tessora"));
        },
        "expected but never asked: FileOpen \"Open layout\"");
    // Exactly one failure is expected here. The save question is reported as unexpected but does
    // not use up the open expectation, so the FileOpen asked next still matches it and nothing is
    // left over.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            script.ExpectFileOpen(QStringLiteral("Open layout"), QStringLiteral("/a.Tessora"));
            TnDlg dlg;
            dlg.FileSaveAs(QStringLiteral("Open layout"), QStringLiteral("/a.Tessora"), QString());
            dlg.FileOpen(QStringLiteral("Open layout"), QStringLiteral("/a.Tessora"), QString());
        },
        "unexpected FileSave \"Open layout\"");
}

TEST(ScriptedPresenter, FailsWhenTheAnswerLeavesTheDialogOpen)
{
    // AllowClose refusing the close keeps the dialog open after the scripted click. ShowMr then
    // gives mrNone, and the presenter reports the dialog as still open, naming the click's modal
    // result.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPresenter script;
            script.Expect(QStringLiteral("Busy")).Click(mrClose);
            TnDlg dlg;
            EXPECT_EQ(
                dlg.MsgClose(QStringLiteral("Busy")).AllowClose([](TnDlgEx&) { return false; }).ShowMr(),
                mrNone);
        },
        "still open after its answer (click 8)");
    // An OK message has no button with the cancel result, so the click fails first, and the dialog
    // then stays open as a second failure.
    const auto failures = FailuresOf([] {
        ScriptedPresenter script;
        script.Expect(QStringLiteral("Info")).Click(mrCancel);
        TnDlg dlg;
        dlg.MsgOK(QStringLiteral("Info")).Show();
    });
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], "dialog \"Info\" has no button with modal result 2");
    EXPECT_EQ(failures[1], "dialog \"Info\" is still open after its answer (click 2)");
}

TEST(ScriptedPresenter, RecordsProgramStartsAndDocumentsInTheTranscript)
{
    ScriptedPresenter script;
    script.ExpectStartProgram(QStringLiteral("/usr/bin/editor"), false);
    script.ExpectOpenDocument(QStringLiteral("/jobs/A/VemitraA.pdf"));
    // The script answers the start with false. The argument containing a blank is kept as one
    // argument and shown in brackets in the transcript.
    EXPECT_FALSE(DlgPresenter().StartProgram(QStringLiteral("/usr/bin/editor"),
                                             {QStringLiteral("/jobs/A/photo 1.jpg")}));
    // The document expectation was given no answer, and here it reports true.
    EXPECT_TRUE(DlgPresenter().OpenDocument(QStringLiteral("/jobs/A/VemitraA.pdf")));
    EXPECT_EQ(script.Transcript(),
              (QStringList{QStringLiteral("StartProgram /usr/bin/editor [/jobs/A/photo 1.jpg] -> false"),
                           QStringLiteral("OpenDocument /jobs/A/VemitraA.pdf -> true")}));
    // ProgramArguments holds one argument list for each program start.
    ASSERT_EQ(script.ProgramArguments().size(), 1u);
    EXPECT_EQ(script.ProgramArguments()[0], QStringList{QStringLiteral("/jobs/A/photo 1.jpg")});
}

} // namespace
