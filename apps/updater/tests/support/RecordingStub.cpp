// Stands in for the program that the update program starts again: appends its argument vector to
// the file named by BRIVANT_STUB_RECORD (the count in decimal, then each entry, each followed by a
// NUL byte), then exits with 42.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("BRIVANT_STUB_RECORD");
    if (record == nullptr)
        return 2;
    FILE* file = std::fopen(record, "ab");
    if (file == nullptr)
        return 3;
    const std::string count = std::to_string(argc);
    std::fwrite(count.c_str(), 1, count.size() + 1, file);
    for (int i = 0; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    std::fclose(file);
    return 42;
}
