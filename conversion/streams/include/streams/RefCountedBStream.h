#pragma once

#include <streams/IBStream.h>

#include <atomic>

namespace Brivant
{
/**
    The part that every IBStream of this library shares: an atomic reference count that starts at 1
    and destroys the object when it drops to 0, and the interface query for FUnknown and IBStream.

    Ownership is by the creator; the count exists for the IBStream contract.
*/
class RefCountedBStream : public Steinberg::IBStream
{
public:
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    RefCountedBStream(const RefCountedBStream&) = delete;
    RefCountedBStream& operator=(const RefCountedBStream&) = delete;

protected:
    RefCountedBStream() = default;

private:
    std::atomic<Steinberg::uint32> mRefCount{1};
};
} // namespace Brivant
