// The built library under a host that loads states on other threads while it renders: an audio
// thread renders 512-frame calls with notes, one thread sets states back to back, another reads
// states, a third sets and reads parameters. Run under ThreadSanitizer by the test command.

#include "processor_testsupport/HostBuffers.h"
#include "processor_testsupport/LoadedLibrary.h"

#include "processor_interface/IProcessorFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace Brivant::Processor;
using namespace Brivant::Processor::Testing;

namespace
{
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 44100;
constexpr int kCall = 512;
/** How long the storm lasts. */
constexpr auto kStorm = std::chrono::milliseconds(1500);
/** The host's processing period (a 512-frame buffer every 11.6 ms in real time). */
constexpr auto kPeriod = std::chrono::milliseconds(3);
/** No sample of any state with values in their ranges comes near this (+24 dBFS). */
constexpr float kBound = 16.0f;

Bytes StateOf(const IProcessor& processor)
{
    size_t size = 0;
    processor.GetState(nullptr, size);
    Bytes blob(size);
    if (!processor.GetState(blob.data(), size))
        blob.clear();
    return blob;
}

MIDIPacket Note(uint8_t status, uint8_t key, uint8_t velocity)
{
    MIDIPacket packet;
    const uint8_t bytes[4] = {status, key, velocity, 0};
    std::memcpy(packet.midiData, bytes, 4);
    packet.length = 3;
    return packet;
}

/** The library opened and a processor created and set up as a host does it. */
class StateStorm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.Loaded()) << dlerror();
        factory = library.NewFactory();
    }

    std::unique_ptr<IProcessor> NewProcessor() const
    {
        std::unique_ptr<IProcessor> created(factory->CreateProcessor());
        created->Init(nullptr);
        Brivant::Processor::SetUp setup;
        setup.sampleRate = float(kSampleRate);
        created->SetUpProcessing(setup);
        return created;
    }

    /** States of seeded sweeps over the parameters, with every global effect kind, and damaged copies. */
    std::vector<Bytes> StormStates() const
    {
        std::vector<Bytes> states;
        std::mt19937 random(4242);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (int kind = 0; kind < 5; ++kind)
        {
            std::unique_ptr<IProcessor> source = NewProcessor();
            for (uint32_t i = 0; i < 1011; ++i)
                if (i != 978)
                    source->SetParameter(i, value(random));
            source->SetParameter(980, float(kind) / 4.0f);
            source->SetParameter(995, float(4 - kind) / 4.0f);
            HostBuffers host;
            source->Process(host.Call(32));
            states.push_back(StateOf(*source));
        }
        std::uniform_int_distribution<size_t> anyByte(0, states[0].size() - 1);
        for (int d = 0; d < 4; ++d)
        {
            Bytes cut = states[size_t(d)];
            cut.resize(cut.size() * size_t(d + 1) / 5);
            states.push_back(cut);
            Bytes flipped = states[size_t(d)];
            for (int f = 0; f < 8; ++f)
                flipped[anyByte(random) % flipped.size()] ^= uint8_t(1u << (f % 8));
            states.push_back(flipped);
        }
        return states;
    }

    /** RMS of the left channel over one second of four held notes, after one second of release. */
    static double HeldNotesRms(IProcessor& processor)
    {
        HostBuffers host;
        double sum = 0.0;
        long frames = 0;
        const int calls = kSampleRate / kCall;
        for (int call = 0; call < calls; ++call)
        {
            host.ClearPackets();
            if (call == 0)
                for (uint8_t key : {48, 55, 60, 64})
                    host.midi.push_back(Note(0x90, key, 100));
            EXPECT_TRUE(processor.Process(host.Call(kCall)));
            if (call >= calls / 4)
                for (float sample : host.left)
                {
                    sum += double(sample) * sample;
                    ++frames;
                }
        }
        return std::sqrt(sum / double(frames));
    }

    LoadedLibrary library{PROCESSOR_LIBRARY_PATH};
    std::unique_ptr<IProcessorFactory> factory;
};

TEST_F(StateStorm, RenderingStaysBoundedWhileStatesAreSetAndReadOnOtherThreads)
{
    const std::unique_ptr<IProcessor> reference = NewProcessor();
    const Bytes defaults = StateOf(*reference);
    ASSERT_FALSE(defaults.empty());
    const double normal = HeldNotesRms(*reference);
    ASSERT_GT(normal, 0.01);

    const std::vector<Bytes> states = StormStates();
    const std::unique_ptr<IProcessor> processor = NewProcessor();
    std::atomic<bool> stop{false};
    std::atomic<long> loads{0};
    std::atomic<long> reads{0};
    std::atomic<long> sets{0};
    long calls = 0;
    float peak = 0.0f;
    bool finite = true;

    std::thread loader([&] {
        for (size_t n = 0; !stop.load(); ++n)
        {
            processor->SetState(states[n % states.size()].data(), states[n % states.size()].size());
            loads.fetch_add(1);
        }
    });
    std::thread reader([&] {
        Bytes blob;
        while (!stop.load())
        {
            // A size query, then the copy; a load in between changes the size, and the copy is
            // refused with the new size.
            size_t size = 0;
            processor->GetState(nullptr, size);
            blob.resize(size);
            processor->GetState(blob.data(), size);
            reads.fetch_add(1);
        }
    });
    std::thread setter([&] {
        // The first program's first parameters, with values as the states' sweeps have them, and read back.
        std::mt19937 random(99);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (uint32_t i = 0; !stop.load(); i = (i + 1) % 92)
        {
            processor->SetParameter(i, value(random));
            float read = 0.0f;
            processor->GetParameter(i, read);
            sets.fetch_add(1);
        }
    });
    std::thread audio([&] {
        HostBuffers host;
        // The storm lasts its time and at least until every thread has had its turns a few times,
        // however slowly a loaded machine runs them (with a cap, past which the counts below fail).
        const auto end = Clock::now() + kStorm;
        const auto cap = end + std::chrono::minutes(2);
        const auto everyoneHadTurns = [&] {
            return calls > 10 && loads.load() > 3 && reads.load() > 3 && sets.load() > 3;
        };
        for (auto next = Clock::now(); (Clock::now() < end || !everyoneHadTurns()) && Clock::now() < cap;
             next += kPeriod)
        {
            host.ClearPackets();
            const uint8_t key = uint8_t(36 + (calls * 7) % 48);
            host.midi.push_back(Note(0x90, key, 100));
            host.midi.push_back(Note(0x80, uint8_t(36 + ((calls + 45) * 7) % 48), 0));
            host.parameters.push_back(ParameterPacket{1026, 0, float(calls % 1000)}); // a display text

            processor->Process(host.Call(kCall));
            for (size_t i = 0; i < host.left.size(); ++i)
            {
                finite = finite && std::isfinite(host.left[i]) && std::isfinite(host.right[i]);
                peak = std::max({peak, std::fabs(host.left[i]), std::fabs(host.right[i])});
            }
            ++calls;
            std::this_thread::sleep_until(next + kPeriod);
        }
        stop.store(true);
    });
    audio.join();
    loader.join();
    reader.join();
    setter.join();

    EXPECT_TRUE(finite);
    EXPECT_LT(peak, kBound);
    EXPECT_GT(calls, 10);
    EXPECT_GT(loads.load(), 3);
    EXPECT_GT(reads.load(), 3);
    EXPECT_GT(sets.load(), 3);

    // After the storm the default state with held notes sounds at its normal level.
    ASSERT_TRUE(processor->SetState(defaults.data(), defaults.size()));
    HostBuffers host;
    processor->Process(host.Call(kCall)); // the notes of the storm's last call fade from here
    for (int call = 0; call < kSampleRate / kCall; ++call)
    {
        host.ClearPackets();
        host.midi.push_back(Note(0xB0, 123, 0));
        processor->Process(host.Call(kCall));
    }
    const double after = HeldNotesRms(*processor);
    EXPECT_GT(after, normal * 0.5) << "normal " << normal;
    EXPECT_LT(after, normal * 2.0) << "normal " << normal;
}

TEST_F(StateStorm, ANoteRightAfterAStateIsPlayed)
{
    const std::unique_ptr<IProcessor> source = NewProcessor();
    const Bytes defaults = StateOf(*source);
    const std::unique_ptr<IProcessor> processor = NewProcessor();
    const double normal = HeldNotesRms(*processor);
    for (int load = 0; load < 3; ++load)
    {
        ASSERT_TRUE(processor->SetState(defaults.data(), defaults.size()));
        const double rms = HeldNotesRms(*processor);
        EXPECT_GT(rms, normal * 0.5) << load;
        EXPECT_LT(rms, normal * 2.0) << load;
    }
}
} // namespace
