#pragma once
// Every data file (job file, CSV, options, layouts) is replaced atomically: the bytes go to a
// temporary file beside the target, which replaces the old file only once every byte is on disk.
// A failed save leaves the old file whole.

#include <QByteArray>
#include <QString>

// Writes ABytes to AFileName. Returns false, with the reason in AError when given, on failure.
bool WriteFileAtomic(const QString& AFileName, const QByteArray& ABytes, QString* AError = nullptr);
