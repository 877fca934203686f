#pragma once
// The layout file format: how a document (TDocTree) is written to and read from its layout
// stream (files and undo snapshots), its item lines (the clipboard text) and the per-job item
// overrides. TDocTree's file, clipboard, override and undo members call this reader and writer;
// what they show to the user, and the guarantee that a document keeps a page, stay with them.
//
// Stream layout: a text block (UTF-8, ANSI in version 1 streams; lines ended by CR LF; a zero
// byte after the last line) with the version line ("Version=Tessora_v2"), the placeholder line
// ("Placeholder=" and the placeholder list as comma text) and one item line per item in
// pre-order, the page first (Obj.DocItem.h); then, when the document includes bitmaps, the image
// block: a marker bitmap and one length-prefixed block per item line holding the item's embedded
// picture. All counts are 32-bit little-endian. File names in item lines and in the picture
// placeholders are written relative to the layout file's folder. Streams come from files and are
// not trusted: a count beyond the bytes that remain is refused before anything is allocated.

#include "Obj.DocNodeTree.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TDocItem;
class TDocTree;
class TStringList;

class TDocTreeWriter
{
public:
    // Numbers the document's items (PrepareIDs) as it writes them.
    explicit TDocTreeWriter(TDocTree& ADoc) : FDoc(ADoc) {}

    // The version line, the placeholder line, then the item lines (all, or the selected ones).
    void WriteLines(TStringList& ASL, const QString& AFileName, bool ASelected);
    // The layout stream: the text block with its zero byte, then the image block when the document
    // includes bitmaps. A failed write raises; what was written stays written.
    void WriteStream(QIODevice& AStream, const QString& AFileName);
    // Every item as "hash=item line".
    void WriteOverrides(TStringList& ASL);

private:
    TDocTree& FDoc;
};

class TDocTreeReader
{
public:
    explicit TDocTreeReader(TDocTree& ADoc) : FDoc(ADoc) {}

    // Reads lines as TDocTree::LoadFromStringList does, without its page guarantee. AItemsRead
    // receives, per item line, its node or null for a skipped line. ALinesRead (when given) tells
    // whether the lines were read as a layout: not empty, and a version line, when there is one,
    // that passed the check. A wrong version goes to AReason when given, else to the plain
    // message box. Returns whether the version line matched AExpectedVersion ("Tessora_v2" when
    // empty).
    bool ReadLines(const TStringList& ASL, const QString& AFileName, bool AVersionCheck, bool AAddMode,
                   const QString& AExpectedVersion, QList<PItem>* AItemsRead, bool* ALinesRead = nullptr,
                   QString* AReason = nullptr);
    // Replaces the document by the stream from its start: the text block as version 1, else as
    // version 2 with the version checked, then the image block; the pictures read are kept by
    // their names for the overrides. Returns whether a layout was read; damaged input raises
    // EReadError (the document is then half read).
    bool ReadStream(QIODevice& AStream, const QString& AFileName, QString* AReason);
    // Every item whose hash is named takes that line (TDocTree::UpdateDocItemsFromStringList).
    void ReadOverrides(const TStringList& ASL);

private:
    void LoadItemsReplacing(const TStringList& ALines, QList<PItem>* AItemsRead);
    std::vector<std::unique_ptr<TDocItem>> ParseItemsToAdd(const TStringList& ALines) const;
    void InsertItemsToAdd(std::vector<std::unique_ptr<TDocItem>>& AItems);
    // Replace mode: the document's list becomes the line's. Add mode: only missing names are added.
    void ReadPlaceHolderLine(const QString& AValue, const QString& AFolder, bool AAddMode);
    void ReadImageBlock(QIODevice& AStream, const QList<PItem>& AItemsRead);
    void KeepEmbeddedImages();

    TDocTree& FDoc;
};
