/*
 * Builds the converters over the same pair of roots and hands them out as base-class pointers. The
 * pointers address members of the roster, so they are valid only while it lives and must not be
 * deleted by the caller.
 */
#include "conversion/ConverterRoster.h"

namespace Brivant
{
ConverterRoster::ConverterRoster(const std::string& legacyRoot, const std::string& newRoot)
    : mVantor(legacyRoot, newRoot), mGashel(legacyRoot, newRoot),
      mTalvex(legacyRoot, newRoot, legacyRoot + TalvexConverter::kInstalledLibrary), mDorvik(legacyRoot, newRoot),
      mPellam(legacyRoot, newRoot), mBrenno(legacyRoot, newRoot), mCastrel(legacyRoot, newRoot),
      mLumeq(legacyRoot, newRoot), mQuintar(legacyRoot, newRoot), mFrisal(legacyRoot, newRoot),
      mTembra(legacyRoot, newRoot)
{
}

std::vector<IConverter*> ConverterRoster::GetConverters()
{
    return {&mVantor, &mGashel, &mTalvex, &mDorvik, &mPellam, &mBrenno,
            &mCastrel, &mLumeq, &mQuintar, &mFrisal, &mTembra};
}
} // namespace Brivant
