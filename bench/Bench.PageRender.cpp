// The export renders one card per participant: a reference ID card (ID-1 at 300 DPI, 1011 x 638)
// with a photo under a shadow, four texts with placeholders, a QR code, a Code 128 barcode and a
// rounded frame, rendered and encoded as a JPEG at quality 80, on one thread. Measured with the
// same photo for every card, with a new 6000 x 4000 photo for every card (as in a real job), and
// the decode of such a photo at its drawn size alone.
#include "Bench.GuiApplication.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

// Qt's image scaling may use a thread pool; the cards are measured on one thread.
void EnsureSingleThreadedGui()
{
    EnsureGuiApplication();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

// The peak resident memory from here on (the photos are made before).
void ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A 6000 x 4000 photo with the detail of a real one (gradients, shapes, sensor noise), and copies
// of it that differ in their file size, so that each counts as a new photo.
struct TPhotos
{
    QTemporaryDir Dir;
    QStringList Files;

    TPhotos()
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        {
            QPainter p(&photo);
            QLinearGradient sky(0, 0, 6000, 4000);
            sky.setColorAt(0, QColor(70, 110, 170));
            sky.setColorAt(1, QColor(220, 200, 160));
            p.fillRect(photo.rect(), sky);
            QRandomGenerator random(42);
            for (int i = 0; i < 400; ++i) {
                p.setBrush(QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
                p.setPen(Qt::NoPen);
                p.drawEllipse(random.bounded(6000), random.bounded(4000), 50 + random.bounded(600),
                              50 + random.bounded(600));
            }
        }
        QRandomGenerator noise(7);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int n = int(noise.bounded(17)) - 8;
                const QRgb c = line[x];
                line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                               std::clamp(qBlue(c) + n, 0, 255));
            }
        }
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "JPG", 90);
        }
        // More photos than the renderer keeps, so that every card decodes its photo.
        for (int i = 0; i < 12; ++i) {
            Files << Dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile file(Files.last());
            file.open(QIODevice::WriteOnly);
            file.write(jpeg + QByteArray(i + 1, '\0'));
        }
    }
};

TPhotos& Photos()
{
    static TPhotos photos;
    return photos;
}

// The reference card on a headless visual page, as the export renders it.
struct TCard
{
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;

    TCard()
    {
        Client.Attach(Doc, View);
        Doc.ClearWithNewPage();
        TDocItem& page = *Doc.DocItems(Doc.Page());
        page.SizeX = 1011;
        page.SizeY = 638;
        page.DPI = 300;
        Doc.ClientsUpdateItem(Doc.Page(), nullptr);

        Add(TDocItemKind::Rectangle, QRectF(12, 12, 987, 614), [](TDocItem& I) {
            I.Fill.Kind = TBrushKind::None;
            I.Stroke.Kind = TBrushKind::Solid;
            I.Stroke.Color = 0xFF1F3A68;
            I.Stroke.Thickness = 6;
            I.Corners.SetRadiusX(36);
            I.Corners.SetRadiusY(36);
        });
        Add(TDocItemKind::Image, QRectF(40, 60, 300, 400), [](TDocItem& I) {
            I.Filename = QStringLiteral("[IndivPhoto1]");
            I.ImageSettings.PaintMode = TDocImagePaintMode::Outside;
            I.ImageSettings.AutoRotateMode = TDocImageAutoRotateMode::None;
            I.MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
        });
        Text(QRectF(380, 60, 600, 110), QStringLiteral("<B>[Firstname]</B> [Lastname]"), 18);
        Text(QRectF(380, 180, 600, 90), QStringLiteral("Gymnasium am Stadtpark, Klasse [Class]"), 12);
        Text(QRectF(380, 280, 600, 90), QStringLiteral("<I>g&uuml;ltig bis</I> 31.07.2025"), 11);
        Text(QRectF(40, 480, 300, 60), QStringLiteral("Nr. [Barcode]"), 10);
        Add(TDocItemKind::Code, QRectF(850, 440, 130, 130), [](TDocItem& I) {
            I.SetText(QStringLiteral("https://example.org/card/[Barcode]"));
            I.CodeKind = TDocCodeKind::QRCode;
        });
        Add(TDocItemKind::Code, QRectF(380, 420, 440, 160), [](TDocItem& I) {
            I.SetText(QStringLiteral("[Barcode]"));
            I.CodeKind = TDocCodeKind::Barcode128;
        });
    }
    ~TCard() { Doc.DocClients().clear(); }

    void Add(TDocItemKind AKind, const QRectF& ABounds, const std::function<void(TDocItem&)>& AConfigure)
    {
        const PItem node = Doc.InsertItem(AKind, false);
        TDocItem& item = *Doc.DocItems(node);
        item.SetBoundsRect(ABounds);
        item.Stroke.Kind = TBrushKind::None;
        AConfigure(item);
        Doc.ClientsUpdateItem(node, nullptr);
    }
    void Text(const QRectF& ABounds, const QString& AText, float ASize)
    {
        Add(TDocItemKind::Text, ABounds, [&](TDocItem& I) {
            I.SetText(AText);
            I.Fill.Color = 0xFF101010;
            I.TextSettings.Name = QStringLiteral("DejaVu Sans");
            I.TextSettings.Size = ASize;
            I.TextSettings.HorzAlign = TDocTextAlign::Leading;
            I.TextSettings.WordWrap = true;
        });
    }

    // One participant's card as JPEG bytes.
    QByteArray Render(int AIndex, const QString& APhoto)
    {
        TnStringList& values = Doc.PlaceHolderList();
        values.SetValue(QStringLiteral("IndivPhoto1"), APhoto);
        values.SetValue(QStringLiteral("Firstname"), QStringLiteral("Anna-Lena %1").arg(AIndex));
        values.SetValue(QStringLiteral("Lastname"), QStringLiteral("M\u00fcller <Jr>"));
        values.SetValue(QStringLiteral("Class"), QStringLiteral("7b"));
        values.SetValue(QStringLiteral("Barcode"),
                        QStringLiteral("2024-%1").arg(AIndex, 6, 10, QLatin1Char('0')));
        View.MissingImageCount = 0;
        Doc.ClientsUpdateItems(nullptr);
        QImage card;
        if (!View.MakeScreenShot(card) || View.MissingImageCount != 0) return QByteArray();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(80);
        // The card is opaque: the encoder takes the rendered picture as it is.
        writer.write(card);
        return jpeg;
    }
};

void RunCards(benchmark::State& state, bool ANewPhoto)
{
    EnsureSingleThreadedGui();
    const QStringList& photos = Photos().Files;
    TCard card;
    ResetPeakMemory();
    int index = 0;
    for (auto _ : state) {
        const QString photo = ANewPhoto ? photos[index % photos.size()] : photos[0];
        const QByteArray jpeg = card.Render(index++, photo);
        if (jpeg.isEmpty()) {
            state.SkipWithError("the card could not be rendered");
            break;
        }
        benchmark::DoNotOptimize(jpeg.size());
    }
    state.counters["cards/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMemoryMB();
}

} // namespace

static void BM_PageRenderCardSamePhoto(benchmark::State& state)
{
    RunCards(state, false);
}
BENCHMARK(BM_PageRenderCardSamePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PageRenderCardNewPhoto(benchmark::State& state)
{
    RunCards(state, true);
}
BENCHMARK(BM_PageRenderCardNewPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode alone: a 6000 x 4000 JPEG read at the size the card draws it (300 x 400 covered).
static void BM_PageRenderPhotoDecode(benchmark::State& state)
{
    EnsureSingleThreadedGui();
    const QStringList& photos = Photos().Files;
    ResetPeakMemory();
    int index = 0;
    for (auto _ : state) {
        QImageReader reader(photos[index++ % photos.size()]);
        reader.setAutoTransform(true);
        reader.setScaledSize(QSize(600, 400));
        const QImage photo = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (photo.isNull()) {
            state.SkipWithError("the photo could not be decoded");
            break;
        }
        benchmark::DoNotOptimize(photo.constBits());
    }
    state.counters["decodes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMemoryMB();
}
BENCHMARK(BM_PageRenderPhotoDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
