// The instrument's output at 44.1 kHz, held bit for bit: a table of settings (each waveform of
// both oscillators in both pitch modes, hard sync, the LFO, the voice effects, the multi effects
// and a few patches) renders a chord and its release through the kernel, and a hash of every
// sample's bits is compared with the hash the same setting gave when the table was made.

#include "KernelFixture.h"

#include "engine_testsupport/EffectForms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ios>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// Module slots first, then parameter word indices; setParameter takes them as its second and third
// arguments. Both oscillators keep wave and sync under the same indices, while the LFO's wave is
// set through word 16.
constexpr int kOsc1 = 2;
constexpr int kOsc2 = 3;
constexpr int kLfo = 23;
constexpr int kWaveWord = 12;
constexpr int kSyncWord = 11;

/** FNV-1a over the bytes of each sample's bits, least significant byte first. */
class SampleHash
{
public:
    // Hashes the bit pattern, not the value, so 0.0 and -0.0 differ here although they compare
    // equal. Shifting the bytes out gives the same hash on either byte order: 1.0f is 0x3F800000
    // and goes in as 00, 00, 80, 3F.
    void Add(const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::uint32_t bits = 0;
            // memcpy is the defined way to read a float as an integer; a pointer cast would break
            // the aliasing rules.
            std::memcpy(&bits, &samples[i], sizeof(bits));
            for (int b = 0; b < 4; ++b)
            {
                // The exclusive-or has to come before the multiplication: the other order is a
                // different hash (FNV-1) and would match nothing in the table. The product wraps
                // modulo 2^64, which unsigned arithmetic defines.
                mValue ^= (bits >> (8 * b)) & 0xFFu;
                mValue *= 0x100000001B3ull;
            }
        }
    }
    std::uint64_t Value() const { return mValue; }

private:
    // Carries over from one Add to the next, so the result depends on the order of the calls, and
    // two short runs hash like one long run.
    std::uint64_t mValue = 0xCBF29CE484222325ull;
};

using Change = std::function<void(TalvexKernelProgram&)>;

/** A setting of part 1 on its default program. */
struct Setting
{
    // The key into StoredHashes(), matched character by character: renaming a setting means
    // renaming its table entry too.
    std::string name;
    Change change;
};

// Like the helpers below, this returns a closure that runs later, inside Render, so it captures
// its arguments by value; references to them would dangle by then.
Change Word(int slot, int word, int value)
{
    return [=](TalvexKernelProgram& state) { state.setParameter(1, slot, word, value); };
}

// Addresses a connection by its ends and changes its amount, as for the pitch connection that the
// default program already holds at 0. Connect adds a new one instead. Both pass 0 for the two
// arguments after the source.
Change Amount(unsigned source, unsigned destination, unsigned input, int amount)
{
    return [=](TalvexKernelProgram& state) { state.setConnectionAmount(1, source, 0, 0, destination, input, amount); };
}

Change Connect(unsigned source, unsigned destination, unsigned input, int amount)
{
    return [=](TalvexKernelProgram& state) { state.addConnection(1, source, 0, 0, destination, input, amount, 0, 0); };
}

/** Oscillator 1 follows oscillator 2 through an audio-rate pitch connection of amount 0 in the default program. */
Change Oscillator1Slow()
{
    // Setting the amount to 0 would change nothing, since it is 0 already: the connection's
    // presence alone keeps oscillator 1 in fast mode, so it has to go.
    return [](TalvexKernelProgram& state) { state.removeConnection(1, kOsc2, 0, 0, kOsc1, 0); };
}

// Slots count from 0 but setting names count from 1: Effect(0, 2) is "effect 1 delay". No part
// number is passed, unlike in the helpers above.
Change Effect(int slot, int kind)
{
    return [=](TalvexKernelProgram& state) { state.SetEffectKind(slot, kind); };
}

// The form is looked up when the change runs, and its name is held as a bare pointer, so the
// characters must still exist then. A name that matches no form leaves the program as it was and
// reports nothing. Lines count from 0.
Change Insert(const char* form, int line, bool carrierOnLfo = false)
{
    return [=](TalvexKernelProgram& state) {
        for (const EffectForm& f : Forms())
            if (f.name == form)
                InsertIntoLine(state, f, line, carrierOnLfo);
    };
}

// Applies the changes in list order, so a later one wins: "LFO square, fast" first gets rate word
// 10000 from LfoOnPitch, then 14000. An empty list changes nothing, which is how the default
// program becomes a setting.
Change All(std::vector<Change> changes)
{
    return [changes](TalvexKernelProgram& state) {
        for (const Change& change : changes)
            change(state);
    };
}

/**
    The LFO at about 3 Hz on both oscillators' pitch and on the tremolo, through the first
    modulation fader, open from the key on.
*/
Change LfoOnPitch()
{
    // The amounts sit on the connections leaving slot 29, the fader, so one faded LFO signal
    // drives both pitches and input 2 of slot 8, the tremolo.
    return All({Word(29, 7, 0), Word(kLfo, 8, 10000), Amount(29, kOsc1, 0, 3000), Amount(29, kOsc2, 0, 3000),
                Amount(29, 8, 2, 8000)});
}

/**
    A chord of four keys held for 0.4 s and its release for 0.3 s at 44.1 kHz, both channels; the
    host clock moves on by a block's time every block, so oscillators start at clock phases.
*/
std::uint64_t Render(const Change& change)
{
    // Each setting gets its own clock and kernel, so no tail, phase or voice of one setting can
    // reach the hash of the next.
    ManualHostClock clock(1000);
    auto kernel = MakeKernel(clock);
    TalvexKernelProgram state(*kernel);
    state.InitializeDefault();
    float left[kBlockLength], right[kBlockLength];
    // The kernel runs one block on the default program before the change arrives, so the change is
    // made to a running kernel. This block is not hashed.
    RenderBlock(*kernel, left, right);
    change(state);
    SampleHash hash;
    // Counts of 32-sample blocks: 551 * 32 / 44100 is 0.4 s and 414 * 32 / 44100 is 0.3 s.
    // Altering either count alters every hash.
    constexpr int kHeld = 551, kReleased = 414;
    for (int b = 0; b < kHeld + kReleased; ++b)
    {
        // Note-ons (0x90, velocity 100) go out before block 0 and note-offs (0x80) before block
        // 551, which is thus the first block of the release. The key order is part of the
        // reference.
        for (int key : {48, 55, 64, 70})
            if (b == 0 || b == kHeld)
                kernel->processMidiNoteEvent(b == 0 ? 0x90 : 0x80, key, b == 0 ? 100 : 0);
        // 725624 ns is 32 samples at 44.1 kHz. The time is worked out from the block number and
        // set after the notes are sent, so the note-ons of block 0 still see the clock at 1000.
        clock.SetTime(1000 + std::uint64_t(b + 1) * 725624u);
        RenderBlock(*kernel, left, right);
        // A whole block of the left channel, then a whole block of the right; interleaving them
        // would give other hashes for the same sound.
        hash.Add(left, kBlockLength);
        hash.Add(right, kBlockLength);
    }
    return hash.Value();
}

std::vector<Setting> Settings()
{
    // The position in this array is the value written to the wave word, so the order is fixed by
    // the kernel's codes.
    static const char* const kWaves[] = {"saw", "pulse", "sine", "triangle"};
    std::vector<Setting> settings = {
        {"default program: two saws, oscillator 1 in fast mode, oscillator 2 slow", All({})}};
    // Starts at 1 because code 0, the fast saw, is the default program itself and would be caught
    // as a duplicate render.
    for (int code = 1; code < 4; ++code)
        settings.push_back({std::string("oscillator 1 fast ") + kWaves[code], Word(kOsc1, kWaveWord, code)});
    for (int code = 0; code < 4; ++code)
    {
        const std::string wave = kWaves[code];
        settings.push_back({"oscillator 1 slow " + wave, All({Oscillator1Slow(), Word(kOsc1, kWaveWord, code)})});
        settings.push_back({"oscillator 1 fast, frequency-modulated " + wave,
                            All({Amount(kOsc2, kOsc1, 0, 6000), Word(kOsc1, kWaveWord, code)})});
        if (code > 0) // the default program's oscillator 2 plays the saw
            settings.push_back({"oscillator 2 slow " + wave, Word(kOsc2, kWaveWord, code)});
    }
    for (int code = 0; code < 3; ++code)
    {
        const std::string wave = kWaves[code];
        settings.push_back(
            {"oscillator 2 slow, synced " + wave, All({Word(kOsc2, kSyncWord, 1), Word(kOsc2, kWaveWord, code)})});
        // The added connection into oscillator 2's pitch input is what puts it in fast mode, just
        // as the default one from oscillator 2 does for oscillator 1.
        settings.push_back(
            {"oscillator 2 fast, synced " + wave,
             All({Connect(kOsc1, kOsc2, 0, 2000), Word(kOsc2, kSyncWord, 1), Word(kOsc2, kWaveWord, code)})});
    }
    settings.push_back({"oscillator 1 in low-frequency mode", Word(kOsc1, 17, 1)});
    // 13107 / 16384 is 0.8, with 16384 standing for 1.
    settings.push_back({"oscillator 2 pulse at width 0.8", All({Word(kOsc2, kWaveWord, 1), Word(kOsc2, 8, 13107)})});

    // The LFO: its default saw, each other wave, tempo sync, and a delay with a fade-in.
    settings.push_back({"LFO saw on pitch and tremolo", LfoOnPitch()});
    // LfoOnPitch comes first in each of these lists, so the words after it override what it set.
    settings.push_back({"LFO sine", All({LfoOnPitch(), Word(kLfo, 16, 2)})});
    settings.push_back({"LFO square, fast", All({LfoOnPitch(), Word(kLfo, 16, 1), Word(kLfo, 8, 14000)})});
    // The LFO samples its own output 1 through its input 5 at full amount. The connection is
    // written out because Connect fixes the source output at 0.
    settings.push_back(
        {"LFO sample and hold of its own sine, fast",
         All({LfoOnPitch(), Word(kLfo, 16, 5), Word(kLfo, 17, 2), Word(kLfo, 8, 14000),
              [](TalvexKernelProgram& state) { state.addConnection(1, kLfo, 1, 0, kLfo, 5, 16384, 0, 0); }})});
    settings.push_back({"LFO on tempo", All({LfoOnPitch(), Word(kLfo, 11, 1), Word(kLfo, 8, 9000)})});
    settings.push_back({"LFO delayed and faded in", All({LfoOnPitch(), Word(kLfo, 13, 6000), Word(kLfo, 14, 5000)})});

    // The voice effects, in line 1 and line 2.
    for (const EffectForm& form : Forms())
        if (form.IsInsert())
            settings.push_back({"line 1 " + form.name, Insert(form.name.c_str(), 0)});
    for (const char* form : {"ring modulator", "mono chorus", "phaser", "distortion tanh 4x"})
        settings.push_back({std::string("line 2 ") + form, Insert(form, 1)});
    settings.push_back({"ring modulators on both lines, carriers on the LFO",
                        All({Insert("ring modulator", 0, true), Insert("ring modulator", 1, true)})});
    settings.push_back({"line 1 ring modulator, oscillator 1 slow and triangle",
                        All({Insert("ring modulator", 0), Oscillator1Slow(), Word(kOsc1, kWaveWord, 3)})});
    settings.push_back({"line 1 ring modulator, oscillator 2 synced pulse",
                        All({Insert("ring modulator", 0), Word(kOsc2, kSyncWord, 1), Word(kOsc2, kWaveWord, 1)})});
    settings.push_back({"line 1 ring modulator, oscillator 2 as its external modulator",
                        All({Insert("ring modulator", 0), Connect(kOsc2, 10, 2, 16384)})});

    // The multi effects. The effect slots run in series, each passing what the slot before it
    // returns, so one effect sounds the same in any slot; pairs take them in both orders.
    static const char* const kMultis[] = {"", "chorus", "delay", "reverb", "stereo phaser"};
    // Kind 0 has an empty name and is skipped, which keeps the index into kMultis equal to the
    // kind that SetEffectKind takes.
    for (int kind = 1; kind <= 4; ++kind)
        settings.push_back({std::string("effect 1 ") + kMultis[kind], Effect(0, kind)});
    // The pair {2, 3} becomes "effect 1 delay, effect 2 reverb"; the name is assembled here and
    // has to come out exactly as the table spells it.
    for (const auto& [first, second] : {std::pair{2, 3}, std::pair{3, 2}, std::pair{4, 1}})
        settings.push_back({std::string("effect 1 ") + kMultis[first] + ", effect 2 " + kMultis[second],
                            All({Effect(0, first), Effect(1, second)})});

    // A few patches.
    settings.push_back({"synced lead: LFO on pitch, line 1 distortion, delay",
                        All({Word(kOsc2, kSyncWord, 1), LfoOnPitch(), Insert("distortion tanh", 0), Effect(0, 2)})});
    // The reverb goes into the second effect slot while the first keeps what the default program
    // has there.
    settings.push_back({"bell: slow triangle and sine, ring modulator, reverb",
                        All({Oscillator1Slow(), Word(kOsc1, kWaveWord, 3), Word(kOsc2, kWaveWord, 2),
                             Insert("ring modulator", 0), Effect(1, 3)})});
    settings.push_back({"costliest section: phaser and distortion 4x, chorus and reverb",
                        All({Insert("phaser", 0), Insert("distortion tanh 4x", 1), Effect(0, 1), Effect(1, 3)})});
    settings.push_back({"pad: pulses, mono chorus, stereo phaser and delay",
                        All({Word(kOsc1, kWaveWord, 1), Word(kOsc2, kWaveWord, 1), Insert("mono chorus", 1),
                             Effect(0, 4), Effect(1, 2)})});
    return settings;
}

/** The hash of each setting's output at 44.1 kHz, as the table was made. */
const std::map<std::string, std::uint64_t>& StoredHashes()
{
    // Built once, on the first call, and returned by reference, so iterators from separate calls
    // belong to the same map. Lookup is by name, so the order of Settings() is free; a repeated
    // name would keep its first hash and make the map one entry short.
    static const std::map<std::string, std::uint64_t> hashes = {
        {"default program: two saws, oscillator 1 in fast mode, oscillator 2 slow", 0x31d4ca3fc38a3c1dull},
        {"oscillator 1 fast pulse", 0x0e9916617ece361dull},
        {"oscillator 1 fast sine", 0x9d0ddd53691f66b5ull},
        {"oscillator 1 fast triangle", 0x44214d62ee285fd9ull},
        {"oscillator 1 slow saw", 0x50ea01c02400c3f1ull},
        {"oscillator 1 fast, frequency-modulated saw", 0x439f035d4891aafdull},
        {"oscillator 1 slow pulse", 0x50901b1136cffe41ull},
        {"oscillator 1 fast, frequency-modulated pulse", 0xe1f27f6939454c79ull},
        {"oscillator 2 slow pulse", 0x988b0400fb1f3ab1ull},
        {"oscillator 1 slow sine", 0x52a9cf0fce4da399ull},
        {"oscillator 1 fast, frequency-modulated sine", 0x2acc6d95a83e9f39ull},
        {"oscillator 2 slow sine", 0x4b02c1cf61f2af0dull},
        {"oscillator 1 slow triangle", 0x9d1b242adfe5e5bdull},
        {"oscillator 1 fast, frequency-modulated triangle", 0xba47c38285d318c1ull},
        {"oscillator 2 slow triangle", 0xcde747d1526ef1f9ull},
        {"oscillator 2 slow, synced saw", 0x97ca20c5db2501e1ull},
        {"oscillator 2 fast, synced saw", 0x3a9c5b556a28ec59ull},
        {"oscillator 2 slow, synced pulse", 0x6a1c80201f807f01ull},
        {"oscillator 2 fast, synced pulse", 0xa5a9cecf84fd47f5ull},
        {"oscillator 2 slow, synced sine", 0xc442d5cdb709cee1ull},
        {"oscillator 2 fast, synced sine", 0xd55ed079547608b5ull},
        {"oscillator 1 in low-frequency mode", 0x098135373b7f5101ull},
        {"oscillator 2 pulse at width 0.8", 0xd15197e9583d1601ull},
        {"LFO saw on pitch and tremolo", 0xad522dc723f25b55ull},
        {"LFO sine", 0xf6d07804cbba7405ull},
        {"LFO square, fast", 0x38d5c9d98aa1e101ull},
        {"LFO sample and hold of its own sine, fast", 0x71596dd164486ff1ull},
        {"LFO on tempo", 0x01385ddd92ecc029ull},
        {"LFO delayed and faded in", 0x1aff878744f8f061ull},
        {"line 1 ring modulator", 0xd2410c6a083b6669ull},
        {"line 1 equaliser", 0xc555120791b961c5ull},
        {"line 1 distortion tanh", 0x43510b5ec0cea4bdull},
        {"line 1 distortion tanh 4x", 0x73d815baff28aec5ull},
        {"line 1 distortion type 1", 0xe8362fb7ee8ab8adull},
        {"line 1 distortion type 5", 0x7ab61ce80ddb7d61ull},
        {"line 1 distortion type 6", 0x824a596c14ee5c5dull},
        {"line 1 phaser", 0x779d4899dc14ef49ull},
        {"line 1 mono chorus", 0x2f923acd24acebb5ull},
        {"line 2 ring modulator", 0xe3d9b15e41426dd9ull},
        {"line 2 mono chorus", 0x08ac052da96ac8b5ull},
        {"line 2 phaser", 0x4f28679e12889ff1ull},
        {"line 2 distortion tanh 4x", 0x0d1dd36d0f0057edull},
        {"ring modulators on both lines, carriers on the LFO", 0x2ffa2f9b9ee7ff79ull},
        {"line 1 ring modulator, oscillator 1 slow and triangle", 0x553ccc68472a9209ull},
        {"line 1 ring modulator, oscillator 2 synced pulse", 0xa95ecf99ccbf4f1dull},
        {"line 1 ring modulator, oscillator 2 as its external modulator", 0xf036947ffb853099ull},
        {"effect 1 chorus", 0x5cfaa5b0ce390cceull},
        {"effect 1 delay", 0x59e846f78d15cb1dull},
        {"effect 1 reverb", 0xb5f6b2c17221683dull},
        {"effect 1 stereo phaser", 0x25a7ad067cffc512ull},
        {"effect 1 delay, effect 2 reverb", 0x0b98389b073e32bbull},
        {"effect 1 reverb, effect 2 delay", 0x5f14e2f55df923c7ull},
        {"effect 1 stereo phaser, effect 2 chorus", 0x325786e4d114153full},
        {"synced lead: LFO on pitch, line 1 distortion, delay", 0x7551173588fd1e61ull},
        {"bell: slow triangle and sine, ring modulator, reverb", 0x5502ecd8766e6322ull},
        {"costliest section: phaser and distortion 4x, chorus and reverb", 0xbb3ac8ac8a717f28ull},
        {"pad: pulses, mono chorus, stereo phaser and delay", 0x1d00ee20f6154b5eull},
    };
    return hashes;
}

// Renders the settings one after another with checks that do not stop the test, so a single run
// reports each mismatch. Both failure messages print the new hash in hexadecimal, the form the
// table uses.
TEST(ReferenceOutput, EverySettingRendersTheSamplesItAlwaysRenderedAt44100Hz)
{
    // Maps each rendered hash to the first setting that gave it.
    std::map<std::uint64_t, std::string> seen;
    const std::vector<Setting> settings = Settings();
    // The loop only looks from settings to table, so this comparison of sizes is what notices a
    // stored hash whose setting is gone.
    EXPECT_EQ(settings.size(), StoredHashes().size());
    for (const Setting& setting : settings)
    {
        const std::uint64_t hash = Render(setting.change);
        const auto stored = StoredHashes().find(setting.name);
        if (stored == StoredHashes().end())
            ADD_FAILURE() << "no stored hash for " << setting.name << ": 0x" << std::hex << hash;
        else
            EXPECT_EQ(hash, stored->second) << setting.name << ": 0x" << std::hex << hash;
        // Every setting is heard: no two render the same samples.
        const auto [at, added] = seen.emplace(hash, setting.name);
        // On a repeated hash emplace inserts nothing and returns the earlier entry, so the message
        // can name both settings. This catches a change that has no effect on the sound, such as a
        // misspelt insert form.
        EXPECT_TRUE(added) << setting.name << " renders what " << at->second << " renders";
    }
}

} // namespace
