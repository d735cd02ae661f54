/*
 * Exercises NKSHostNotifier in both directions without a real host. For notifications, FakeEffect
 * answers the capability query and RecordingHost stores each call in the global gHostCalls, which
 * the fixture clears before each test. The property tests pass null for effect and callback, since
 * that side needs neither, and call the property methods directly or through vendorSpecific.
 */
#include "processor_core/nks/NKSHostNotifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Brivant::NKSHostNotifier;
using namespace Brivant::Vst2;

namespace
{
/** A plug-in object whose host answers the capability query with a set value. */
class FakeEffect : public AudioEffectX
{
public:
    explicit FakeEffect(intptr_t answer) : mAnswer(answer) {}
    // The pointer serves only as an identity to compare with the recorded calls; it must not be
    // dereferenced as an AEffect.
    AEffect* getAeffect() override { return reinterpret_cast<AEffect*>(this); }
    intptr_t canHostDo(char* text) override
    {
        // Logging each query lets a test tell a host that refused from one that was never asked.
        queried.emplace_back(text);
        return mAnswer;
    }
    std::vector<std::string> queried;

private:
    intptr_t mAnswer;
};

struct HostCall
{
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    std::vector<uint8_t> bytes;
};

std::vector<HostCall> gHostCalls;
intptr_t gHostAnswer = 1;

// The value argument is the byte count of ptr. The bytes are copied because the notifier's array
// lives on its stack and is gone once the notification returns.
intptr_t RecordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    const auto* bytes = static_cast<const uint8_t*>(ptr);
    gHostCalls.push_back({effect, opcode, index, value, std::vector<uint8_t>(bytes, bytes + value)});
    return gHostAnswer;
}

class NKSNotifications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHostCalls.clear();
        // Needed because a test may leave the answer at 0, which would make later notifications
        // report failure.
        gHostAnswer = 1;
    }
};
} // namespace

TEST_F(NKSNotifications, WithoutAHostNothingIsCalled)
{
    FakeEffect effect(1);
    NKSHostNotifier noCallback(&effect, nullptr);
    NKSHostNotifier noEffect(nullptr, &RecordingHost);
    for (NKSHostNotifier* notifier : {&noCallback, &noEffect})
    {
        EXPECT_FALSE(notifier->notifyNotePressed(60, true));
        EXPECT_FALSE(notifier->notifyNoteColor(60, 3));
        EXPECT_FALSE(notifier->notifyControlsPressedState(true));
    }
    EXPECT_TRUE(gHostCalls.empty());
    // The notifier without a callback does have an effect, so an empty list shows that it gave up
    // before querying the host.
    EXPECT_TRUE(effect.queried.empty());
}

TEST_F(NKSNotifications, AHostThatDoesNotClaimTheCallbacksIsNotCalled)
{
    FakeEffect effect(0);
    NKSHostNotifier notifier(&effect, &RecordingHost);
    EXPECT_FALSE(notifier.notifyNotePressed(60, true));
    EXPECT_TRUE(gHostCalls.empty());
    // Exactly one query, with this text, must precede the refusal.
    EXPECT_EQ(effect.queried, std::vector<std::string>{"NIMKPIVendorSpecificCallbacks"});
}

TEST_F(NKSNotifications, NotificationsArePackedForAWillingHost)
{
    FakeEffect effect(1);
    NKSHostNotifier notifier(&effect, &RecordingHost);
    EXPECT_TRUE(notifier.notifyNotePressed(60, true));
    EXPECT_TRUE(notifier.notifyNoteColor(0x1FF, 7));
    EXPECT_TRUE(notifier.notifyControlsPressedState(false));
    gHostAnswer = 0;
    // Unlike a missing capability, this refusal comes from the callback itself, so the call is
    // still recorded and makes the fourth entry below.
    EXPECT_FALSE(notifier.notifyNotePressed(61, false)) << "only an answer of 1 is success";

    ASSERT_EQ(gHostCalls.size(), 4u);
    // Each index is the notification prefix combined with the operation, so 0x4B490000 | 19 is
    // 0x4B490013. Keys 60 and 61 appear as 0x3C and 0x3D, and 0x1FF has been cut to 0xFF.
    const struct
    {
        int32_t index;
        std::vector<uint8_t> bytes;
    } expected[] = {{0x4B490000 | 19, {0x3C, 0x01}},
                    {0x4B490000 | 20, {0xFF, 0x07}},
                    {0x4B490000 | 22, {0x00}},
                    {0x4B490000 | 19, {0x3D, 0x00}}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gHostCalls[i].effect, effect.getAeffect());
        // Written as a number so that a change to kAudioMasterVendorSpecific fails here.
        EXPECT_EQ(gHostCalls[i].opcode, 35);
        EXPECT_EQ(gHostCalls[i].index, expected[i].index);
        EXPECT_EQ(gHostCalls[i].value, static_cast<intptr_t>(expected[i].bytes.size()));
        EXPECT_EQ(gHostCalls[i].bytes, expected[i].bytes);
    }
}

TEST(NKSProperties, CanDoOnlyTheCallbacks)
{
    NKSHostNotifier notifier(nullptr, nullptr);
    EXPECT_EQ(notifier.canDo("NKSCallbacks"), 1);
    EXPECT_EQ(notifier.canDo("NKSCallback"), 0);
    EXPECT_EQ(notifier.canDo(nullptr), 0);
}

namespace
{
// Info and value are described separately because they do not always go together: 22 has info but
// no value, 29 a value but no info.
struct PropertyCase
{
    uint32_t id;
    bool infoKnown;
    size_t size;
    bool writable;
    int valueBytes; // 0: no value
    int64_t value;
};
} // namespace

TEST(NKSProperties, InfoAndValuesFollowThePropertyTable)
{
    const PropertyCase cases[] = {
        {12, true, 4, false, 4, 3},
        {13, true, 4, true, 4, 0},
        {22, true, 1, false, 0, 0},
        {28, true, 1, false, 1, 1},
        {29, false, 0, false, 1, 1},
        {32, true, 8, true, 8, 1},
        {14, false, 0, false, 0, 0},
    };
    NKSHostNotifier notifier(nullptr, nullptr);
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Both start at values that no table row expects together, so a query that claims success
        // without writing them is noticed.
        size_t size = 99;
        bool writable = true;
        EXPECT_EQ(notifier.getVendorSpecificPropertyInfo(c.id, size, writable), c.infoKnown);
        // 29 is checked as well, since it sets both outputs while returning false. For 14 they are
        // left alone and not compared.
        if (c.infoKnown || c.id == 29)
        {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(writable, c.writable);
        }

        uint8_t value[8];
        // The 0xEE filler makes a write past the end of a 1 or 4 byte value visible.
        std::memset(value, 0xEE, sizeof(value));
        EXPECT_EQ(notifier.getVendorSpecificProperty(c.id, value), c.valueBytes != 0);
        EXPECT_FALSE(notifier.getVendorSpecificProperty(c.id, nullptr));
        if (c.valueBytes != 0)
        {
            // Zeroed so that copying the low 1 or 4 bytes gives the whole number, which relies on
            // little-endian order and on the values not being negative.
            int64_t read = 0;
            std::memcpy(&read, value, static_cast<size_t>(c.valueBytes));
            EXPECT_EQ(read, c.value);
            // An 8-byte value fills the buffer and leaves no filler byte to look at.
            if (c.valueBytes < 8)
            {
                EXPECT_EQ(value[c.valueBytes], 0xEE) << "nothing written past the value";
            }
        }
    }
}

TEST(NKSProperties, SettingTheViewSizeAndHostVersion)
{
    NKSHostNotifier notifier(nullptr, nullptr);
    const struct
    {
        int32_t viewSize;
        const char* line;
    } views[] = {{2, "Set the plugin to compact view\n"},
                 {1, "Set the plugin to big view\n"},
                 {0, "Set the plugin to not embedded view\n"},
                 {5, "Set the plugin to not embedded view\n"}};
    for (const auto& view : views)
    {
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(notifier.setVendorSpecificProperty(13, &view.viewSize, 4));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), view.line);
    }

    const uint64_t version = 1234567890123ull;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(notifier.setVendorSpecificProperty(32, &version, 8));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Current host version is: 1234567890123\n");

    // The number 2 is a valid view size; it is refused here only because it comes in 8 bytes
    // instead of 4.
    const int64_t wide = 2;
    EXPECT_FALSE(notifier.setVendorSpecificProperty(13, &wide, 8));
    EXPECT_FALSE(notifier.setVendorSpecificProperty(32, &version, 4));
    EXPECT_FALSE(notifier.setVendorSpecificProperty(12, &version, 4));
    EXPECT_FALSE(notifier.setVendorSpecificProperty(13, nullptr, 4));
}

TEST(NKSProperties, VendorSpecificDispatch)
{
    NKSHostNotifier notifier(nullptr, nullptr);

    // Eight bytes for the size and one for the writable flag, the layout of an info reply.
    uint8_t record[9];
    std::memset(record, 0xEE, sizeof(record));
    EXPECT_EQ(notifier.vendorSpecific(0x4E69000D, 0, record, 0.0f), 1);
    uint64_t size = 0;
    std::memcpy(&size, record, sizeof(size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(record[8], 1);

    // The low halves 0x16 and 0x1C are properties 22 and 28. The flag byte still holds 1 from the
    // query above, so reading 0 proves it was rewritten.
    for (int32_t index : {0x4E690016, 0x4E69001C})
    {
        EXPECT_EQ(notifier.vendorSpecific(index, 0, record, 0.0f), 1);
        std::memcpy(&size, record, sizeof(size));
        EXPECT_EQ(size, 1u);
        EXPECT_EQ(record[8], 0);
    }
    EXPECT_EQ(notifier.vendorSpecific(0x4E69001D, 0, record, 0.0f), 0) << "29 has no info";
    EXPECT_EQ(notifier.vendorSpecific(0x4E69000D, 0, nullptr, 0.0f), 0);

    int32_t value = 0;
    EXPECT_EQ(notifier.vendorSpecific(0x4E49000C, 0, &value, 0.0f), 1);
    EXPECT_EQ(value, 3);
    // Property 22 passes the info query above but has no value, so reading it gives 0.
    EXPECT_EQ(notifier.vendorSpecific(0x4E490016, 0, &value, 0.0f), 0);

    const int32_t compact = 2;
    ::testing::internal::CaptureStdout();
    // The second argument, 4, is the size of the value. The cast is needed because one void*
    // parameter serves both reads and writes; the set path only reads through it.
    EXPECT_EQ(notifier.vendorSpecific(0x6E69000D, 4, const_cast<int32_t*>(&compact), 0.0f), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Set the plugin to compact view\n");

    // 0x4B49 is the prefix of outgoing notifications. As an incoming request it is refused, even
    // with the valid id 13.
    EXPECT_EQ(notifier.vendorSpecific(0x4B49000D, 0, &value, 0.0f), 0);
}
