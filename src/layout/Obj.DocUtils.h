#pragma once
// File names inside layout item lines, made relative to a layout file's folder when written and
// absolute again when read. The pairs "Filename" and "ImageStreamFilename" are found without
// regard to letter case; a converted "FileName" pair keeps its place but is written "Filename".
// Values with a placeholder ("[IndivPhoto1]") are left alone when asked to skip them, and so are
// empty values. Relative names use the native separator; reading accepts "/" and "\".
//
// An empty ABasePath converts nothing (undo snapshots and clipboard texts carry absolute names);
// the pairs are still renamed, so that every stream writes one spelling.

#include <QString>

class TStringList;

class TDocUtils
{
public:
    // Every line of ASL is an item line (comma text of name=value pairs).
    static void AbsToRelPaths(TStringList& ASL, const QString& ABasePath, bool ASkipPlaceholders);
    static void RelToAbsPaths(TStringList& ASL, const QString& ABasePath, bool ASkipPlaceholders);
    static QString AbsToRelPaths(const QString& ACommaText, const QString& ABasePath, bool ASkipPlaceholders);
    static QString RelToAbsPaths(const QString& ACommaText, const QString& ABasePath, bool ASkipPlaceholders);
};
