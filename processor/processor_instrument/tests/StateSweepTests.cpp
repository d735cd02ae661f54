// Ten thousand state blobs, whole and damaged, through the processor: each is set, every parameter
// is read, one block is rendered and every parameter is read again. Run under the sanitizers by the
// test command.

#include "InstrumentRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
constexpr int kSweeps = 20;
constexpr int kDamagedPerSweep = 499;

Bytes StateOf(const IProcessor& processor)
{
    size_t size = 0;
    processor.GetState(nullptr, size);
    Bytes blob(size);
    processor.GetState(blob.data(), size);
    return blob;
}

/** A blob of a processor after a seeded sweep over its parameters. */
Bytes SweptBlob(std::mt19937& random)
{
    ProcessorRig rig;
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> index(0, 1010);
    for (int change = 0; change < 300; ++change)
        rig.processor->SetParameter(index(random), value(random));
    rig.Process();
    return StateOf(*rig.processor);
}

/** Reads every parameter; false when a read failed. */
bool ReadAll(const IProcessor& processor, std::vector<float>& values)
{
    bool read = true;
    for (uint32_t i = 0; i < TalvexSynthProcessor::kNumParameters; ++i)
        read = processor.GetParameter(i, values[i]) && read;
    return read;
}

TEST(StateSweep, TenThousandBlobsWholeCutAndFlipped)
{
    std::mt19937 random(20260101);
    ProcessorRig target;
    std::vector<float> values(TalvexSynthProcessor::kNumParameters);
    int whole = 0;
    int blobs = 0;
    testing::internal::CaptureStdout();
    for (int sweep = 0; sweep < kSweeps; ++sweep)
    {
        const Bytes valid = SweptBlob(random);
        for (int k = 0; k <= kDamagedPerSweep; ++k)
        {
            Bytes blob = valid;
            if (k > 0 && k % 2 == 1)
            {
                blob.resize(std::uniform_int_distribution<size_t>(0, valid.size() - 1)(random));
            }
            else if (k > 0)
            {
                const int flips = std::uniform_int_distribution<int>(1, 8)(random);
                for (int f = 0; f < flips; ++f)
                    blob[std::uniform_int_distribution<size_t>(0, blob.size() - 1)(random)] ^=
                        uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
            }
            const bool accepted = target.processor->SetState(blob.data(), blob.size());
            if (k == 0)
            {
                EXPECT_TRUE(accepted);
            }
            else if (k % 2 == 1)
            {
                EXPECT_FALSE(accepted) << "a blob cut to " << blob.size() << " bytes";
            }
            whole += accepted ? 1 : 0;
            ASSERT_TRUE(ReadAll(*target.processor, values));
            target.Process();
            for (float sample : target.host.left)
                ASSERT_FALSE(std::isinf(sample));
            ASSERT_TRUE(ReadAll(*target.processor, values));
            ++blobs;
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(blobs, 10000);
    EXPECT_GE(whole, kSweeps);
}
} // namespace
} // namespace Brivant::Processor::Testing
