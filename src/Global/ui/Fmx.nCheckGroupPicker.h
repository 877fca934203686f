#pragma once
// A small group of check boxes that picks a set: item i stands for set member i, so the checked
// items read as a bit mask (bit i for item i). The property form picks the rounded corners and
// the drawn sides of a rectangle with it.

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;

class TnCheckGroupPicker : public QWidget
{
public:
    explicit TnCheckGroupPicker(QWidget* AParent = nullptr);

    // Replaces the items (at most 32), all unchecked, two to a row.
    void SetItems(const QStringList& AItems);
    int Count() const { return int(FBoxes.size()); }
    QCheckBox* Item(int AIndex) const { return FBoxes.value(AIndex); }

    // Bit i is set when item i is checked.
    quint32 Checked() const;
    // Checks exactly the items of the set bits; OnChange is not called.
    void SetChecked(quint32 AValue);

    // The user checked or unchecked an item.
    std::function<void()> OnChange;

private:
    QList<QCheckBox*> FBoxes;
    bool FSetting = false;
};
