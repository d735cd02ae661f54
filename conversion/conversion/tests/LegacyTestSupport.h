#pragma once

#include <string>

#include "conversion/legacy/ILegacyConverter.h"
#include "legacyfixtures/LegacyTreeWriter.h"

namespace ConversionTesting
{
using Brivant::LegacyFixtures::LegacyTreeWriter;

/** A folder-per-preset converter that also interprets parameter-file text given directly. */
template <typename Converter>
class Interpreting : public Converter
{
public:
    using Converter::Converter;

    /** Interprets a parameter file's text into the working preset, as a conversion would. */
    void Interpret(const std::string& text)
    {
        this->mWorkingPreset = Brivant::JuceBrivantLib::PresetData();
        this->mLines.clear();
        this->AppendParametresLines(text);
        this->InterpretLines();
    }
};
} // namespace ConversionTesting
