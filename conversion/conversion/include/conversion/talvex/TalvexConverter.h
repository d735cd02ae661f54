#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "conversion/IConverter.h"
#include "conversion/talvex/TalvexStateDecoding.h"
#include "foundation/SharedLibrary.h"
#include "processor_common/BrivantPreset.h"
#include "processor_interface/IProcessor.h"

namespace Brivant
{
/**
    Converts the multis of the synthesizer's previous version ("Talvex V2": ".tmu" multis and
    ".tpr" programs below "Save/User" and "Save/Factory") into multi presets of "Talvex V3"
    (instrument 7), the two programs as children with their values under "PROG1_" and "PROG2_".

    The legacy chunk data is decoded by the processor library, loaded once at construction: each
    multi and its two programs go in as one state blob, one block is processed and the parameters
    are read back. Without a processor the converter finds and converts nothing.
*/
class TalvexConverter final : public IConverter
{
public:
    /** The processor library's file name. */
    static constexpr const char* kLibraryFileName = "libmigrengine.so";
    /** The installed library below the legacy root. */
    static constexpr const char* kInstalledLibrary = "/KS4 Preset Updater/libmigrengine.so";
    /** The id of the program that stands in for a missing one. */
    static constexpr const char* kDefaultProgramId = "U_1173462144337";
    /** The parameters that the read-back uses: indices 0 to kNbReadBackParameters - 1. */
    static constexpr std::uint32_t kNbReadBackParameters = 1011;
    /** The largest multi or program file read (its chunk data decompresses to kMaxExpansion times as much at the most). */
    static constexpr std::size_t kMaxPresetFileBytes = std::size_t(1) << 20;

    /** Loads the processor from the development library when there is one, else from libraryPath. */
    TalvexConverter(const std::string& legacyRoot, const std::string& newRoot, const std::string& libraryPath);
    ~TalvexConverter();

    void Scan() override;
    void Convert() override;
    std::string GetOldProductName() const override { return "Talvex V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kTalvex); }
    std::string GetNewProductName() const override { return "Talvex V3"; }

    /** Loads the library at path and creates and initialises the processor; logs what failed. */
    void LoadProcessorFactory(const std::string& path);

    /** Converts one multi; the entry gets the resulting state. Throws std::exception when it fails. */
    void ConvertMulti(const std::string& sourcePath, const std::string& productFolder, ConversionEntry& entry,
                      std::uint64_t time, const std::string& version);

    /** Fills the working preset's identity from a legacy preset. */
    void FillPresetIdentity(const BrivantPreset& preset);

    /** The values of one program slot (0 or 1) read back from the processor, or the cached result. */
    JuceBrivantLib::PresetData ConvertProgram(int slot, const BrivantPreset& program, ConversionEntry& entry);

    /** Copies a program's "PROG1_" values and texts into the working multi under "PROG<slotNumber>_". */
    void MergeProgramValues(const JuceBrivantLib::PresetData& program, int slotNumber, ConversionEntry& entry);

    /** Stores a read-back value, clamping and recording one outside 0..1. */
    void AcceptValue(const std::string& name, float value, ConversionEntry& entry);

    /** Removes every character of text outside the name characters of the previous version. */
    static void KeepValidCharacters(std::string& text);

    /** A program slot value after the transform of its index (five steps, 129 steps, switches). */
    static float TransformProgramValue(std::uint32_t index, float value);

    /** A multi value after the switch transform of its index. */
    static float TransformMultiValue(std::uint32_t index, float value);

    /** True once a processor was created. */
    bool HasProcessor() const { return mProcessor != nullptr; }

    /** Every program found by the scans: file stem to path. */
    const std::map<std::string, std::string>& GetProgramIndex() const { return mProgramIndex; }

    TalvexConverter(const TalvexConverter&) = delete;
    TalvexConverter& operator=(const TalvexConverter&) = delete;

protected:
    ConversionState ConvertEntry(ConversionEntry& entry, const ConversionRun& run) override;
    void LogConversionError(const ConversionEntry& entry, const std::exception& error) const override;

private:
    using NameList = std::set<std::pair<std::string, std::string>>;

    /** How a legacy multi or program names the preset made of it. */
    struct Naming
    {
        JuceBrivantLib::PresetMode mode;
        const char* fallbackBank; ///< the bank when the preset gives no "Project"
        const char* prefix;       ///< put before the unique name
        const char* fallbackType; ///< the type when the preset gives no "Type"
        NameList TalvexConverter::*used; ///< the names already given
    };
    static const Naming kMultiNaming;
    static const Naming kProgramNaming;

    /** A program file opened for one multi, with its re-framed chunk stream. */
    struct OpenedProgram
    {
        std::string path;
        std::unique_ptr<BrivantPreset> preset;
        ByteVector stream;
    };

    /** The three blocks of one multi's state blob, in the blob's order. */
    struct StateBlocks
    {
        const ByteVector& multi;
        const OpenedProgram& second;
        const OpenedProgram& first;
    };

    static std::string UniqueName(NameList& used, const std::string& bank, const std::string& base);
    /**
        The working preset's identity from a legacy multi or program: FillPresetIdentity, then
        the mode, a name made unique in its bank, the bank as sound designer and the type, as
        naming gives them. False (identity filled, no name) when the preset has no name.
    */
    bool StampIdentity(const BrivantPreset& preset, const Naming& naming);
    void IndexPrograms(const std::string& folder, bool listMultis);
    void ScanFile(const std::string& path, bool listMultis);
    OpenedProgram OpenProgram(const std::string& id);
    /** The re-framed chunk stream of preset, whose file holds fileSize bytes. */
    ByteVector LoadChunkStream(BrivantPreset& preset, std::size_t fileSize);
    /** Sets the state, reads every parameter and processes one block; the answer of SetState. */
    bool RunProcessor(const ByteVector& blob);
    /** Logs which slots of a refused state the processor could not read, and marks them. */
    void ReportUnreadSlots(const ConversionEntry& entry, const StateBlocks& blocks);
    std::pair<std::string, float> ReadParameter(std::uint32_t index) const;
    void ReadMultiValues(ConversionEntry& entry);

    std::map<std::string, std::string> mProgramIndex;
    std::map<std::string, JuceBrivantLib::PresetData> mConvertedPrograms;
    NameList mUsedMultiNames;
    NameList mUsedProgramNames;
    SharedLibrary mLibrary;
    std::unique_ptr<Processor::IProcessor> mProcessor;
    BrivantPresetManagerInterface mPresetManager;
    std::string mVersion;
    std::uint64_t mConversionTime = 0;
    bool mValueClamped = false;
    /** The name last stamped kept none of its characters and took kFallbackPresetName. */
    bool mNameReplaced = false;
    /** Per program slot: the processor read the slot's block of the current multi's state. */
    std::array<bool, 2> mSlotRead{{true, true}};
    /** Ids of the programs that the current multi read from slots the processor could not read. */
    std::vector<std::string> mUnreadPrograms;
};
} // namespace Brivant
