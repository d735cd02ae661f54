/*
 * Plays one note with a set of modules taken from the pools. The module table starts with the
 * voice's own modules in the manager's order and continues with pointers to the program's modules,
 * so a module index from the manager works directly. Rendering goes from BeginRender, which runs
 * the envelopes and ends released voices, through the remaining modules to FinishRender, where the
 * VCAs add to the accumulation buses. The connection edits keep the voice's buffer list in step
 * with the manager's descriptor list.
 */
#include "engine/Common/ProgramStuff/Voice.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "engine/Common/Kernel/KernelPools.h"
#include "engine/Common/SynthModules/CKeyTrigg.h"
#include "Common/SynthModules/CKeyboardFollow.h"

#include <cstring>

namespace talvexsynth
{

namespace
{
constexpr int kEnvelopeIdleStage = 4;
}

// Gives up one reader of a buffer. Ordinary buffers have a plain count, whereas a large buffer is
// told only when the source is a voice module; for program sources it is left alone.
void RemoveReader(AnalogBuffer* buffer, bool voiceLevelSource)
{
    if (!buffer)
        return;
    if (!buffer->IsLarge())
        buffer->SetConnectionCount(buffer->ConnectionCount() - 1);
    else if (voiceLevelSource)
        static_cast<LargeAnalogBuffer*>(buffer)->RemoveConnection();
}

void Voice::PostConstruct(int index, KernelGlobals* globals, KernelPools* pools)
{
    mGlobals = globals;
    mPools = pools;
    // The low five bits hold the voice index, which limits it to 0 to 31.
    mFlags = std::uint32_t(index & 31) | (0x1FFFFu << 5);
    SetState(kSilent);
    mNote = 0;
    mReleasedFlag = 0;
    mSortKey = 0;
    mProgramGlobals = nullptr;
    std::memset(mModules, 0, sizeof(mModules));
    std::memset(mConnectionBuffers, 0, sizeof(mConnectionBuffers));
}

void Voice::ConfigureModule(int index)
{
    ModuleBase* module = mModules[index];
    const ModuleManager& manager = mProgramGlobals->manager;
    const int slot = manager.SlotForModule(index);
    if (!module || slot >= kNumProgramSlots)
        return;
    const int kind = ModulesConf::sModuleKind[slot];
    module->Configure(kind, mProgramGlobals->parameters.records[slot], Index(), mGlobals);
    // Keyboard follow is given the addresses of the program's pitch bend and channel pressure, not
    // their present values.
    if (kind == kKindKeyboardFollow)
        static_cast<CKeyboardFollow*>(module)->SetProgramValues(&mProgramGlobals->pitchBend,
                                                                &mProgramGlobals->channelPressure);
}

// Replaces the shared part of the table, behind the voice's own modules, with the program's
// current pointers. The voice does not own these, and Release stops before them.
void Voice::CopyProgramModules()
{
    const ModuleManager& manager = mProgramGlobals->manager;
    const int voiceModules = manager.VoiceModuleCount();
    const int shared = manager.ProgramModuleCount() + manager.TopModuleCount();
    for (int k = voiceModules; k < kModuleTableSize; ++k)
        mModules[k] = nullptr;
    for (int k = 0; k < shared && k < kProgramModuleTableSize && voiceModules + k < kModuleTableSize; ++k)
        mModules[voiceModules + k] = mProgramGlobals->parameters.programModules[k];
}

int Voice::Configure(ProgramGlobals* programGlobals, int note, int programIndex)
{
    SetProgramIndex(programIndex);
    mNote = std::uint8_t(note);
    mReleasedFlag = 0;
    mProgramGlobals = programGlobals;
    std::memset(mModules, 0, sizeof(mModules));
    std::memset(mConnectionBuffers, 0, sizeof(mConnectionBuffers));
    ModuleManager& manager = programGlobals->manager;
    // Set before allocating, so that Release can return the modules of an allocation that fails
    // halfway.
    mOwnModules = manager.VoiceModuleCount();
    if (manager.AllocateModules(mModules, kLevelVoice, *mPools) == 0)
    {
        mGlobals->voicePressure[Index()] = 0.0f;
        for (int j = 0; j < manager.VoiceModuleCount(); ++j)
            ConfigureModule(j);
        // Connecting needs the shared modules in the table, as a voice input may read from a
        // program module.
        CopyProgramModules();
        if (manager.ConnectModules(mModules, manager.ModuleCount(), kLevelVoice, mConnectionBuffers) == 0)
            return 0;
    }
    Release();
    return -1;
}

// Returns the voice's own modules to the pool, forgets the shared ones and marks the voice free
// and silent. A second call finds the own count at 0 and returns nothing twice.
void Voice::Release()
{
    for (int i = 0; i < mOwnModules && i < kModuleTableSize; ++i)
        if (mModules[i])
        {
            mModules[i]->CleanUp();
            mPools->Put(mModules[i]);
        }
    mOwnModules = 0;
    std::memset(mModules, 0, sizeof(mModules));
    SetProgramIndex(kFreeProgram);
    SetState(kSilent);
}

// Averages the maximum amplitude over the VCAs that report one, and gives 0 when none does. VCAs
// follow the triggers, keyboard follows and envelopes, so counts of 1, 1 and 2 put the first at
// index 4.
float Voice::Amplitude()
{
    if (!mProgramGlobals)
        return 0.0f;
    const ModuleManager& manager = mProgramGlobals->manager;
    const int begin = manager.KeyTriggerCount() + manager.KeyboardFollowCount() + manager.EnvelopeCount();
    float sum = 0.0f;
    int count = 0;
    for (int i = begin; i < begin + manager.VcaCount(); ++i)
        if (mModules[i] && (mModules[i]->header & ModuleBase::kFlagAmplitudeAvailable))
        {
            sum += mModules[i]->GetMaxAmplitude();
            ++count;
        }
    return count ? sum / float(count) : 0.0f;
}

ModuleBase* Voice::ModuleOfSlot(int slot) const
{
    if (!mProgramGlobals)
        return nullptr;
    const int index = mProgramGlobals->manager.ModuleForSlot(slot);
    return index == kNoEntry ? nullptr : Module(index);
}

CKeyTrigg* Voice::KeyTrigger() const
{
    ModuleBase* module = ModuleOfSlot(kSlotVoiceKeyTrigg);
    return (module && module->Kind() == kKindKeyTrigg) ? static_cast<CKeyTrigg*>(module) : nullptr;
}

CKeyboardFollow* Voice::KeyboardFollow() const
{
    ModuleBase* module = ModuleOfSlot(kSlotKeyboardFollow);
    return (module && module->Kind() == kKindKeyboardFollow) ? static_cast<CKeyboardFollow*>(module) : nullptr;
}

// Without retrigger the voice changes note but keeps its state and gets no new attack, as legato
// playing and falling back to a held key require.
void Voice::StartNote(int note, int velocity, bool retrigger)
{
    mNote = std::uint8_t(note);
    if (retrigger)
    {
        SetState(kOn);
        if (CKeyTrigg* trigger = KeyTrigger())
            trigger->SetState(kTriggerAttack);
    }
    if (CKeyboardFollow* follow = KeyboardFollow())
        follow->NoteOnEvent(note, 0, velocity);
}

// The module pointer must not be null; callers test it first.
inline bool Voice::ModuleRuns(int index) const
{
    const int slot = mProgramGlobals->manager.SlotForModule(index);
    return slot < kNumUsedSlots && mModules[index]->Kind() == ModulesConf::sModuleKind[slot];
}

inline bool Voice::HasOutputs(int index) const
{
    const int slot = mProgramGlobals->manager.SlotForModule(index);
    // (a slot is found only for an index inside the table)
    return slot < kNumProgramSlots && mModules[index] &&
           mProgramGlobals->parameters.records[slot]->outputConnectionCount != 0;
}

void Voice::ProcessModule(int index)
{
    if (!ModuleRuns(index))
        return;
    ModuleBase* module = mModules[index];
    const ModuleManager& manager = mProgramGlobals->manager;
    const int slot = manager.SlotForModule(index);
    const int first = manager.FirstConnection(slot);
    if (first == kNoEntry)
        module->Process(nullptr, nullptr, nullptr);
    else
        module->Process(manager.Descriptors() + first, mConnectionBuffers + first, manager.InputCounters(slot));
}

namespace
{
// Half-open index ranges of the voice's own modules. With 1 key trigger, 1 keyboard follow, 2
// envelopes, 1 VCA and 9 voice modules in total, envelopes are 2 and 3, the VCA is 4, the others
// are 5 to 8 and voiceEnd is 9.
struct ModuleRanges
{
    int envelopeBegin, vcaBegin, otherBegin, voiceEnd;

    explicit ModuleRanges(const ModuleManager& manager)
    {
        envelopeBegin = manager.KeyTriggerCount() + manager.KeyboardFollowCount();
        vcaBegin = envelopeBegin + manager.EnvelopeCount();
        otherBegin = vcaBegin + manager.VcaCount();
        voiceEnd = manager.VoiceModuleCount();
    }
};
} // namespace

// Runs the envelopes first, since the one in kSlotEnvelope0 decides whether a released voice goes
// on. If it is idle, or has no outputs and so was not run, the voice becomes kFinished and nothing
// more is rendered. On true the caller must complete the block with FinishRender.
bool Voice::BeginRender()
{
    if (GetState() == kSilent || !mProgramGlobals)
        return false;
    const ModuleManager& manager = mProgramGlobals->manager;
    const ModuleRanges ranges(manager);
    bool alive = false;
    for (int i = ranges.envelopeBegin; i < ranges.vcaBegin; ++i)
        if (HasOutputs(i))
        {
            ProcessModule(i);
            if (manager.SlotForModule(i) == kSlotEnvelope0)
            {
                const int stage = mModules[i]->EnvelopeStage();
                alive = stage >= 0 && stage != kEnvelopeIdleStage;
            }
        }
    if (GetState() == kReleased && !alive)
    {
        SetState(kFinished);
        return false;
    }
    const int follow = manager.ModuleForSlot(kSlotKeyboardFollow);
    if (follow != kNoEntry && follow < ranges.voiceEnd && HasOutputs(follow))
        ProcessModule(follow);
    return true;
}

inline void Voice::RenderModules(int begin, int end)
{
    for (int i = begin; i < end; ++i)
        if (HasOutputs(i))
            ProcessModule(i);
}

// Runs the VCAs, then the key trigger, and clears the release flag last, after the block's modules
// have run. Each VCA present takes the next pair of buses; beyond kMaxAccumulationBuses it gets
// null buffers. VCAs run without the output test, because their result leaves through the buses.
void Voice::FinishRender(const AccumulationPairs& pairs)
{
    const ModuleManager& manager = mProgramGlobals->manager;
    const ModuleRanges ranges(manager);
    int pair = 0;
    for (int i = ranges.vcaBegin; i < ranges.otherBegin; ++i)
        if (mModules[i])
        {
            float* a = pair < kMaxAccumulationBuses ? pairs[pair][0] : nullptr;
            float* b = pair < kMaxAccumulationBuses ? pairs[pair][1] : nullptr;
            mModules[i]->SetAccumulationBuffers(a, b);
            ProcessModule(i);
            ++pair;
        }
    const int trigger = manager.ModuleForSlot(kSlotVoiceKeyTrigg);
    if (trigger != kNoEntry && trigger < ranges.voiceEnd && HasOutputs(trigger))
        ProcessModule(trigger);
    mReleasedFlag = 0;
}

void Voice::RenderAccumulate(const AccumulationPairs& pairs)
{
    if (!BeginRender())
        return;
    const ModuleRanges ranges(mProgramGlobals->manager);
    RenderModules(ranges.otherBegin, ranges.voiceEnd);
    FinishRender(pairs);
}

void Voice::RenderAccumulateGroup(Voice* const* voices, int count, const AccumulationPairs& pairs)
{
    // The voices' modules read only their own voice's outputs and the program's and kernel's
    // modules, which do not run meanwhile, so each voice's modules may run in segments between
    // the grouped ones. Only the VCAs' sums into the buses depend on the order of voices, and
    // they run last, voice by voice. A program that reads the buses back (the kernel's fake
    // source) renders voice by voice.
    const ProgramGlobals* program = count > 0 ? voices[0]->mProgramGlobals : nullptr;
    if (count < 2 || !program || program->manager.ModuleForSlot(kSlotFakeSource) != kNoEntry)
    {
        for (int v = 0; v < count; ++v)
            voices[v]->RenderAccumulate(pairs);
        return;
    }
    Voice* running[kNumVoices];
    int n = 0;
    // Voices of another program may have a different module layout and are rendered alone; voices
    // whose BeginRender returns false drop out.
    for (int v = 0; v < count && v < kNumVoices; ++v)
        if (voices[v]->mProgramGlobals == program && voices[v]->BeginRender())
            running[n++] = voices[v];
        else if (voices[v]->mProgramGlobals != program)
            voices[v]->RenderAccumulate(pairs);

    const ModuleManager& manager = program->manager;
    const ModuleRanges ranges(manager);
    int begin = ranges.otherBegin;
    // Finds the module positions that can be processed for several voices at once. With others at
    // 5 to 8 and 7 groupable, each voice runs 5 and 6, then 7 runs for all together, and 8 is left
    // for the last loop. With one running voice that loop does everything.
    for (int i = ranges.otherBegin; i < ranges.voiceEnd && n > 1; ++i)
    {
        const int slot = manager.SlotForModule(i);
        if (slot >= kNumUsedSlots || !ModuleBase::ProcessesInGroups(ModulesConf::sModuleKind[slot]))
            continue;
        for (int v = 0; v < n; ++v)
            running[v]->RenderModules(begin, i);
        begin = i + 1;
        GroupMember members[kNumVoices];
        int m = 0;
        const int first = manager.FirstConnection(slot);
        for (int v = 0; v < n; ++v)
        {
            Voice& voice = *running[v];
            // HasOutputs comes first because it also rejects a null module, which ModuleRuns would
            // dereference.
            if (!voice.HasOutputs(i) || !voice.ModuleRuns(i))
                continue;
            if (first == kNoEntry)
                members[m++] = {voice.mModules[i], nullptr, nullptr, nullptr};
            else
                members[m++] = {voice.mModules[i], manager.Descriptors() + first, voice.mConnectionBuffers + first,
                                manager.InputCounters(slot)};
        }
        ModuleBase::ProcessGroup(members, m);
    }
    for (int v = 0; v < n; ++v)
    {
        running[v]->RenderModules(begin, ranges.voiceEnd);
        running[v]->FinishRender(pairs);
    }
}

// Links the voice's input at one position of the connection list. It returns 0 also when there is
// nothing to link, and -1 when AddReader fails.
int Voice::ConnectPosition(int index)
{
    const ModuleManager& manager = mProgramGlobals->manager;
    if (index < 0 || index >= manager.Count())
        return 0;
    mConnectionBuffers[index] = nullptr;
    const ConnectionDescriptor& d = manager.At(index);
    if (d.DestinationLevel() != kLevelVoice)
        return 0;
    ModuleBase* source = ModuleOfSlot(d.SourceSlot());
    ModuleBase* destination = ModuleOfSlot(d.DestinationSlot());
    if (!source || !destination)
        return 0;
    AnalogBuffer* buffer = source->GetOutputBuffer(d.SourceOutput());
    if (!buffer)
        return 0;
    if (ModuleManager::AddReader(buffer, d.SourceSlot() < kFirstProgramSlot) < 0)
        return -1;
    mConnectionBuffers[index] = buffer;
    return 0;
}

// Must run while the manager still holds the descriptor this buffer was linked for, because the
// source slot decides how the reader is removed.
void Voice::DropReader(int index)
{
    if (!mProgramGlobals || index < 0 || index >= kMaxConnections)
        return;
    const ModuleManager& manager = mProgramGlobals->manager;
    if (mConnectionBuffers[index] && index < manager.Count())
        RemoveReader(mConnectionBuffers[index], manager.At(index).SourceSlot() < kFirstProgramSlot);
    mConnectionBuffers[index] = nullptr;
}

// Rearranges the table after the manager has renumbered its modules; a null remap keeps the
// positions. Own modules without a new position go back to the pool, and missing ones are fetched,
// configured and linked. The result is -2 for a pool number of 128 or more and -1 when a pool is
// empty or a link fails.
int Voice::UpdateModuleArray(const std::uint8_t* remap)
{
    const ModuleManager& manager = mProgramGlobals->manager;
    ModuleBase* old[kModuleTableSize];
    std::memcpy(old, mModules, sizeof(old));
    std::memset(mModules, 0, sizeof(mModules));
    const int oldVoiceModules = mOwnModules;
    mOwnModules = manager.VoiceModuleCount();
    for (int i = 0; i < oldVoiceModules && i < kModuleTableSize && i < kRemapEntries; ++i)
    {
        if (!old[i])
            continue;
        const int target = remap ? remap[i] : i;
        if (target != kNoEntry && target < manager.VoiceModuleCount())
            mModules[target] = old[i];
        else
        {
            old[i]->CleanUp();
            mPools->Put(old[i]);
        }
    }
    // The program's modules must be in place before ConnectPosition looks for sources.
    CopyProgramModules();
    int result = 0;
    for (int j = 0; j < manager.VoiceModuleCount(); ++j)
    {
        if (mModules[j])
            continue;
        const int pool = manager.PoolForModule(j);
        if (pool >= 128)
            return -2;
        mModules[j] = mPools->Get(pool);
        if (!mModules[j])
            return -1;
        ConfigureModule(j);
        // Connections already in the list that lead into the new module.
        const int slot = manager.SlotForModule(j);
        for (int position = 0; position < manager.VoiceConnectionCount(); ++position)
            if (manager.At(position).DestinationSlot() == slot && !mConnectionBuffers[position])
                if (ConnectPosition(position) < 0)
                    result = -1;
    }
    return result;
}

int Voice::AddConnection(int index, const std::uint8_t* remap)
{
    if (index < 0 || index >= kMaxConnections)
        return -1;
    // Shifts first, because UpdateModuleArray already links by the new positions of the manager's
    // list.
    std::memmove(&mConnectionBuffers[index + 1], &mConnectionBuffers[index],
                 sizeof(ConnectionBuffer) * std::size_t(kMaxConnections - index - 1));
    mConnectionBuffers[index] = nullptr;
    const int result = UpdateModuleArray(remap);
    if (result < 0)
        return result;
    // UpdateModuleArray may have linked the position already, and linking again would count the
    // reader twice.
    return mConnectionBuffers[index] ? 0 : ConnectPosition(index);
}

// Works on the voice's buffer list alone; the caller removes the descriptor from the manager
// afterwards, as DropReader still needs it.
void Voice::RemoveConnection(int index)
{
    if (index < 0 || index >= kMaxConnections)
        return;
    DropReader(index);
    std::memmove(&mConnectionBuffers[index], &mConnectionBuffers[index + 1],
                 sizeof(ConnectionBuffer) * std::size_t(kMaxConnections - index - 1));
    mConnectionBuffers[kMaxConnections - 1] = nullptr;
}

// ConnectPosition overwrites the entry without giving up an old reader, so for voice destinations
// the caller runs DropReader beforehand.
int Voice::ReplaceConnection(int index)
{
    return ConnectPosition(index);
}

// Returns one of the voice's own modules early. Its table entry becomes null, which Release and
// UpdateModuleArray skip, while mOwnModules stays the same.
void Voice::ReleaseModule(int slot)
{
    if (!mProgramGlobals)
        return;
    const int index = mProgramGlobals->manager.ModuleForSlot(slot);
    if (index == kNoEntry || index >= mProgramGlobals->manager.VoiceModuleCount() || !mModules[index])
        return;
    mModules[index]->CleanUp();
    mPools->Put(mModules[index]);
    mModules[index] = nullptr;
}

} // namespace talvexsynth
