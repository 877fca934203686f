// One keystroke in the designer's property panel: the opacity of three selected layers of the
// reference ID card, whose photo (6000 x 4000 JPEG) is embedded in the layout as a file carries
// it. Each step applies the value to the three items, refreshes every observer (layer list, page,
// panel), takes the undo snapshot (the whole layout with the embedded photo) and lets the shown
// designer repaint. Aim: at most 50 ms per keystroke.
#include "Bench.ReferenceCard.h"
#include "Form.DocEdit.h"
#include "Form.DocProp.h"

#include <QCoreApplication>
#include <QSpinBox>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

void BM_DesignerOpacityOnThreeSelectedLayers(benchmark::State& state)
{
    EnsureSingleThreadedGui();
    const QString photo = Photos().Files[0];
    QFile photoFile(photo);
    if (!photoFile.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the photo cannot be read");
        return;
    }
    const QByteArray photoBytes = photoFile.readAll();

    TDocTree doc;
    TFormDocEdit designer;
    designer.SetDocTree(&doc);
    TReferenceCard::Build(doc);
    TReferenceCard::SetValues(doc.PlaceHolderList(), 1, photo);
    QList<PItem> texts;
    for (PItem node = doc.DITree().First(); node; node = TDocNodeTree::Next(node)) {
        TDocItem& item = *doc.DocItems(node);
        if (item.Kind == TDocItemKind::Image) {
            item.Filename = photo;
            item.ImageStreamFilename = photo;
            item.ImageStream = photoBytes;
        }
        if (item.Kind == TDocItemKind::Text && texts.size() < 3) {
            item.SetIsSelected(true);
            texts << node;
        }
    }
    doc.ClientsUpdateItems(nullptr);
    doc.SetFocusedItem(texts.first());
    doc.ClientsUpdateSelection(nullptr);
    doc.ResetUndo();
    designer.LayoutDocEdit()->resize(1400, 900);
    designer.LayoutDocEdit()->show();
    QCoreApplication::processEvents();

    auto* opacity = designer.FormDocProp().LayoutDocControlProp()->findChild<QSpinBox*>(
        QStringLiteral("SpinEditOpacity"));
    if (!opacity || texts.size() != 3) {
        state.SkipWithError("the panel or the card is not as expected");
        return;
    }
    int value = 50;
    for (auto _ : state) {
        value = value == 50 ? 60 : 50;
        opacity->setValue(value);
        QCoreApplication::processEvents();
    }
    if (doc.DocItems(texts.last())->Opacity != float(value) / 100 || !doc.CanUndo())
        state.SkipWithError("the edit did not reach the items");
    state.counters["photo_MB"] = double(photoBytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_DesignerOpacityOnThreeSelectedLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
