#pragma once
// Starting another program on a file, such as the photo editor on a job photo.

#include <QString>

class TnApi
{
public:
    // Starts the program AExeFilename with AFilenameParameter as its one argument (passed as one
    // argument whatever blanks or quotes it holds; no argument when it is empty). Before that,
    // the first time a file is handed out, a copy of it is kept in the sub-folder
    // ABackupSubfolderName of its folder; an existing copy is never replaced, so it keeps the
    // state before the first external edit. A failed copy raises EInOutError and nothing is
    // started. False when the program file does not exist (then nothing is copied) or the
    // program could not be started.
    static bool ShellExec(const QString& AExeFilename, const QString& AFilenameParameter,
                          const QString& ABackupSubfolderName);
};

class nApi : public TnApi
{
};
