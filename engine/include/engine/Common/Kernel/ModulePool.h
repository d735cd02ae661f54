#pragma once
// Fixed-capacity pools of module storage.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

namespace talvexsynth
{

/** A pool of module storage with a free list; constant-time Get and Put, no allocation. */
class ModulePoolBase
{
public:
    virtual ~ModulePoolBase() = default;
    /** Gives module storage back; storage that is already free, or not of this pool, is ignored. */
    virtual void Put(void* module) = 0;
    /** Storage of a free element, or nullptr when the pool is empty. */
    virtual void* Get() = 0;
    /** Prints the free list to standard output. */
    virtual void Dump() = 0;
    /** True when module points at an element of this pool. */
    virtual bool Owns(const void* module) const = 0;
    /** Number of elements. */
    virtual int Capacity() const = 0;
    /** Number of free elements (diagnostics and tests). */
    virtual int FreeCount() const = 0;

protected:
    std::int32_t mHead = -1;
};

/**
    N elements of storage T, each followed by a link word: bits 0-14 next free element (0x7FFF
    none), bits 15-29 own index, bit 30 set while free.
*/
template <typename T, int N>
class ModulePool : public ModulePoolBase
{
    static_assert(N < 0x7FFF, "element indices are 15-bit");

public:
    static constexpr std::uint32_t kNone = 0x7FFF;
    static constexpr std::uint32_t kFreeBit = 1u << 30;

    ModulePool()
    {
        for (int k = 0; k < N; ++k)
            mElements[k].link = std::uint32_t(k + 1 < N ? k + 1 : kNone) | (std::uint32_t(k) << 15) | kFreeBit;
        mHead = 0;
    }

    ModulePool(const ModulePool&) = delete;
    ModulePool& operator=(const ModulePool&) = delete;

    void* Get() override
    {
        if (mHead < 0 || mHead >= N)
            return nullptr;
        Element& element = mElements[mHead];
        mHead = Next(element.link);
        element.link &= ~(kFreeBit | (1u << 31));
        return &element.storage;
    }

    void Put(void* module) override
    {
        const int index = IndexOf(module);
        if (index < 0)
            return;
        Element& element = mElements[index];
        if (element.link & kFreeBit)
            return;
        const std::uint32_t next = mHead < 0 ? kNone : std::uint32_t(mHead);
        element.link = (element.link & (0x7FFFu << 15)) | next | kFreeBit;
        mHead = index;
    }

    void Dump() override
    {
        std::printf("[Free %d] - ", int(mHead));
        int count = 0;
        int last = mHead;
        for (int i = mHead; i >= 0 && i < N; i = Next(mElements[i].link))
        {
            if (count < 10)
                std::printf("%d, ", i);
            last = i;
            if (++count > 10000)
            {
                std::printf("ARGGGGGGGGGHHHHH - FULL POOL \n");
                return;
            }
        }
        std::printf("%d - size %d\n", last, count);
    }

    bool Owns(const void* module) const override { return IndexOf(module) >= 0; }
    int Capacity() const override { return N; }
    int FreeCount() const override
    {
        int count = 0;
        for (int i = mHead; i >= 0 && i < N && count <= N; i = Next(mElements[i].link))
            ++count;
        return count;
    }

private:
    struct Element
    {
        T storage;
        std::uint32_t link;
    };

    static int Next(std::uint32_t link)
    {
        const std::uint32_t next = link & 0x7FFFu;
        return next == kNone ? -1 : int(next);
    }

    int IndexOf(const void* module) const
    {
        const auto* address = static_cast<const unsigned char*>(module);
        const auto* first = reinterpret_cast<const unsigned char*>(&mElements[0]);
        if (!module || address < first || address >= first + sizeof(mElements))
            return -1;
        const std::size_t offset = std::size_t(address - first);
        if (offset % sizeof(Element) != 0)
            return -1;
        return int(offset / sizeof(Element));
    }

    Element mElements[N] = {};
};

} // namespace talvexsynth
