#pragma once

#include <memory>

#include "ConversionTestSupport.h"
#include "FakeProcessorControl.h"
#include "conversion/talvex/TalvexConverter.h"
#include "legacyfixtures/TalvexFiles.h"

namespace ConversionTesting
{
namespace TalvexFiles = Brivant::LegacyFixtures::TalvexFiles;

/** A legacy root, a "Talvex V3" product folder and a resources folder two levels below the temporary folder. */
class TalvexFixture : public ConversionFixture
{
protected:
    TalvexFixture()
    {
        // The development library is looked for two levels above the resources folder: inside mTemp.
        fs::create_directories(mAppResources);
        CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(mAppResources);
        fs::create_directories(mNewRoot + "/Talvex V3");
    }

    std::unique_ptr<Brivant::TalvexConverter> MakeConverter(const std::string& library) const
    {
        return std::make_unique<Brivant::TalvexConverter>(mLegacyRoot, mNewRoot, library);
    }

    /** Writes a legacy file below "Talvex V2/Save/<folder>"; returns its path. */
    std::string WriteLegacy(const std::string& folder, const std::string& relativePath,
                            const TalvexFiles::Bytes& bytes) const
    {
        return mTemp
            .WriteFile("legacy/Talvex V2/Save/" + folder + "/" + relativePath, std::string(bytes.begin(), bytes.end()))
            .string();
    }

    /** Writes a ".tpr" program whose stream carries pairs. */
    std::string Program(const std::string& folder, const std::string& stem, const std::string& id, const char* name,
                        const TalvexFiles::Pairs& pairs, const TalvexFiles::Attributes& attributes = {},
                        TalvexFiles::FileForm form = {}) const
    {
        return WriteLegacy(folder, stem + ".tpr",
                           TalvexFiles::PresetFile("TalvexProgram", id, name, attributes,
                                                   TalvexFiles::ProgramStream(pairs), form));
    }

    /** Writes a ".tmu" multi of two programs whose stream carries pairs. */
    std::string Multi(const std::string& relativePath, const char* name, const std::string& program1,
                      const std::string& program2, const TalvexFiles::Pairs& pairs,
                      TalvexFiles::Attributes attributes = {}, TalvexFiles::FileForm form = {}) const
    {
        attributes["Program1"] = program1;
        attributes["Program2"] = program2;
        return WriteLegacy("User", relativePath + ".tmu",
                           TalvexFiles::PresetFile("TalvexMulti", "M_" + relativePath, name, attributes,
                                                   TalvexFiles::MultiStream(pairs), form));
    }

    static const Brivant::ConversionEntry& EntryNamed(const Brivant::IConverter& converter, const std::string& name)
    {
        for (const Brivant::ConversionEntry& entry : converter.GetPresets())
            if (entry.mName == name)
                return entry;
        ADD_FAILURE() << "no entry " << name;
        static const Brivant::ConversionEntry none;
        return none;
    }

    std::string mAppResources = (mTemp.Path() / "app" / "resources").string();
    FakeProcessorControl mFake;
};
} // namespace ConversionTesting
