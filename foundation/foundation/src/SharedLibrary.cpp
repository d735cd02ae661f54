#include <foundation/SharedLibrary.h>

#include <boost/filesystem/path.hpp>

#include <dlfcn.h>

namespace Brivant
{
namespace
{
/** The library file of a bundle folder: the folder's name without its extension, with ".so". */
std::string BundleLibraryPath(const char* folder)
{
    const boost::filesystem::path bundle(folder);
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

bool SharedLibrary::LoadLibrary(const char* path, bool asBundle, Binding binding)
{
    if (mHandle != nullptr || path == nullptr || *path == '\0')
        return false;

    const std::string file = asBundle ? BundleLibraryPath(path) : std::string(path);
    mHandle = dlopen(file.c_str(), (binding == Binding::kNow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        const char* error = dlerror();
        mLastError = error != nullptr ? error : "";
    }
    return mHandle != nullptr;
}

void* SharedLibrary::FindSymbol(const char* name) const
{
    if (mHandle == nullptr || name == nullptr)
        return nullptr;
    dlerror();
    return dlsym(mHandle, name);
}
} // namespace Brivant
