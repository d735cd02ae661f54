/*
 * Creates the compressing and decompressing streams and deletes them when callers hand them back
 * to the matching release method.
 */
#include <streams/VantorGzipCryptStreamFactory.h>

namespace Brivant
{
CryZipInputStream* VantorGzipCryptStreamFactory::CreateInputStream(Steinberg::IBStream* source, bool decompress)
{
    return new CryZipInputStream(source, decompress);
}

void VantorGzipCryptStreamFactory::ReleaseInputStream(Steinberg::IBStream* stream)
{
    // The cast gives null for a stream of another type, and deleting null does nothing, so such a
    // stream stays alive.
    delete dynamic_cast<CryZipInputStream*>(stream);
}

CryZipOutputStream* VantorGzipCryptStreamFactory::CreateOutputStream(Steinberg::IBStream* destination, bool compress)
{
    return new CryZipOutputStream(destination, compress);
}

void VantorGzipCryptStreamFactory::ReleaseOutputStream(Steinberg::IBStream* stream)
{
    delete dynamic_cast<CryZipOutputStream*>(stream);
}
} // namespace Brivant
