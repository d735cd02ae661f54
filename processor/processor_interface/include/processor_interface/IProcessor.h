#pragma once

#include "processor_interface/IProcessorHandler.h"
#include "processor_interface/ProcessorTypes.h"

#include <cstddef>
#include <cstdint>

namespace Brivant::Processor
{
/**
    The processor interface shared by the processor library and its hosts. The operation order
    is part of the binary interface: host and library are built separately from this header.
*/
class IProcessor
{
public:
    /** The processor's description, valid for the processor's life. */
    virtual const ProcessorInfo* GetInfo() const = 0;
    /** Renders numSamples frames, applying the call's packets; writes the three output streams. */
    virtual bool Process(const ProcessData& data) = 0;
    /** Passes the sample rate. */
    virtual bool SetUpProcessing(const SetUp& setup) = 0;
    /** Prepares the processor; the handler may be null. Process refuses to run before it. */
    virtual bool Init(IProcessorHandler* handler) = 0;
    /** Releases what Init prepared. */
    virtual bool Terminate() = 0;
    /** Restores a saved state. */
    virtual bool SetState(const uint8_t* data, size_t size) = 0;
    /** Copies the saved state into data; size 0 asks for the needed size. */
    virtual bool GetState(uint8_t* data, size_t& size) const = 0;
    /** The host value of a parameter. */
    virtual bool GetParameter(uint32_t index, float& value) const = 0;
    /** Sets a parameter from its host value. */
    virtual bool SetParameter(uint32_t index, float value) = 0;
    /** Reads a parameter's data block. */
    virtual bool GetParameterData(uint32_t index, uint8_t* data, uint32_t& size) const = 0;
    /** Writes a parameter's data block. */
    virtual bool SetParameterData(uint32_t index, const uint8_t* data, uint32_t& size) = 0;
    /** Fills the name (and step count) of a parameter. */
    virtual bool GetParameterInfo(uint32_t index, ParamInfo& info) const = 0;
    /** GetParameterInfo that also gives the parameter's id (here its index). */
    virtual bool GetParameterInfoByIdx(uint32_t index, uint32_t& id, ParamInfo& info) const
    {
        if (! GetParameterInfo(index, info))
            return false;
        id = index;
        return true;
    }

    virtual ~IProcessor() = default;
};
} // namespace Brivant::Processor
