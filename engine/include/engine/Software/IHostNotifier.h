#pragma once
// What the program state tells the host about the keyboard.

#include <cstdint>

namespace talvexsynth
{

/** Implemented over the host's notification channel by the processor. */
class IHostNotifier
{
public:
    virtual ~IHostNotifier() = default;
    /** The colour a key shows. */
    virtual bool notifyNoteColor(std::int32_t key, std::uint8_t colour) = 0;
    /** Whether the controls show their pressed state (the arpeggiator runs). */
    virtual bool notifyControlsPressedState(bool pressed) = 0;
};

} // namespace talvexsynth
