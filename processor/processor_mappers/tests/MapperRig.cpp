/*
 * Builds the kernel, the program on it and, on request, the host table, then drops whatever the
 * set-up queued or announced, so a test sees just its own effects. Messages popped from the kernel
 * are kept until Clear, so asking for them twice gives the earlier ones again.
 */
#include "MapperRig.h"

namespace Brivant::Processor::Testing
{
std::vector<talvexsynth::KernelMessage> ProbeKernel::TakeQueued()
{
    std::vector<talvexsynth::KernelMessage> messages;
    talvexsynth::KernelMessage message;
    while (mToKernel.Pop(message))
        messages.push_back(message);
    return messages;
}

MapperRig::MapperRig(bool withTable)
{
    kernel_ = std::make_unique<ProbeKernel>(&clock);
    kernel_->PostConstruct();
    kernel_->prepareToPlay(44100.0, 32);
    program_ = std::make_unique<talvexsynth::TalvexKernelProgram>(*kernel_);
    program_->InitializeDefault();
    if (withTable)
    {
        table_ = std::make_unique<TalvexParameters>(program_.get(), &listener);
        table_->InitSpecific();
    }
    Clear();
}

MapperRig::~MapperRig()
{
    // Taken down in reverse, because the table was given a pointer to the program, and the program
    // a reference to the kernel.
    table_.reset();
    program_.reset();
    kernel_.reset();
}

void MapperRig::Clear()
{
    kernel_->TakeQueued();
    taken_.clear();
    listener.notices.clear();
}

std::vector<SetParameterMessage> MapperRig::SetParameterMessages()
{
    for (auto& message : kernel_->TakeQueued())
        taken_.push_back(message);
    std::vector<SetParameterMessage> result;
    for (const auto& message : taken_)
    {
        // Words are widened unsigned so that the shifts bring in no sign bits. Word 0 packs two
        // bytes: 0x010C is command 12 for program 1.
        const auto word = [&message](int i) { return int(std::uint16_t(message.Word(i))); };
        if ((word(0) & 0xFF) != 12 || message.WordCount() < 6)
            continue;
        // The value is signed again here, and the request is joined from its low and high halves.
        result.push_back({word(0) >> 8, word(2) >> 8, int(std::int16_t(message.Word(3))),
                          int(std::uint32_t(word(4)) | (std::uint32_t(word(5)) << 16))});
    }
    return result;
}

int MapperRig::Offset(int program, MapperConnection c) const
{
    const int index =
        program_->GetConnIndex(program, c.sourceSlot, c.sourceOutput, c.tag, c.destinationSlot, c.destinationInput);
    return index < 0 ? -1 : int(program_->Connections(program).At(index).Offset());
}
} // namespace Brivant::Processor::Testing
