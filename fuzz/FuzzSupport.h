#pragma once
// What the fuzz targets share: how a finding is reported, the input split into a selector byte and
// the rest, and a Qt application for the readers that need fonts or images.

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Fuzz {

// A property that the input broke: printed and turned into a crash, which libFuzzer keeps as an
// artifact.
inline void Check(bool ACondition, const char* AWhat)
{
    if (ACondition) return;
    std::fprintf(stderr, "fuzz finding: %s\n", AWhat);
    std::abort();
}

// The first input byte selects what the rest is fed to; false for an empty input.
inline bool Split(const uint8_t* AData, size_t ASize, uint8_t* ASelector, QByteArray* ARest)
{
    if (ASize == 0) return false;
    *ASelector = AData[0];
    *ARest = QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ASize - 1));
    return true;
}

// Fonts, painters on images and image codecs need a GUI application; the offscreen platform needs
// no display. Made once in LLVMFuzzerInitialize and kept for the whole run.
inline void StartGuiApplication()
{
    static int argc = 1;
    static char name[] = "vemitra-fuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace Fuzz
