/*
 * Prepares a parameter registry and a build context for modulation tests. SetUp lets the base
 * fixture run first, then points the context at the fixture's generator and gives it a resolver
 * that finds no name. Tests fill the registry through RegisterMatrix, change values through Write
 * and hand mContext to the code that reads a description.
 */
#pragma once

#include <string>
#include <vector>

#include "uiengine_testsupport/ParameterFixture.h"
#include "description/BuildContext.h"

namespace Brivant::Testing
{
/** A parameter registry holding modulation matrices, and a build context whose names are decimal ids. */
class ModulationsFixture : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        mContext.mGenerator = &mGenerator;
        mContext.mParameterResolver = [](const std::string&, const std::string&, bool&) {
            return JuceBrivantLib::DeclarativeUI::kNoParameter;
        };
    }

    static std::vector<std::string> Items(int count)
    {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i)
            items.push_back("item" + std::to_string(i));
        return items;
    }

    /** Registers slots x perSlot parameters from first: sources and destinations discrete, all at 0. */
    static void RegisterMatrix(uint32_t first, int slots, int perSlot, int sources = 5, int destinations = 9)
    {
        for (int s = 0; s < slots; ++s)
        {
            // Slots are laid end to end: with first 100 and perSlot 4, slot 2 starts at 108 and
            // its four parameters take ids 108 to 111.
            const uint32_t base = first + static_cast<uint32_t>(s * perSlot);
            Register(base, "src" + std::to_string(base), 0.0f, Items(sources));
            Register(base + 1, "dst" + std::to_string(base), 0.0f, Items(destinations));
            Register(base + 2, "amt" + std::to_string(base), 0.0f);
            // With perSlot 3 a slot ends at its amount, so the next slot's source follows directly
            // and no id is left unregistered.
            if (perSlot > 3)
                Register(base + 3, "qnt" + std::to_string(base), 0.0f);
        }
    }

    static void Write(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    JuceBrivantLib::DeclarativeUI::BuildContext mContext;
};
} // namespace Brivant::Testing
