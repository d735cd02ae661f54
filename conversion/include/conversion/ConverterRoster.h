#pragma once

#include <string>
#include <vector>

#include "conversion/legacy/BrennoConverter.h"
#include "conversion/legacy/CastrelConverter.h"
#include "conversion/legacy/DorvikConverter.h"
#include "conversion/legacy/LumeqConverter.h"
#include "conversion/legacy/PellamConverter.h"
#include "conversion/legacy/SDKV1Converter.h"
#include "conversion/riff/GashelConverter.h"
#include "conversion/riff/VantorConverter.h"
#include "conversion/talvex/TalvexConverter.h"

namespace Brivant
{
/**
    The eleven product converters, one of each, in engine order (members are destroyed in reverse
    order). The synthesizer's converter loads the processor library from
    legacyRoot + TalvexConverter::kInstalledLibrary.
*/
struct ConverterRoster
{
    ConverterRoster(const std::string& legacyRoot, const std::string& newRoot);
    ConverterRoster(const ConverterRoster&) = delete;
    ConverterRoster& operator=(const ConverterRoster&) = delete;

    /** The converters in engine order. */
    std::vector<IConverter*> GetConverters();

    VantorConverter mVantor;
    GashelConverter mGashel;
    TalvexConverter mTalvex;
    DorvikConverter mDorvik;
    PellamConverter mPellam;
    BrennoConverter mBrenno;
    CastrelConverter mCastrel;
    LumeqConverter mLumeq;
    QuintarConverter mQuintar;
    FrisalConverter mFrisal;
    TembraConverter mTembra;
};
} // namespace Brivant
