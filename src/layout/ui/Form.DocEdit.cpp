// The designer window: its widgets, actions, modes, styling and the properties the hosts set.
// The commands themselves are in Form.DocEdit.Commands.cpp.
#include "Form.DocEdit.h"

#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Fmx.nSelection.h"
#include "Form.DocEdit.Actions.h"
#include "Form.DocProp.h"
#include "Form.DocTreeView.h"
#include "Obj.DocClientDocViewer.h"
#include "Obj.DocClientFncTreeView.h"
#include "Obj.DocClientProp.h"
#include "Obj.DocTree.h"
#include "Sys.DockLayout.h"
#include "Sys.EventGuard.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nFileDialog.h"
#include "ToolObj.nLang.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <utility>

namespace {

// Resource prefix for the tool icons. ApplyIcons adds "dark/" or "light/", then the action's icon
// name and ".png".
const QString IconRoot = QStringLiteral(":/designer/icons/");
// Every tool button is a fixed square of this size with an IconSize icon inside. CreateActions
// also sizes the menu tabs from this value.
constexpr int ButtonSize = 36;
constexpr int IconSize = 24;
// How much of a disabled command's icon shows.
constexpr qreal DisabledIconOpacity = 0.3;

// Makes a named bar with a horizontal row, 2 px margins and 2 px spacing. AddButton and EndBar
// both depend on this layout: EndBar casts it to QHBoxLayout.
QWidget* NewBar(QWidget* AParent, const QString& AName)
{
    auto* bar = new QWidget(AParent);
    bar->setObjectName(AName);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    return bar;
}

void EndBar(QWidget* ABar)
{
    // The stretch goes after the last button and keeps the buttons at the left. A button added
    // after this call would sit right of the stretch.
    static_cast<QHBoxLayout*>(ABar->layout())->addStretch(1);
}

} // namespace

// Entries are separated by commas with no space after them; "Access Code" is a single entry that
// contains a space.
const QString TFormDocEdit::DefaultPlaceholders = QStringLiteral(
    "IndivPhotoLoop,GroupPhotoLoop,IndivPhoto1,IndivPhoto2,IndivPhoto3,IndivPhoto4,IndivPhoto5,IndivPhoto6,"
    "IndivPhoto7,IndivPhoto8,IndivPhoto9,GroupPhoto1,GroupPhoto2,GroupPhoto3,GroupPhoto4,Access Code,"
    "Firstname,Lastname,Album,Group,Photo,Type,Gender,Birthdate,Institution,Identifier,Teacher,Expires,"
    "Street,Zip,City,State");

TFormDocEdit::TFormDocEdit(QObject* AParent)
    : QObject(AParent), FLayoutDocEdit(new QWidget()), FActions(std::make_unique<TActions>()),
      FDlg(std::make_unique<TnDlg>()), FnFileDialog(std::make_unique<TnFileDialog>())
{
    setObjectName(QStringLiteral("FormDocEdit"));
    // CreateActions fills the bars that CreateLayout makes. The file controller below needs the
    // buttons CreateActions stores in FActions, so these steps cannot be reordered.
    CreateLayout();
    CreateActions();

    // 1. The file-command controller with its buttons and its choosers.
    FnFileDialog->InitButtons(FActions->ButtonFileNew, FActions->ButtonFileOpen, FActions->ButtonFileOpenRecent, FActions->ButtonFileSave,
                              FActions->ButtonFileSaveAs);
    // Translated chooser titles with English fallbacks; the last argument is the file suffix
    // including its dot.
    FnFileDialog->InitFileDialogs(gLang->GetTranslateComponentAndIdent(this, QStringLiteral("DlgOpenLayout"),
                                                                       QStringLiteral("Open layout")),
                                  gLang->GetTranslateComponentAndIdent(this, QStringLiteral("DlgSaveLayout"),
                                                                       QStringLiteral("Save layout")),
                                  QStringLiteral("Tessora"),
                                  gLang->GetTranslateComponentAndIdent(this, QStringLiteral("DlgLayoutFile"),
                                                                       QStringLiteral("Layout file")),
                                  QStringLiteral(".Tessora"));

    // 2. The visual page fills the viewer area.
    FDocViewer = std::make_unique<TDocViewer>(nullptr);
    TnControlViewer* viewer = FDocViewer->ControlViewer();
    viewer->setObjectName(QStringLiteral("ControlViewer"));
    nFMXTools::ChangeParent(viewer, FLayoutDocViewer, TAlignLayout::Client);
    // The starting background is the dark one; Init switches to 0xFF808080 when the style sheet is
    // not dark.
    viewer->SetBackgroundColor(0xFF404040);
    // A host that gives the designer the focus gives it to the page, where Enter presses nothing.
    FLayoutDocEdit->setFocusProxy(viewer);

    // 3. The property panel at the right.
    FFormDocProp = std::make_unique<TFormDocProp>(nullptr);
    // The panel is docked to the right of the root, beside the layer list and the viewer area that
    // CreateLayout placed.
    QWidget* panel = FFormDocProp->LayoutDocControlProp();
    nFMXTools::ChangeParent(panel, FLayoutDocEdit, TAlignLayout::Right);

    // 4. The visual-page and property observers.
    FDocClientDocViewer = std::make_unique<TDocClientDocViewer>();
    FDocClientProp = std::make_unique<TDocClientProp>();
    // The observer is wired to the panel now and again in SetDocTree, so it has a panel before any
    // document is attached.
    FDocClientProp->SetFormDocProp(FFormDocProp.get());

    // 5. The layer list at the left; the page gets no row of its own.
    FFormDocTreeView = std::make_unique<TFormDocTreeView>();
    nFMXTools::ChangeParent(FFormDocTreeView->LayoutForm(), FLayoutDocTree, TAlignLayout::Client);
    // A value typed for the selected layers goes to them before a click selects others.
    viewer->viewport()->installEventFilter(this);
    FFormDocTreeView->TreeViewDoc()->viewport()->installEventFilter(this);
    // Each keystroke in the panel refreshes the modified flag and commands right away instead of
    // waiting up to 500 ms for the timer.
    FFormDocProp->OnTyping = [this] { UpdateGUI(); };
    FDocClientFNCTreeView = std::make_unique<TDocClientFncTreeView>();
    FDocClientFNCTreeView->SetSkipRoot(true);

    // 6. Both panels shown, no grid, the placeholder button as the viewer starts, then the full
    // tool set.
    SetShowProperties(true);
    SetShowLayers(true);
    SetShowPlotGrid(false);
    // The viewer's value is passed back unchanged, so only the check mark of the placeholder
    // action is brought into line with the viewer.
    SetReplacePlaceHolders(ReplacePlaceHolders());
    // With FMode at None, SetMode(Full) is not skipped by its check for an unchanged mode.
    FMode = TDocEditMode::None;
    SetMode(TDocEditMode::Full);

    // 7. Open recent is offered only through the controller.
    FActions->ButtonFileOpenRecent->hide();

    // 8. The refresh runs for as long as the designer exists, shown or not.
    FTimerFit.setSingleShot(true);
    // BestFit restarts this single-shot timer, so several calls within 10 ms end in one ZoomFit.
    QObject::connect(&FTimerFit, &QTimer::timeout, this, [this] { Guarded([this] { ZoomFit(); }); });
    FTimerUpdateGUI.setInterval(500);
    QObject::connect(&FTimerUpdateGUI, &QTimer::timeout, this, [this] { Guarded([this] { UpdateGUI(); }); });
    FTimerUpdateGUI.start();
    // FStyleBook is still empty here, so IsDark is false and the light icons load; Init loads them
    // again for the real style.
    ApplyIcons();
}

TFormDocEdit::~TFormDocEdit()
{
    // The timers stop first, so neither fires into a member that is already being freed.
    FTimerUpdateGUI.stop();
    FTimerFit.stop();
    // The observers go first, so that neither the document nor the widgets call into them.
    FDocClientProp.reset();
    FDocClientDocViewer.reset();
    FDocClientFNCTreeView.reset();
    // The panel is freed before the viewer, and CommitTyped checks the panel for null, so nothing
    // calls into a freed panel during teardown.
    FFormDocProp.reset();
    FFormDocTreeView.reset();
    FDocViewer.reset();
    FnFileDialog.reset();
    // FLayoutDocEdit is a QPointer: if a host already deleted the root widget, data() is null and
    // this delete does nothing.
    delete FLayoutDocEdit.data();
}

void TFormDocEdit::CreateLayout()
{
    QWidget* root = FLayoutDocEdit;
    root->setObjectName(QStringLiteral("LayoutDocEdit"));
    // A starting size only; the hosts' layouts size the root wherever it is embedded.
    root->resize(1024, 700);
    auto* dock = new TDockLayout(root);

    FLayoutMenuMain = new QWidget(root);
    FLayoutMenuMain->setObjectName(QStringLiteral("LayoutMenuMain"));
    dock->AddWidget(FLayoutMenuMain, TAlignLayout::Top);
    auto* menuDock = new TDockLayout(FLayoutMenuMain);

    FTabControlMenu1 = new QTabWidget(FLayoutMenuMain);
    FTabControlMenu1->setObjectName(QStringLiteral("TabControlMenu1"));
    FTabControlMenu1->setDocumentMode(true);
    // The menu row holds the tabs at the left and the zoom strip at the right; FLayoutMenu2 fills
    // the width between them, 8 px from the tabs.
    menuDock->AddWidget(FTabControlMenu1, TAlignLayout::Left);
    FLayoutZoomButtons = NewBar(FLayoutMenuMain, QStringLiteral("LayoutZoomButtons"));
    menuDock->AddWidget(FLayoutZoomButtons, TAlignLayout::Right);
    FLayoutMenu2 = NewBar(FLayoutMenuMain, QStringLiteral("LayoutMenu2"));
    menuDock->AddWidget(FLayoutMenu2, TAlignLayout::Client, QMargins(8, 0, 0, 0));

    FLayoutDocTree = new QWidget(root);
    FLayoutDocTree->setObjectName(QStringLiteral("LayoutDocTree"));
    // The layer list has a fixed 200 px width, and the viewer area takes whatever width the list
    // and the property panel leave.
    FLayoutDocTree->setFixedWidth(200);
    dock->AddWidget(FLayoutDocTree, TAlignLayout::Left);
    FLayoutDocViewer = new QWidget(root);
    FLayoutDocViewer->setObjectName(QStringLiteral("LayoutDocViewer"));
    dock->AddWidget(FLayoutDocViewer, TAlignLayout::Client);
}

QToolButton* TFormDocEdit::AddButton(QWidget* ABar, QAction* AAction, const QString& AName)
{
    auto* button = new QToolButton(ABar);
    button->setObjectName(AName);
    // The button follows its action's enabled, checked and icon state. UpdateGUI, ApplyIcons and
    // the View toggles therefore change only actions, never buttons.
    button->setDefaultAction(AAction);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setIconSize(QSize(IconSize, IconSize));
    button->setAutoRaise(true);
    // The button is appended to the bar's row, so calls must come before EndBar for that bar.
    ABar->layout()->addWidget(button);
    return button;
}

void TFormDocEdit::Connect(QAction* AAction, void (TFormDocEdit::*AHandler)())
{
    // The member pointer is captured by value, so one helper serves every handler that takes no
    // argument.
    QObject::connect(AAction, &QAction::triggered, this,
                     [this, AHandler] { Guarded([this, AHandler] { (this->*AHandler)(); }); });
}

void TFormDocEdit::CreateActions()
{
    TActions& a = *FActions;
    // This creates the actions used throughout the rest of the function, so it must run first.
    a.Create(FLayoutDocEdit);

    // The "Document" tab, the file buttons first.
    QWidget* document = NewBar(nullptr, QStringLiteral("TabItemDocument"));
    // The file buttons sit in a bar of their own, so SetMode can hide them as one group while Save
    // image and Properties stay visible.
    FLayoutFileMenu = NewBar(document, QStringLiteral("LayoutFileMenu"));
    FLayoutFileMenu->layout()->setContentsMargins(0, 0, 0, 0);
    document->layout()->addWidget(FLayoutFileMenu);
    // The buttons are kept in FActions so the constructor can hand them to the file controller.
    a.ButtonFileNew = AddButton(FLayoutFileMenu, a.ActionFileNew, QStringLiteral("ButtonFileNew"));
    a.ButtonFileOpen = AddButton(FLayoutFileMenu, a.ActionFileOpen, QStringLiteral("ButtonFileOpen"));
    a.ButtonFileOpenRecent =
        AddButton(FLayoutFileMenu, a.ActionFileOpenRecent, QStringLiteral("ButtonFileOpenRecent"));
    a.ButtonFileSave = AddButton(FLayoutFileMenu, a.ActionFileSave, QStringLiteral("ButtonFileSave"));
    a.ButtonFileSaveAs = AddButton(FLayoutFileMenu, a.ActionFileSaveAs, QStringLiteral("ButtonFileSaveAs"));
    AddButton(document, a.ActionFileSaveImage, QStringLiteral("ButtonFileSaveImage"));
    AddButton(document, a.ActionDocProperties, QStringLiteral("ButtonDocProperties"));
    EndBar(document);
    FTabControlMenu1->addTab(document, QStringLiteral("Document"));

    QWidget* layer = NewBar(nullptr, QStringLiteral("TabItemLayer"));
    for (QAction* action : {a.ActionClipboardCut, a.ActionClipboardCopy, a.ActionClipboardPaste,
                            a.ActionLayerAddRectangle, a.ActionLayerAddEllipse, a.ActionLayerAddText,
                            a.ActionLayerAddBarcode, a.ActionLayerAddImage, a.ActionLayerDelete})
        AddButton(layer, action, TActions::ButtonName(action));
    EndBar(layer);
    FTabControlMenu1->addTab(layer, QStringLiteral("Layer"));

    QWidget* align = NewBar(nullptr, QStringLiteral("TabItemAlign"));
    for (QAction* action :
         {a.ActionAlignLeft, a.ActionAlignHCenter, a.ActionAlignRight, a.ActionAlignTop, a.ActionAlignVCenter,
          a.ActionAlignBottom, a.ActionZOrderFront, a.ActionZOrderBack})
        AddButton(align, action, TActions::ButtonName(action));
    EndBar(align);
    FTabControlMenu1->addTab(align, QStringLiteral("Align"));
    // Width for the widest tab: the Layer tab's 9 buttons, each 36 px plus 2 px spacing, plus 8,
    // which gives 350 px.
    FTabControlMenu1->setFixedWidth(9 * (ButtonSize + 2) + 8);

    // The same four actions also appear in FLayoutMenu2. The "Strip" suffix keeps these buttons'
    // names distinct, and SetMode shows one set or the other.
    for (QAction* action : {a.ActionZoomFit, a.ActionZoomOut, a.ActionZoomIn, a.ActionViewPlaceholders})
        AddButton(FLayoutZoomButtons, action, TActions::ButtonName(action) + QStringLiteral("Strip"));
    for (QAction* action :
         {a.ActionZoomFit, a.ActionZoomOut, a.ActionZoomIn, a.ActionViewLayers, a.ActionViewProperties,
          a.ActionViewGrid, a.ActionLimitToPageBounds, a.ActionUndo, a.ActionRedo, a.ActionViewPlaceholders})
        AddButton(FLayoutMenu2, action, TActions::ButtonName(action));
    EndBar(FLayoutMenu2);
    // Zoom in and out repeat while held.
    for (QToolButton* button : FLayoutDocEdit->findChildren<QToolButton*>())
        if (button->defaultAction() == a.ActionZoomIn || button->defaultAction() == a.ActionZoomOut)
            button->setAutoRepeat(true);

    // Connected first, so that it runs before the command.
    for (QAction* action : std::as_const(a.All))
        QObject::connect(action, &QAction::triggered, this, [this] { CommitTyped(); });
    Connect(a.ActionFileNew, &TFormDocEdit::ActionFileNewExecute);
    Connect(a.ActionFileOpen, &TFormDocEdit::ActionFileOpenExecute);
    Connect(a.ActionFileOpenRecent, &TFormDocEdit::ActionFileOpenRecentExecute);
    Connect(a.ActionFileSave, &TFormDocEdit::ActionFileSaveExecute);
    Connect(a.ActionFileSaveAs, &TFormDocEdit::ActionFileSaveAsExecute);
    Connect(a.ActionFileSaveImage, &TFormDocEdit::ActionFileSaveImage);
    Connect(a.ActionDocProperties, &TFormDocEdit::ActionDocPropertiesExecute);
    Connect(a.ActionClipboardCut, &TFormDocEdit::Cut);
    Connect(a.ActionClipboardCopy, &TFormDocEdit::Copy);
    Connect(a.ActionClipboardPaste, &TFormDocEdit::Paste);
    Connect(a.ActionLayerDelete, &TFormDocEdit::Delete);
    Connect(a.ActionZoomFit, &TFormDocEdit::ZoomFit);
    // Unlike Connect, this accepts any callable, so a handler can carry an argument such as an
    // item kind or an alignment.
    const auto on = [this](QAction* AAction, std::function<void()> AHandler) {
        QObject::connect(AAction, &QAction::triggered, this, [AHandler] { Guarded(AHandler); });
    };
    const std::pair<QAction*, TDocItemKind> adds[] = {{a.ActionLayerAddRectangle, TDocItemKind::Rectangle},
                                                      {a.ActionLayerAddEllipse, TDocItemKind::Ellipse},
                                                      {a.ActionLayerAddText, TDocItemKind::Text},
                                                      {a.ActionLayerAddBarcode, TDocItemKind::Code},
                                                      {a.ActionLayerAddImage, TDocItemKind::Image}};
    for (const auto& [action, kind] : adds)
        on(action, [this, kind = kind] { AddItem(int(kind)); });
    const std::pair<QAction*, TEnumAlignMode> aligns[] = {
        {a.ActionAlignLeft, TEnumAlignMode::Left},       {a.ActionAlignHCenter, TEnumAlignMode::HCenter},
        {a.ActionAlignRight, TEnumAlignMode::Right},     {a.ActionAlignTop, TEnumAlignMode::Top},
        {a.ActionAlignVCenter, TEnumAlignMode::VCenter}, {a.ActionAlignBottom, TEnumAlignMode::Bottom}};
    for (const auto& [action, mode] : aligns)
        on(action, [this, mode = mode] { Align(int(mode)); });
    on(a.ActionZOrderFront, [this] { ZOrder(true); });
    on(a.ActionZOrderBack, [this] { ZOrder(false); });
    on(a.ActionZoomIn, [this] { Zoom(1.1); });
    // The two factors are inverses: one step in and one step out return the zoom to where it was,
    // apart from rounding.
    on(a.ActionZoomOut, [this] { Zoom(1 / 1.1); });
    on(a.ActionUndo, [this] { UndoRedo(true); });
    on(a.ActionRedo, [this] { UndoRedo(false); });
    // The toggles read the stored flag, and each setter updates the action's check mark as well.
    on(a.ActionViewLayers, [this] { SetShowLayers(!FShowLayers); });
    on(a.ActionViewProperties, [this] { SetShowProperties(!FShowProperties); });
    on(a.ActionViewGrid, [this] { SetShowPlotGrid(!FShowPlotGrid); });
    on(a.ActionLimitToPageBounds,
       [this] { FDocViewer->Selection()->SetParentBounds(FActions->ActionLimitToPageBounds->isChecked()); });
    on(a.ActionViewPlaceholders, [this] { SetReplacePlaceHolders(!ReplacePlaceHolders()); });
}

void TFormDocEdit::ApplyIcons()
{
    // IsDark reads FStyleBook, so Init must store the style before calling this function.
    const QString folder = IconRoot + (IsDark() ? QStringLiteral("dark/") : QStringLiteral("light/"));
    for (QAction* action : FActions->All) {
        // A missing file gives a null image, so that action gets an icon with nothing to draw.
        const QImage image(folder + TActions::IconName(action) + QStringLiteral(".png"));
        QIcon icon(QPixmap::fromImage(image));
        // The style's own disabled picture of a light icon is as light as the icon: a disabled
        // command (Save on a layout never saved) would look as pressable as any other.
        QImage faint(image.size(), QImage::Format_ARGB32_Premultiplied);
        faint.fill(Qt::transparent);
        {
            // The painter lives inside its own block, so it has finished drawing before the faint
            // image is turned into a pixmap.
            QPainter painter(&faint);
            painter.setOpacity(DisabledIconOpacity);
            painter.drawImage(0, 0, image);
        }
        icon.addPixmap(QPixmap::fromImage(faint), QIcon::Disabled);
        action->setIcon(icon);
    }
}

void TFormDocEdit::CommitTyped()
{
    // The panel goes before the viewer when the designer is freed.
    if (FFormDocProp) FFormDocProp->CommitTyped();
}

bool TFormDocEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A double click commits as well, since it begins with a press on the same item.
    if (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick)
        CommitTyped();
    // The base class returns false here, so the press still reaches the viewport and selects after
    // the commit.
    return QObject::eventFilter(AWatched, AEvent);
}

bool TFormDocEdit::IsDark() const
{
    // Any substring match counts, in any case, e.g. a style sheet mentioning "darkgray" also
    // selects the dark background and icons.
    return FStyleBook.contains(QLatin1String("Dark"), Qt::CaseInsensitive);
}

void TFormDocEdit::Init(const QString& AStyleBook, const QString& AButtonStyleLookup)
{
    // Both values are stored before anything reads them; IsDark and ApplyIcons depend on
    // FStyleBook.
    FStyleBook = AStyleBook;
    FButtonStyleLookup = AButtonStyleLookup;
    FDocViewer->ControlViewer()->SetBackgroundColor(IsDark() ? 0xFF404040 : 0xFF808080);
    ApplyIcons();
    nFMXTools::FormSetStyle(FLayoutDocEdit, AStyleBook, AButtonStyleLookup);
    // Styling takes the tab bars off; the menu's tabs are how the user reaches its buttons.
    FTabControlMenu1->tabBar()->show();
    FFormDocProp->Init(AStyleBook, AButtonStyleLookup);
    FFormDocTreeView->Init(AStyleBook);
    // The file controller takes the styled dialog object, so its choosers share the designer's
    // style.
    FDlg->SetStyleBook(AStyleBook);
    FDlg->SetButtonStyleLookup(AButtonStyleLookup);
    FnFileDialog->InitStyle(FDlg.get());
}

void TFormDocEdit::SetDocTree(TDocTree* ADocTree)
{
    // Ours leave the document they showed before, so that it never calls into them again.
    FDocClientProp->Detach();
    // The designer's three observers always detach first, including when ADocTree is null or is
    // the same document as before.
    FDocClientDocViewer->Detach();
    FDocClientFNCTreeView->Detach();
    FDocTree = ADocTree;
    FFormDocTreeView->DocTree = ADocTree;
    if (ADocTree) {
        // Observers of another owner leave in order; their indexes would be ours.
        const TDocClientList others = ADocTree->DocClients();
        for (auto it = others.crbegin(); it != others.crend(); ++it)
            if (*it && (*it)->DocTree == ADocTree) (*it)->Detach();
        // The list is cleared, dropping null entries and any that point elsewhere, so the next
        // three attaches start from an empty list.
        ADocTree->DocClients().clear();

        // The attach order sets each observer's index: the layer list first, then the visual page,
        // then the property panel.
        FDocClientFNCTreeView->SetTreeView(FFormDocTreeView->TreeViewDoc());
        FDocClientFNCTreeView->AttachTo(*ADocTree);
        FDocClientDocViewer->SetDocViewer(FDocViewer.get());
        FDocClientDocViewer->Attach(*ADocTree, *FDocViewer);
        FDocClientProp->SetFormDocProp(FFormDocProp.get());
        FDocClientProp->AttachTo(*ADocTree);
        // The new page is made after all three observers are attached, so each of them sees it.
        ADocTree->ClearWithNewPage();
    }
    // Runs for a null document too, so the view and the commands reflect the detached state.
    BestFit();
    UpdateGUI();
}

void TFormDocEdit::SetMode(TDocEditMode AValue)
{
    // The QPointer is null once a host has deleted the root widget; the mode is then left
    // unchanged as well.
    if (AValue == FMode || !FLayoutDocEdit) return;
    FMode = AValue;
    // Updates stay off while many widgets change visibility, and are turned back on before the fit
    // below.
    FLayoutDocEdit->setUpdatesEnabled(false);
    // Each switch opens the first tab, "Document".
    FTabControlMenu1->setCurrentIndex(0);
    const TDocEditModeView view = DocEditModeView(AValue);
    FTabControlMenu1->setVisible(view.Menus);
    FLayoutMenu2->setVisible(view.Menus);
    FLayoutFileMenu->setVisible(view.FileButtons);
    FLayoutZoomButtons->setVisible(view.ZoomStrip);
    FLayoutMenuMain->setFixedHeight(view.MenuBarHeight());
    // A view whose menu bar height is 0 hides the whole top bar.
    FLayoutMenuMain->setVisible(view.MenuBarHeight() > 0);
    FDocViewer->SetDisableMouseEvents(!view.MouseEditing);
    SetShowLayers(view.Layers);
    SetShowProperties(view.Properties);
    // The panel may have neither widget, hence the null checks.
    if (QWidget* browse = FFormDocProp->ButtonImageFilenameBrowse()) browse->setVisible(view.ImageFileInput);
    if (QWidget* drop = FFormDocProp->RectangleImageDrop()) drop->setVisible(view.ImageFileInput);
    SetShowPlotGrid(false);
    FLayoutDocEdit->setUpdatesEnabled(true);
    // Activating the layout gives the viewer its new size now, so the immediate ZoomFit fits the
    // page to the final area.
    if (FLayoutDocEdit->layout()) FLayoutDocEdit->layout()->activate();
    ZoomFit();
}

void TFormDocEdit::BestFit()
{
    // start() restarts a running timer, so only the last of several quick calls leads to a fit.
    FTimerFit.start(10);
}

bool TFormDocEdit::MakeScreenShot(QImage& ABitmap)
{
    return FDocViewer->MakeScreenShot(ABitmap);
}

void TFormDocEdit::SetShowLayers(bool AValue)
{
    // The setter applies the value even when it is unchanged, which keeps the widget and the
    // action's check mark in line with the flag.
    FShowLayers = AValue;
    FLayoutDocTree->setVisible(AValue);
    FActions->ActionViewLayers->setChecked(AValue);
}

void TFormDocEdit::SetShowProperties(bool AValue)
{
    FShowProperties = AValue;
    FFormDocProp->LayoutDocControlProp()->setVisible(AValue);
    FActions->ActionViewProperties->setChecked(AValue);
}

void TFormDocEdit::SetShowPlotGrid(bool AValue)
{
    FShowPlotGrid = AValue;
    // The stored flag and the check mark are updated either way, while the viewer is only told on
    // a change.
    if (FDocViewer->ShowPlotGrid() != AValue) FDocViewer->SetShowPlotGrid(AValue);
    FActions->ActionViewGrid->setChecked(AValue);
}

bool TFormDocEdit::ReplacePlaceHolders() const
{
    // No copy is kept in the designer; the viewer is the only holder of this setting.
    return FDocViewer->ReplacePlaceholders();
}

void TFormDocEdit::SetReplacePlaceHolders(bool AValue)
{
    if (FDocViewer->ReplacePlaceholders() != AValue) FDocViewer->SetReplacePlaceholders(AValue);
    FActions->ActionViewPlaceholders->setChecked(AValue);
}
