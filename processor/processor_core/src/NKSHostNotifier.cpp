/*
 * Sends plug-in notifications to a host and answers the host's property requests, both as
 * vendor-specific calls. Outbound, the notify methods pack one or two bytes and pass them to
 * notifyNKSHost, which asks the host for its capability before each call. Inbound, vendorSpecific
 * splits the index into a prefix and a property id and routes to the info, get or set method. The
 * inbound side uses neither the effect nor the callback, so it also works when both are null.
 */
#include "processor_core/nks/NKSHostNotifier.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Brivant
{
namespace
{
constexpr uint32_t kPropertyVersion = 12;
constexpr uint32_t kPropertyViewSize = 13;
// Has an info entry (1 byte, read-only), but reading it fails.
constexpr uint32_t kPropertyNoValue = 22;
constexpr uint32_t kPropertyFlag = 28;
// The reverse case: reading it yields 1, but the info query returns false.
constexpr uint32_t kPropertyUnlisted = 29;
constexpr uint32_t kPropertyHostVersion = 32;

constexpr uint32_t kGetPropertyPrefix = 0x4E49;     // "NI"
constexpr uint32_t kSetPropertyPrefix = 0x6E69;     // "ni"
constexpr uint32_t kPropertyInfoPrefix = 0x4E69;    // "Ni"

// A mutable array because canHostDo takes a char*, to which a string literal does not convert.
char kHostCapability[] = "NIMKPIVendorSpecificCallbacks";

const char* ViewSizeName(int32_t size)
{
    switch (size)
    {
        case 2: return "compact";
        case 1: return "big";
        default: return "not embedded";
    }
}
} // namespace

NKSHostNotifier::NKSHostNotifier(Vst2::AudioEffectX* effect, Vst2::audioMasterCallback callback)
    : mEffect(effect), mCallback(callback)
{
}

bool NKSHostNotifier::notifyNoteColor(int32_t key, uint8_t colour)
{
    // Only the low eight bits of the key are sent: 0x1FF goes out as 0xFF.
    uint8_t bytes[2] = {static_cast<uint8_t>(key & 0xFF), colour};
    return notifyNKSHost(kNoteColorOp, bytes, sizeof(bytes));
}

bool NKSHostNotifier::notifyNotePressed(int32_t key, bool pressed)
{
    uint8_t bytes[2] = {static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(pressed ? 1 : 0)};
    return notifyNKSHost(kNotePressedOp, bytes, sizeof(bytes));
}

bool NKSHostNotifier::notifyControlsPressedState(bool pressed)
{
    uint8_t bytes[1] = {static_cast<uint8_t>(pressed ? 1 : 0)};
    return notifyNKSHost(kControlsPressedStateOp, bytes, sizeof(bytes));
}

bool NKSHostNotifier::notifyNKSHost(int32_t operation, uint8_t* data, size_t size)
{
    // The upper half of the index is the prefix.
    assert((operation & ~0xFFFF) == 0);
    assert(data != nullptr || size == 0);
    // The null tests come first so that canHostDo is not called on a null effect. The answer is
    // not cached; each notification asks again.
    if (mCallback == nullptr || mEffect == nullptr || mEffect->canHostDo(kHostCapability) == 0)
        return false;
    // The operation fits in the low 16 bits, so the OR leaves the prefix intact. An answer other
    // than 1 counts as failure.
    return mCallback(mEffect->getAeffect(), Vst2::kAudioMasterVendorSpecific, operation | kNotificationPrefix,
                     static_cast<intptr_t>(size), data, 0.0f)
           == 1;
}

int32_t NKSHostNotifier::canDo(const char* text) const
{
    return text != nullptr && std::strcmp(text, "NKSCallbacks") == 0 ? 1 : 0;
}

// Callers must go by the return value: an unknown id leaves size and writable untouched, while 29
// sets them and still returns false.
bool NKSHostNotifier::getVendorSpecificPropertyInfo(uint32_t id, size_t& size, bool& writable) const
{
    switch (id)
    {
        case kPropertyVersion: size = 4; writable = false; return true;
        case kPropertyViewSize: size = 4; writable = true; return true;
        case kPropertyNoValue: size = 1; writable = false; return true;
        case kPropertyFlag: size = 1; writable = false; return true;
        case kPropertyHostVersion: size = 8; writable = true; return true;
        case kPropertyUnlisted: size = 0; writable = false; return false;
        default: return false;
    }
}

// No buffer size is passed in, so value needs room for the property's full size, up to 8 bytes.
bool NKSHostNotifier::getVendorSpecificProperty(uint32_t id, void* value) const
{
    if (value == nullptr)
        return false;
    switch (id)
    {
        case kPropertyVersion:
        {
            const int32_t version = 3;
            std::memcpy(value, &version, sizeof(version));
            return true;
        }
        case kPropertyViewSize:
        {
            const int32_t viewSize = 0;
            std::memcpy(value, &viewSize, sizeof(viewSize));
            return true;
        }
        case kPropertyFlag:
        case kPropertyUnlisted:
            *static_cast<uint8_t*>(value) = 1;
            return true;
        case kPropertyHostVersion:
        {
            const int64_t version = 1;
            std::memcpy(value, &version, sizeof(version));
            return true;
        }
        default:
            return false;
    }
}

// The size must match exactly, 4 or 8 bytes. An accepted value is printed, and later reads still
// return their constants.
bool NKSHostNotifier::setVendorSpecificProperty(uint32_t id, const void* value, size_t size)
{
    if (value == nullptr)
        return false;
    if (id == kPropertyViewSize && size == 4)
    {
        int32_t viewSize = 0;
        std::memcpy(&viewSize, value, sizeof(viewSize));
        std::printf("Set the plugin to %s view\n", ViewSizeName(viewSize));
        return true;
    }
    if (id == kPropertyHostVersion && size == 8)
    {
        uint64_t version = 0;
        std::memcpy(&version, value, sizeof(version));
        std::printf("Current host version is: %" PRIu64 "\n", version);
        return true;
    }
    return false;
}

int32_t NKSHostNotifier::vendorSpecific(int32_t index, int64_t value, void* ptr, float opt)
{
    // Shifting as unsigned keeps the sign bit from spreading. Index 0x6E69000D gives prefix 0x6E69
    // and id 13.
    const uint32_t prefix = static_cast<uint32_t>(index) >> 16;
    const uint32_t id = static_cast<uint32_t>(index) & 0xFFFF;
    switch (prefix)
    {
        case kGetPropertyPrefix:
            return getVendorSpecificProperty(id, ptr) ? 1 : 0;
        case kSetPropertyPrefix:
            return value >= 0 && setVendorSpecificProperty(id, ptr, static_cast<size_t>(value)) ? 1 : 0;
        case kPropertyInfoPrefix:
        {
            if (ptr == nullptr)
                return 0;
            size_t size = 0;
            bool writable = false;
            if (! getVendorSpecificPropertyInfo(id, size, writable))
                return 0;
            // The reply takes 9 bytes: the size widened to 8 whatever the width of size_t, then
            // the writable flag at offset 8.
            const uint64_t size64 = size;
            std::memcpy(ptr, &size64, sizeof(size64));
            static_cast<uint8_t*>(ptr)[sizeof(size64)] = writable ? 1 : 0;
            return 1;
        }
        default:
            return 0;
    }
}
} // namespace Brivant
