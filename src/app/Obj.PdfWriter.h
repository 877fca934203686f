#pragma once
// The PDF of a local export: one page per exported picture, the page as large as the card it
// prints: its pixels at the layout's resolution (pixels x 72 / DPI points; a unit per pixel when
// the resolution is unknown), the picture on it with every pixel. Written as a stream: each page goes to disk
// when it is added and memory keeps only the objects' offsets, so a document of thousands of pages (or beyond
// 4 GiB) costs no more memory than one of ten. A JPEG page carries the exported file's bytes unchanged; a
// page of pixels carries them compressed without loss, its alpha as a soft mask. Offsets go into a
// cross-reference stream with 8-byte fields, because the classic table ends below 10^10 bytes.
//
// The document is written to a temporary file beside the target that replaces the target only
// when it is complete: a failed or dropped document leaves no file behind, and an earlier file of
// that name stays whole. A document that is ended under another name (the pages of a run that
// failed) leaves the target alone too. A run that is killed leaves its temporary file behind;
// the next export of the job removes it (RemoveStaleTemporaries).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

class QFile;
class QImage;

// A picture as a page shows it, prepared where the picture is made so that the writer only
// copies bytes.
struct TPdfImage
{
    int Width = 0;
    int Height = 0;
    // 1 (grey) or 3 (RGB).
    int Components = 3;
    // Data is a JPEG file (shown through DCTDecode); else the 8-bit samples, Flate-compressed.
    bool Jpeg = false;
    QByteArray Data;
    // The 8-bit alpha samples, Flate-compressed; empty for an opaque picture.
    QByteArray SoftMask;
    // The picture's resolution in dots per inch, which makes the page's size; 0 or less: unknown.
    double Dpi = 0;

    bool IsNull() const { return Width <= 0 || Height <= 0 || Data.isEmpty(); }

    // A JPEG file's bytes as they are; size and colour from its frame header. A null image, with
    // the reason in AError, for data that is no JPEG of one or three components.
    static TPdfImage FromJpeg(const QByteArray& AJpeg, QString* AError = nullptr);
    // The picture's pixels, not premultiplied (as a PNG file of it holds them): RGB, and the
    // alpha as soft mask unless every pixel is opaque. A null picture gives a null image.
    static TPdfImage FromPixels(const QImage& APicture);
};

class TPdfWriter
{
public:
    explicit TPdfWriter(const QString& AFileName);
    // A document that was not finished is dropped (see Cancel).
    ~TPdfWriter();
    TPdfWriter(const TPdfWriter&) = delete;
    TPdfWriter& operator=(const TPdfWriter&) = delete;

    const QString& FileName() const { return FFileName; }
    int PageCount() const { return int(FPageObjects.size()); }
    // After a failed write nothing more is written; Finish then drops the document.
    bool Failed() const { return FFailed; }

    // Adds a page showing AImage filling it. The document is begun with its first page. False,
    // with the reason naming the file, when the image is null or the bytes cannot be written.
    bool AddPage(const TPdfImage& AImage, QString* AError = nullptr);
    // Ends the document and puts it in place of the file. A document without pages writes
    // nothing (true, no file). False, with the reason, when it cannot be completed: then no new
    // file is left and an earlier one is unchanged.
    bool Finish(QString* AError = nullptr);
    // Ends the document with the pages added whole (a page that a failed write cut short is left
    // out) and puts it in place of AFileName, which it replaces; the file of FileName is not
    // touched. Also after a failed write. True without a file when no page was added whole.
    bool FinishAs(const QString& AFileName, QString* AError = nullptr);
    // Drops the document: its temporary file goes, an earlier file stays.
    void Cancel();

    // The temporary file a document for AFileName is written to: "<AFileName>.<ANumber as 8 hex
    // digits>.tmp".
    static QString TemporaryFileName(const QString& AFileName, quint32 ANumber);
    // Removes the temporary files of documents for AFileName (named as TemporaryFileName makes
    // them) that were last written before this program started: what a run killed midway left.
    // A run of this program, or of one that is still writing, has newer ones. Other files stay.
    static void RemoveStaleTemporaries(const QString& AFileName);
    // Only files last written before ABefore.
    static void RemoveStaleTemporaries(const QString& AFileName, const QDateTime& ABefore);

    // The page's side in points for ASidePixels at ADpi: pixels x 72 / DPI, or the pixels
    // themselves when ADpi is 0 or less.
    static double PageSide(int ASidePixels, double ADpi);

    // One entry of the cross-reference stream: type 1 (in use), the offset as 8 bytes
    // big-endian, generation 0 in 2 bytes.
    static QByteArray XrefEntry(qint64 AOffset);
    static constexpr int XrefOffsetBytes = 8;
    // Pages per node of the page tree.
    static constexpr int PagesPerNode = 256;

private:
    // Where the document stands after its last whole page, to go back to when a later page fails.
    struct TMark
    {
        qint64 Pos = 0;
        int LastObject = 0;
        std::size_t Leaves = 0;
    };

    bool Begin(QString* AError);
    // Writes the page tree, the catalog and the cross-references and puts the document in place
    // of ATarget.
    bool Complete(const QString& ATarget, QString* AError);
    bool Rewind();
    int NewObject() { return ++FLastObject; }
    // Records the object's offset and writes its head.
    void StartObject(int ANumber);
    void Put(const QByteArray& ABytes);
    bool Flush();
    bool Fail(const QString& AReason, QString* AError);
    void WritePageTree(int& ARoot);

    QString FFileName;
    std::unique_ptr<QFile> FFile;
    // The file a failed write names: FFileName, or the one the document is being ended as.
    QString FTarget;
    TMark FWhole;
    QByteArray FBuffer;
    qint64 FPos = 0;
    bool FFailed = false;
    QString FFailure;
    int FLastObject = 0;
    // Offset of every object by its number (0 unused).
    std::vector<qint64> FOffsets;
    std::vector<int> FPageObjects;
    // The object numbers of the lowest page-tree nodes, reserved as their pages come.
    std::vector<int> FLeafNodes;
};
