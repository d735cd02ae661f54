#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "support/UpdateService.h"
#include "updater/UpdaterCommandLine.h"
#include "testmain/TempFolder.h"

namespace Brivant::Updater
{
namespace
{
struct ReadingCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* mName;
    std::vector<std::string> mTokens;
    bool mHasProduct;
    std::string mSku;
    std::string mServer;
    std::vector<std::string> mRelaunch;
    // From here on the fields have defaults, so a row is written out only up to its last field
    // that differs.
    std::string mUnknownOption = "";
    bool mHelp = false;
    std::vector<std::string> mWithoutValue = {};
    std::vector<std::string> mStray = {};
    bool mEmptyServer = false;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of its bytes.
void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.mName;
}

class CommandLineReading : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P(CommandLineReading, GivesTheProductServerAndQuotedRelaunchArguments)
{
    const ReadingCase& c = GetParam();
    // All results are compared, so a row that leaves a field at its default also demands that
    // nothing was reported there.
    const UpdaterCommandLine commandLine = ReadUpdaterCommandLine(c.mTokens);
    // Checked apart from the SKU because an option can be present with an empty value: EmptySku
    // expects no product.
    EXPECT_EQ(commandLine.HasProduct(), c.mHasProduct);
    EXPECT_EQ(commandLine.mSku, c.mSku);
    EXPECT_EQ(commandLine.mServer, c.mServer);
    EXPECT_EQ(commandLine.mRelaunchArguments, c.mRelaunch);
    EXPECT_EQ(commandLine.mUnknownOption, c.mUnknownOption);
    EXPECT_EQ(commandLine.mHelp, c.mHelp);
    EXPECT_EQ(commandLine.mOptionsWithoutValue, c.mWithoutValue);
    EXPECT_EQ(commandLine.mStrayWords, c.mStray);
    EXPECT_EQ(commandLine.mEmptyServer, c.mEmptyServer);
}

const std::string kServer = "https://127.0.0.1:8443";

// The rows fix these rules. A token that looks like an option is no value: "--product-sku --server
// URL" leaves the SKU empty, lists "--product-sku" as without value and still reads the server.
// Only the first unknown option is kept, and the word after it is stray, as "p1" is after
// "--Product-Sku"; "-" and an empty word are stray too. After "--" nothing is interpreted, and a
// quote is added only at an end that lacks one: "open with a leading quote gains the closing one,
// while a single quote character stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineReading,
    ::testing::Values(
        ReadingCase{"SkuOnly", {"--product-sku", "p1"}, true, "p1", "", {}},
        ReadingCase{"ServerFirst", {"--server", kServer, "--product-sku", "p1"}, true, "p1", kServer, {}},
        ReadingCase{"ServerLast", {"--product-sku", "p1", "--server", kServer}, true, "p1", kServer, {}},
        ReadingCase{"SkuAsLastToken", {"--server", kServer, "--product-sku"}, false, "", kServer, {}, "", false,
                    {"--product-sku"}},
        ReadingCase{"ServerWithoutSku", {"--server", kServer}, false, "", kServer, {}},
        ReadingCase{"EmptySku", {"--product-sku", ""}, false, "", "", {}},
        ReadingCase{"NothingAtAll", {}, false, "", "", {}},
        ReadingCase{"OptionsAreCaseSensitive", {"--Product-Sku", "p1"}, false, "", "", {}, "--Product-Sku", false, {},
                    {"p1"}},
        ReadingCase{"AnOptionIsNoValue", {"--product-sku", "--server", kServer}, false, "", kServer, {}, "", false,
                    {"--product-sku"}},
        ReadingCase{"SecondSkuWins", {"--product-sku", "a", "--product-sku", "b"}, true, "b", "", {}},
        ReadingCase{"ServerAsLastToken", {"--product-sku", "p1", "--server"}, true, "p1", "", {}, "", false, {"--server"}},
        ReadingCase{"ServerBeforeTheSeparator", {"--product-sku", "p1", "--server", "--", "/opt/p"}, true, "p1", "",
                    {"\"/opt/p\""}, "", false, {"--server"}},
        ReadingCase{"EmptyServer", {"--product-sku", "p1", "--server", ""}, true, "p1", "", {}, "", false, {}, {}, true},
        ReadingCase{"AnUnknownOptionIsNamedTheFirstOne", {"-v", "--product-sku", "p1", "stray", "--verbose"}, true, "p1",
                    "", {}, "-v", false, {}, {"stray"}},
        ReadingCase{"WordsThatAreNoOptionsAreStray", {"stray", "--product-sku", "p1", "-", "", "word"}, true, "p1", "", {},
                    "", false, {}, {"stray", "-", "", "word"}},
        ReadingCase{"HelpIsAsked", {"--help"}, false, "", "", {}, "", true},
        ReadingCase{"ShortHelpIsAsked", {"--product-sku", "p1", "-h"}, true, "p1", "", {}, "", true},
        ReadingCase{"HelpIsNoSku", {"--product-sku", "--help"}, false, "", "", {}, "", true, {"--product-sku"}},
        ReadingCase{"OptionsAfterTheSeparatorAreRelaunchArguments",
                    {"--product-sku", "p1", "--", "/opt/p", "--help", "-x"},
                    true,
                    "p1",
                    "",
                    {"\"/opt/p\"", "\"--help\"", "\"-x\""}},
        ReadingCase{"RelaunchArgumentsAreQuoted",
                    {"--product-sku", "p1", "--", "/opt/My Program", "word", ""},
                    true,
                    "p1",
                    "",
                    {"\"/opt/My Program\"", "\"word\"", "\"\""}},
        ReadingCase{"ExistingQuotesAreKept",
                    {"--product-sku", "p1", "--", "\"/opt/p\"", "\"open", "close\"", "\""},
                    true,
                    "p1",
                    "",
                    {"\"/opt/p\"", "\"open\"", "\"close\"", "\""}},
        ReadingCase{"NothingAfterTheSeparatorIsInterpreted",
                    {"--product-sku", "p1", "--", "/opt/p", "--server", kServer, "--product-sku", "q", "--"},
                    true,
                    "p1",
                    "",
                    {"\"/opt/p\"", "\"--server\"", "\"" + kServer + "\"", "\"--product-sku\"", "\"q\"", "\"--\""}},
        ReadingCase{"SeparatorBeforeTheSku", {"--", "--product-sku", "p1"}, false, "", "", {"\"--product-sku\"", "\"p1\""}},
        ReadingCase{"Utf8IsKept", {"--product-sku", "p1", "--", "/home/jos\xc3\xa9/P"}, true, "p1", "",
                    {"\"/home/jos\xc3\xa9/P\""}},
        // A path in another encoding (Latin-1 here) is the caller's all the same.
        ReadingCase{"OtherBytesAreKept", {"--product-sku", "p1", "--", "/home/jos\xe9/P", "\xe0"}, true, "p1", "",
                    {"\"/home/jos\xe9/P\"", "\"\xe0\""}}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.mName); });

TEST(UpdaterUsage, NamesEveryOptionWithAnExampleOfThisSystem)
{
    std::ostringstream output;
    PrintUsage(output);
    // The whole text is compared, so a change of wording, spacing or options has to be made here
    // too.
    EXPECT_EQ(output.str(),
              "Usage: updater --product-sku SKU [--server URL] [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
              "Brings the product SKU up to date, then starts the program RELAUNCH_ARG names again.\n"
              "  --product-sku SKU  the product to update (required)\n"
              "  --server URL       the update service (default: the production service)\n"
              "  --help, -h         shows this help and ends\n"
              "  --                 the program to start again after the update, then its arguments\n"
              "Example: updater --product-sku myproduct -- \"/opt/Brivant/My Product/myproduct\" myarg1 myarg2\n");
}

TEST(CommandLineRefusals, NameEveryWordThatIsNoOptionOrHasNoValue)
{
    struct Case
    {
        std::vector<std::string> mTokens;
        std::vector<std::string> mRefusals;
    };
    const std::string separator = " (the program to start again follows \"--\")";
    // An empty SKU brings no refusal here, although a missing one does. The last row shows that
    // refusals come in a fixed order, not as typed: unknown option, missing value, empty server,
    // stray words. There "w" stands before "--product-sku" but is refused after it. Several stray
    // words share one refusal, with the hint once at its end.
    const std::vector<Case> cases = {
        {{"--product-sku", "p1", "--server", kServer, "--", "/opt/p", "x"}, {}},
        {{"--product-sku", ""}, {}},
        {{"--verbose"}, {"unknown option \"--verbose\""}},
        {{"--product-sku"}, {"the option \"--product-sku\" needs a value"}},
        {{"--product-sku", "p1", "--server"}, {"the option \"--server\" needs a value"}},
        {{"--server", "--product-sku", "p1"}, {"the option \"--server\" needs a value"}},
        {{"--product-sku", "p1", "--server", ""}, {"the server given with \"--server\" is empty"}},
        {{"stray", "--product-sku", "p1"}, {"unexpected word \"stray\"" + separator}},
        {{"--product-sku", "p1", "a", "b c", "/opt/p"}, {"unexpected words \"a\", \"b c\", \"/opt/p\"" + separator}},
        {{"-x", "--server", "", "w", "--product-sku"},
         {"unknown option \"-x\"", "the option \"--product-sku\" needs a value",
          "the server given with \"--server\" is empty", "unexpected word \"w\"" + separator}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineRefusals(ReadUpdaterCommandLine(c.mTokens)), c.mRefusals) << ::testing::PrintToString(c.mTokens);
    std::ostringstream refusal;
    PrintRefusals(refusal, {"unknown option \"--verbose\"", "unexpected word \"x\""});
    EXPECT_EQ(refusal.str(), "updater: unknown option \"--verbose\"\nupdater: unexpected word \"x\"\n"
                             "Try \"updater --help\" for the options.\n");
}

// Each end is treated on its own, so a quote at only one end goes too. Doubled quotes lose just
// the outer one, and a single quote character gives an empty path instead of being stripped twice.
TEST(RelaunchPath, DropsOneEnclosingQuoteAtEachEnd)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"/opt/My Program\"", "/opt/My Program"},
        {"\"/opt/p", "/opt/p"},
        {"/opt/p\"", "/opt/p"},
        {"/opt/p", "/opt/p"},
        {"\"\"/opt/p\"\"", "\"/opt/p\""},
        {"\"\"", ""},
        {"\"", ""},
        {"", ""},
    };
    for (const auto& [stored, path] : cases)
        EXPECT_EQ(RelaunchPath(stored), path) << stored;
}

// The path loses its quotes because it has to name a real file, while the arguments, the path's
// own entry included, keep theirs.
TEST(RelaunchCommand, PassesTheStoredEntriesQuotesIncludedAndEndsWithNull)
{
    const std::vector<std::string> stored = {"\"/opt/My Program\"", "\"word\"", "\"\""};
    const RelaunchCommand command(stored);
    EXPECT_EQ(command.GetPath(), "/opt/My Program");
    EXPECT_EQ(command.GetArguments(), stored);
}

// Runs the command in a child process (the test keeps running) and returns the child's exit code.
int ExecuteInChild(const RelaunchCommand& command)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        command.Execute();
        // Reached only when Execute could not start the program. _exit skips the exit handlers and
        // the buffered output that the child inherited from the test process, which exit would run
        // and write a second time.
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RelaunchCommand, ReplacesTheProcessWithTheCallerAndItsArguments)
{
    Brivant::Testing::TempFolder folder;
    const std::string record = (folder.Path() / "starts.bin").string();
    // Set before the fork, because the child inherits the environment and the stub learns from it
    // where to record; removed afterwards so that later tests do not see it.
    setenv("BRIVANT_STUB_RECORD", record.c_str(), 1);
    const std::vector<std::string> stored = {"\"" RECORDING_STUB_PATH "\"", "\"word\"", "\"\"", "\"--server\""};
    const RelaunchCommand command(stored);
    // The 42 has to come from the executed program, since a failed start ends the child with 1.
    EXPECT_EQ(ExecuteInChild(command), 42);
    unsetenv("BRIVANT_STUB_RECORD");
    // Exactly one start is expected, with the entries as stored: the quotes arrive in the started
    // program, and the empty argument is not lost.
    EXPECT_EQ(Testing::ReadRecordedStarts(record), std::vector<std::vector<std::string>>{stored});
}

// Covers a path where no file exists and a file that exists but is plain text. In both cases
// Execute has to return instead of ending the process, which shows as the child's exit code 1.
TEST(RelaunchCommand, ReturnsWhenTheCallerCannotBeExecuted)
{
    Brivant::Testing::TempFolder folder;
    const RelaunchCommand missing({"\"" + (folder.Path() / "no such program").string() + "\""});
    EXPECT_EQ(ExecuteInChild(missing), 1);
    const RelaunchCommand notExecutable({"\"" + folder.WriteFile("data.txt", "text").string() + "\""});
    EXPECT_EQ(ExecuteInChild(notExecutable), 1);
}
} // namespace
} // namespace Brivant::Updater
