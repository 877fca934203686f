/*
 * Builds every designer action from one static table and derives names from the actions it makes.
 * Create walks the table in order, makes each QAction as a child of the owner, stores it in its
 * named field through the row's member pointer and appends it to All, so All keeps the table's
 * order. The hint serves as both tooltip and text, and the icon name is kept as a dynamic property
 * that IconName reads back. ButtonName maps an action's object name to the matching tool button's
 * name.
 */
#include "Form.DocEdit.Actions.h"

namespace {

// Create writes each action's icon name under this key and IconName reads it back, so both go
// through this one constant.
constexpr const char* IconNameProperty = "iconName";

} // namespace

void TFormDocEdit::TActions::Create(QObject* AOwner)
{
    // One row per action; Member points into TActions, so the loop fills the right field without
    // naming it.
    struct TActionDef
    {
        QAction* TActions::*Member;
        const char* Name;
        const char* Hint;
        const char* Icon;
        // True only for the show/hide rows and the page-bounds limit, which makes those actions
        // toggles.
        bool Checkable;
    };

    // The hints are the tool buttons' tooltips, word for word.
    static const TActionDef ActionDefs[] = {
        {&TActions::ActionFileNew, "ActionFileNew", "Start new empty document...", "file_new", false},
        {&TActions::ActionFileOpen, "ActionFileOpen", "Open document...", "file_open", false},
        {&TActions::ActionFileOpenRecent, "ActionFileOpenRecent",
         "Select document to open from recently list...", "file_open_recent", false},
        {&TActions::ActionFileSave, "ActionFileSave", "Save document", "file_save", false},
        {&TActions::ActionFileSaveAs, "ActionFileSaveAs", "Save document under a new filename...",
         "file_save_as", false},
        {&TActions::ActionFileSaveImage, "ActionFileSaveImage", "Save image of document...",
         "file_save_image", false},
        {&TActions::ActionDocProperties, "ActionDocProperties", "Edit document properties", "doc_properties",
         false},
        {&TActions::ActionClipboardCut, "ActionClipboardCut", "Cut selected layers to clipboard",
         "clipboard_cut", false},
        {&TActions::ActionClipboardCopy, "ActionClipboardCopy", "Copy selected layers to clipboard",
         "clipboard_copy", false},
        {&TActions::ActionClipboardPaste, "ActionClipboardPaste", "Paste layers from clipboard",
         "clipboard_paste", false},
        {&TActions::ActionLayerAddRectangle, "ActionLayerAddRectangle", "Add a rectangle", "add_rectangle",
         false},
        {&TActions::ActionLayerAddEllipse, "ActionLayerAddEllipse", "Add an ellipse", "add_ellipse", false},
        {&TActions::ActionLayerAddText, "ActionLayerAddText", "Add a text rectangle", "add_text", false},
        {&TActions::ActionLayerAddBarcode, "ActionLayerAddBarcode", "Add a barode or qr code", "add_barcode",
         false},
        {&TActions::ActionLayerAddImage, "ActionLayerAddImage", "Add an image", "add_image", false},
        {&TActions::ActionLayerDelete, "ActionLayerDelete", "Delete selected layer(s)", "layer_delete",
         false},
        {&TActions::ActionAlignLeft, "ActionAlignLeft", "Align selected layers to left", "align_left", false},
        {&TActions::ActionAlignHCenter, "ActionAlignHCenter", "Align selected layers horizontal centered",
         "align_hcenter", false},
        {&TActions::ActionAlignRight, "ActionAlignRight", "Align selected layers to right", "align_right",
         false},
        {&TActions::ActionAlignTop, "ActionAlignTop", "Align selected layers to top", "align_top", false},
        {&TActions::ActionAlignVCenter, "ActionAlignVCenter", "Align selected layers vertical centered",
         "align_vcenter", false},
        {&TActions::ActionAlignBottom, "ActionAlignBottom", "Align selected layers to bottom", "align_bottom",
         false},
        {&TActions::ActionZOrderFront, "ActionZOrderFront", "Move selected layers to front", "zorder_front",
         false},
        {&TActions::ActionZOrderBack, "ActionZOrderBack", "Move selected layers to back", "zorder_back",
         false},
        {&TActions::ActionZoomFit, "ActionZoomFit", "View complete document", "zoom_fit", false},
        {&TActions::ActionZoomOut, "ActionZoomOut", "Reduce view", "zoom_out", false},
        {&TActions::ActionZoomIn, "ActionZoomIn", "Enlarge view", "zoom_in", false},
        {&TActions::ActionViewLayers, "ActionViewLayers", "Show/hide layer list", "view_layers", true},
        {&TActions::ActionViewProperties, "ActionViewProperties", "Show/hide layer property editor",
         "view_properties", true},
        {&TActions::ActionViewGrid, "ActionViewGrid", "Show/hide grid", "view_grid", true},
        {&TActions::ActionLimitToPageBounds, "ActionLimitToPageBounds", "Limit moving layers to page bounds",
         "limit_to_page", true},
        {&TActions::ActionUndo, "ActionUndo", "Undo last operation", "undo", false},
        {&TActions::ActionRedo, "ActionRedo", "Redo last operation", "redo", false},
        {&TActions::ActionViewPlaceholders, "ActionViewPlaceholders", "Show/hide placeholders",
         "view_placeholders", true},
    };

    // Rows are handled in table order, which is the order the actions take in All.
    for (const TActionDef& def : ActionDefs) {
        auto* action = new QAction(AOwner);
        action->setObjectName(QLatin1String(def.Name));
        action->setToolTip(QLatin1String(def.Hint));
        // The text is the hint as well, so a menu entry reads like the button's tooltip.
        action->setText(QLatin1String(def.Hint));
        action->setCheckable(def.Checkable);
        // The icon name rides on the action itself, so IconName needs only the action pointer.
        action->setProperty(IconNameProperty, QLatin1String(def.Icon));
        // Stores the new action in the TActions field the row names, on this instance.
        this->*def.Member = action;
        All << action;
    }
}

QString TFormDocEdit::TActions::ButtonName(const QAction* AAction)
{
    // Cuts off as many characters as "Action" has, whatever the name begins with, and prefixes
    // "Button": "ActionZoomIn" loses six characters to give "ZoomIn", then becomes "ButtonZoomIn".
    return QStringLiteral("Button") + AAction->objectName().mid(int(qstrlen("Action")));
}

QString TFormDocEdit::TActions::IconName(const QAction* AAction)
{
    // An action that Create did not make has no such property, so its invalid QVariant yields an
    // empty string.
    return AAction->property(IconNameProperty).toString();
}
