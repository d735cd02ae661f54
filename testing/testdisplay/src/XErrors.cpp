#include "testdisplay/XErrors.h"

#include <dlfcn.h>

namespace Brivant::Testing
{
namespace
{
int IgnoreError(void*, void*)
{
    return 0;
}
} // namespace

void TolerateXErrors()
{
    // libX11 is loaded at run time, as JUCE loads it; the handler is process-wide.
    static const bool installed = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        using Handler = int (*)(void*, void*);
        using SetErrorHandler = Handler (*)(Handler);
        auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"));
        if (setErrorHandler == nullptr)
            return false;
        setErrorHandler(&IgnoreError);
        return true;
    }();
    (void)installed;
}
} // namespace Brivant::Testing
