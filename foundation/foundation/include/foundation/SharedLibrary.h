#pragma once

#include <functional>
#include <string>

namespace Brivant
{
/**
    One shared library loaded at run time (dlopen), handing out the functions it exports by name. The
    library stays loaded until this object is destroyed: every object built from its code must be
    destroyed first. Not copyable; nothing here throws.

    A bundle is a folder here: loading "X.bundle" as a bundle loads "X.bundle/X.so".
*/
class SharedLibrary
{
public:
    /** When the library's own references to other libraries are bound. */
    enum class Binding
    {
        kLazy, ///< each function as it is first called
        kNow   ///< all of them while loading: a library that lacks one fails to load
    };

    SharedLibrary() = default;
    ~SharedLibrary();

    /**
        Loads the library at `path` (UTF-8; a bare file name through the loader's search), or the
        library inside the bundle folder `path` when `asBundle`, kept to itself (its symbols are not
        seen by libraries loaded later); true when it was loaded. An object loads one library once:
        a second call fails.
    */
    bool LoadLibrary(const char* path, bool asBundle, Binding binding = Binding::kLazy);

    /** True while a library is loaded. */
    bool IsLoaded() const { return mHandle != nullptr; }

    /** The loader's text for the last load that failed; empty when none did. */
    const std::string& GetLastError() const { return mLastError; }

    /** The address of the exported symbol `name`, or nullptr when nothing is loaded or it has none. */
    void* FindSymbol(const char* name) const;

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
    void* mHandle = nullptr;
    std::string mLastError;
};
} // namespace Brivant
