/*
 * Keeps whole curve snapshots in two queues and moves them between the two as the user steps back.
 */
#include "editors/CurveEditHistory.h"

namespace Brivant::JuceBrivantLib
{
bool CurveEditHistory::Commit(const Snapshot& snapshot)
{
    // Element-wise ==, so a snapshot holding NaN never equals the last one.
    if (!mUndo.empty() && mUndo.back() == snapshot)
        return false;
    mUndo.push_back(snapshot);
    mRedo.clear();
    mRedo.push_back(snapshot);
    return true;
}

bool CurveEditHistory::Undo(Snapshot& toShow)
{
    // The snapshot to show lies beneath the newest one: with A and B recorded, Undo shows A and
    // sets B aside.
    if (mUndo.size() < 2)
        return false;
    Snapshot aside = mUndo.back();
    mUndo.pop_back();
    toShow = mUndo.back();
    mRedo.push_back(std::move(aside));
    return true;
}

bool CurveEditHistory::Redo(Snapshot& toShow)
{
    if (mRedo.empty())
        return false;
    toShow = mRedo.back();
    mRedo.pop_back();
    mUndo.push_back(toShow);
    return true;
}
} // namespace Brivant::JuceBrivantLib
