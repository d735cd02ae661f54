// Stands in for the update program: writes its arguments, one a line, to the file named by
// FAKE_UPDATER_RECORD and exits with 0.
#include <cstdlib>
#include <fstream>

int main(int argc, char* argv[])
{
    const char* record = std::getenv("FAKE_UPDATER_RECORD");
    if (record == nullptr)
        return 3;
    std::ofstream file(record, std::ios::trunc);
    for (int i = 0; i < argc; ++i)
        file << argv[i] << '\n';
    return 0;
}
