/*
 * Holds a registry from screen to factory function and one replaceable factory for the connection
 * panel. Set and SetPanel swap an entry and return the one they replaced.
 */
#include "Form.ScreenFactories.h"

#include "App.Globals.h"
#include "Form.Debug.h"
#include "Form.ExportGp.h"
#include "Form.GpApi.h"
#include "Form.ImportGp.h"
#include "Form.Job.h"
#include "Form.Preview.h"
#include "Form.Template.h"
#include "ToolObj.nDlg.h"

#include <map>

namespace {

template <typename TForm> TScreenFactory Make()
{
    return [](TFormMain& AFormMain) -> std::unique_ptr<TFormScreen> {
        return std::make_unique<TForm>(AFormMain);
    };
}

// The screens the program has; a new screen adds its line here.
std::map<TNextForm, TScreenFactory>& Factories()
{
    // A function-local static is built on first use, so the map exists whenever Get or Set runs.
    static std::map<TNextForm, TScreenFactory> factories = {
        {TNextForm::Debug, Make<TFormDebug>()},
        {TNextForm::Job, Make<TFormJob>()},
        {TNextForm::ImportGp, Make<TFormImportGp>()},
        {TNextForm::Template, Make<TFormTemplate>()},
        // Both exports: ExportLocal is served by the form of ExportGp.
        {TNextForm::ExportGp, Make<TFormExportGp>()},
        {TNextForm::Preview, Make<TFormPreview>()},
    };
    return factories;
}

TPanelFactory& Panel()
{
    // The default ignores the main window and builds the panel on the global dialog.
    static TPanelFactory panel = [](TFormMain&) { return std::make_unique<TFormGpApi>(*gDlg); };
    return panel;
}

} // namespace

TScreenFactory TScreenFactories::Get(TNextForm AScreen)
{
    // The key is first passed through ScreenForm. An unknown screen yields an empty factory.
    const auto it = Factories().find(ScreenForm(AScreen));
    return it == Factories().end() ? TScreenFactory() : it->second;
}

TScreenFactory TScreenFactories::Set(TNextForm AScreen, TScreenFactory AFactory)
{
    TScreenFactory previous = Get(AScreen);
    // An empty factory removes the entry, so a later Get returns empty.
    if (AFactory)
        Factories()[ScreenForm(AScreen)] = std::move(AFactory);
    else
        Factories().erase(ScreenForm(AScreen));
    return previous;
}

TPanelFactory TScreenFactories::GetPanel()
{
    return Panel();
}

TPanelFactory TScreenFactories::SetPanel(TPanelFactory AFactory)
{
    TPanelFactory previous = Panel();
    // Panel() returns the static itself, so every later GetPanel sees the new factory, even an
    // empty one.
    Panel() = std::move(AFactory);
    return previous;
}
