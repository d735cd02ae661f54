// A program of the conversion tests: a conversion that ends at the moment a test chooses, by
// SIGKILL, as a user or the system ends a program mid-run.
//
//   conversion_child <resources folder> <new preset root> <presets> <generation> <time> <moment> <n>
//       starts as the program does (the record read and tidied below the root), scans the presets
//       of LoopConverter::Entries(presets), ticks them all and converts them as of generation and
//       time, and ends itself:
//         before-preset  as the conversion of preset number n begins (the record lists it ahead)
//         placeholder    on a file system with neither a rename that replaces nothing nor links,
//                        between the placeholder of its new file number n and the rename over it
//       exit 0 when the conversion ended before
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "LoopConverter.h"
#include "conversion/ConversionEngine.h"
#include "foundation/LogEngine.h"
#include "foundation/Resources.h"
#include "killedplacement/KilledPlacement.h"

namespace
{
constexpr int kUsage = 64;

int Run(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 7)
        return kUsage;
    CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(arguments[0]);
    ConversionTesting::LoopConverter converter("/legacy", arguments[1]);
    converter.mToFind = ConversionTesting::LoopConverter::Entries(std::stoi(arguments[2]));
    converter.mGeneration = std::stof(arguments[3]);
    converter.mTime = std::stoull(arguments[4]);
    const std::string moment = arguments[5];
    const long killAt = std::stol(arguments[6]);
    if (moment == "before-preset")
        converter.mAtPreset = [killAt](std::size_t index) {
            if (static_cast<long>(index) == killAt)
                ::kill(::getpid(), SIGKILL);
        };
    else if (moment == "placeholder")
        Brivant::Testing::KillAtPlacement(killAt, Brivant::Testing::KillMoment::BeforeRenameOverPlaceholder);
    else
        return kUsage;
    Brivant::ConversionEngine engine({&converter}, arguments[1]);
    engine.Scan();
    converter.SelectAll();
    engine.ResetConversionStates();
    engine.Convert();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const int result = Run(std::vector<std::string>(argv + 1, argv + argc));
    if (result == kUsage)
        std::cerr << "usage: conversion_child <resources> <new root> <presets> <generation> <time> "
                     "(before-preset | placeholder) <n>"
                  << std::endl;
    CSingleton<CLog>::getInstance()->StopWorkingThread();
    CSingleton<CLog>::ReleaseInstance();
    return result;
}
