/*
 * Opens the test processor library by path and reaches its exported functions by name, to set its
 * mode and read its counters and last state. The values are those of the loaded library, shared
 * with a converter that loads the same file. Counts run on from earlier tests in the process while
 * the library stays loaded, so compare differences.
 */
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FakeProcessorLayout.h"

namespace ConversionTesting
{
/** The test processor library, opened by the test itself to read what the converter did with it. */
class FakeProcessorControl
{
public:
    FakeProcessorControl() : mHandle(::dlopen(FAKE_PROCESSOR_PATH, RTLD_NOW))
    {
        EXPECT_NE(mHandle, nullptr) << ::dlerror();
    }
    ~FakeProcessorControl()
    {
        // A converter may still hold the library, so closing this handle alone would not bring the
        // mode back to normal.
        SetMode(FakeProcessorLayout::kNormal);
        if (mHandle != nullptr)
            ::dlclose(mHandle);
    }
    FakeProcessorControl(const FakeProcessorControl&) = delete;
    FakeProcessorControl& operator=(const FakeProcessorControl&) = delete;

    void SetMode(FakeProcessorLayout::Mode mode) const { Call<void (*)(int)>("FakeProcessorSetMode")(mode); }

    /** The last state blob handed to a processor of the library. */
    std::vector<std::uint8_t> LastState() const
    {
        std::size_t size = 0;
        const std::uint8_t* data = Call<const std::uint8_t* (*)(std::size_t*)>("FakeProcessorLastState")(&size);
        return std::vector<std::uint8_t>(data, data + size);
    }

    int StateCount() const { return Call<int (*)()>("FakeProcessorStateCount")(); }
    int ProcessCount() const { return Call<int (*)()>("FakeProcessorProcessCount")(); }
    int TerminateCount() const { return Call<int (*)()>("FakeProcessorTerminateCount")(); }
    int LiveCount() const { return Call<int (*)()>("FakeProcessorLiveCount")(); }

private:
    template <typename Function>
    Function Call(const char* name) const
    {
        return reinterpret_cast<Function>(::dlsym(mHandle, name));
    }

    void* mHandle;
};
} // namespace ConversionTesting
