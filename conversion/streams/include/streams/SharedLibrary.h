#pragma once

#include <functional>

namespace Brivant
{
/**
    One shared library loaded at run time, handing out callables for the functions it exports by
    name. The library stays loaded until this object is destroyed: every object built from its code
    must be destroyed first. Not copyable; nothing here throws.

    A bundle is a folder here: loading "X.bundle" as a bundle loads "X.bundle/X.so".
*/
class SharedLibrary
{
public:
    SharedLibrary() = default;
    ~SharedLibrary();

    /**
        Loads the library at `path` (UTF-8), or the library inside the bundle folder `path` when
        `asBundle`; true when it was loaded. An object loads one library once: a second call fails.
    */
    bool LoadLibrary(const char* path, bool asBundle);

    /** True while a library is loaded. */
    bool IsLoaded() const { return mHandle != nullptr; }

    /**
        A callable of `Signature` for the exported function `name`, or an empty one when nothing is
        loaded or the library has no such function. `callBundleEntry` is kept for the callers'
        form; a bundle's functions are found like those of a plain library.
    */
    template <typename Signature>
    std::function<Signature> GetFunction(const char* name, bool callBundleEntry = true) const
    {
        (void)callBundleEntry;
        void* address = FindSymbol(name);
        if (address == nullptr)
            return {};
        return reinterpret_cast<Signature*>(address);
    }

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

private:
    void* FindSymbol(const char* name) const;

    void* mHandle = nullptr;
    bool mIsBundle = true;
};
} // namespace Brivant
