#pragma once
// The layout designer: a layout document shown by the visual page with its zoom, selection frame
// and grid, the layer list at the left, the property panel at the right, and tool buttons for the
// file commands, the item commands, alignment, stacking, zoom, undo and redo.
//
// The designer object is never shown as a window: hosts put its root widget LayoutDocEdit into a
// layout of theirs or into a dialog (TnDlg::Embed). The designer owns LayoutDocEdit wherever it
// sits (a closing dialog hands it back); a host that is freed while holding it must take it out
// first. The same designer in a reduced mode (SetMode) is what the template, preview and export
// screens embed; an instance that is never Init-ed or shown renders its page exactly like a shown
// one (MakeScreenShot does not depend on the screen).
//
// Typical use:
//     TFormDocEdit designer;
//     designer.Init(styleSheet, "toolbutton");
//     designer.SetDocTree(&doc);           // observers at client indexes 0, 1, 2; a new page
//     designer.SetMode(TDocEditMode::Full);
//     host->layout()->addWidget(designer.LayoutDocEdit());
//
// Free the designer before the document, or detach first with SetDocTree(nullptr); either way no
// call reaches a freed object.

#include "Rules.DocEdit.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

class QAction;
class QTabWidget;
class QToolButton;
class TDocClientDocViewer;
class TDocClientFncTreeView;
class TDocClientProp;
class TDocTree;
class TDocViewer;
class TFormDocProp;
class TFormDocTreeView;
class TnDlg;
class TnFileDialog;
class TnOpt;

class TFormDocEdit : public QObject
{
public:
    // Builds the window (FormCreate): the file controller, the viewer, the property panel, the
    // layer list, mode Full, the 500 ms refresh.
    explicit TFormDocEdit(QObject* AParent = nullptr);
    // Detaches from the document, then frees the observers, the forms, the viewer, the file
    // controller and LayoutDocEdit.
    ~TFormDocEdit() override;

    // The root widget that hosts embed.
    QWidget* LayoutDocEdit() const { return FLayoutDocEdit; }

    // Styles the designer: a style sheet whose text says "Dark" (any letter case) gives the dark
    // viewer background and icons, any other the light ones. AButtonStyleLookup goes to the
    // push buttons (the hosts pass "toolbutton").
    void Init(const QString& AStyleBook, const QString& AButtonStyleLookup);
    QString StyleBook() const { return FStyleBook; }
    bool IsDark() const;

    // Attaches a document (not owned): the layer list, the visual page and the property form
    // become its observers 0, 1 and 2 (others it had are detached), it is given a new page, and
    // the page is fitted into the view. Null detaches the designer's observers.
    TDocTree* DocTree() const { return FDocTree; }
    void SetDocTree(TDocTree* ADocTree);

    // Switches what the designer shows and allows (see TDocEditModeView); an unchanged mode
    // changes nothing. Each switch turns the grid off and fits the page into the view.
    TDocEditMode Mode() const { return FMode; }
    void SetMode(TDocEditMode AValue);

    // Fits the page into the view 10 ms from now, once the layouts have their final sizes.
    void BestFit();
    // The page at zoom 1 in its pixel size, without frame and grid; false without a page or for
    // a page too large to render.
    bool MakeScreenShot(QImage& ABitmap);

    TDocViewer& DocViewer() { return *FDocViewer; }
    TnFileDialog& FileDialog() { return *FnFileDialog; }
    TFormDocProp& FormDocProp() { return *FFormDocProp; }
    TFormDocTreeView& FormDocTreeView() { return *FFormDocTreeView; }

    bool ShowLayers() const { return FShowLayers; }
    void SetShowLayers(bool AValue);
    bool ShowProperties() const { return FShowProperties; }
    void SetShowProperties(bool AValue);
    bool ShowPlotGrid() const { return FShowPlotGrid; }
    void SetShowPlotGrid(bool AValue);
    // The viewer's placeholder replacement.
    bool ReplacePlaceHolders() const;
    void SetReplacePlaceHolders(bool AValue);

    // The program's options, handed in by the main window; the designer does not read them.
    TnOpt* AppOpt() const { return FAppOpt; }
    void SetAppOpt(TnOpt* AValue) { FAppOpt = AValue; }

    // The New command: after the discard confirmation, the page settings of a new page. The main
    // window calls it right after creating its designer.
    void ActionFileNewExecute();
    // The Save image command: "Save Image" chooser, the page rendered, encoded by the file's
    // suffix (JPEG quality 80, PNG) and written atomically.
    void ActionFileSaveImage();

    // The window state refresh (the 500 ms timer and the commands run it): modified flag, Save,
    // Delete, Undo and Redo. A value being typed in the property panel counts as a change.
    void UpdateGUI();

    // Writes the value being typed in the property panel into the items it was typed for. Every
    // command of the designer and a click on the page or the layer list do it first (the tool
    // buttons take no focus, so the field does not lose it); hosts call it before they close the
    // designer or show other data in it.
    void CommitTyped();

    // The quality of saved JPEG pictures.
    static constexpr int JpegQuality = 80;
    // The page settings dialog's default placeholder names.
    static const QString DefaultPlaceholders;

private:
    struct TActions;
    void CreateLayout();
    void CreateActions();
    void ApplyIcons();
    QToolButton* AddButton(QWidget* ABar, QAction* AAction, const QString& AName);
    // Runs an action's handler guarded, then the window state refresh.
    void Connect(QAction* AAction, void (TFormDocEdit::*AHandler)());
    // A press on the page or in the layer list commits the typing before it selects.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // File commands.
    void ActionFileOpenExecute();
    void ActionFileOpenRecentExecute();
    void ActionFileSaveExecute();
    void ActionFileSaveAsExecute();
    void ActionDocPropertiesExecute();
    void LoadLayout(const QString& AFileName);
    bool SaveLayout(const QString& AFileName);
    // The page settings dialog; ANew starts a new document with the chosen page.
    void DocProperties(bool ANew);
    void ShowError(const QString& AText);

    // Item commands.
    void Cut();
    void Copy();
    void Paste();
    void AddItem(int AKind);
    void Delete();
    void Align(int AMode);
    void ZOrder(bool AFront);
    void UndoRedo(bool AUndo);
    void Zoom(double AFactor);
    void ZoomFit();

    TDocEditMode FMode = TDocEditMode::None;
    TDocTree* FDocTree = nullptr;
    TnOpt* FAppOpt = nullptr;
    QString FStyleBook;
    QString FButtonStyleLookup;
    bool FShowLayers = false;
    bool FShowProperties = false;
    bool FShowPlotGrid = false;

    QPointer<QWidget> FLayoutDocEdit;
    QWidget* FLayoutMenuMain = nullptr;
    QTabWidget* FTabControlMenu1 = nullptr;
    QWidget* FLayoutFileMenu = nullptr;
    QWidget* FLayoutZoomButtons = nullptr;
    QWidget* FLayoutMenu2 = nullptr;
    QWidget* FLayoutDocTree = nullptr;
    QWidget* FLayoutDocViewer = nullptr;
    std::unique_ptr<TActions> FActions;

    std::unique_ptr<TnDlg> FDlg;
    std::unique_ptr<TnFileDialog> FnFileDialog;
    std::unique_ptr<TDocViewer> FDocViewer;
    std::unique_ptr<TFormDocProp> FFormDocProp;
    std::unique_ptr<TFormDocTreeView> FFormDocTreeView;
    std::unique_ptr<TDocClientFncTreeView> FDocClientFNCTreeView;
    std::unique_ptr<TDocClientDocViewer> FDocClientDocViewer;
    std::unique_ptr<TDocClientProp> FDocClientProp;
    QTimer FTimerUpdateGUI;
    QTimer FTimerFit;
};
