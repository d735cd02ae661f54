#pragma once
// The instrument's program: program key triggers render after the voices, every other module before.

#include <engine/Common/ProgramStuff/Program.h>

namespace talvexsynth
{

class TalvexSynthProgram : public Program
{
public:
    /** Render pass of each program module: 1 for key triggers, 0 for every other kind. */
    void ChildConfigure() override;
};

} // namespace talvexsynth
