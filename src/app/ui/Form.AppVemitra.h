#pragma once
// The start-up host window: "Vemitra v1.13", client 1280 x 720 with a padding of 8. It has no
// controls of its own: it creates the main screen (whose start-up creates the program-wide
// singletons), takes the main screen's root and style, and forwards its events there:
//   first show   the command-line parameter, when given, in a message; then the job list
//   close        the main screen's close question decides
//   destruction  frees the main screen and with it the job object
// The singletons outlive the window: the program frees them after the event loop
// (TAppGlobals::DestroyGlobals).

#include <QMainWindow>

class TFormMain;

class TFormAppVemitra : public QMainWindow
{
public:
    explicit TFormAppVemitra(QWidget* AParent = nullptr);
    ~TFormAppVemitra() override;
    TFormAppVemitra(const TFormAppVemitra&) = delete;
    TFormAppVemitra& operator=(const TFormAppVemitra&) = delete;

    TFormMain& FormMain() const { return *FFormMain; }
    // Whether the first show's work has started (the window's Tag).
    int Tag() const { return FTag; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void FirstShow();

    TFormMain* FFormMain = nullptr; // owned
    int FTag = 0;
};
