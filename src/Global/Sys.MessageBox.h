#pragma once
// The "plain message box" through which the data classes report load and save failures
// ("Error in TCsvList.LoadFromStream"). The program installs a real message box; tests install a
// recorder. Without a handler the text goes to the Qt warning log.

#include <QString>
#include <functional>

using TPlainMessageHandler = std::function<void(const QString& AText)>;

// Shows AText to the user through the installed handler.
void ShowPlainMessage(const QString& AText);
// Shows AText with AReason on a line of its own below it; AText alone when AReason is empty.
void ShowPlainMessage(const QString& AText, const QString& AReason);

// Installs AHandler (an empty function restores the default) and returns the previous one.
TPlainMessageHandler SetPlainMessageHandler(TPlainMessageHandler AHandler);
