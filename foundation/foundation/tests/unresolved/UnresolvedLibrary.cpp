// Loaded by the shared-library tests: a function that calls one that no library defines.

extern "C" int BrivantTestDefinedNowhere();

extern "C" __attribute__((visibility("default"))) int BrivantTestCallsNothingLoaded()
{
    return BrivantTestDefinedNowhere();
}
