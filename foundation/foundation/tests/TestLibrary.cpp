// Loaded by the shared-library tests: two plain C functions found by name.

extern "C" __attribute__((visibility("default"))) int BrivantTestAdd(int a, int b)
{
    return a + b;
}

extern "C" __attribute__((visibility("default"))) const char* BrivantTestName()
{
    return "brivant test library";
}
