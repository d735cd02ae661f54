// Converts a float beyond int's range to int. In the fuzz build the undefined-behaviour sanitizer
// must stop at the conversion; a run that prints its result shows that the check is off.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const float value = argc > 1 ? std::strtof(argv[1], nullptr) : 3.0e9f;
    const int converted = static_cast<int>(value);
    std::printf("carried on past the conversion: %d\n", converted);
    return 0;
}
