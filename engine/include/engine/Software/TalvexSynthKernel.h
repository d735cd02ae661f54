#pragma once
// The instrument's kernel: the top level (global key trigger, effects mixer, three effect slots and
// the source of the two parts) and four TalvexSynthProgram programs.

#include "engine/Software/SoftwareKernel.h"

#include <engine/Common/Connections/ModuleManager.h>
#include <engine/Common/ModuleParamMapFunct/EffectParamMap.h>
#include <engine/Common/ModuleParamMapFunct/FXMixerParamMap.h>
#include <engine/Common/ModuleParamMapFunct/KeyTriggParamMap.h>

namespace talvexsynth
{

struct CEffect;
struct CFXMixer;
struct CFakeSource;
struct CKeyTrigg;

/** Create with new (it is large), then call PostConstruct once. */
class TalvexSynthKernel : public SoftwareKernel
{
public:
    static constexpr int kTopConnections = 16;
    static constexpr int kNumEffectSlots = 3;
    static constexpr int kFirstEffectSlot = 35;
    static constexpr int kSlotMulti = 33;
    static constexpr int kSlotFXMixer = 34;
    static constexpr int kSlotArpeggio = 40;

    explicit TalvexSynthKernel(IHostClock* clock = nullptr);
    ~TalvexSynthKernel() override;

    int AllocateTopModules() override;
    void CreatePrograms() override;
    void DeletePrograms() override;
    void ProcessTopModulesToRenderLast() override;
    void PresetChunk(int slot, int length, const std::int16_t* block) override;
    void SetParameter(int slot, int parameter, int value, float& display, int& unit) override;
    void GetVcaAccumulationFloatBuffers(float* table[kNumKernelPrograms][kMaxAccumulationBuses][2]) override;
    /** Gate of the global key trigger to 1.0. */
    void handleMidiStart() override;
    /** Gate of the global key trigger to 0.0. */
    void handleMidiStop() override;

    CKeyTrigg* GlobalKeyTrigger() const { return mGlobalKeyTrigger; }
    CFXMixer* EffectsMixer() const;
    CEffect* EffectSlot(int effect) const;
    CFakeSource* Source() const;
    const ModuleManager& TopConnections() const { return mTopManager; }
    const MultiParameters& MultiRecord() const { return mMulti; }
    const FXMixerParameters& MixerRecord() const { return mMixerRecord; }
    const EffectParameters& EffectRecord(int effect) const { return mEffectRecords[effect]; }
    const ArpeggioParameters& ArpeggioRecord() const { return mArpeggioParameters; }

protected:
    /** The three effect slots drop what their effects hold. */
    void ClearTopEffectTails() override;

private:
    ModuleBase* TopModuleOfSlot(int slot) const;
    void WriteRecordHeader(ModuleParameters& record, int slot);
    /** Gives the new body of an effect slot one reader on each of its two outputs. */
    void ConnectEffectOutputs(CEffect& effect);
    void ReconfigureEffect(int effect, int length, const std::int16_t* block);

    KeyTriggParameters mKeyTriggRecord;
    MultiParameters mMulti;
    FXMixerParameters mMixerRecord;
    EffectParameters mEffectRecords[kNumEffectSlots];
    EmptyParameters mSourceRecord;
    ArpeggioParameters mArpeggioParameters;

    ModuleManager mTopManager;
    ConnectionDescriptor mTopDescriptors[kMaxConnections];
    ModuleBase* mTopModules[kMaxModulesPerList] = {};
    ConnectionBuffer mTopInputBuffers[kMaxConnections] = {};
    CKeyTrigg* mGlobalKeyTrigger = nullptr;
    bool mTopAllocated = false;
};

} // namespace talvexsynth
