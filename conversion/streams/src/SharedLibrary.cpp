/*
 * Loads a shared library, given directly or as a bundle folder, looks up symbols in it and closes
 * it on destruction, after which its symbols must not be used.
 */
#include <streams/SharedLibrary.h>

#include <boost/filesystem/path.hpp>

#include <dlfcn.h>

#include <string>

namespace Brivant
{
namespace
{
/** The library file of a bundle folder: the folder's name without its extension, with ".so". */
std::string BundleLibraryPath(const char* folder)
{
    const boost::filesystem::path bundle(folder);
    // With a trailing slash filename() can be ".", so the name comes from the parent:
    // "/x/Foo.bundle/" gives "/x/Foo.bundle/Foo.so".
    const boost::filesystem::path name = bundle.filename() == "." ? bundle.parent_path().filename() : bundle.filename();
    return (bundle / name.stem()).string() + ".so";
}
} // namespace

SharedLibrary::~SharedLibrary()
{
    if (mHandle != nullptr)
    {
        dlclose(mHandle);
        mHandle = nullptr;
    }
}

bool SharedLibrary::LoadLibrary(const char* path, bool asBundle)
{
    if (mHandle != nullptr || path == nullptr || *path == '\0')
        return false;

    mIsBundle = asBundle;
    const std::string file = asBundle ? BundleLibraryPath(path) : std::string(path);
    mHandle = dlopen(file.c_str(), RTLD_LAZY);
    return mHandle != nullptr;
}

void* SharedLibrary::FindSymbol(const char* name) const
{
    if (mHandle == nullptr || name == nullptr)
        return nullptr;
    // Clears an older error, so that a later dlerror() speaks of this lookup.
    dlerror();
    return dlsym(mHandle, name);
}
} // namespace Brivant
