/*
 * Builds and runs the modules above the two programs: a source, a mixer and effect slots joined by
 * a fixed link table, plus a key trigger taken from its pool by hand. AllocateTopModules takes the
 * modules from the pools, configures them and then connects them. Later code finds them by slot
 * through accessors that return null when there is none, so callers test the result. Modules are
 * configured with records held by the kernel, and PresetChunk and SetParameter act by writing
 * those records. A new effect chunk also reconfigures the effect and redirects the input buffers
 * that read it.
 */
#include "engine/Software/TalvexSynthKernel.h"

#include "engine/Software/TalvexSynthProgram.h"

#include <engine/Common/Effects/CEffect.h>
#include <Common/Effects/CFXMixer.h>
#include <engine/Common/Kernel/ModulePool.h>
#include <Common/SynthModules/CFakeSource.h>
#include <engine/Common/SynthModules/CKeyTrigg.h>

namespace talvexsynth
{

namespace
{
// One cable from an output port to an input port, with both modules named by slot number. {35, 1,
// 34, 9} takes output 1 of slot 35 to input 9 of slot 34.
struct TopLink
{
    int sourceSlot;
    int sourceOutput;
    int destinationSlot;
    int destinationInput;
};

// Mixer buses into the effects, effect returns into the mixer, the two parts into the mixer.
constexpr TopLink kTopLinks[TalvexSynthKernel::kTopConnections] = {
    {34, 0, 35, 0}, {34, 1, 35, 1}, {35, 0, 34, 8},  {35, 1, 34, 9},  {34, 2, 36, 0}, {34, 3, 36, 1},
    {36, 0, 34, 10}, {36, 1, 34, 11}, {34, 4, 37, 0}, {34, 5, 37, 1}, {37, 0, 34, 12}, {37, 1, 34, 13},
    {39, 0, 34, 0},  {39, 1, 34, 1},  {39, 2, 34, 2},  {39, 3, 34, 3}};

constexpr int kGateParameter = 5;
// Mixer outputs 0 to 5 feed the effects in pairs. Outputs 6 and 7 appear in no entry of kTopLinks,
// so AllocateTopModules has to register their use itself.
constexpr int kFinalLeft = 6;
constexpr int kFinalRight = 7;

float* BufferData(AnalogBuffer* buffer)
{
    return buffer ? buffer->Samples() : nullptr;
}
} // namespace

TalvexSynthKernel::TalvexSynthKernel(IHostClock* clock) : SoftwareKernel(clock)
{
    // Both pointers refer to records inside this object, so they must not be used after the kernel
    // is gone.
    mMultiRecord = &mMulti;
    mArpeggioRecord = &mArpeggioParameters;
    WriteRecordHeader(mKeyTriggRecord, kSlotTopKeyTrigg);
    WriteRecordHeader(mMulti, kSlotMulti);
    WriteRecordHeader(mMixerRecord, kSlotFXMixer);
    for (int e = 0; e < kNumEffectSlots; ++e)
        WriteRecordHeader(mEffectRecords[e], kFirstEffectSlot + e);
    WriteRecordHeader(mSourceRecord, kSlotFakeSource);
    WriteRecordHeader(mArpeggioParameters, kSlotArpeggio);
}

TalvexSynthKernel::~TalvexSynthKernel()
{
    // Programs go first, while the top modules and pools still exist.
    DeletePrograms();
    if (mTopAllocated)
        mTopManager.ReleaseModules(mTopModules, kLevelTop, mPools);
    if (mGlobalKeyTrigger)
    {
        // The top manager does not know this module, so ReleaseModules does not return it. It is
        // cleaned up before the pool gets it back.
        mGlobalKeyTrigger->CleanUp();
        mPools.Put(mGlobalKeyTrigger);
    }
}

// Fills in the identity of a record from the ModulesConf tables and leaves its parameter values
// alone, so it can be repeated before each preset chunk. The slot must index those tables and fit
// in eight bits.
void TalvexSynthKernel::WriteRecordHeader(ModuleParameters& record, int slot)
{
    record.kind = ModulesConf::sModuleKind[slot];
    record.instance = ModulesConf::sModuleInstanceNum[slot];
    record.level = ModulesConf::sModuleLevel[slot];
    record.slot = std::uint8_t(slot);
    record.owner = 0;
}

// The manager counts modules across levels, while mTopModules starts at the first module of the
// top level, so the level's base is subtracted. A slot without a module, or with one outside this
// list, gives null.
ModuleBase* TalvexSynthKernel::TopModuleOfSlot(int slot) const
{
    const int index = mTopManager.ModuleForSlot(slot);
    const int local = index - mTopManager.LevelModuleBase(kLevelTop);
    if (index == kNoEntry || local < 0 || local >= kMaxModulesPerList)
        return nullptr;
    return mTopModules[local];
}

CFXMixer* TalvexSynthKernel::EffectsMixer() const
{
    // The cast relies on this slot holding a CFXMixer. A null module stays null through it.
    return static_cast<CFXMixer*>(TopModuleOfSlot(kSlotFXMixer));
}

CEffect* TalvexSynthKernel::EffectSlot(int effect) const
{
    if (effect < 0 || effect >= kNumEffectSlots)
        return nullptr;
    return static_cast<CEffect*>(TopModuleOfSlot(kFirstEffectSlot + effect));
}

CFakeSource* TalvexSynthKernel::Source() const
{
    return static_cast<CFakeSource*>(TopModuleOfSlot(kSlotFakeSource));
}

// Returns 0 on success, the manager's negative result if it cannot allocate, -2 if key triggers
// have no pool and -1 if that pool has no module to give.
int TalvexSynthKernel::AllocateTopModules()
{
    ConnectionDescriptor list[kTopConnections];
    for (int j = 0; j < kTopConnections; ++j)
    {
        const TopLink& l = kTopLinks[j];
        list[j] = ConnectionDescriptor::Make(l.sourceSlot, l.sourceOutput, 0, l.destinationSlot, l.destinationInput,
                                             0x4000, 0, 0);
    }
    // kTopLinks is grouped for reading, not sorted. ProcessTopModulesToRenderLast hands the mixer
    // its links as one run from FirstConnection, so links into the same slot must lie next to each
    // other.
    ConnectionManager::SortDescriptors(list, kTopConnections);
    for (int j = 0; j < kTopConnections; ++j)
        mTopDescriptors[j] = list[j];
    // Binds the member array, because the local list ends with this method.
    mTopManager.BindDescriptors(mTopDescriptors, kTopConnections);
    mTopManager.ProcessDescriptors(nullptr);

    const int allocated = mTopManager.AllocateModules(mTopModules, kLevelTop, mPools);
    // Set before the result is checked, so the destructor also calls ReleaseModules after a failed
    // allocation.
    mTopAllocated = true;
    if (allocated < 0)
        return allocated;

    const int triggerPool = ModulesConf::sModulePoolsId[kKindKeyTrigg];
    if (triggerPool == kNoPool)
        return -2;
    mGlobalKeyTrigger = static_cast<CKeyTrigg*>(mPools.Get(triggerPool));
    if (!mGlobalKeyTrigger)
        return -1;
    // The list ends with a null entry.
    mTopModuleList[0] = mGlobalKeyTrigger;
    mTopModuleList[1] = nullptr;
    mGlobalKeyTrigger->Configure(kKindKeyTrigg, &mKeyTriggRecord, 0, &mGlobals);

    ModuleBase* effects[kNumEffectSlots] = {};
    int effectSlots[kNumEffectSlots] = {};
    for (int e = 0; e < kNumEffectSlots; ++e)
    {
        EffectParameters& record = mEffectRecords[e];
        WriteRecordHeader(record, kFirstEffectSlot + e);
        // Effects start out hosting the bypass kind, until a preset chunk names another one.
        record.SetHostedKind(kKindBypass);
        effectSlots[e] = kFirstEffectSlot + e;
        CEffect* effect = EffectSlot(e);
        // A missing effect is stored as null, so position e still means effect e when the mixer
        // gets the array.
        effects[e] = effect;
        if (!effect)
            continue;
        // The pool for the hosted body has to be set before Configure, as in ReconfigureEffect.
        effect->hostedPool = mPools.Pool(ModulesConf::sModulePoolsId[kKindBypass]);
        effect->hosted = nullptr;
        effect->hostedKind = -1;
        effect->Configure(kKindEffect, &record, 0, &mGlobals);
    }

    if (CFXMixer* mixer = EffectsMixer())
    {
        mMixerRecord.SetStartValues();
        // Linking waits until the loop above has filled both arrays.
        mixer->Link(effects, effectSlots, mTopInputBuffers, &mTopManager);
        mixer->Configure(kKindFXMixer, &mMixerRecord, 0, &mGlobals);
    }
    if (CFakeSource* source = Source())
        source->Configure(kKindFakeSource, &mSourceRecord, 0, &mGlobals);

    mTopManager.ConnectModules(mTopModules, mTopManager.TopModuleCount(), kLevelTop, mTopInputBuffers);

    if (CFXMixer* mixer = EffectsMixer())
    {
        // No link reads the final pair, so a connection is added by hand before the data pointers
        // are taken and kept as the master output.
        mixer->outputs[kFinalLeft].AddConnection();
        mixer->outputs[kFinalRight].AddConnection();
        mMasterLeft = mixer->outputs[kFinalLeft].GetData();
        mMasterRight = mixer->outputs[kFinalRight].GetData();
    }
    return 0;
}

void TalvexSynthKernel::CreatePrograms()
{
    // Fills empty entries only, so a second call keeps the existing programs.
    for (auto& program : mPrograms)
        if (!program)
            program = new TalvexSynthProgram();
}

void TalvexSynthKernel::DeletePrograms()
{
    for (auto& program : mPrograms)
    {
        if (!program)
            continue;
        program->Release();
        delete program;
        // Clearing the entry lets this run twice and lets CreatePrograms fill it again.
        program = nullptr;
    }
}

void TalvexSynthKernel::ProcessTopModulesToRenderLast()
{
    if (CFXMixer* mixer = EffectsMixer())
    {
        const int first = mTopManager.FirstConnection(kSlotFXMixer);
        if (first == kNoEntry)
            mixer->Process(nullptr, nullptr, nullptr);
        else
            mixer->Process(mTopManager.Descriptors() + first, mTopInputBuffers + first,
                           mTopManager.InputCounters(kSlotFXMixer));
    }
    if (mGlobalKeyTrigger)
        mGlobalKeyTrigger->Step();
}

void TalvexSynthKernel::ClearTopEffectTails()
{
    for (int e = 0; e < kNumEffectSlots; ++e)
        if (CEffect* effect = EffectSlot(e))
            effect->ClearTail();
}

// Call after an effect has been configured again, since its outputs may then be different buffers.
// For record slot 35, port 1 updates the entry that feeds mixer input 9.
void TalvexSynthKernel::ConnectEffectOutputs(CEffect& effect)
{
    const int slot = effect.parameters ? effect.parameters->slot : -1;
    for (int port = 0; port < 2; ++port)
    {
        AnalogBuffer* output = effect.GetOutputBuffer(port);
        // The downcast is valid only for large buffers, hence the IsLarge test.
        if (output && output->IsLarge())
            static_cast<LargeAnalogBuffer*>(output)->AddConnection();
        // The top list's readers of this port now read the new body.
        for (int j = 0; j < mTopManager.Count(); ++j)
        {
            const ConnectionDescriptor& d = mTopManager.At(j);
            if (d.SourceSlot() == slot && d.SourceOutput() == port)
                mTopInputBuffers[j] = output;
        }
    }
}

// The index is not checked here; PresetChunk passes 0 or 1.
void TalvexSynthKernel::ReconfigureEffect(int e, int length, const std::int16_t* block)
{
    EffectParameters& record = mEffectRecords[e];
    CEffect* effect = EffectSlot(e);
    // CleanUp comes before the chunk is read, while the record still describes the body that is in
    // use.
    if (effect)
        effect->CleanUp();
    // The record takes the new values even when the slot has no module.
    EffectPresetChunk(block, length, &record, &mGlobals);
    if (!effect)
        return;
    const int kind = record.HostedKind();
    // The test keeps a kind that is no effect body from being used as an index into the pool
    // table.
    effect->hostedPool = IsEffectBodyKind(kind) ? mPools.Pool(ModulesConf::sModulePoolsId[kind]) : nullptr;
    effect->Configure(kKindEffect, &record, 0, &mGlobals);
    ConnectEffectOutputs(*effect);
}

// Slots not listed in the switch and null blocks are ignored.
void TalvexSynthKernel::PresetChunk(int slot, int length, const std::int16_t* block)
{
    if (!block)
        return;
    switch (slot)
    {
        case kSlotTopKeyTrigg:
            WriteRecordHeader(mKeyTriggRecord, slot);
            // A new preset closes the gate, whatever the block contains.
            mKeyTriggRecord.gate = 0.0f;
            break;
        case kSlotMulti:
        {
            WriteRecordHeader(mMulti, slot);
            MultiPresetChunk(block, length, &mMulti, &mGlobals);
            // Key ranges live in the multi record, but programs hold their own copy in the header,
            // so existing programs are updated here.
            for (int p = 0; p < 2; ++p)
                if (Program* program = mPrograms[p])
                    program->Header().SetKeyRange(mMulti.programs[p].lowKey, mMulti.programs[p].highKey);
            break;
        }
        case kSlotFXMixer:
            WriteRecordHeader(mMixerRecord, slot);
            FXMixerPresetChunk(block, length, &mMixerRecord, &mGlobals);
            break;
        case kFirstEffectSlot:
        case kFirstEffectSlot + 1:
            WriteRecordHeader(mEffectRecords[slot - kFirstEffectSlot], slot);
            ReconfigureEffect(slot - kFirstEffectSlot, length, block);
            break;
        // The third effect takes no values from its chunk: its header is rewritten and its hosted
        // kind stays as it was.
        case kFirstEffectSlot + 2: WriteRecordHeader(mEffectRecords[2], slot); break;
        case kSlotFakeSource: WriteRecordHeader(mSourceRecord, slot); break;
        case kSlotArpeggio:
            WriteRecordHeader(mArpeggioParameters, slot);
            ArpeggioPresetChunk(block, length, &mArpeggioParameters, &mGlobals);
            break;
        default: break;
    }
}

void TalvexSynthKernel::SetParameter(int slot, int parameter, int value, float& display, int& unit)
{
    // Narrows the value to a 16-bit word. For the gate, 16384 gives 1.0 and 8192 gives 0.5;
    // display and unit are then left untouched.
    const auto word = std::int16_t(value);
    switch (slot)
    {
        case kFirstEffectSlot:
        case kFirstEffectSlot + 1:
            EffectGetMappedValue(word, parameter, display, unit, &mEffectRecords[slot - kFirstEffectSlot], &mGlobals);
            break;
        case kSlotTopKeyTrigg:
            if (parameter == kGateParameter)
                mKeyTriggRecord.gate = float(word) / 16384.0f;
            break;
        case kSlotArpeggio: ArpeggioGetMappedValue(word, parameter, display, unit, &mArpeggioParameters, &mGlobals); break;
        default: break;
    }
}

void TalvexSynthKernel::GetVcaAccumulationFloatBuffers(float* table[kNumKernelPrograms][kMaxAccumulationBuses][2])
{
    CFakeSource* source = Source();
    if (!source)
        return;
    // Fills bus 0 of both programs. Source outputs come in pairs, so program 1, channel 1 is
    // output 3. Without a source the table is left as it was.
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 2; ++c)
            table[p][0][c] = BufferData(source->OutputBuffer(2 * p + c));
}

void TalvexSynthKernel::handleMidiStart()
{
    // If EnterDirect refuses, nothing is processed and LeaveDirect must not be called.
    if (!EnterDirect({DirectKind::kMidiStart, 0, 0, 0}))
        return;
    // The high byte of 0x0500 is 5, the number of the gate parameter, and 16384 is the word for a
    // gate of 1.0. handleMidiStop sends the same words with 0.
    const std::int16_t words[6] = {12, 0x0102, 0x0500, 16384, -1, -1};
    ProcessCommands(words, 6);
    LeaveDirect();
}

void TalvexSynthKernel::handleMidiStop()
{
    if (!EnterDirect({DirectKind::kMidiStop, 0, 0, 0}))
        return;
    const std::int16_t words[6] = {12, 0x0102, 0x0500, 0, -1, -1};
    ProcessCommands(words, 6);
    LeaveDirect();
}

} // namespace talvexsynth
