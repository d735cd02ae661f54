/*
 * Finds the slot number of a module from its level, kind and instance, and holds a short name for
 * each kind. The look-up adds the instance to a base slot and then checks the result against the
 * table of slot kinds.
 */
#include "engine/Common/Parameters/ModulesConf.h"

namespace talvexsynth
{

namespace
{
// The distance to the next base is the room for instances: at voice level kind 3 starts at 2 and
// kind 4 at 4, leaving two slots.
int BaseSlot(int level, int kind)
{
    if (level == kLevelVoice)
    {
        switch (kind)
        {
            case 1: return 0;
            case 2: return 1;
            case 3: return 2;
            case 4: return 4;
            case 6: return 6;
            case 7: return 8;
            case 9: return 9;
            case 13: return 10;
            case 24: return 12;
            case 32: return 14;
            case 34: return 16;
            case 38: return 18;
            default: return -1;
        }
    }
    if (level == kLevelProgram)
    {
        switch (kind)
        {
            case 1: return 20;
            case 8: return 23;
            case 41: return 24;
            case 42: return 25;
            case 44: return 26;
            case 45: return 27;
            case 50: return 28;
            case 59: return 29;
            case 62: return 31;
            default: return -1;
        }
    }
    // Reached for any level other than voice and program.
    switch (kind)
    {
        case 1: return 32;
        case 46: return 33;
        case 48: return 34;
        case 49: return 35;
        case 50: return 38;
        case 58: return 39;
        case 61: return 40;
        default: return -1;
    }
}
} // namespace

int ModulesConf::GetModuleId(int level, int kind, int instance)
{
    const int base = BaseSlot(level, kind);
    // Must come before the addition: -1 plus instance 1 would look like slot 0.
    if (base < 0)
        return -1;
    const int slot = base + instance;
    // The range test comes first to protect the array read. The kind test then rejects an instance
    // that runs into a neighbour's slots.
    if (slot < 0 || slot >= kNumSlots || sModuleKind[slot] != kind)
        return -1;
    return slot;
}

const char* const ShortModuleName[kNumKinds] = {
    "AuIN", "KTrg", "KbFw", "Osc ", "Filt", "DFlt", "Env ", "Vca ", "Lfo ", "MMix", "WLfo", "SMix", "Form",
    "RMod", "BSft", "Smpl", "MixV", "TgDl", "EnvF", "ElSw", "Trig", "VPrc", "Byps", "BCrh", "Chor", "Flng",
    "Phsr", "DPhs", "Dlay", "FRev", "HRev", "APan", "Dist", "Dpw ", "PrEQ", "PPDy", "AChr", "AFlg", "APhs",
    "ADly", "ADPh", "Sequ", "Glxy", "Nois", "ANos", "PgHd", "Mult", "VMix", "FXMx", "Efft", "Conn", "PEAs",
    "PgMc", "AdvM", "FFBk", "GLev", "Crds", "APan", "FkSr", "MdFd", "AuFd", "Arpe", "FkDs", "Comp"};

} // namespace talvexsynth
