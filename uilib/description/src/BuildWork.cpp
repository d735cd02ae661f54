/*
 * Keeps one build's running step total, zeroed by Start, whose file name appears in the error
 * thrown by Add.
 */
#include "description/BuildWork.h"

#include "basictools/CException.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
void BuildWork::Start(const std::string& file)
{
    mSteps = 0;
    mFile = file;
}

void BuildWork::Add(long long steps)
{
    mSteps += steps;
    // A total of exactly kMaxSteps still passes.
    if (mSteps > kMaxSteps)
        BRIVANT_THROW("More than " + std::to_string(kMaxSteps) +
                      " steps of work (components, array copies, includes and parameters) in one build, at file " + mFile);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
