#pragma once
// Where the kernel's reports reach the control side.

namespace talvexsynth
{

/** Implemented by the host adapter; called on the control side from SoftwareKernel::idle. */
class SoftwareKernelListener
{
public:
    virtual ~SoftwareKernelListener() = default;

    /** A module or the arpeggiator reports length bytes of data for (program, module slot, parameter). */
    virtual void KernelInfoMessage(int program, int moduleId, int parameter, const unsigned char* data,
                                   int length) = 0;

    /** The display value and unit of a parameter change that asked for a reply with request. */
    virtual void KernelMappedValue(int program, int moduleId, int parameter, int unitCode, float value,
                                   int request) = 0;
};

} // namespace talvexsynth
