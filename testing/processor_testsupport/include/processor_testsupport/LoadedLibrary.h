/*
 * Opens a processor library by path, looks up its factory entry point and closes the library again
 * on destruction.
 */
#pragma once

#include "processor_interface/IProcessorFactory.h"

#include <dlfcn.h>

#include <memory>

namespace Brivant::Processor::Testing
{
/** A processor library opened for one test, as a host opens it. */
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const char* path) : mHandle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (mHandle != nullptr)
            mEntry = reinterpret_cast<GetProcessorFactoryFunction>(dlsym(mHandle, kGetProcessorFactoryName));
    }
    ~LoadedLibrary()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return mHandle != nullptr && mEntry != nullptr; }
    // Call only when Loaded() is true, since mEntry is called unchecked. The factory's code lives
    // in the library, so destroy the factory before this object.
    std::unique_ptr<IProcessorFactory> NewFactory() const { return std::unique_ptr<IProcessorFactory>(mEntry()); }

private:
    void* mHandle;
    GetProcessorFactoryFunction mEntry = nullptr;
};
} // namespace Brivant::Processor::Testing
