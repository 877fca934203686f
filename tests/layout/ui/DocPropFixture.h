#pragma once
// A layout document with a new page whose only observer is the property observer with its form,
// as the designer wires them (no designer needed), and ways to reach and drive the form's
// controls by name.

#include "Form.DocProp.h"
#include "Obj.DocClientProp.h"
#include "Obj.DocItem.h"
#include "Obj.DocTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

class DocPropFixture : public ::testing::Test
{
protected:
    // Destroyed in reverse: the observer detaches before the form and the document go.
    TDocTree Doc;
    TFormDocProp Form;
    TDocClientProp Client;

    DocPropFixture()
    {
        Client.SetFormDocProp(&Form);
        Client.AttachTo(Doc);
        Doc.ClearWithNewPage();
        Doc.ResetUndo();
    }

    TDocItem& Item(PItem APItem) { return *Doc.DocItems(APItem); }
    TDocItem& PageItem() { return Item(Doc.Page()); }

    // The front-most item under the page.
    PItem FirstItem()
    {
        PItem first = nullptr;
        Doc.Enumerate(
            [&first](PItem APItem) {
                first = APItem;
                return false;
            },
            {TEnumOption::SkipPage});
        return first;
    }

    // A new item as the designer adds one: alone selected and focused.
    PItem Add(TDocItemKind AKind)
    {
        Doc.DeSelectAll(true);
        return Doc.InsertItem(AKind, true);
    }

    // A control of the form by name: in the panel, or on the never-shown form around it.
    template <typename T> T* Control(const char* AName)
    {
        QWidget* panel = Form.LayoutDocControlProp();
        QWidget* found = panel->findChild<QWidget*>(QString::fromLatin1(AName));
        if (!found) found = panel->window()->findChild<QWidget*>(QString::fromLatin1(AName));
        T* control = dynamic_cast<T*>(found);
        EXPECT_NE(control, nullptr) << AName;
        return control;
    }

    bool VisibleInPanel(QWidget* AWidget) { return AWidget->isVisibleTo(Form.LayoutDocControlProp()); }
};

// Types the text key by key into the widget, as the keyboard would.
inline void TypeKeys(QWidget* AWidget, const QString& AText)
{
    for (const QChar ch : AText) {
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(AWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(AWidget, &release);
    }
}

// One key pressed and released on the widget.
inline void PressKey(QWidget* AWidget, int AKey)
{
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &release);
}
