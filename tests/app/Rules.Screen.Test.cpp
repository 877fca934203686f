// The main window's rules without a window: the side-menu table, the leave/enter table and the
// caption with the job's name.
#include "Rules.Screen.h"

#include <gtest/gtest.h>

namespace {

// The enabled actions as a text, one letter per action in menu order: J(ob) I(mport) T(emplate)
// P(review) L(ocal export) G(otPhoto export) D(esigner) O(ptions), "-" for a disabled one.
QString Menu(const std::array<bool, MainActionCount>& AEnabled)
{
    const QString letters = QStringLiteral("JITPLGDO");
    QString text;
    for (int i = 0; i < MainActionCount; ++i)
        text += AEnabled[size_t(i)] ? letters[i] : QLatin1Char('-');
    return text;
}

} // namespace

TEST(ScreenRules, SideMenuFollowsTheJobsState)
{
    struct TCase
    {
        const char* State;
        TMenuInput Input;
        const char* Expected;
    };
    auto input = [](bool AHasJob, bool AAllowClose, bool ALoaded, bool AReady) {
        TMenuInput in;
        in.HasJob = AHasJob;
        in.AllowClose = AAllowClose;
        in.Loaded = ALoaded;
        in.Ready = AReady;
        return in;
    };
    const TCase cases[] = {
        {"no job object", input(false, true, false, false), "--------"},
        {"not loaded", input(true, true, false, false), "J-----DO"},
        {"loaded, templates but no rows", input(true, true, true, false), "JIT---DO"},
        {"ready", input(true, true, true, true), "JITPLGDO"},
        {"guard held", input(true, false, true, true), "--------"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Menu(MenuEnabled(c.Input)), QLatin1String(c.Expected)) << c.State;
}

TEST(ScreenRules, AScreenTheProgramLacksKeepsItsActionDisabled)
{
    TMenuInput in;
    in.HasJob = in.Loaded = in.Ready = true;
    in.HasScreen = [](TNextForm AScreen) {
        return AScreen == TNextForm::Job || AScreen == TNextForm::Template;
    };
    EXPECT_EQ(Menu(MenuEnabled(in)), QStringLiteral("J-T---DO"));
    // Both exports are one form: the local export follows the service export.
    in.HasScreen = [](TNextForm AScreen) { return AScreen != TNextForm::ExportGp; };
    EXPECT_EQ(Menu(MenuEnabled(in)), QStringLiteral("JITP--DO"));
}

TEST(ScreenRules, ActionsNameTheirScreensTextsAndTints)
{
    EXPECT_EQ(MainActionInfo(TMainAction::ActionJob).Screen, TNextForm::Job);
    EXPECT_EQ(MainActionInfo(TMainAction::ActionImportApi).Screen, TNextForm::ImportGp);
    EXPECT_EQ(MainActionInfo(TMainAction::ActionExportLocal).Screen, TNextForm::ExportLocal);
    EXPECT_EQ(MainActionInfo(TMainAction::ActionExportApi).Screen, TNextForm::ExportGp);
    EXPECT_EQ(MainActionInfo(TMainAction::ActionDesigner).Screen, TNextForm::NoAction);
    EXPECT_STREQ(MainActionInfo(TMainAction::ActionExportApi).Text, "GotPhoto Export");
    EXPECT_STREQ(MainActionInfo(TMainAction::ActionOptions).Text, "Application settings...");
    EXPECT_EQ(MainActionInfo(TMainAction::ActionDesigner).Tint, 0xFF909090u);
    EXPECT_EQ(MainActionInfo(TMainAction::ActionOptions).Tint, 0xFF606060u);
    EXPECT_TRUE(MainActionInfo(TMainAction::ActionDesigner).BottomPart);
    EXPECT_FALSE(MainActionInfo(TMainAction::ActionExportApi).BottomPart);
    for (const TMainActionInfo& info : MainActions())
        EXPECT_EQ(MainActionInfo(info.Action).Action, info.Action);
}

TEST(ScreenRules, ExportsShareTheirFormAndDifferInTheirFlag)
{
    EXPECT_EQ(ScreenForm(TNextForm::ExportLocal), TNextForm::ExportGp);
    EXPECT_EQ(ScreenForm(TNextForm::Preview), TNextForm::Preview);
    EXPECT_TRUE(ScreenLife(TNextForm::ExportGp).ExportModeGp);
    EXPECT_FALSE(ScreenLife(TNextForm::ExportLocal).ExportModeGp);
    EXPECT_FALSE(ScreenLife(TNextForm::NoAction).HasForm);
}

// A screen that writes a job's files stays shut without a loaded job, whichever way it is asked
// for: exactly the screens whose action the side menu disables then.
TEST(ScreenRules, TheScreensOfAJobNeedALoadedOne)
{
    TMenuInput input;
    input.HasJob = true;
    const auto enabled = MenuEnabled(input);
    for (const TMainActionInfo& info : MainActions()) {
        if (info.Screen == TNextForm::NoAction) continue;
        EXPECT_EQ(ScreenNeedsLoadedJob(info.Screen), !enabled[std::size_t(info.Action)])
            << nRttiTools::EnumToStr(info.Screen).toStdString();
    }
    EXPECT_FALSE(ScreenNeedsLoadedJob(TNextForm::NoAction));
    EXPECT_FALSE(ScreenNeedsLoadedJob(TNextForm::Debug));
}

TEST(ScreenRules, CaptionEscapesTheJobsFolderName)
{
    EXPECT_EQ(
        MainCaption(QStringLiteral("Select and create jobs"), true, QStringLiteral("2022 <B>A&B")),
        QStringLiteral("Select and create jobs <FONT size=\"9\" color=\"#909090\"><SUB> 2022 &lt;B&gt;A&amp;B"
                       "</SUB></FONT>"));
    EXPECT_EQ(MainCaption(QStringLiteral("Caption"), false, QStringLiteral("ignored")),
              QStringLiteral("Caption"));
}
