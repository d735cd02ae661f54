#pragma once
// For child programs of the tests that end themselves by SIGKILL while they put new files in place,
// as a crash or a power cut ends a program mid-write.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/FileReplacement.h"

namespace Brivant::Testing
{
/** The moment, around the placing of one new file, at which the process ends itself. */
enum class KillMoment
{
    BeforePlacing, ///< just before the file is put in place (written whole beside it)
    AfterPlacing,  ///< just after it is put in place
    /// On a file system with neither a rename that replaces nothing nor links: between the
    /// placeholder that claims the file's name and the rename over it.
    BeforeRenameOverPlaceholder
};

namespace KilledPlacementDetail
{
inline long sKillAt = 0;
inline long sPlaced = 0;

inline void CountAndMaybeDie()
{
    if (++sPlaced == sKillAt)
        ::kill(::getpid(), SIGKILL);
}

inline int RenameOrDie(const char* from, const char* to)
{
    CountAndMaybeDie();
    return SystemNoReplaceCalls().renameNoReplace(from, to);
}

inline int RenameThenDie(const char* from, const char* to)
{
    const int renamed = SystemNoReplaceCalls().renameNoReplace(from, to);
    CountAndMaybeDie();
    return renamed;
}

inline int Unsupported(const char*, const char*)
{
    errno = EINVAL;
    return -1;
}

inline int NoLink(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

inline int RenameOverOrDie(const char* from, const char* to)
{
    CountAndMaybeDie();
    return SystemRename(from, to);
}
} // namespace KilledPlacementDetail

/** Makes every later new file of the process (CommitNew) end it by SIGKILL at the moment given of
    its new file number fileNumber, counted from 1. */
inline void KillAtPlacement(long fileNumber, KillMoment moment)
{
    using namespace KilledPlacementDetail;
    sKillAt = fileNumber;
    sPlaced = 0;
    switch (moment)
    {
    case KillMoment::BeforePlacing:
        SetNoReplaceCalls({&RenameOrDie, SystemNoReplaceCalls().link});
        break;
    case KillMoment::AfterPlacing:
        SetNoReplaceCalls({&RenameThenDie, SystemNoReplaceCalls().link});
        break;
    case KillMoment::BeforeRenameOverPlaceholder:
        SetNoReplaceCalls({&Unsupported, &NoLink, &RenameOverOrDie});
        break;
    }
}
} // namespace Brivant::Testing
