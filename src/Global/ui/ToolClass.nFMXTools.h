#pragma once
// Small conveniences for controls and forms: re-parenting into a dock layout, collapsing,
// inserting text at the caret, screenshots, pop-up menus, caption rewording, style sheets and
// button styles, stacking order, tab pages and auto-sized containers. The gradient angle
// conversion comes from the headless TnGradientTools, so that every caller finds it here too.
//
// A control's tags live in the dynamic properties "Tag" (integer) and
// "TagFloat" (floating point); alignments and margins live in the parent's TDockLayout.

#include "Sys.DockLayout.h"
#include "ToolClass.nGradientTools.h"

#include <QImage>
#include <QSizeF>
#include <QString>

class QLineEdit;
class QMenu;
class QObject;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

class TnFMXTools : public TnGradientTools
{
public:
    static constexpr const char* TagProperty = "Tag";
    static constexpr const char* TagFloatProperty = "TagFloat";
    // The property a style sheet selects buttons by (QPushButton[styleLookup="tintedbutton"]).
    static constexpr const char* StyleLookupProperty = "styleLookup";

    // Replaces the selection by AInsertText (inserts at the caret when nothing is selected); the
    // caret ends right after the inserted text.
    static void InsertText(QLineEdit* AEdit, const QString& AInsertText);
    static void InsertText(QPlainTextEdit* AMemo, const QString& AInsertText);

    // The control painted into ABitmap at scale 1 on a transparent background, reduced in
    // proportion when a side exceeds MaxBitmapSide.
    static void MakeScreenshot(QWidget* AControl, QImage& ABitmap);
    static constexpr int MaxBitmapSide = 32767;

    // Moves the control into AControlParent's dock layout (created when the parent has no
    // layout) with the alignment AAlign, as the innermost control of that alignment, keeping its
    // margins and its visibility; a null AControlParent only detaches it. Nothing happens when
    // AControlParent already is its parent.
    static void ChangeParent(QWidget* AControl, QWidget* AControlParent, TAlignLayout AAlign);
    // Collapses the control to height 0, remembering its height in "TagFloat" (AVisible false),
    // or restores the remembered height of a collapsed control (AVisible true). A control that
    // is already in the asked state is left alone, so the first remembered height survives.
    static void ChangeHeight(QWidget* AControl, bool AVisible);
    // Pops the menu up under the control's bottom-left corner.
    static void ShowPopupMenu(QWidget* AObject, QMenu* APopupMenu);
    // Replaces every occurrence of AOldText (case-sensitive) in the texts of the buttons and
    // labels inside AForm.
    static void ReplaceControlsText(QWidget* AForm, const QString& AOldText, const QString& ANewText);
    // Gives the form the style sheet, then ComponentSetStyle.
    static void FormSetStyle(QWidget* AForm, const QString& AStyleSheet, const QString& AButtonStyleLookup);
    // For everything inside AComponent, last to first: tab bars lose any fixed height (the style
    // decides it; the tabs stay shown), push buttons get the style lookup.
    static void ComponentSetStyle(QObject* AComponent, const QString& AButtonStyleLookup);

    // The control's index in its parent's stacking order (0 = bottom); -1 without a parent.
    static int GetControlZOrder(const QWidget* AControl);
    // Moves the control to stacking index ANewZorder (clamped to the last index) and repaints
    // the parent. False without a parent, for a negative index or when nothing would change.
    static bool SetControlZOrder(QWidget* AControl, int ANewZorder);
    // Stores every child control's stacking index in its "Tag", on all levels / restores the
    // stacking order of every level from those tags.
    static void ZOrderToTag(QWidget* AParentControl);
    static void ZOrderFromTag(QWidget* AParentControl);

    // Shows or hides the container, then SetLayoutWidth.
    static void InitLayout(QWidget* ALayout, bool AVisible, int AMarginRight);
    // Gives the container the width its children need: their largest right edge, plus
    // AMarginRight when that edge is not 0. Returns that width.
    static int SetLayoutWidth(QWidget* ALayout, int AMarginRight);
    // Shows only the tabs whose page holds a visible control, selecting the first of them, and
    // hides the tab widget when none does. With ANoTabs the visible controls move instead onto a
    // new container that takes the tab widget's place, alignment and margins, and the tab widget
    // is hidden; that container is returned (null without ANoTabs).
    static QWidget* HideEmptyTabs(QTabWidget* ATabControl, bool ANoTabs);
    // The largest right edge and the largest bottom edge of the controls on the tab pages.
    static QSizeF TabControlOptimumSize(QTabWidget* ATabControl);
    // Fixes the container's height to the lowest bottom edge of its children (plus its vertical
    // padding and the first child's top with AFixPadding); with AFixPadding the children then get
    // the container's padding as their margins.
    static void ExpanderAutoHeight(QWidget* AExpander, bool AFixPadding);
};

class nFMXTools : public TnFMXTools
{
};
