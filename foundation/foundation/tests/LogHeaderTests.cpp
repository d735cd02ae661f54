// The header that call sites include brings no stream, file, future, mutex, container or path library
// with it: it is included first here, so that nothing else has brought them in before the check.
#include "foundation/Log.h"

#if defined(__GLIBCXX__) && (defined(_GLIBCXX_FSTREAM) || defined(_GLIBCXX_SSTREAM) || defined(_GLIBCXX_OSTREAM) ||             \
                             defined(_GLIBCXX_FUTURE) || defined(_GLIBCXX_FILESYSTEM) || defined(_GLIBCXX_MUTEX) ||              \
                             defined(_GLIBCXX_MAP))
#error "foundation/Log.h brings in a stream, a file, a future, a mutex or a map"
#endif
#if defined(BOOST_FILESYSTEM_PATH_HPP)
#error "foundation/Log.h brings in Boost's path library"
#endif

#include <gtest/gtest.h>

#include <string>

#include "logcapture/LogCapture.h"

TEST(LogCallSiteHeader, ACallSiteWithTheLogHeaderAloneWritesItsParts)
{
    Brivant::Testing::LogCapture capture({"header-test"});
    BrivantLog("header-test", kLogDebug, "text ", std::string("string"), ' ', 42, ' ', -7L, ' ', 2.5, ' ', 0.1f, ' ', true);
    EXPECT_EQ(capture.Messages("header-test", "debug"), std::vector<std::string>{"text string 42 -7 2.5 0.1 1"});
}
