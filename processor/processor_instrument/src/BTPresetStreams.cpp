/*
 * Adapts JUCE streams to the kernel program's word streams, turning byte counts and stream results
 * into its 0 or -1 status.
 */
#include "BTPresetStreams.h"

namespace Brivant
{
int BTPresetOutputStream::writeSInt16(int16_t value)
{
    mStream.writeShort(value);
    return 0;
}

int BTPresetOutputStream::write(const void* source, int count)
{
    if (count < 0 || (count > 0 && source == nullptr))
        return -1;
    // Zero bytes succeed without touching the stream, even with a null source.
    if (count == 0)
        return 0;
    return mStream.write(source, static_cast<size_t>(count)) ? 0 : -1;
}

int BTPresetInputStream::readSInt16(int16_t& value)
{
    value = mStream.readShort();
    return 0;
}

int BTPresetInputStream::read(void* destination, int count)
{
    if (count < 0 || (count > 0 && destination == nullptr))
        return -1;
    if (count == 0)
        return 0;
    // A short read gives -1, but the bytes it did get are already consumed.
    return mStream.read(destination, count) == count ? 0 : -1;
}

void BTPresetInputStream::skipNextBytes(int count)
{
    if (count > 0)
        mStream.skipNextBytes(count);
}
} // namespace Brivant
