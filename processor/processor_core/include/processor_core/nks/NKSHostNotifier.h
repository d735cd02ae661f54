#pragma once

#include "processor_interface/Vst2Types.h"

#include <cstddef>
#include <cstdint>

namespace Brivant
{
/**
    Tells a host that follows the NKS vendor-specific callbacks which keys are pressed, which
    colour each key shows and whether the controls are in their pressed state, and answers the
    host's NKS property queries. Without a plug-in object or a callback it never calls a host.
*/
class NKSHostNotifier
{
public:
    /** Opcodes of the notifications, carried in the low 16 bits of the callback index. */
    static constexpr int32_t kNotePressedOp = 19;
    static constexpr int32_t kNoteColorOp = 20;
    static constexpr int32_t kControlsPressedStateOp = 22;
    /** "KI" in the upper 16 bits of a notification's index. */
    static constexpr int32_t kNotificationPrefix = 0x4B490000;

    /** Neither is owned; either may be null, and then no notification reaches a host. */
    NKSHostNotifier(Vst2::AudioEffectX* effect, Vst2::audioMasterCallback callback);
    virtual ~NKSHostNotifier() = default;
    NKSHostNotifier(const NKSHostNotifier&) = delete;
    NKSHostNotifier& operator=(const NKSHostNotifier&) = delete;

    /** Tells the host the colour of a key. */
    virtual bool notifyNoteColor(int32_t key, uint8_t colour);
    /** Tells the host that a key went down or up. */
    virtual bool notifyNotePressed(int32_t key, bool pressed);
    /** Tells the host whether the controls are in their pressed state. */
    virtual bool notifyControlsPressedState(bool pressed);
    /** Sends one vendor-specific notification; true when the host accepted it. */
    virtual bool notifyNKSHost(int32_t operation, uint8_t* data, size_t size);

    /** 1 for "NKSCallbacks", else 0. */
    int32_t canDo(const char* text) const;
    /** The size and writability of a property; false for ids without an answer. */
    bool getVendorSpecificPropertyInfo(uint32_t id, size_t& size, bool& writable) const;
    /** Writes a property's value at value; false when it has none or value is null. */
    bool getVendorSpecificProperty(uint32_t id, void* value) const;
    /** Accepts the view size (id 13, 4 bytes) and the host version (id 32, 8 bytes). */
    bool setVendorSpecificProperty(uint32_t id, const void* value, size_t size);
    /** Dispatches a vendor-specific request of the host. */
    int32_t vendorSpecific(int32_t index, int64_t value, void* ptr, float opt);

private:
    Vst2::AudioEffectX* mEffect;
    Vst2::audioMasterCallback mCallback;
};
} // namespace Brivant
