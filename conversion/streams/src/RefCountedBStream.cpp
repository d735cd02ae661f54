/*
 * Counts references to a stream and deletes it when the last one is released.
 */
#include <streams/RefCountedBStream.h>

namespace Brivant
{
Steinberg::tresult RefCountedBStream::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kResultFalse;

    if (Steinberg::IsSameIid(iid, Steinberg::FUnknown::iid) || Steinberg::IsSameIid(iid, Steinberg::IBStream::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::IBStream*>(this);
        return Steinberg::kResultOk;
    }

    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 RefCountedBStream::addRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

Steinberg::uint32 RefCountedBStream::release()
{
    // fetch_sub returns the old count, so 1 becomes 0 and deletes. Acquire-release makes other
    // threads' earlier work on the object visible before the delete; the relaxed increment needs
    // no such order.
    const Steinberg::uint32 count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}
} // namespace Brivant
