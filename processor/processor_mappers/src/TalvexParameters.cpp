/*
 * Builds the parameter table of the whole instrument and moves its cached values to and from
 * streams. InitSpecific creates the mappers for part 0, part 1 and the multi level, reports 0 for
 * indices 0-1010 and makes this table the kernel program's chunk limiter. The mappers registered
 * here carry parameter changes to the engine, while LimitChunk clamps raw chunk words without
 * them. The save and load pairs exchange records of index, name and value, and loading checks the
 * name before it accepts the value.
 */
#include "processor_mappers/TalvexParameters.h"

#include "ConnectionMappers.h"
#include "processor_mappers/EffectMappers.h"
#include "processor_mappers/FxMappers.h"
#include "LfoMappers.h"
#include "processor_mappers/MapperValues.h"
#include "OscillatorMappers.h"
#include "PlayModeMapper.h"
#include "SequencerMappers.h"
#include "TalvexMultiParameters.h"

#include <engine/Common/Parameters/ModulesConf.h>
#include <engine/Software/TalvexKernelProgram.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Brivant::Processor
{
namespace
{
// Loops over the cached parameters run from 0 to 1010; higher indices, such as the test tone at
// 1012, are left out of initialising, printing and saving.
constexpr int kFirstUncachedIndex = 1011;

/** The nine destinations of the per-part routers; the Galaxy and the keyboard routes differ in offsets. */
struct RouterDestination
{
    int slot;
    int input;
    int galaxyOffset;
    int keyboardOffset;
};

// Rows are added to a router in this order, with the same slots and inputs as in SeqOutConnMapper.
// The first row names no slot.
constexpr RouterDestination kRouterDestinations[9] = {
    {-1, -1, 0, 0}, {2, 0, 114, 127}, {3, 0, 114, 127}, {2, 2, 1, 15}, {3, 2, 1, 15},
    {4, 1, 147, 159}, {5, 1, 147, 159}, {5, 2, 0, 0},  {8, 2, 1, 15},
};

// Describes three numbered routers that share a fixed source. The two first indices are local ones
// and the router's number less one is added, so GXRot2 uses local 445 for its destination and 34
// for its amount.
struct RouterFamily
{
    const char* piece;
    const char* screenPiece;
    int sourceSlot;
    int sourceOutput;
    int firstDestinationIndex;
    int firstAmountIndex;
    int textMode;
    bool galaxy;
};

constexpr RouterFamily kRouterFamilies[4] = {
    {"GXRot", "X Axis Mod ", 25, 4, 444, 33, 0, true},
    {"GYRot", "Y Axis Mod ", 25, 5, 447, 36, 0, true},
    {"KeybV", "Keyb Velo ", 1, 4, 590, 593, 1, false},
    {"KeybA", "Keyb Aftertouch ", 1, 6, 600, 603, 1, false},
};

/** The local indices of a part, in host order: blocks A, B and C. */
template <typename Visit>
void ForEachPartLocalIndex(Visit visit)
{
    // The three blocks hold 92, 11 and 361 indices, 464 in all, and SaveProgramCache writes its
    // records in this order.
    for (int i = 0; i <= 91; ++i)
        visit(i);
    for (int i = 211; i <= 221; ++i)
        visit(i);
    for (int i = 249; i <= 609; ++i)
        visit(i);
}

/** A NUL-terminated name; false when it is not valid UTF-8. */
bool ReadName(juce::InputStream& stream, juce::String& name)
{
    std::string bytes;
    while (!stream.isExhausted())
    {
        const char c = stream.readByte();
        if (c == 0)
            break;
        bytes.push_back(c);
    }
    // The bytes up to the terminator are consumed even when the text is rejected, so the caller
    // can still read the value behind it and reach the next record.
    if (!juce::CharPointer_UTF8::isValidString(bytes.data(), int(bytes.size())))
        return false;
    name = juce::String::fromUTF8(bytes.data(), int(bytes.size()));
    return true;
}

/** The multi indices whose cached value is applied through the mapper on a multi cache load. */
bool AppliedOnMultiLoad(int index)
{
    // The rest of the multi range is only put in the cache: the arpeggiator values 186, 233 and
    // 975, the rise time 246, the pitch wheel 978, the pedal 979, and indices 189-210 and
    // 980-1009.
    return index == 184 || index == 185 || index == 187 || index == 188 || (index >= 234 && index <= 245)
           || index == 247 || index == 248 || (index >= 971 && index <= 974) || index == 976 || index == 977
           || index == 1010;
}
} // namespace

TalvexParameters::TalvexParameters(talvexsynth::TalvexKernelProgram* program, MapperManagerListener* listener)
    : ParameterMapping(program, listener, kNumTableParameters), mKernelProgram(program)
{
}

// A mapper that holds no reference after its indices are added has no owner and is deleted here,
// so callers pass a fresh object and do not delete it themselves. When further indices are added
// through AddMappedParameter, this call goes last, since the count is judged here.
void TalvexParameters::Register(ParameterMapper* mapper, std::initializer_list<int> indices)
{
    for (const int index : indices)
        AddMappedParameter(index, mapper);
    if (mapper->ReferenceCount() == 0)
        delete mapper;
}

void TalvexParameters::ConstructPart(int part)
{
    talvexsynth::TalvexKernelProgram* program = mKernelProgram;
    // The engine numbers the parts 1 and 2 and uses 0 for the shared level, while the host index
    // helpers take 0 and 1.
    const int P = part + 1;
    const juce::String prefix = PartPrefix(P);
    // Local indices equal the host indices of the first part: 589 stays 589 for part 0 and becomes
    // 950 for part 1.
    auto at = [part](int local) { return PartHostIndex(local, part); };
    auto normal = [&](int local, const char* piece, const juce::String& screen, int slot, int word) {
        Register(new ParameterMapperNormal(prefix + piece, screen, program, P, slot, word), {at(local)});
    };
    auto discrete = [&](int local, const juce::String& piece, const juce::String& screen, int slot, int word,
                        int steps) {
        Register(new ParameterMapperDiscrete(prefix + piece, screen, program, P, slot, word, steps), {at(local)});
    };
    auto connectionAmount = [&](int local, const char* piece, const char* screen, MapperConnection connection,
                                int offset) {
        Register(new ParameterMapperConnectionAmount(prefix + piece, screen, program, P, connection, offset),
                 {at(local)});
    };

    // LFO
    Register(new LfoRateMapper(prefix + "LfoRate", "LFO Rate", program, P), {at(0)});
    normal(1, "LfoDeca", "LFO Delay", 29, 7);
    Register(new LfoWaveMapper(prefix + "LfoWave", "LFO Wave Shape", program, P), {at(211)});
    Register(new LfoSyncMapper(prefix + "LfoSync", "LFO Sync", this, program, P, 23, 11, 2), {at(212)});

    // Oscillators
    Register(new Vco1Range(prefix + "Osc1Rng", "Osc 1 Coarse", program, P), {at(2)});
    normal(3, "Osc2Rng", "Oscillator 2 coarse", 3, 10);
    normal(4, "Osc2FiT", "Oscillator 2 fine tune", 3, 9);
    discrete(5, "Osc2Syn", "Oscillator 2 sync", 3, 11, 2);
    // Created before the modulation switch at local 216, because that switch is handed this
    // pointer; the same goes for the envelope depth below.
    auto* lfoDepth = new ParameterMapperOscModAmount(prefix + "OscLfoM", "VCO LFO Mod", program,
                                                     {P, {29, 0, 0, 2, 0}, 114}, {P, {29, 0, 0, 3, 0}, 114}, 1);
    Register(lfoDepth, {at(6)});
    auto* envelopeDepth = new ParameterMapperOscModAmount(prefix + "OscEnvM", "VCO Env1 Mod", program,
                                                          {P, {7, 0, 0, 2, 0}, 132}, {P, {7, 0, 0, 3, 0}, 132}, 1);
    Register(envelopeDepth, {at(7)});
    Register(new ParameterMapperOscMod3Switch(prefix + "OscModS", "VCO Mod Select", lfoDepth, envelopeDepth, P,
                                              program, this),
             {at(216)});
    Register(new ParameterMapperPWMMod(this, program, P), {at(8), at(217)});
    connectionAmount(9, "OscCMod", "Oscillator cross-modulation", {3, 0, 0, 2, 0}, 132);
    Register(new ParameterMapperPanAmount(prefix + "OscMix", "Oscillator Mixer", program, P), {at(10)});
    Register(new Vco1WaveMapper(prefix + "Osc1Wav", "Oscillator 1 Wave Shape", this, program, P), {at(213)});
    Register(new Vco2WaveMapper(prefix + "Osc2Wav", "Oscillator 2 Wave Shape", program, P), {at(214)});
    Register(new Vco2LowFreq(prefix + "Osc2CoT", "Oscillator 2 Low Freq", program, P), {at(215)});

    // Filters and amplifier
    normal(11, "HpfCut", "HPF cutoff", 4, 7);
    normal(12, "LpfCut", "Cutoff", 5, 7);
    normal(13, "LpfRes", "Resonance", 5, 8);
    Register(new ParameterMapperIncrementFilterSlope(prefix + "LpfSlop", "Filter slope", 5, 11, P, this, program),
             {at(14)});
    // Local 16 is set up before 15 since the source switch needs this pointer. The two connections
    // start at slots 7 and 6, the two sources the switch chooses between.
    auto* envelopeAmount =
        new ParameterMapper2ConnectionAmount(prefix + "LpfEnvM", "Filter envelope modulation amount", program, P,
                                             {7, 0, 0, 5, 1}, {6, 0, 0, 5, 1}, 65);
    Register(envelopeAmount, {at(16)});
    Register(new ParameterMapper2ConnectionSwitch(prefix + "LpfEnvS", "Filter envelope modulation source", program,
                                                  P, {6, 0}, {7, 0}, 0, 5, 1, 65, envelopeAmount),
             {at(15)});
    connectionAmount(17, "LfoFilt", "Filter LFO modulation amount", {29, 0, 0, 5, 1}, 145);
    connectionAmount(18, "FiltKF", "Filter Keyboard Follow Amount", {1, 0, 0, 5, 1}, 193);
    connectionAmount(19, "VcaEnv", "VCA envelope 2 modulation amount", {6, 0, 0, 8, 4}, 0);
    connectionAmount(20, "VcaLfo", "VCA LFO modulation amount", {29, 0, 0, 8, 2}, 1);

    // Envelopes
    normal(21, "Env1Att", "Env 1 Attack", 7, 8);
    normal(22, "Env1Dec", "Env 1 Decay", 7, 10);
    normal(23, "Env1Sus", "Env 1 Sustain", 7, 15);
    normal(24, "Env1Rel", "Env 1 Release", 7, 11);
    normal(25, "Env2Att", "Env 2 Attack", 6, 8);
    normal(26, "Env2Dec", "Env 2 Decay", 6, 10);
    normal(27, "Env2Sus", "Env 2 Sustain", 6, 15);
    normal(28, "Env2Rel", "Env 2 Release", 6, 11);
    Register(new KeyFollow2EnvMapper(prefix + "Env1KF", "Envelope 1 keyboard follow", this, program, 7, P),
             {at(218)});
    discrete(219, "Env1Pol", "Envelope 1 polarity", 7, 21, 2);
    Register(new KeyFollow2EnvMapper(prefix + "Env2KF", "Envelope 2 keyboard follow", this, program, 6, P),
             {at(220)});

    // Galaxy modulator
    normal(29, "GalRat1", "Galaxy Lfo1 Rate", 25, 11);
    normal(30, "GalRat2", "Galaxy Lfo2 Rate", 25, 12);
    normal(31, "GalRat3", "Galaxy Lfo3 Rate", 25, 13);
    normal(32, "GalAng", "Galaxy Angle", 25, 20);
    discrete(439, "GalFree", "Galaxy Free Running", 25, 22, 2);
    discrete(440, "GalSync", "Galaxy Midi Sync", 25, 21, 2);
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String piece = "GalSha" + juce::String(n);
        discrete(440 + n, piece, prefix + piece, 25, 7 + n, 4);
    }

    // Routers of the Galaxy, velocity and aftertouch
    for (const RouterFamily& family : kRouterFamilies)
        for (int n = 1; n <= 3; ++n)
        {
            const int destinationIndex = at(family.firstDestinationIndex + n - 1);
            const int amountIndex = at(family.firstAmountIndex + n - 1);
            // The -1 stands where SeqOutConnMapper passes a source index. These routers have one
            // fixed source, so the host chooses just the destination and the amount, and both
            // indices lead to the same router.
            auto* router = new ParameterMapperRouter(prefix + family.piece + juce::String(n),
                                                     family.screenPiece + juce::String(n) + " Amount", this, program,
                                                     P, -1, destinationIndex, amountIndex, n);
            router->AddSource(family.sourceSlot, family.sourceOutput);
            for (const RouterDestination& d : kRouterDestinations)
                router->AddDestination(d.slot, d.input, family.galaxy ? d.galaxyOffset : d.keyboardOffset);
            router->SetTextMode(family.textMode);
            Register(router, {amountIndex, destinationIndex});
        }

    // Sequencer
    normal(39, "SeqRate", "Sequencer Rate", 24, 9);
    normal(40, "SeqAccA", "Sequencer Accent Attack", 24, 20);
    normal(41, "SeqAccD", "Sequencer Accent Decay", 24, 22);
    normal(42, "SeqAccL", "Sequencer Accent Level", 24, 21);
    normal(43, "SeqGlid", "Sequencer Smooth", 24, 19);
    normal(44, "SeqSwng", "Sequence Swing", 24, 13);
    for (int j = 0; j < 3; ++j)
        Register(new SeqOutConnMapper(this, program, P, j), {at(45 + j), at(583 + j), at(586 + j)});
    Register(new ParameterMapperSeqManualButton(program, P), {at(221)});
    for (int step = 1; step <= 32; ++step)
    {
        const juce::String number(step);
        // The step tables of slot 24 lie end to end: words 23-54 for SeqA, 55-86 for SeqG, 87-118
        // for the triggers and 119-150 for the step values. Step 1 therefore uses words 23, 55, 87
        // and 119. Parameter names count steps from 1, the screen name here from 0.
        Register(new ParameterMapperNormal(prefix + "Seq" + number, "Step " + juce::String(step - 1), program, P, 24,
                                           118 + step),
                 {at(449 + step)});
        discrete(513 + step, "SeqG" + number, prefix + "SeqG" + number, 24, 54 + step, 2);
        discrete(545 + step, "SeqA" + number, prefix + "SeqA" + number, 24, 22 + step, 2);
    }
    auto* triggers = new SeqTrigStepMapper(this, program, P);
    // The 32 switches share one mapper with the mode at 589, because a step's word depends on
    // both. Register adds the mode last and settles ownership for all 33 indices.
    for (int step = 0; step < 32; ++step)
        AddMappedParameter(at(482 + step), triggers);
    Register(triggers, {at(589)});
    Register(new SeqTrigMapper(this, program, P), {at(578)});
    discrete(579, "SeqMode", "Sequencer Mode", 24, 14, 5);
    discrete(580, "SeqSync", "Sequencer Synchro", 24, 15, 2);
    discrete(581, "SeqQ", "Sequencer Time Quantize", 24, 10, 129);
    discrete(582, "SeqLen", "Sequence Length", 24, 12, 32);

    // Effect lines: one selector serves a line's 22 generic and 95 named parameters
    for (int line = 0; line < 2; ++line)
    {
        // Takes the part starting at 0, unlike the mappers above, which take P. The selector knows
        // its part and line, so its own HostIndex gives the indices instead of the local helper.
        auto* selector = new EffectSelectorMapper(this, program, part, line);
        for (int local = 48; local <= 69; ++local)
            AddMappedParameter(selector->HostIndex(local), selector);
        for (int local = 250; local <= 343; ++local)
            AddMappedParameter(selector->HostIndex(local), selector);
        Register(selector, {selector->HostIndex(EffectSelectorMapper::kTypeLocal)});
    }

    // Velocity and aftertouch curves
    normal(596, "VeloY0", "Velocity Curve Y0", 1, 31);
    normal(597, "VeloX1", "Velocity Curve X1", 1, 32);
    normal(598, "VeloY1", "Velocity Curve Y1", 1, 33);
    normal(599, "VeloY2", "Velocity Curve Y2", 1, 34);
    normal(606, "AfterY0", "Aftertouch Curve Y0", 1, 35);
    normal(607, "AfterX1", "Aftertouch Curve X1", 1, 36);
    normal(608, "AfterY1", "Aftertouch Curve Y1", 1, 37);
    normal(609, "AfterY2", "Aftertouch Curve Y2", 1, 38);
}

void TalvexParameters::ConstructMulti()
{
    talvexsynth::TalvexKernelProgram* program = mKernelProgram;
    Register(new TalvexMultiParamsMapper(program, this),
             {184, 185, 187, 188, 234, 235, 976, 977, 978, 979, 1010, 1012, 1025, 1026, 1027, 1028, 1029});
    Register(new ParameterMapperNormal("ArpRate", "ArpRate", program, 0, 40, 13), {186});
    Register(new ParameterMapperDiscrete("ArpSync", "ArpSync", program, 0, 40, 14, 2), {233});
    Register(new ParameterMapperDiscrete("ArpRange", "ArpRange", program, 0, 40, 11, 4), {975});

    // Each connection is written once and given to both a switch and its depth mapper, so the two
    // address the same route.
    const MapperConnection bendToOscillator1{1, 5, 0, 2, 0};
    const MapperConnection bendToOscillator2{1, 5, 0, 3, 0};
    const MapperConnection bendToFilter{1, 5, 0, 5, 1};
    const MapperConnection lfoToOscillator1{30, 0, 0, 2, 0};
    const MapperConnection lfoToOscillator2{30, 0, 0, 3, 0};
    const MapperConnection lfoToFilter{30, 0, 0, 5, 1};
    // Both oscillator bend switches name 238 as their reset index, so turning on either one has
    // the shared depth sent again. The index is used only when a switch turns on, so the depth
    // mapper can be registered afterwards.
    Register(new ParameterMapperDoubleConnectionSwitchVCO("VCO1BndS", "VCO1BendSw", this, program, bendToOscillator1,
                                                          160, 238),
             {236});
    Register(new ParameterMapperDoubleConnectionSwitchVCO("VCO2BndS", "VCO2BendSw", this, program, bendToOscillator2,
                                                          160, 238),
             {237});
    Register(new TalvexVCOBendAmount("VCOBndAm", "VCOBendAmt", program, bendToOscillator1, bendToOscillator2), {238});
    Register(new ParameterMapperDoubleConnectionSwitchVCF("VCFBendS", "VCFBendSw", this, program, bendToFilter, 160,
                                                          240),
             {239});
    Register(new TalvexVCFBendAmount("VCFBndAm", "VCFBendAmt", program, bendToFilter), {240});
    // Reset index 242 comes before offset 114 here, the reverse of the single-connection switches.
    Register(new ParameterMapper2DoubleConnectionSwitch("VCOLFOSw", "VCOLFOSw", this, program, lfoToOscillator1,
                                                        lfoToOscillator2, 242, 114),
             {241});
    Register(new ParameterMapper2DoubleConnectionAmount("VCOLFOAm", "VCOLFOAmt", program, lfoToOscillator1,
                                                        lfoToOscillator2),
             {242});
    Register(new ParameterMapperDoubleConnectionSwitchVCF("VCFLFOSw", "VCFLFOSw", this, program, lfoToFilter, 147,
                                                          244),
             {243});
    Register(new ParameterMapperDoubleConnectionAmount("VCFLFOAm", "VCFLFOAmt", program, lfoToFilter), {244});
    Register(new ParameterMapperLFOButton("LFOTrBtn", "LFOTrBtn", program), {245});
    Register(new LfoRiseTimeMapper("LfoRiseT", "LFO Rise Time", program), {246});
    // Created first because the portamento switch takes both this pointer and its index, 248.
    auto* portamento = new ParameterMapperPortamentoAmount("Port", "Portamento", program, this);
    Register(portamento, {248});
    Register(new ParameterMapperPortamentoIncrement("PortSw", "Portamento Switch", portamento, this, 248, program),
             {247});
    Register(new PlayModeMapper(this, program), {971, 972, 973, 974});
    // Global effects: one selector serves an effect's kind, 11 generic and 14 switch parameters
    for (int effect = 0; effect < 2; ++effect)
    {
        auto* selector = new FxSelectorMapper(this, program, effect);
        // The second effect's generic parameters lie 11 higher, at 200-210, but its switch
        // parameters lie 15 higher, at 996-1009. The kind index moves by 15 as well.
        for (int local = 189; local <= 199; ++local)
            AddMappedParameter(local + 11 * effect, selector);
        for (int local = 981; local <= 994; ++local)
            AddMappedParameter(local + 15 * effect, selector);
        Register(selector, {FxSelectorMapper::kKindLocal + 15 * effect});
    }
}

void TalvexParameters::constructMappers()
{
    ConstructPart(0);
    ConstructPart(1);
    ConstructMulti();
}

void TalvexParameters::initMappers()
{
    for (int i = 0; i < kFirstUncachedIndex; ++i)
        ParameterHasChanged(i, 0.0f);
}

void TalvexParameters::InitSpecific()
{
    constructMappers();
    initMappers();
    mKernelProgram->SetChunkLimiter(this);
}

namespace
{
constexpr int kSlotFxMixer = 34;
constexpr int kFirstFxSlot = 35;
constexpr int kLastFxSlot = 36;
constexpr int kFirstMixerLevel = 7;
constexpr int kLastMixerLevel = 28;
/** The chunk word of an effect slot whose high byte names the body kind. */
constexpr int kBodyKindWord = 11;

void Limit(std::int16_t* chunk, int length, int word, int low, int high)
{
    // Words 0-2 are left alone, and so is a word past the end, which lets callers pass any row's
    // word even when the chunk is shorter.
    if (word >= 3 && word < length)
        chunk[word] = std::int16_t(std::clamp(int(chunk[word]), low, high));
}
} // namespace

void TalvexParameters::LimitChunk(int p, int slot, std::int16_t* chunk, int length)
{
    if (chunk == nullptr || slot < 0 || slot >= talvexsynth::kNumSlots)
        return;
    int low = 0;
    int high = 0;
    if (p == 0 && slot == kSlotFxMixer)
    {
        for (int word = kFirstMixerLevel; word <= kLastMixerLevel; ++word)
            Limit(chunk, length, word, 0, kFullLevelWord);
    }
    else if (p == 0 && slot >= kFirstFxSlot && slot <= kLastFxSlot && length > kBodyKindWord)
    {
        int count = 0;
        // The kind is the high byte, so a word of 0x0512 gives kind 5. The length test above
        // ensures that the word exists before it is read.
        const FxParameter* rows = FxBodyParameters((std::uint16_t(chunk[kBodyKindWord]) >> 8) & 0xFF, count);
        for (int i = 0; i < count; ++i)
            if (rows[i].WordRange(low, high))
            {
                Limit(chunk, length, FxChunkWord(rows[i].parameter), low, high);
                // Some rows drive a second word that has to keep to the same range; a negative
                // number means there is none. FxChunkWord turns parameter numbers into chunk
                // words, whereas the part module rows below already hold the word.
                if (rows[i].second >= 0)
                    Limit(chunk, length, FxChunkWord(rows[i].second), low, high);
            }
    }
    else if (p != 0)
    {
        int count = 0;
        // Within a part, the kind of module in the slot decides the ranges; the slot test at the
        // top keeps this lookup inside the slot count.
        const EffectParameter* rows = EffectModuleParameters(talvexsynth::ModulesConf::sModuleKind[slot], count);
        for (int i = 0; i < count; ++i)
            if (rows[i].WordRange(low, high))
                Limit(chunk, length, rows[i].word, low, high);
    }
}

// Prints one line for each cached index. The temporary strings last until the printf call ends, so
// their raw pointers stay valid while it prints.
void TalvexParameters::checkMappers()
{
    for (int i = 0; i < kFirstUncachedIndex; ++i)
        std::printf("%4d %s \"%s\" %.3f\n", i, getParameterName(i).toRawUTF8(), getParameterScreenName(i).toRawUTF8(),
                    double(GetCacheValue(i)));
}

bool TalvexParameters::IsMultiCacheIndex(int index)
{
    // The ranges left out, 0-183, 211-232 and 249-970, are twice as long as the three part blocks:
    // room for one block per part.
    return (index >= 184 && index <= 210) || (index >= 233 && index <= 248) || (index >= 971 && index <= 1010);
}

bool TalvexParameters::SaveProgramCache(int part, juce::OutputStream* stream)
{
    if (stream == nullptr || (part != 0 && part != 1))
        return false;
    bool written = true;
    ForEachPartLocalIndex([&](int local) {
        const int host = PartHostIndex(local, part);
        // The write stands before the && so that an earlier failure does not skip later fields;
        // the result still reports it.
        written = stream->writeInt(local) && written;
        // The first character is dropped, so a name "PROG1_SeqTg1" is written as "ROG1_SeqTg1".
        // LoadProgramCache therefore tests whether the current name contains the stored one, not
        // whether they are equal.
        written = stream->writeString(getParameterName(host).substring(1)) && written;
        written = stream->writeFloat(GetCacheValue(host)) && written;
    });
    return written;
}

void TalvexParameters::LoadProgramCache(int part, juce::InputStream* stream, int version)
{
    if (stream == nullptr || (part != 0 && part != 1))
        return;
    while (!stream->isExhausted())
    {
        // All three fields are read before a record can be skipped, which leaves the stream at the
        // start of the next record.
        const int local = stream->readInt();
        juce::String stored;
        const bool named = ReadName(*stream, stored);
        const float value = stream->readFloat();
        const int host = PartHostIndex(local, part);
        if (!named || !InRange(host))
            continue;
        const juce::String current = getParameterName(host);
        // A stored name that begins with "Ef" and does not match is accepted by its index alone,
        // by putting the current name in its place. Other mismatches are dropped.
        if (!current.contains(stored) && stored.startsWith("Ef"))
            stored = current;
        if (current.contains(stored))
            ParameterHasChanged(host, value);
    }
    // Up to version 1 the defaults are applied after the records, so they replace whatever the
    // stream held at local 590-609.
    if (version > 1)
        return;
    struct Default
    {
        int local;
        float value;
    };
    // Covers the velocity routers (590-595) and curve (596-599), then the same for aftertouch.
    // Destinations get choice 0, amounts 0.5, and each curve starts at 0, passes a middle point of
    // 0.5 and 0.5, and ends at 1.
    static constexpr Default kDefaults[] = {
        {590, 0.0f}, {591, 0.0f}, {592, 0.0f}, {593, 0.5f}, {594, 0.5f}, {595, 0.5f}, {596, 0.0f},
        {597, 0.5f}, {598, 0.5f}, {599, 1.0f}, {600, 0.0f}, {601, 0.0f}, {602, 0.0f}, {603, 0.5f},
        {604, 0.5f}, {605, 0.5f}, {606, 0.0f}, {607, 0.5f}, {608, 0.5f}, {609, 1.0f},
    };
    for (const Default& d : kDefaults)
        ParameterHasChanged(PartHostIndex(d.local, part), d.value);
}

bool TalvexParameters::SaveMultiCache(juce::OutputStream* stream)
{
    if (stream == nullptr)
        return false;
    bool written = true;
    for (int i = 0; i < kFirstUncachedIndex; ++i)
    {
        if (!IsMultiCacheIndex(i))
            continue;
        written = stream->writeInt(i) && written;
        // The full name is written because LoadMultiCache compares names for equality.
        written = stream->writeString(getParameterName(i)) && written;
        written = stream->writeFloat(GetCacheValue(i)) && written;
    }
    return written;
}

void TalvexParameters::LoadMultiCache(juce::InputStream* stream, int)
{
    if (stream == nullptr)
        return;
    while (!stream->isExhausted())
    {
        int index = stream->readInt();
        juce::String stored;
        const bool named = ReadName(*stream, stored);
        const float value = stream->readFloat();
        if (!named)
            continue;
        // The name counts for more than the index. If the stored index has another name, the first
        // multi index with the stored name takes the record: a record of 185 named "Volume" goes
        // to 184.
        if (getParameterName(index) != stored)
            for (int i = 0; i < kFirstUncachedIndex; ++i)
                if (IsMultiCacheIndex(i) && getParameterName(i) == stored)
                {
                    index = i;
                    break;
                }
        // Drops a record whose name the search did not find, and also one whose name matches at an
        // index outside the multi ranges.
        if (!IsMultiCacheIndex(index) || getParameterName(index) != stored)
            continue;
        // Records act in stream order, which is ascending as saved. The switch 241 is thus applied
        // before its depth 242, and the depth record has the last word.
        if (AppliedOnMultiLoad(index))
            SetParameter(index, value);
        else
            SetCacheValue(index, value);
    }
}

void TalvexParameters::ResetMultiParameters()
{
    // The multi mode 971 is applied again last, after 972.
    ResetParameter(972);
    ResetParameter(971);
}
} // namespace Brivant::Processor
