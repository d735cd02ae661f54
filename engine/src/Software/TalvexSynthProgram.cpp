/*
 * Gives each configured module of a program its render pass: 1 for key triggers, 0 for every other
 * kind.
 */
#include "engine/Software/TalvexSynthProgram.h"

namespace talvexsynth
{

void TalvexSynthProgram::ChildConfigure()
{
    for (int j = 0; j < mOwnProgramModules && j < kMaxProgramModules; ++j)
        if (ModuleBase* module = Parameters().programModules[j])
            if (module->parameters)
                module->parameters->renderPass = module->parameters->kind == kKindKeyTrigg ? 1 : 0;
}

} // namespace talvexsynth
