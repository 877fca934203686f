#pragma once
// Records the plain messages shown while it lives, instead of showing them.

#include "Sys.MessageBox.h"

#include <QStringList>

class PlainMessageRecorder
{
public:
    PlainMessageRecorder()
        : FPrevious(SetPlainMessageHandler([this](const QString& AText) { Messages << AText; }))
    {}
    ~PlainMessageRecorder() { SetPlainMessageHandler(FPrevious); }
    PlainMessageRecorder(const PlainMessageRecorder&) = delete;
    PlainMessageRecorder& operator=(const PlainMessageRecorder&) = delete;

    QStringList Messages;

private:
    TPlainMessageHandler FPrevious;
};
