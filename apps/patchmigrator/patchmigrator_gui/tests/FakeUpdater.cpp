// Stands in for the update program: appends its arguments, one a line, to the file named by
// FAKE_UPDATER_RECORD and exits with 0. With FAKE_UPDATER_HOLD naming a fifo, it then opens that
// fifo for reading and waits for the test's byte before it exits, as an update that takes a while.
#include <cstdlib>
#include <fstream>

#include "barrier/Barrier.h"

int main(int argc, char* argv[])
{
    const char* record = std::getenv("FAKE_UPDATER_RECORD");
    if (record == nullptr)
        return 3;
    {
        std::ofstream file(record, std::ios::app);
        for (int i = 0; i < argc; ++i)
            file << argv[i] << '\n';
    }
    const char* hold = std::getenv("FAKE_UPDATER_HOLD");
    if (hold != nullptr && !Brivant::Testing::WaitAtBarrier(hold))
        return 4;
    return 0;
}
