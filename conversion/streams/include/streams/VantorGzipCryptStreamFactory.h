#pragma once

#include <streams/CryZipStreams.h>

#include <foundation/Singleton.h>

namespace Brivant
{
/**
    The process-wide maker of the compressing and decompressing streams that the RIFF chunk tree
    uses for compressed content ("ZIPP"). What it creates is released through it.
*/
class VantorGzipCryptStreamFactory : public CSingleton<VantorGzipCryptStreamFactory>
{
public:
    /** A new stream reading `source`, decompressing when `decompress` is true. */
    virtual CryZipInputStream* CreateInputStream(Steinberg::IBStream* source, bool decompress);
    /** Destroys `stream` at once when it is a CryZipInputStream; ignores anything else. */
    virtual void ReleaseInputStream(Steinberg::IBStream* stream);
    /** A new stream writing to `destination`, compressing when `compress` is true. */
    virtual CryZipOutputStream* CreateOutputStream(Steinberg::IBStream* destination, bool compress);
    /** Destroys `stream` at once (completing its compressed data) when it is a CryZipOutputStream. */
    virtual void ReleaseOutputStream(Steinberg::IBStream* stream);

    virtual ~VantorGzipCryptStreamFactory() = default;

private:
    friend class CSingleton<VantorGzipCryptStreamFactory>;
    VantorGzipCryptStreamFactory() = default;
};
} // namespace Brivant
