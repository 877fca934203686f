#pragma once
// PDF files as outside readers see them: qpdf's structural check, poppler's page sizes and the
// pictures poppler extracts.

#include "ExternalTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

// qpdf --check: exit code 0 (no errors, no warnings); AOutput gets both streams.
inline bool QpdfCheck(const QString& APdf, QString* AOutput = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), APdf});
    const bool done = process.waitForFinished(120000);
    if (AOutput) *AOutput = QString::fromUtf8(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The page count pdfinfo reports; -1 when it reports none.
inline int PdfPageCount(const QString& APdf)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {APdf});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The size of every page as pdfinfo reports it: "242.64 x 153.12" (points, as pdfinfo rounds them).
inline QStringList PdfPageSizeTexts(const QString& APdf)
{
    const int pages = PdfPageCount(APdf);
    QStringList sizes;
    if (pages <= 0) return sizes;
    const QString info =
        RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QString::number(pages), APdf});
    const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+ x [\\d.]+) pts"));
    for (auto it = size.globalMatch(info); it.hasNext();)
        sizes << it.next().captured(1);
    return sizes;
}

// The size in points of every page, as pdfinfo reports it (whole numbers).
inline std::vector<QSize> PdfPageSizes(const QString& APdf)
{
    std::vector<QSize> sizes;
    for (const QString& text : PdfPageSizeTexts(APdf)) {
        const QStringList sides = text.split(QStringLiteral(" x "));
        sizes.emplace_back(int(std::lround(sides[0].toDouble())), int(std::lround(sides[1].toDouble())));
    }
    return sizes;
}

// The pictures of the PDF as "pdfimages -list" lists them: "<page> <width> x <height>".
inline QStringList PdfImageList(const QString& APdf)
{
    QStringList images;
    const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), APdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines of heading; then page, number, type, width, height, ...
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
        if (f.size() >= 5 && f[2] == QLatin1String("image")) images << f[0] + " " + f[3] + " x " + f[4];
    }
    return images;
}

// The pictures of the PDF in page order as pdfimages writes them (-j: JPEG streams as they are
// stored; others as PNG, a soft mask right after its picture), each file's bytes.
inline QList<QByteArray> PdfImages(const QString& APdf, QStringList* ANames = nullptr)
{
    QTemporaryDir dir;
    RunTool(QStringLiteral("pdfimages"),
            {QStringLiteral("-j"), QStringLiteral("-png"), APdf, dir.filePath("img")});
    QList<QByteArray> images;
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        images << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    if (ANames) *ANames = names;
    return images;
}

inline bool HavePdfTools()
{
    return HaveTool(QStringLiteral("qpdf")) && HaveTool(QStringLiteral("pdfinfo")) &&
           HaveTool(QStringLiteral("pdfimages"));
}

inline QByteArray Md5(const QByteArray& ABytes)
{
    return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex();
}
