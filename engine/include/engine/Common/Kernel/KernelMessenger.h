#pragma once
// What a module may ask of the kernel it runs in.

namespace talvexsynth
{

/**
    Base of the audio-side kernel. Modules reach it through KernelGlobals::kernel to report a
    value to the control side.
*/
class KernelMessenger
{
public:
    virtual ~KernelMessenger() = default;

    /**
        Reserves length bytes of payload in the report area, behind an 8-byte header naming the
        program byte (program index + 1), level, kind, instance and parameter. Returns the address
        of the payload, or nullptr when there is no room (nothing is then written).
    */
    virtual void* ReserveMessage(int program, int level, int kind, int instance, int parameter, int length) = 0;
};

} // namespace talvexsynth
