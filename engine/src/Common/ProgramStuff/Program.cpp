/*
 * Runs one program of the synthesizer: its parameter records, its program-level modules, the lists
 * of held and released notes, and the voices it owns in a table handed to it. Note events go
 * through AssignVoices and the two note-off methods, which start, steal or release voices.
 * Configure takes modules from the pools and links their connections, and Release gives them back.
 * A connection edit on a configured program rebuilds the program's module table before the voices
 * copy pointers from it. InitGlobal must run before Configure, because it supplies the pools used
 * there.
 */
#include "engine/Common/ProgramStuff/Program.h"

#include "engine/Common/Connections/ConnectionsParameters.h"
#include "engine/Common/Kernel/KernelGlobals.h"
#include "engine/Common/Kernel/KernelPools.h"
#include "engine/Common/Parameters/PresetChunkCallbacks.h"
#include "engine/Common/SynthModules/CKeyTrigg.h"

#include <cstring>

namespace talvexsynth
{

Program::Program()
{
    auto& connections = mGlobals.parameters.As<ConnectionsParameters>(kSlotProgramConnections);
    connections.program = this;
    mGlobals.manager.BindDescriptors(connections.descriptors, 0);
    mGlobals.manager.ProcessDescriptors(nullptr);
}

void Program::InitGlobal(int index, Voice* voices, KernelGlobals* globals, KernelPools* pools)
{
    mIndex = index;
    mVoices = voices;
    mKernelGlobals = globals;
    mPools = pools;
    mHeldKeys.mProgramIndex = index;
    mReleasedNotes.mProgramIndex = index;
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
    {
        ModuleParameters* record = mGlobals.parameters.records[slot];
        record->kind = ModulesConf::sModuleKind[slot];
        record->instance = ModulesConf::sModuleInstanceNum[slot];
        record->level = ModulesConf::sModuleLevel[slot];
        record->slot = std::uint8_t(slot);
        // Program 0 is stored as owner 1, one above its index.
        record->owner = std::uint8_t(index + 1);
    }
    ProgramHeaderParameters& header = Header();
    header.SetKeyRange(0, 127);
    header.SetMaxPolyphony(32);
    header.SetPriority(0);
}

void Program::PresetChunk(int slot, int length, const std::int16_t* block)
{
    if (slot < 0 || slot >= kNumProgramSlots || !block)
        return;
    ModuleParameters* record = mGlobals.parameters.records[slot];
    const int kind = ModulesConf::sModuleKind[slot];
    record->kind = std::uint8_t(kind);
    record->instance = ModulesConf::sModuleInstanceNum[slot];
    record->level = ModulesConf::sModuleLevel[slot];
    record->slot = std::uint8_t(slot);
    record->owner = std::uint8_t(mIndex + 1);
    PresetChunkCallbacks::ChunkReader(kind)(block, length, record, mKernelGlobals);
}

void Program::SetParameter(int slot, int parameter, std::int16_t value, float& display, int& unit)
{
    if (slot < 0 || slot >= kNumProgramSlots)
        return;
    const int kind = ModulesConf::sModuleKind[slot];
    PresetChunkCallbacks::ValueReader(kind)(value, parameter, display, unit, mGlobals.parameters.records[slot],
                                            mKernelGlobals);
}

void Program::UpdateParamInOutCounters()
{
    ModuleParameters* const* records = mGlobals.parameters.records;
    for (int slot = 0; slot < kNumProgramSlots; ++slot)
    {
        // Counting starts from zero, so the result depends on the current list alone.
        // Voice::HasOutputs reads the output counts to decide whether a module is run.
        records[slot]->inputConnectionCount = 0;
        records[slot]->outputConnectionCount = 0;
    }
    const ModuleManager& manager = mGlobals.manager;
    for (int j = 0; j < manager.Count(); ++j)
    {
        const ConnectionDescriptor& d = manager.At(j);
        if (d.DestinationSlot() < kNumProgramSlots)
            ++records[d.DestinationSlot()]->inputConnectionCount;
        if (d.SourceSlot() < kNumProgramSlots)
            ++records[d.SourceSlot()]->outputConnectionCount;
    }
}

ModuleBase* Program::ModuleOfSlot(int slot) const
{
    const ModuleManager& manager = mGlobals.manager;
    const int index = manager.ModuleForSlot(slot);
    // Module indices run through the voice modules first, and the program table starts after them:
    // with 10 voice modules, index 12 is entry 2. A negative result is a voice module, which this
    // table does not hold.
    const int local = index - manager.VoiceModuleCount();
    if (index == kNoEntry || local < 0 || local >= kProgramModuleTableSize)
        return nullptr;
    return mGlobals.parameters.programModules[local];
}

int Program::ShareCount() const
{
    const ModuleManager& manager = mGlobals.manager;
    const int count = manager.ProgramModuleCount() + manager.TopModuleCount();
    return count < kProgramModuleTableSize ? count : kProgramModuleTableSize;
}

// Lines up the kernel's top modules with the manager's numbering by matching slots, then appends
// them behind the program's own modules. A top module the kernel does not supply stays null, and
// the scan of mKernelTopModules stops at its first null.
void Program::PlaceTopModules()
{
    ProgramParameters& parameters = mGlobals.parameters;
    const ModuleManager& manager = mGlobals.manager;
    const int base = manager.LevelModuleBase(kLevelTop);
    for (int k = 0; k < kMaxTopModules; ++k)
        parameters.topModules[k] = nullptr;
    for (int k = 0; k < manager.TopModuleCount() && k < kMaxTopModules; ++k)
    {
        const int slot = manager.SlotForModule(base + k);
        for (int t = 0; t < kMaxTopModules && mKernelTopModules[t]; ++t)
            if (mKernelTopModules[t]->parameters && mKernelTopModules[t]->parameters->slot == slot)
                parameters.topModules[k] = mKernelTopModules[t];
    }
    const int programModules = manager.ProgramModuleCount();
    for (int k = programModules; k < kProgramModuleTableSize; ++k)
        parameters.programModules[k] = nullptr;
    for (int k = 0; k < manager.TopModuleCount() && programModules + k < kProgramModuleTableSize; ++k)
        parameters.programModules[programModules + k] = parameters.topModules[k];
}

int Program::Configure(ModuleBase* const* topModules)
{
    // Configuring again starts by stopping the voices and returning the modules, which would
    // otherwise be lost to the pool when the table is zeroed below.
    if (mConfigured)
        Release();
    mGlobals.pitchBend = 0.0f;
    std::memset(mKernelTopModules, 0, sizeof(mKernelTopModules));
    for (int t = 0; topModules && t < kMaxTopModules && topModules[t]; ++t)
        mKernelTopModules[t] = topModules[t];

    ProgramParameters& parameters = mGlobals.parameters;
    ModuleManager& manager = mGlobals.manager;
    std::memset(parameters.programModules, 0, sizeof(parameters.programModules));
    // Counts the modules the program must give back itself; top modules follow them in the same
    // table but stay with the kernel.
    mOwnProgramModules = manager.ProgramModuleCount();
    if (manager.AllocateModules(parameters.programModules, kLevelProgram, *mPools) < 0)
    {
        manager.ReleaseModules(parameters.programModules, kLevelProgram, *mPools);
        mOwnProgramModules = 0;
        return -1;
    }
    const int base = manager.LevelModuleBase(kLevelProgram);
    for (int j = 0; j < manager.ProgramModuleCount(); ++j)
    {
        const int slot = manager.SlotForModule(base + j);
        parameters.programModules[j]->Configure(ModulesConf::sModuleKind[slot], parameters.Record(slot), 0,
                                                mKernelGlobals);
    }
    // Must follow the allocation and precede ConnectModules, whose module count from ShareCount
    // covers the top modules too.
    PlaceTopModules();
    std::memset(mConnectionBuffers, 0, sizeof(mConnectionBuffers));
    if (manager.ConnectModules(parameters.programModules, ShareCount(), kLevelProgram, mConnectionBuffers) < 0)
    {
        manager.ReleaseModules(parameters.programModules, kLevelProgram, *mPools);
        std::memset(parameters.programModules, 0, sizeof(parameters.programModules));
        mOwnProgramModules = 0;
        return -1;
    }
    ChildConfigure();
    mConfigured = true;
    return 0;
}

void Program::StopVoice(Voice& voice)
{
    --mActiveVoices;
    const int note = voice.Note();
    voice.Release();
    // Takes out one entry, matching the one PolyNoteOffEvent adds per released voice; if the note
    // is not listed, nothing changes.
    mReleasedNotes.Remove(note);
}

void Program::Release()
{
    if (!mConfigured)
        return;
    // Every voice of the program goes, whatever its state, so that none keeps the program's modules.
    for (int i = 0; mVoices && i < kNumVoices; ++i)
        if (OwnsVoice(mVoices[i]))
            StopVoice(mVoices[i]);
    mHeldKeys.Clear();
    mReleasedNotes.Clear();
    ProgramParameters& parameters = mGlobals.parameters;
    // Stops at the program's own modules, so the kernel's top modules behind them do not end up in
    // the pool.
    for (int j = 0; j < mOwnProgramModules && j < kMaxProgramModules; ++j)
        if (parameters.programModules[j])
        {
            parameters.programModules[j]->CleanUp();
            mPools->Put(parameters.programModules[j]);
        }
    std::memset(parameters.programModules, 0, sizeof(parameters.programModules));
    mOwnProgramModules = 0;
    mConfigured = false;
}

void Program::StopAllVoices()
{
    for (int i = 0; mVoices && i < kNumVoices; ++i)
        if (OwnsVoice(mVoices[i]))
            StopVoice(mVoices[i]);
    mHeldKeys.Clear();
    mReleasedNotes.Clear();
}

void Program::RemoveVoice(Voice& voice)
{
    StopVoice(voice);
}

void Program::SetProgramTriggers(int state)
{
    ProgramParameters& parameters = mGlobals.parameters;
    for (int j = 0; j < mOwnProgramModules && j < kMaxProgramModules; ++j)
    {
        ModuleBase* module = parameters.programModules[j];
        if (module && module->Kind() == kKindKeyTrigg && module->parameters && module->parameters->instance == 0)
            static_cast<CKeyTrigg*>(module)->SetState(state);
    }
}

// Gives note n up to U voices and returns the last result of Voice::Configure, 0 if it was not
// called, or -1 when unison is 0 or there is no voice table. The first part updates the note lists
// and picks a note to steal, the loop then takes free or stolen voices, and the last part plays
// the monophonic modes 4 to 6. H counts notes, each worth U voices, while R has one entry per
// released voice.
int Program::AssignVoices(int n, int velocity)
{
    const ProgramHeaderParameters& header = Header();
    const int U = header.Unison();
    const int M = header.MaxPolyphony();
    const int mode = header.AssignMode();
    KbEventList& H = mHeldKeys;
    KbEventList& R = mReleasedNotes;
    if (U == 0 || !mVoices)
        return -1;

    int steal = -1;
    int remembered = -1;
    int result = 0;

    // Tested before n enters the list, so the program's triggers attack on the first key and not
    // on keys added while others are held.
    if (H.IsEmpty())
        SetProgramTriggers(kTriggerAttack);

    if (M != 1 && (mode == 0 || mode == 1))
    {
        // Mode 1 reuses voices eagerly: a held voice of the same note, else a released one, by
        // preference of the same note and otherwise the oldest. Mode 0 reuses a voice at this
        // point only when the note matches, looking at released notes first.
        if (mode == 1)
        {
            if (H.HasEventForNote(n))
            {
                H.Remove(n);
                steal = n;
            }
            else if (!R.IsEmpty())
            {
                steal = R.HasEventForNote(n) ? n : R.HeadNote();
                R.Remove(steal);
            }
        }
        else
        {
            if (R.HasEventForNote(n))
            {
                R.Remove(n);
                steal = n;
            }
            else if (H.HasEventForNote(n))
            {
                H.Remove(n);
                steal = n;
            }
        }
        if (H.IsFull())
        {
            steal = H.HeadNote();
            H.Remove(steal);
            H.AddToTail(n, velocity);
        }
        else
        {
            H.AddToTail(n, velocity);
            // Checks the voice budget with the new note included. With M = 4, U = 2, nothing
            // released and two notes held before, 3 * 2 = 6 exceeds 4, so the oldest held note is
            // dropped and marked for stealing. Released notes are sacrificed before held ones.
            if (M < H.Count() * U + R.Count())
            {
                if (R.IsEmpty())
                {
                    steal = H.HeadNote();
                    H.Remove(steal);
                }
                else
                {
                    steal = (mode == 0 && R.HasEventForNote(n)) ? n : R.HeadNote();
                    R.Remove(steal);
                }
            }
        }
    }

    int taken = 0, seen = 0, rounds = 0;
    bool pending = false;
    // Bounded: every restart or revisit takes a voice, and at most U voices are taken.
    for (int i = 0, steps = 0; i < kNumVoices && steps < 4 * kNumVoices * 8; ++i, ++steps)
    {
        Voice& voice = mVoices[i];
        if (voice.IsFree())
        {
            // While a note is marked for stealing, free voices are passed over so that its voice
            // is found first.
            if (steal >= 0)
                continue;
            ++taken;
            // With a polyphony of 1 the voices are merely prepared here. In modes 4 to 6 the last
            // part starts the note, and later notes find these voices still owned.
            if (M == 1)
            {
                result = voice.Configure(&mGlobals, n, mIndex);
                if (result < 0 || taken == U)
                    break;
                continue;
            }
            ++mActiveVoices;
            bool restart = false;
            // A voice freed by the steal branch still has its modules, so it is claimed by index
            // without Configure and no pool is touched.
            if (pending)
            {
                steal = -1;
                if (taken < U)
                {
                    // More unison voices are wanted: first another voice that still plays the
                    // stolen note, then in mode 1 a released one.
                    if (remembered >= 0)
                    {
                        steal = remembered;
                        remembered = -1;
                    }
                    else if (mode == 1 && !R.IsEmpty())
                    {
                        steal = R.HasEventForNote(n) ? n : R.HeadNote();
                        restart = true;
                    }
                }
                voice.SetProgramIndex(mIndex);
                pending = false;
            }
            else
            {
                result = voice.Configure(&mGlobals, n, mIndex);
                if (result < 0)
                {
                    --mActiveVoices;
                    break;
                }
            }
            voice.StartNote(n, velocity, true);
            if (taken == U)
                break;
            // The next voice to steal may sit at a lower index, so the scan begins again at 0.
            if (restart)
                i = -1;
            continue;
        }
        if (!OwnsVoice(voice))
            continue;
        if (steal >= 0 && voice.Note() == steal)
        {
            if (voice.GetState() != Voice::kSilent)
            {
                // Marks the voice as free and steps back, so that the next round visits it again
                // through the free branch with pending set. Its count is taken off here and put
                // back there.
                --mActiveVoices;
                voice.SetProgramIndex(Voice::kFreeProgram);
                R.Remove(voice.Note());
                // The voice just freed is no longer owned, so a match here is another unison voice
                // of the same note.
                if (U > 1)
                    for (int k = 0; k < kNumVoices; ++k)
                        if (OwnsVoice(mVoices[k]) && mVoices[k].Note() == steal
                            && mVoices[k].GetState() != Voice::kSilent)
                            remembered = steal;
                pending = true;
                steal = -1;
                --i;
                continue;
            }
            steal = -1;
            continue;
        }
        // Counts owned voices in groups of U and stops once they add up to what the lists account
        // for: with U = 2, two held notes and none released, that is the fourth voice counted.
        if (++seen == U)
        {
            if (M == 1)
                break;
            ++rounds;
            seen = 0;
            if (rounds * U == H.Count() * U + R.Count())
                break;
        }
    }

    if (mode >= 4 && mode <= 6)
    {
        if (mActiveVoices == 0)
            mActiveVoices = 1;
        // Makes room beforehand, because Insert refuses a full list.
        if (H.IsFull())
            H.Remove(H.HeadNote());
        // Mode 5 needs the list sorted, as its tail is read as the highest held note: with 60 and
        // 67 held, a new 64 is listed but does not sound. Mode 6 plays the newest key regardless.
        if (mode == 5)
            H.Insert(n, velocity);
        else
            H.AddToTail(n, velocity);
        const bool plays = mode == 4 ? n <= H.HeadNote() : (mode == 5 ? n >= H.TailNote() : true);
        if (plays)
        {
            // With legato, a new attack is given only to the first key; the count is 1 then
            // because n has been added already.
            const bool retrigger = !header.Legato() || H.Count() == 1;
            const int limit = (mode == 6 && U > 1) ? kNumVoices : U;
            int done = 0;
            for (int i = 0; i < kNumVoices && done < limit; ++i)
                if (OwnsVoice(mVoices[i]))
                {
                    mVoices[i].StartNote(n, velocity, retrigger);
                    ++done;
                }
        }
    }
    return result;
}

void Program::PolyNoteOffEvent(int n)
{
    for (int i = 0; mVoices && i < kNumVoices; ++i)
    {
        Voice& voice = mVoices[i];
        // Voices already released are skipped, so a repeated note-off does not list them twice.
        if (OwnsVoice(voice) && voice.GetState() == Voice::kOn && voice.Note() == n)
        {
            voice.SetState(Voice::kReleased);
            voice.SetReleasedFlag(true);
            if (CKeyTrigg* trigger = voice.KeyTrigger())
                trigger->SetState(kTriggerRelease);
            mReleasedNotes.AddToTail(n, 0);
        }
    }
    mHeldKeys.Remove(n);
    if (mHeldKeys.IsEmpty())
        SetProgramTriggers(kTriggerRelease);
}

// While keys remain held, the voices return to one of them. In mode 6 it is the latest, so with 60
// then 64 pressed, releasing 64 goes back to 60 without a new attack. When none remain, the voices
// enter release.
void Program::MonoNoteOffEvent(int n)
{
    KbEventList& H = mHeldKeys;
    H.Remove(n);
    const int mode = Header().AssignMode();
    const int U = Header().Unison();
    if (mode >= 4 && mode <= 6 && mVoices)
    {
        if (H.IsEmpty())
        {
            for (int i = 0; i < kNumVoices; ++i)
            {
                Voice& voice = mVoices[i];
                const int state = voice.GetState();
                const bool releases = mode == 6 ? state == Voice::kOn : (state == Voice::kOn || state == Voice::kReleased);
                if (OwnsVoice(voice) && releases)
                {
                    voice.SetState(Voice::kReleased);
                    voice.SetReleasedFlag(true);
                    if (CKeyTrigg* trigger = voice.KeyTrigger())
                        trigger->SetState(kTriggerRelease);
                }
            }
        }
        else
        {
            const int note = mode == 4 ? H.HeadNote() : H.TailNote();
            const int velocity = mode == 4 ? H.HeadVelocity() : H.TailVelocity();
            int done = 0;
            for (int i = 0; i < kNumVoices && done < U; ++i)
            {
                Voice& voice = mVoices[i];
                const int state = voice.GetState();
                if (OwnsVoice(voice) && (state == Voice::kOn || state == Voice::kReleased))
                {
                    voice.StartNote(note, velocity, false);
                    ++done;
                }
            }
        }
    }
    if (H.IsEmpty())
        SetProgramTriggers(kTriggerRelease);
}

void Program::ProcessProgModules(int pass)
{
    ProgramParameters& parameters = mGlobals.parameters;
    const ModuleManager& manager = mGlobals.manager;
    const int base = manager.LevelModuleBase(kLevelProgram);
    for (int j = 0; j < mOwnProgramModules && j < kMaxProgramModules; ++j)
    {
        ModuleBase* module = parameters.programModules[j];
        const int slot = manager.SlotForModule(base + j);
        if (!module || slot >= kNumProgramSlots || module->Kind() != ModulesConf::sModuleKind[slot])
            continue;
        if (parameters.records[slot]->renderPass != pass)
            continue;
        // Descriptors and connection buffers share positions, so one offset finds both for the
        // slot's inputs. A slot without inputs is processed with null pointers.
        const int first = manager.FirstConnection(slot);
        if (first == kNoEntry)
            module->Process(nullptr, nullptr, nullptr);
        else
            module->Process(manager.Descriptors() + first, mConnectionBuffers + first, manager.InputCounters(slot));
    }
}

// ---------------------------------------------------------------------------------------------
// Connection edits while voices sound

int Program::ConnectProgramPosition(int index)
{
    const ModuleManager& manager = mGlobals.manager;
    if (index < 0 || index >= manager.Count())
        return 0;
    // Cleared first, so each early return below leaves the position unlinked. Returning 0 covers
    // having nothing to link; -1 means AddReader failed.
    mConnectionBuffers[index] = nullptr;
    const ConnectionDescriptor& d = manager.At(index);
    if (d.DestinationLevel() == kLevelVoice)
        return 0;
    ModuleBase* source = ModuleOfSlot(d.SourceSlot());
    if (!source)
        return 0;
    AnalogBuffer* buffer = source->GetOutputBuffer(d.SourceOutput());
    if (!buffer)
        return 0;
    if (ModuleManager::AddReader(buffer, false) < 0)
        return -1;
    mConnectionBuffers[index] = buffer;
    return 0;
}

// Moves the modules to the positions the changed connection list gives them, returns those no
// longer needed to the pool and fetches missing ones. It expects the manager to be renumbered
// already, hence the old voice module count as an argument. Failures are -2 for a pool number of
// 128 or more and -1 for an empty pool or a failed link, and the remaining modules are still
// handled.
int Program::RebuildProgramModules(const std::uint8_t* remap, int oldVoiceModules)
{
    ProgramParameters& parameters = mGlobals.parameters;
    const ModuleManager& manager = mGlobals.manager;
    ModuleBase* old[kMaxProgramModules];
    const int oldCount = mOwnProgramModules;
    std::memcpy(old, parameters.programModules, sizeof(old));
    std::memset(parameters.programModules, 0, sizeof(parameters.programModules));
    const int base = manager.LevelModuleBase(kLevelProgram);
    const int count = manager.ProgramModuleCount();
    for (int j = 0; j < oldCount && j < kMaxProgramModules; ++j)
    {
        if (!old[j])
            continue;
        // Suppose there were 10 voice modules and one is added. Program module 1 had index 11,
        // remap gives 12, base is now 11, and so it stays at table position 1.
        const int oldIndex = oldVoiceModules + j;
        const int target = (remap && oldIndex < kRemapEntries) ? remap[oldIndex] : oldIndex;
        if (target != kNoEntry && target >= base && target - base < count)
            parameters.programModules[target - base] = old[j];
        else
        {
            old[j]->CleanUp();
            mPools->Put(old[j]);
        }
    }
    mOwnProgramModules = count;
    int result = 0;
    for (int j = 0; j < count && j < kMaxProgramModules; ++j)
    {
        if (parameters.programModules[j])
            continue;
        const int pool = manager.PoolForModule(base + j);
        if (pool >= 128)
        {
            result = -2;
            continue;
        }
        ModuleBase* module = mPools->Get(pool);
        if (!module)
        {
            result = -1;
            continue;
        }
        const int slot = manager.SlotForModule(base + j);
        module->Configure(ModulesConf::sModuleKind[slot], parameters.Record(slot), 0, mKernelGlobals);
        parameters.programModules[j] = module;
    }
    // The table was zeroed above, so the top modules must be put back before sources are looked up
    // for linking.
    PlaceTopModules();
    // Connections already in the list that lead into a program module without a reader yet.
    for (int position = manager.ConnectionBegin(kLevelProgram); position < manager.ConnectionEnd(kLevelProgram);
         ++position)
        if (!mConnectionBuffers[position] && ModuleOfSlot(manager.At(position).DestinationSlot()))
            if (ConnectProgramPosition(position) < 0)
                result = -1;
    ChildConfigure();
    return result;
}

int Program::AddConnection(int index, const std::int16_t* words, int at)
{
    ConnectionDescriptor d;
    if (!words || !d.Deserialize(words, at))
        return -1;
    ModuleManager& manager = mGlobals.manager;
    if (index < 0 || index > manager.Count() || manager.Count() >= kMaxConnections)
        return -1;
    // Read before the manager renumbers its modules.
    const int oldVoiceModules = manager.VoiceModuleCount();
    std::uint8_t remap[kRemapEntries];
    if (manager.AddConnection(index, d, remap) < 0)
        return -1;
    UpdateParamInOutCounters();
    // Opens a gap so that the buffers stay in step with the manager's descriptors.
    std::memmove(&mConnectionBuffers[index + 1], &mConnectionBuffers[index],
                 sizeof(ConnectionBuffer) * std::size_t(kMaxConnections - index - 1));
    mConnectionBuffers[index] = nullptr;
    if (!mConfigured)
        return 0;
    // The program's table comes first, because the voices copy its module pointers.
    int result = RebuildProgramModules(remap, oldVoiceModules);
    if (result < 0)
        return result;
    if (d.DestinationLevel() != kLevelVoice)
    {
        // The rebuild may have linked it already, and a second link would count the reader twice.
        if (!mConnectionBuffers[index])
            result = ConnectProgramPosition(index);
        for (int i = 0; i < kNumVoices; ++i)
            if (OwnsVoice(mVoices[i]) && result >= 0)
                result = mVoices[i].UpdateModuleArray(remap);
        return result;
    }
    for (int i = 0; i < kNumVoices; ++i)
        if (OwnsVoice(mVoices[i]))
        {
            result = mVoices[i].AddConnection(index, remap);
            if (result < 0)
                return result;
        }
    return result;
}

int Program::RemoveConnection(int index)
{
    ModuleManager& manager = mGlobals.manager;
    if (index < 0 || index >= manager.Count())
        return -1;
    const ConnectionDescriptor d = manager.At(index);
    const int oldVoiceModules = manager.VoiceModuleCount();
    if (mConfigured)
    {
        // Readers are given up while the descriptor is still in the list, since Voice::DropReader
        // looks up its source there.
        if (d.DestinationLevel() == kLevelVoice)
        {
            for (int i = 0; i < kNumVoices; ++i)
                if (OwnsVoice(mVoices[i]))
                    mVoices[i].RemoveConnection(index);
            // If this was the last connection leaving the source, its voice module has no reader
            // left and goes back to the pool. This too must happen before renumbering, as the
            // module is found through its slot.
            int outputsLeft = 0;
            for (int j = 0; j < manager.Count(); ++j)
                if (j != index && manager.At(j).SourceSlot() == d.SourceSlot())
                    ++outputsLeft;
            if (outputsLeft == 0 && d.SourceSlot() < kFirstProgramSlot)
                for (int i = 0; i < kNumVoices; ++i)
                    if (OwnsVoice(mVoices[i]))
                        mVoices[i].ReleaseModule(d.SourceSlot());
        }
        else
        {
            RemoveReader(mConnectionBuffers[index], false);
        }
    }
    std::uint8_t remap[kRemapEntries];
    manager.RemoveConnection(index, remap);
    UpdateParamInOutCounters();
    // Closes the gap in step with the descriptors and empties the last position.
    std::memmove(&mConnectionBuffers[index], &mConnectionBuffers[index + 1],
                 sizeof(ConnectionBuffer) * std::size_t(kMaxConnections - index - 1));
    mConnectionBuffers[kMaxConnections - 1] = nullptr;
    if (!mConfigured)
        return 0;
    int result = RebuildProgramModules(remap, oldVoiceModules);
    for (int i = 0; i < kNumVoices; ++i)
        if (OwnsVoice(mVoices[i]))
        {
            const int r = mVoices[i].UpdateModuleArray(remap);
            if (result >= 0 && r < 0)
                result = r;
        }
    return result;
}

int Program::ReplaceConnection(int index, const std::int16_t* words, int at)
{
    ConnectionDescriptor d;
    ModuleManager& manager = mGlobals.manager;
    if (!words || !d.Deserialize(words, at) || index < 0 || index >= manager.Count())
        return -1;
    // DropReader needs the old descriptor to find the old source, so it runs before the entry is
    // overwritten; the voices then link the new source at the same position.
    if (mConfigured && manager.At(index).DestinationLevel() == kLevelVoice)
        for (int i = 0; i < kNumVoices; ++i)
            if (OwnsVoice(mVoices[i]))
                mVoices[i].DropReader(index);
    manager.ReplaceConnection(index, d);
    int result = 0;
    if (mConfigured)
        for (int i = 0; i < kNumVoices; ++i)
            if (OwnsVoice(mVoices[i]))
            {
                const int r = mVoices[i].ReplaceConnection(index);
                if (result >= 0 && r < 0)
                    result = r;
            }
    return result;
}

} // namespace talvexsynth
