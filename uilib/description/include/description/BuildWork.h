#pragma once

#include <string>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    The work of one build, counted as a whole: includes and arrays, each within limits of its own,
    would otherwise multiply (an include loaded ten times by each of ten files it includes, an array
    of copies inside each copy of another). Every component made, every array copy, every include
    loaded and every parameter that a binding reads (a "multi-param" range reads one for each of its
    numbers) counts against one bound, a step being about what an array copy costs.
*/
class BuildWork
{
public:
    /** The most steps one build may take: well under a second of array copies. */
    static constexpr long long kMaxSteps = 1000000;
    /** A component made (they have their own bound, UIBuilder::kMaxComponents). */
    static constexpr long long kComponentSteps = 1;
    /** One copy of an array, however deep inside other arrays. */
    static constexpr long long kArrayCopySteps = 1;
    /** One parameter read by a binding: a "multiple_params" child, or a number of a "multi-param" range. */
    static constexpr long long kParameterSteps = 1;
    /** An include loaded: finding, opening and reading a file, then one step more per kIncludeBytesPerStep of it. */
    static constexpr long long kIncludeSteps = 100;
    static constexpr long long kIncludeBytesPerStep = 256;

    /** Starts counting a build whose work is in file. */
    void Start(const std::string& file);
    /** The file whose part is built from now on, named by the error. */
    void SetFile(const std::string& file) { mFile = file; }
    /** Counts steps more; throws naming the current file once the build's steps pass kMaxSteps. */
    void Add(long long steps);
    /** The steps counted since Start. */
    long long GetSteps() const { return mSteps; }

private:
    long long mSteps = 0;
    std::string mFile;
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
