/*
 * Builds a two-column grid of check boxes from a list of captions and maps their checked states to
 * and from a 32-bit mask, bit i for box i. SetChecked sets FSetting while it writes the boxes, so
 * only the user's own toggles reach OnChange.
 */
#include "Fmx.nCheckGroupPicker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <algorithm>

TnCheckGroupPicker::TnCheckGroupPicker(QWidget* AParent) : QWidget(AParent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TnCheckGroupPicker::SetItems(const QStringList& AItems)
{
    // The old boxes are deleted before the new ones are made, so the checked states start over.
    qDeleteAll(FBoxes);
    FBoxes.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    // The mask has 32 bits, so captions past the 32nd get no box; for example, 40 captions give 32
    // boxes.
    const int count = std::min(int(AItems.size()), 32);
    for (int i = 0; i < count; ++i) {
        auto* box = new QCheckBox(AItems[i], this);
        box->setObjectName(objectName() + QStringLiteral("Item") + QString::number(i));
        // Item 5, for example, goes to row 2, column 1.
        grid->addWidget(box, i / 2, i % 2);
        QObject::connect(box, &QCheckBox::toggled, this, [this] {
            if (!FSetting && OnChange) OnChange();
        });
        FBoxes.append(box);
    }
}

quint32 TnCheckGroupPicker::Checked() const
{
    quint32 result = 0;
    for (int i = 0; i < FBoxes.size(); ++i)
        if (FBoxes[i]->isChecked()) result |= quint32(1) << i;
    return result;
}

void TnCheckGroupPicker::SetChecked(quint32 AValue)
{
    FSetting = true;
    for (int i = 0; i < FBoxes.size(); ++i)
        FBoxes[i]->setChecked((AValue & (quint32(1) << i)) != 0);
    FSetting = false;
}
