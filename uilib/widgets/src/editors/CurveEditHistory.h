#pragma once

#include <deque>
#include <vector>

namespace Brivant::JuceBrivantLib
{
/**
    The undo and redo store of a drawn curve: whole snapshots, recorded when an edit lands. The
    back of the undo queue is the curve at the last commit; right after a commit the redo queue
    holds exactly that snapshot.
*/
class CurveEditHistory
{
public:
    using Snapshot = std::vector<float>;

    /** Records snapshot unless it equals the last one recorded; true when recorded. */
    bool Commit(const Snapshot& snapshot);
    /** Steps back: the snapshot to show, false when fewer than two are recorded. */
    bool Undo(Snapshot& toShow);
    /** Steps forward: the snapshot to show, false when there is none. */
    bool Redo(Snapshot& toShow);

    const std::deque<Snapshot>& GetUndoHistory() const { return mUndo; }
    const std::deque<Snapshot>& GetRedoHistory() const { return mRedo; }

private:
    std::deque<Snapshot> mUndo;
    std::deque<Snapshot> mRedo;
};
} // namespace Brivant::JuceBrivantLib
