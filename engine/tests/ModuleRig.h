#pragma once
// Runs one module outside a voice: kernel globals at 44.1 kHz, the block pool, and synthetic
// inputs (control values, trigger states and audio blocks) wired as connections.

#include <engine/Common/Connections/ConnectionDescriptor.h>
#include <engine/Common/Kernel/KernelGlobals.h>
#include <engine/Common/Kernel/KernelMessenger.h>
#include <engine/Common/Parameters/ModulesConf.h>
#include <engine/Common/SynthModules/ModuleBase.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace talvexsynth::testing
{

/** Records the module reports a kernel receives. */
class ReportRecorder : public KernelMessenger
{
public:
    struct Report
    {
        int program, level, kind, instance, parameter;
        std::vector<unsigned char> payload;
    };

    void* ReserveMessage(int program, int level, int kind, int instance, int parameter, int length) override
    {
        reports.push_back({program, level, kind, instance, parameter, std::vector<unsigned char>(std::size_t(length))});
        return reports.back().payload.data();
    }

    std::vector<Report> reports;
};

/** One input connection of the module under test. */
struct RigInput
{
    int port;
    std::int16_t amount;
    std::unique_ptr<LargeAnalogBuffer> audio; ///< audio-rate source, or
    std::unique_ptr<AnalogBuffer> control;    ///< control-rate source
};

/** Module M of kind Kind with record R, in zeroed storage like a fresh pool element. */
template <typename M, typename R>
class ModuleRig
{
public:
    explicit ModuleRig(int kind, int slot, int voice = 0) : mKind(kind), mVoice(voice)
    {
        globals.blockPool = &pool;
        globals.kernel = &recorder;
        mStorage.reset(new Storage());
        record.kind = std::uint8_t(kind);
        record.slot = std::uint8_t(slot);
        record.level = ModulesConf::sModuleLevel[slot];
        record.instance = ModulesConf::sModuleInstanceNum[slot];
        record.owner = 1;
        mSlot = slot;
    }

    M& Module() { return *reinterpret_cast<M*>(mStorage->bytes); }

    /** Sends the chunk words (word 3 onwards) through the kind's reader. */
    template <typename Reader>
    void Chunk(Reader reader, std::vector<std::int16_t> words)
    {
        std::vector<std::int16_t> block(words.size() + 7, 0);
        for (std::size_t i = 0; i < words.size(); ++i)
            block[5 + i] = words[i];
        reader(block.data(), int(words.size()) + 3, &record, &globals);
    }

    void Configure() { Module().Configure(mKind, &record, mVoice, &globals); }

    /** A control-rate source on port; returns its buffer so the test can change the value. */
    AnalogBuffer& AddControl(int port, float value, std::int16_t amount = 0x4000)
    {
        auto input = std::make_unique<RigInput>();
        input->port = port;
        input->amount = amount;
        input->control = std::make_unique<AnalogBuffer>();
        input->control->ResetSmall();
        input->control->value.f = value;
        AnalogBuffer& buffer = *input->control;
        mInputs.push_back(std::move(input));
        return buffer;
    }

    AnalogBuffer& AddTrigger(int port, int state)
    {
        AnalogBuffer& buffer = AddControl(port, 0.0f);
        buffer.value.i = state;
        return buffer;
    }

    /** An audio-rate source on port; returns its 32 samples. */
    float* AddAudio(int port, std::int16_t amount = 0x4000)
    {
        auto input = std::make_unique<RigInput>();
        input->port = port;
        input->amount = amount;
        input->audio = std::make_unique<LargeAnalogBuffer>();
        *input->audio = LargeAnalogBuffer{};
        input->audio->PostConstruct(&pool);
        input->audio->AddConnection();
        float* samples = input->audio->GetData();
        mInputs.push_back(std::move(input));
        return samples;
    }

    /** Gives an output a reader (and so a block). */
    float* Connect(int port)
    {
        AnalogBuffer* buffer = Module().GetOutputBuffer(port);
        if (buffer->IsLarge())
        {
            static_cast<LargeAnalogBuffer*>(buffer)->AddConnection();
            return static_cast<LargeAnalogBuffer*>(buffer)->GetData();
        }
        buffer->AddSmallConnection();
        return nullptr;
    }

    /** One block with the inputs added so far. */
    void Process()
    {
        Wire();
        if (mDescriptors.empty())
            Module().Process(nullptr, nullptr, nullptr);
        else
            Module().Process(mDescriptors.data(), mBuffers.data(), mCounts);
    }

    /** The module with its connection walk as Process passes it, for ModuleBase::ProcessGroup. */
    GroupMember Member()
    {
        Wire();
        if (mDescriptors.empty())
            return {&Module(), nullptr, nullptr, nullptr};
        return {&Module(), mDescriptors.data(), mBuffers.data(), mCounts};
    }

    float Value(int port) { return Module().GetOutputBuffer(port)->value.f; }
    int State(int port) { return Module().GetOutputBuffer(port)->value.i; }

    SampleBlockPool pool;
    KernelGlobals globals;
    ReportRecorder recorder;
    R record;

private:
    void Wire()
    {
        std::stable_sort(mInputs.begin(), mInputs.end(),
                         [](const auto& a, const auto& b) { return a->port < b->port; });
        mDescriptors.clear();
        mBuffers.clear();
        std::memset(mCounts, 0, sizeof(mCounts));
        for (const auto& input : mInputs)
        {
            mDescriptors.push_back(ConnectionDescriptor::Make(23, 0, 0, mSlot, input->port, input->amount, 0, 0));
            mBuffers.push_back(input->audio ? static_cast<AnalogBuffer*>(input->audio.get()) : input->control.get());
            ++mCounts[input->port];
        }
    }

    struct Storage
    {
        alignas(16) unsigned char bytes[sizeof(M)] = {};
    };

    int mKind;
    int mVoice;
    int mSlot;
    std::unique_ptr<Storage> mStorage;
    std::vector<std::unique_ptr<RigInput>> mInputs;
    std::vector<ConnectionDescriptor> mDescriptors;
    std::vector<ConnectionBuffer> mBuffers;
    std::uint8_t mCounts[24] = {};
};

/** Radix-2 magnitude spectrum (power per bin) of a block whose size is a power of two. */
std::vector<double> PowerSpectrum(const std::vector<double>& samples);

/** Blackman-Harris window over n samples. */
std::vector<double> BlackmanHarris(std::size_t n);

/** Frequency from the rising zero crossings of a signal (interpolated). */
double ZeroCrossingFrequency(const std::vector<float>& samples, double sampleRate);

} // namespace talvexsynth::testing
