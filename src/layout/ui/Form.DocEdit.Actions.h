#pragma once
// The designer's actions (a private part of Form.DocEdit): one QAction per command, named as the
// command, its hint as the tool buttons' tooltip, and the name of its icon in the icon sets.

#include "Form.DocEdit.h"

#include <QAction>
#include <QList>
#include <QToolButton>

struct TFormDocEdit::TActions
{
    QAction* ActionFileNew = nullptr;
    QAction* ActionFileOpen = nullptr;
    QAction* ActionFileOpenRecent = nullptr;
    QAction* ActionFileSave = nullptr;
    QAction* ActionFileSaveAs = nullptr;
    QAction* ActionFileSaveImage = nullptr;
    QAction* ActionDocProperties = nullptr;
    QAction* ActionClipboardCut = nullptr;
    QAction* ActionClipboardCopy = nullptr;
    QAction* ActionClipboardPaste = nullptr;
    QAction* ActionLayerAddRectangle = nullptr;
    QAction* ActionLayerAddEllipse = nullptr;
    QAction* ActionLayerAddText = nullptr;
    QAction* ActionLayerAddBarcode = nullptr;
    QAction* ActionLayerAddImage = nullptr;
    QAction* ActionLayerDelete = nullptr;
    QAction* ActionAlignLeft = nullptr;
    QAction* ActionAlignHCenter = nullptr;
    QAction* ActionAlignRight = nullptr;
    QAction* ActionAlignTop = nullptr;
    QAction* ActionAlignVCenter = nullptr;
    QAction* ActionAlignBottom = nullptr;
    QAction* ActionZOrderFront = nullptr;
    QAction* ActionZOrderBack = nullptr;
    QAction* ActionZoomFit = nullptr;
    QAction* ActionZoomOut = nullptr;
    QAction* ActionZoomIn = nullptr;
    QAction* ActionViewLayers = nullptr;
    QAction* ActionViewProperties = nullptr;
    QAction* ActionViewGrid = nullptr;
    QAction* ActionLimitToPageBounds = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionViewPlaceholders = nullptr;
    QList<QAction*> All;

    // The file buttons, whose enabling the file controller manages.
    QToolButton* ButtonFileNew = nullptr;
    QToolButton* ButtonFileOpen = nullptr;
    QToolButton* ButtonFileOpenRecent = nullptr;
    QToolButton* ButtonFileSave = nullptr;
    QToolButton* ButtonFileSaveAs = nullptr;

    // Makes every action as a child of AOwner.
    void Create(QObject* AOwner);
    // "Button" and the action's name without "Action" (ActionZoomIn -> ButtonZoomIn).
    static QString ButtonName(const QAction* AAction);
    static QString IconName(const QAction* AAction);
};
