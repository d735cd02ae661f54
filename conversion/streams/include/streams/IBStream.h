#pragma once

#include <cstdint>
#include <cstring>

/**
    The byte-stream interface through which the legacy preset readers work, declared here with only
    what this code uses: the reference-counted base `FUnknown` and the stream `IBStream`.

    Results: kResultOk (0) success, kResultFalse (1) refused or failed, kNoInterface (-1) interface
    not supported. The interface identifiers are this project's own values.
*/
namespace Steinberg
{
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using tresult = int32;

/** A 16-byte interface identifier. */
using TUID = char[16];

enum : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1
};

/** True when both identifiers hold the same 16 bytes. */
inline bool IsSameIid(const TUID a, const TUID b) noexcept { return std::memcmp(a, b, sizeof(TUID)) == 0; }

/** The base of every interface: interface query and reference counting. */
class FUnknown
{
public:
    /** Stores this object, with one more reference, in `obj` when it implements `iid`. */
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    /** Adds a reference; returns the new count. */
    virtual uint32 addRef() = 0;
    /** Drops a reference, destroying the object at zero; returns the new count. */
    virtual uint32 release() = 0;

    /** The identifier of FUnknown. */
    static constexpr TUID iid = {'B', 'r', 'v', 'F', 'U', 'n', 'k', 'n', 'o', 'w', 'n', '-', '0', '0', '0', '1'};

protected:
    ~FUnknown() = default;
};

/** A byte stream that can be read, written and positioned. */
class IBStream : public FUnknown
{
public:
    /** Seek modes: from the start, from the current position, from the end. */
    enum IStreamSeekMode : int32
    {
        kIBSeekSet = 0,
        kIBSeekCur = 1,
        kIBSeekEnd = 2
    };

    /** Reads up to `numBytes` into `buffer`; the count delivered goes to `numBytesRead` when given. */
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    /** Writes `numBytes` from `buffer`; the count written goes to `numBytesWritten` when given. */
    virtual tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    /** Moves to `pos` in the given mode; the new position goes to `result` when given. */
    virtual tresult seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    /** Stores the current position in `pos`. */
    virtual tresult tell(int64* pos) = 0;

    virtual ~IBStream() = default;

    /** The identifier of IBStream. */
    static constexpr TUID iid = {'B', 'r', 'v', 'I', 'B', 'S', 't', 'r', 'e', 'a', 'm', '-', '0', '0', '0', '1'};
};
} // namespace Steinberg
