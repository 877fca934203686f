#pragma once
// Which form makes which screen of the main window, and the connection panel that the import and
// export screens show. A screen the program has no form for keeps its side-menu action disabled.
// A new screen adds its line to the default table in Form.ScreenFactories.cpp; tests install
// stand-ins with Set.

#include "Rules.Screen.h"

#include <functional>
#include <memory>

class TFormGpApi;
class TFormMain;
class TFormScreen;

using TScreenFactory = std::function<std::unique_ptr<TFormScreen>(TFormMain& AFormMain)>;
using TPanelFactory = std::function<std::unique_ptr<TFormGpApi>(TFormMain& AFormMain)>;

class TScreenFactories
{
public:
    // The factory of the form behind a screen (both exports share one); empty when there is none.
    static TScreenFactory Get(TNextForm AScreen);
    // Installs AFactory for the screen's form (an empty one removes it); returns the previous one.
    static TScreenFactory Set(TNextForm AScreen, TScreenFactory AFactory);
    static bool Has(TNextForm AScreen) { return bool(Get(AScreen)); }

    static TPanelFactory GetPanel();
    static TPanelFactory SetPanel(TPanelFactory AFactory);
};
