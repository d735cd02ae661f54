#pragma once
// Kernel messages: batches of 16-bit command words carried by value from the control side to the kernel.

#include <engine/Common/Connections/ConnectionDescriptor.h>

#include <cstdint>

namespace talvexsynth
{

/** Up to 510 command words and the number in use; copies move only the words in use. */
class KernelMessageBase
{
public:
    static constexpr int kMaxWords = 510;

    KernelMessageBase() = default;
    virtual ~KernelMessageBase() = default;
    KernelMessageBase(const KernelMessageBase& other) { CopyFrom(other); }
    KernelMessageBase& operator=(const KernelMessageBase& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    const std::int16_t* Words() const { return mWords; }
    std::int16_t* Words() { return mWords; }
    int WordCount() const { return mWordCount; }
    std::int16_t Word(int i) const { return (i >= 0 && i < mWordCount) ? mWords[i] : std::int16_t(0); }
    /** Sets the number of words in use (0 ... kMaxWords). */
    void SetWordCount(int count) { mWordCount = count < 0 ? 0 : (count > kMaxWords ? kMaxWords : count); }

    /** What reads the words: the command interpreter, or the kernel's own hold setting. */
    enum class Target : std::int32_t
    {
        kCommands,
        /** Word 0 the kernel program, word 1 its hold mode. */
        kHoldMode
    };
    Target GetTarget() const { return mTarget; }

protected:
    void CopyFrom(const KernelMessageBase& other);

    std::int16_t mWords[kMaxWords] = {};
    std::int32_t mWordCount = 0;
    Target mTarget = Target::kCommands;
};

/** A message with its writers; the builders below derive from it and add no data. */
class KernelMessage : public KernelMessageBase
{
public:
    /** Appends one word (dropped when the message is full). */
    void write(std::uint16_t word);
    void write(std::int16_t word);
    /** Appends n words. */
    void write(const std::int16_t* words, int n);
    /** Appends a connection in its eight-word serial form. */
    void serialize(const ConnectionDescriptor& descriptor);
};

/** One word: command + 256 x program byte. */
class KernelMessageRaw : public KernelMessage
{
public:
    KernelMessageRaw(int command, int program, int size);
    /** The n 32-bit values at source as 2n words; the word count is 2m. */
    KernelMessageRaw(const std::uint32_t* source, int n, int m);
};

/** Set-parameter (command 12): request -1 asks for no mapped-value reply. */
class KernelMessageSetParam : public KernelMessage
{
public:
    KernelMessageSetParam(int program, int slot, int parameter, int value, int request);
};

/** Connection amount (command 13), three words. */
class KernelMessageConnAmount : public KernelMessage
{
public:
    KernelMessageConnAmount(int program, int index, int amount);
};

/** A whole chunk of n words for a slot (command 22, one piece). */
class KernelMessagePresetChunk : public KernelMessage
{
public:
    KernelMessagePresetChunk(int program, int slot, const std::int16_t* chunk, int n);
};

/** One piece of a connection chunk (command 22, slot 28) holding c connections. */
class KernelMessageConnChunk : public KernelMessage
{
public:
    KernelMessageConnChunk(int program, const ConnectionDescriptor* list, int c, int last, int piece);
    /** The same from c connections already in their eight-word serial form. */
    KernelMessageConnChunk(int program, const std::int16_t* serialWords, int c, int last, int piece);

private:
    void WriteHeader(int program, int c, int last, int piece);
};

/** Add connection (command 15) at index. */
class KernelMessageConnAdd : public KernelMessage
{
public:
    KernelMessageConnAdd(int program, int index, const ConnectionDescriptor& descriptor, int command = 15);
};

/** Replace connection (command 17) at index. */
class KernelMessageConnReplace : public KernelMessageConnAdd
{
public:
    KernelMessageConnReplace(int program, int index, const ConnectionDescriptor& descriptor)
        : KernelMessageConnAdd(program, index, descriptor, 17)
    {
    }
};

/** Remove connection (command 16) at index. */
class KernelMessageConnRemove : public KernelMessage
{
public:
    KernelMessageConnRemove(int program, int index);
};

/** All notes off (controller 123) for a kernel program. */
class KernelMessageAllNotesOff : public KernelMessage
{
public:
    explicit KernelMessageAllNotesOff(int program);
};

/** The hold mode of a kernel program, set by the side that renders when it reads the message. */
class KernelMessageHoldMode : public KernelMessage
{
public:
    KernelMessageHoldMode(int program, int mode);
};

} // namespace talvexsynth
