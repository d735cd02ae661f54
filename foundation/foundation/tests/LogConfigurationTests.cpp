/*
 * Runs the log child program with a scenario name and its arguments, then compares the lines it
 * prints and the log files it leaves with what the configuration asks for. Most cases go through
 * RunChild, which quotes the arguments for the shell, reads the child's standard output to the end
 * and requires exit status 0. The cases about a log file in use also need a second, living
 * program, which KeptLog holds open through a pipe while RunChild starts another one on the same
 * file. Configuration and output files lie in temporary folders, except for the bare name that
 * ends up in the Desktop folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LogEngine.h"
#include "testmain/HostileFiles.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "testmain/Unprivileged.h"

// The configuration redirects standard output, so each case runs in the log child process.
namespace
{
namespace fs = boost::filesystem;
using Brivant::Testing::WaitUntil;

// Makes one shell word of the text. Inside single quotes just the quote itself is special, so each
// one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty
// text becomes '', which still counts as an argument; the child's "configure" scenario needs that
// when the caller gives no path.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Splits at line feeds. A final line feed adds no empty last line, and empty text gives an empty
// list, so callers check for that before they take the first line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> RunChild(const std::vector<std::string>& arguments)
{
    // popen hands this string to the shell, which is why each argument is quoted. Standard error
    // is not part of what is read back.
    std::string command = LOG_CHILD_PATH;
    for (const auto& argument : arguments)
        command += " " + Quoted(argument);
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    // EXPECT_NE records the failure but lets the function go on, so the null pipe has to be turned
    // away here before fread gets it.
    if (pipe == nullptr)
        return {};
    char buffer[4096];
    std::size_t count = 0;
    // Reading goes on until the child closes its end. Closing the pipe earlier could end a child
    // that is still writing and spoil its exit status.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    // A child that was ended by its alarm, or that did not know the scenario and returned 2, gives
    // a status other than 0; what it had printed is then shown with the failure.
    EXPECT_EQ(::pclose(pipe), 0) << output;
    return Lines(output);
}

// Compares whole lines, so a text with something before or after it does not count; log lines with
// further columns are searched with find instead.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A file that does not exist or does not open gives an empty string. This lets a test poll for a
// log file before the child has created it. Binary mode and stream buffer iterators keep each
// byte, NUL included.
std::string ReadFile(const fs::path& path)
{
    fs::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string Home()
{
    return std::getenv("HOME");
}

/** True when the file holds a log line whose message is message. */
bool HoldsLogLine(const fs::path& path, const std::string& message)
{
    // The needle starts at the level column and ends with the line feed, so neither a longer
    // message that merely begins with the text nor a line that is still half written matches.
    return ReadFile(path).find("| error  | " + message + "\n") != std::string::npos;
}

/**
    The log child's "keep" scenario: a program that configured its log on a file, logged "first"
    and logs each line it is given, written out at once, until it is ended.
*/
class KeptLog
{
public:
    KeptLog(const fs::path& configuration, const fs::path& output)
    {
        // The child's console output is dropped, so it does not mix with the test's own; what
        // matters is in the log file. Standard input stays the pipe, from which the child reads
        // the lines to log.
        const std::string command = std::string(LOG_CHILD_PATH) + " keep " + Quoted(configuration.string()) + " " +
                                    Quoted(output.string()) + " >/dev/null";
        mPipe = ::popen(command.c_str(), "w");
    }
    // A test that stops early at a failed ASSERT still closes the pipe and waits for the child
    // here.
    ~KeptLog() { End(); }
    // The object owns the pipe and the child behind it; a copy would close the same pipe a second
    // time.
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;

    bool IsStarted() const { return mPipe != nullptr; }

    /** Has the program log message. */
    void Log(const std::string& message)
    {
        if (mPipe == nullptr)
            return;
        std::fputs((message + "\n").c_str(), mPipe);
        // Without the flush the line would stay in this process's buffer, and the child would go
        // on waiting for input.
        std::fflush(mPipe);
    }

    /** Ends the program and waits for it; its exit status. */
    int End()
    {
        // Closing the pipe ends the child's input, which ends its reading loop; pclose then waits
        // until it has exited. With no pipe, because popen failed or End already ran, the result
        // is -1.
        const int status = mPipe != nullptr ? ::pclose(mPipe) : -1;
        // Marks the pipe as closed, so that the destructor after an explicit End does not close it
        // again.
        mPipe = nullptr;
        return status;
    }

private:
    // Null when the program could not be started, and again once End has run.
    FILE* mPipe = nullptr;
};

// One configuration text with what the child must report after it has read it.
struct ParseCase
{
    const char* name;
    std::string configuration;
    // The thresholds are the numbers of the levels, from 0 for debug to 6 for assert.
    std::vector<std::pair<std::string, int>> levels; ///< category and expected threshold
    std::vector<std::string> printed;                ///< console lines expected among the output
};
} // namespace

TEST(LogConfigurationFile, LinesSetThresholdsAsTheFileSays)
{
    const std::vector<ParseCase> cases = {
        {"first line of a category wins", "alpha notice\nalpha debug\n", {{"alpha", 2}}, {"## Category : alpha        level : notice"}},
        {"every level name", "c0 debug\nc1 info\nc2 notice\nc3 warning\nc4 error\nc5 except\nc6 assert\n",
         {{"c0", 0}, {"c1", 1}, {"c2", 2}, {"c3", 3}, {"c4", 4}, {"c5", 5}, {"c6", 6}}, {}},
        {"debug-all applies to later lines only", "early warning\nDebugAllFlag 1\nlate warning\n",
         {{"early", 3}, {"late", 0}}, {"## DebugAllFlag : 1"}},
        {"debug-all not a number stays off", "DebugAllFlag abc\nbeta notice\n", {{"beta", 2}}, {"## DebugAllFlag : abc"}},
        {"unknown level name gives error", "gamma loud\n", {{"gamma", 4}}, {"Log level loud not existing."}},
        {"comment only in the first two columns", "// quiet debug\n  // word\n", {{"//", 4}, {"quiet", 3}},
         {"Log level word not existing."}},
        {"tabs and runs of blanks separate", "delta\t \tinfo\r\n", {{"delta", 1}}, {}},
        {"three tokens are ignored with a warning", "eps info extra\n", {{"eps", 3}},
         {"## WARNING : this line is ignored as not well-formed eps info extra"}},
        {"blank lines are skipped", " \t \n\nzeta error\n", {{"zeta", 4}}, {}},
        {"keys are case-sensitive", "Theta INFO\n", {{"Theta", 4}}, {"Log level INFO not existing."}},
        {"a line past the buffer is cut and reading goes on",
         "long " + std::string(300, 'x') + " info\neta info\n", {{"eta", 1}, {"long", 4}},
         {"Log level " + std::string(250, 'x') + " not existing."}},
    };
    for (const auto& c : cases)
    {
        Brivant::Testing::TempFolder folder;
        const fs::path configuration = folder.WriteFile("log.conf", c.configuration);
        // The child prints a LEVEL line for each category named after the file, so the names are
        // taken from the expected levels.
        std::vector<std::string> arguments = {"parse", configuration.string()};
        for (const auto& level : c.levels)
            arguments.push_back(level.first);
        const auto lines = RunChild(arguments);
        for (const auto& [category, level] : c.levels)
            EXPECT_TRUE(Contains(lines, "LEVEL " + category + " " + std::to_string(level))) << c.name << ": " << category;
        for (const auto& line : c.printed)
            EXPECT_TRUE(Contains(lines, line)) << c.name << ": " << line;
    }
}

TEST(LogConfigurationFile, OutputSettingsAreRead)
{
    Brivant::Testing::TempFolder folder;
    const fs::path configuration = folder.WriteFile("log.conf", "OutputFile /tmp/a.log\nExtendedFilename 0\n");
    auto lines = RunChild({"parse", configuration.string()});
    EXPECT_TRUE(Contains(lines, "## OutputFile : /tmp/a.log"));
    EXPECT_TRUE(Contains(lines, "## ExtendedFilename : 0"));
    EXPECT_TRUE(Contains(lines, "OUTPUT /tmp/a.log"));
    EXPECT_TRUE(Contains(lines, "EXTENDED 0"));

    // Writes the same path again, so the next child reads the new text. The value 2 switches the
    // setting on just as 1 does, and the child prints the flag as 1.
    folder.WriteFile("log.conf", "ExtendedFilename 2\n");
    lines = RunChild({"parse", configuration.string()});
    EXPECT_TRUE(Contains(lines, "EXTENDED 1"));

    // A file that does not open changes nothing and prints nothing.
    lines = RunChild({"parse", (folder.Path() / "missing.conf").string(), "any"});
    EXPECT_TRUE(Contains(lines, "LEVEL any 3"));
    // The blank after OUTPUT is part of the line: the output path is still empty.
    EXPECT_TRUE(Contains(lines, "OUTPUT "));
}

// A configuration that is no regular file, or far larger than one, is refused by name at once:
// /dev/zero was read for ever, a fifo blocked the start.
TEST(LogConfigurationFile, SpecialAndOversizedFilesAreRefusedAtOnce)
{
    Brivant::Testing::TempFolder folder;
    const std::string output = (folder.Path() / "out.log").string();
    // The child ends by its alarm when it hangs; what it prints of a file read without end is held here.
    for (const auto& file : Brivant::Testing::MakeHostileFiles(folder.Path(), CLog::kMaxConfigurationBytes, "1 MiB"))
        Brivant::Testing::RunGuarded(file.what, [&] {
            // The refusal text ends with a blank, so the path follows it directly and the whole
            // line can be compared.
            const std::string warning = "## WARNING : " + file.refusal + file.path;
            auto lines = RunChild({"parse", file.path, "alpha"});
            EXPECT_TRUE(Contains(lines, warning)) << file.what;
            // A refused file sets no threshold, so alpha keeps the 3 of a new category.
            EXPECT_TRUE(Contains(lines, "LEVEL alpha 3")) << file.what;
            // The full configuration must meet the same refusal and still carry on to its end; the
            // last line printed proves that the child got through.
            lines = RunChild({"configure", file.path, output});
            EXPECT_TRUE(Contains(lines, "## Log Conf parsing ## ")) << file.what;
            EXPECT_TRUE(Contains(lines, warning)) << file.what;
            EXPECT_TRUE(Contains(lines, "BACK ON THE CONSOLE")) << file.what;
        });

    // At the bound a file is read.
    const fs::path largest = folder.WriteFile("log.conf", "alpha info\n" + std::string(CLog::kMaxConfigurationBytes - 11, '\n'));
    // The first line is 11 bytes long, and line feeds fill the rest, which makes the file exactly
    // as large as the bound. Blank lines are skipped, so alpha's level is the one thing that is
    // set.
    EXPECT_TRUE(Contains(RunChild({"parse", largest.string(), "alpha"}), "LEVEL alpha 1"));
}

TEST(LogConfiguration, AnOutputFileThatIsNoRegularFileIsRefusedByNameAndTheLogStaysOnTheConsole)
{
    Brivant::Testing::TempFolder folder;
    // With the time stamp off, the engine opens the very path it is given, which the expected
    // messages repeat.
    const fs::path configuration = folder.WriteFile("log.conf", "ExtendedFilename 0\nconftest error\n");
    // The child ends by its alarm when it hangs (the old log blocked in open() on a fifo).
    auto files = Brivant::Testing::MakeHostileFiles(folder.Path(), 1024, "1 KiB");
    // The log may lie in a folder that other users write: a link that one of them puts there, to a
    // file of this user's alone, is refused as well, and that file is not emptied.
    const fs::path victim = folder.WriteFile("victim", "this user's alone\n");
    // Mode 0600 leaves the file to its owner, while the folder around it is opened for writing to
    // everyone, so that another user can place a link there.
    fs::permissions(victim, fs::perms(0600));
    fs::permissions(folder.Path(), fs::perms(0777));
    Brivant::Testing::OpenToOtherUsers(folder.Path().string());
    const auto planted = Brivant::Testing::RunUnprivileged([&] {
        return std::to_string(::symlink(victim.c_str(), (folder.Path() / "victim-link").c_str()));
    });
    // "0" is the return value of a successful symlink call. Without the link the case would prove
    // nothing, so the test stops here.
    ASSERT_EQ(planted, std::optional<std::string>("0"));
    files.push_back({"another user's link to a file of this user's", (folder.Path() / "victim-link").string(), "victim-link",
                     "Not a regular file (a symbolic link) "});
    for (const auto& file : files)
    {
        // Files refused for another reason, such as their size, are left out: that bound belongs
        // to configuration files.
        if (file.refusal.rfind("Not a regular file", 0) != 0)
            continue;
        // A link is refused as one, whatever it leads to.
        const std::string refusal = fs::is_symlink(fs::symlink_status(file.path))
                                        ? "Not a regular file (a symbolic link) "
                                        : file.refusal;
        // The child names the reason, reports that the output is not open and goes on. Standard
        // output was not redirected, so its log line must turn up among the console lines.
        Brivant::Testing::RunGuarded(file.what, [&] {
            const auto console = RunChild({"configure", configuration.string(), file.path});
            EXPECT_TRUE(Contains(console, "#### " + refusal + file.path)) << file.what;
            EXPECT_TRUE(Contains(console, "#### Output file not open (" + file.path + ")")) << file.what;
            bool logged = false;
            for (const auto& line : console)
                logged = logged || line.find("| conftest        | error  | after configuration") != std::string::npos;
            EXPECT_TRUE(logged) << file.what;
            EXPECT_TRUE(Contains(console, "BACK ON THE CONSOLE")) << file.what;
        });
    }
    // The link was refused before the file behind it could be emptied.
    EXPECT_EQ(ReadFile(victim), "this user's alone\n");
}

TEST(LogConfiguration, RedirectsStandardOutputToTheCallersFile)
{
    Brivant::Testing::TempFolder folder;
    // The file names an output path of its own, which must lose against the one the caller passes.
    const fs::path configuration =
        folder.WriteFile("log.conf", "OutputFile /tmp/a.log\nExtendedFilename 0\nconftest error\n");
    const fs::path output = folder.Path() / "conversion.log";
    { fs::ofstream stale(output); stale << "stale content\n"; }

    // The console gets what is printed before the redirection and after the engine is released;
    // the PATH line in between belongs to the file alone.
    const auto console = RunChild({"configure", configuration.string(), output.string()});
    EXPECT_TRUE(Contains(console, "## Config File : " + configuration.string()));
    EXPECT_TRUE(Contains(console, "## Log Conf parsing ## "));
    EXPECT_TRUE(Contains(console, "## Final Output File : " + output.string()));
    EXPECT_TRUE(Contains(console, "BACK ON THE CONSOLE"));
    EXPECT_FALSE(Contains(console, "PATH " + output.string()));

    const auto file = Lines(ReadFile(output));
    ASSERT_FALSE(file.empty());
    // The notice is the first line, so the old content was removed and not appended to.
    EXPECT_EQ(file[0], "#### Stdout redirected to file " + output.string());
    EXPECT_TRUE(Contains(file, "PATH " + output.string()));
    EXPECT_TRUE(Contains(file, "#### Log engine destruction."));
    EXPECT_FALSE(Contains(file, "stale content"));
    EXPECT_FALSE(Contains(file, "BACK ON THE CONSOLE"));
    bool logged = false;
    // The log line has further columns in front, so it is searched by its category, level and
    // message.
    for (const auto& line : file)
        logged = logged || line.find("| conftest        | error  | after configuration") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(LogConfiguration, OutputFileNames)
{
    // A bare file name is placed in this folder, which may not exist yet where the tests run.
    fs::create_directories(Home() + "/Desktop");
    Brivant::Testing::TempFolder folder;
    const std::string stamped = (folder.Path() / "conversion.log").string();
    // The stamp is year, month name, day and time. The day's first place may hold a digit, a blank
    // or an underscore. The final $ demands that the stamp ends the path, hence comes after ".log"
    // and not before it.
    const std::regex stamp(R"(_\d{4}_[A-Z][a-z]{2}_[ _\d]\d_\d\d-\d\d-\d\d$)");

    struct Case
    {
        const char* name;
        std::string configuration;
        std::string callerPath;
        // The whole path when no stamp is expected, otherwise the part in front of the stamp.
        std::string expectedPrefix;
        bool stamped;
    };
    const std::vector<Case> cases = {
        {"caller's path wins", "OutputFile /nonexistent/a.log\nExtendedFilename 0\n", stamped, stamped, false},
        {"time stamp after the whole name", "ExtendedFilename 1\n", stamped, stamped, true},
        {"the file's path when the caller gives none", "OutputFile " + stamped + "\nExtendedFilename 0\n", "", stamped, false},
        {"a bare name goes to the Desktop folder", "ExtendedFilename 0\n", "run.log", Home() + "/Desktop//run.log", false},
    };
    for (const auto& c : cases)
    {
        const fs::path configuration = folder.WriteFile("log.conf", c.configuration);
        const auto console = RunChild({"configure", configuration.string(), c.callerPath});
        // Stays empty when the child prints no such line, and then the prefix check fails. The 23
        // characters cut off are the length of "## Final Output File : ".
        std::string final;
        for (const auto& line : console)
            if (line.rfind("## Final Output File : ", 0) == 0)
                final = line.substr(23);
        EXPECT_EQ(final.rfind(c.expectedPrefix, 0), 0u) << c.name << ": " << final;
        if (c.stamped)
        {
            EXPECT_TRUE(std::regex_search(final, stamp)) << c.name << ": " << final;
        }
        else
        {
            EXPECT_EQ(final, c.expectedPrefix) << c.name;
        }
        // The printed name must be the one that was really opened, stamp included.
        EXPECT_TRUE(fs::exists(final)) << c.name << ": " << final;
    }
}

TEST(LogConfiguration, MissingFilesAreReportedOnTheConsole)
{
    Brivant::Testing::TempFolder folder;
    const std::string missing = (folder.Path() / "missing.conf").string();
    const std::string output = (folder.Path() / "out.log").string();

    // Without a configuration file the output file is still opened; the time stamp is the engine's default.
    auto console = RunChild({"configure", missing, output});
    EXPECT_TRUE(Contains(console, "Conf file " + missing + " not found."));
    console = RunChild({"configure", "", output});
    EXPECT_TRUE(Contains(console, "#### Log conf file empty."));

    const fs::path configuration = folder.WriteFile("log.conf", "ExtendedFilename 0\n");
    // The parent folder does not exist, so the file cannot be created.
    const std::string unwritable = (folder.Path() / "no-such-folder" / "out.log").string();
    console = RunChild({"configure", configuration.string(), unwritable});
    EXPECT_TRUE(Contains(console, "#### Output file not open (" + unwritable + ")"));
    // The path setting keeps the requested name although the file did not open; the line shows on
    // the console because nothing was redirected.
    EXPECT_TRUE(Contains(console, "PATH " + unwritable));
}

/** A log file that a program configured on it writes: "first" logged and written out. */
class LogFileInUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWriter.IsStarted());
        // The writer runs alongside the test, so its first line has to be awaited; before that the
        // file may be missing or still empty.
        ASSERT_TRUE(WaitUntil([&] { return HoldsLogLine(mOutput, "first"); }, std::chrono::seconds(30)));
    }

    // The order of these members matters: the writer is built from the two paths, and both need
    // the folder. In reverse, the writer is ended before its folder goes away.
    Brivant::Testing::TempFolder mFolder;
    fs::path mConfiguration = mFolder.WriteFile("log.conf", "ExtendedFilename 0\nconftest error\n");
    fs::path mOutput = mFolder.Path() / "conversion.log";
    KeptLog mWriter{mConfiguration, mOutput};
};

TEST_F(LogFileInUse, AnotherProgramConfiguredOnItNeitherEmptiesItNorWritesToIt)
{
    // Taken while the writer waits for input, so any later difference comes from the second
    // program.
    const std::string before = ReadFile(mOutput);
    auto console = RunChild({"configure", mConfiguration.string(), mOutput.string()});
    EXPECT_TRUE(Contains(console, "#### Output file in use by another program (" + mOutput.string() + ")"));
    EXPECT_TRUE(Contains(console, "#### Output file not open (" + mOutput.string() + ")"));
    EXPECT_TRUE(Contains(console, "PATH " + mOutput.string()));
    EXPECT_TRUE(ReadFile(mOutput) == before) << ReadFile(mOutput);

    // The writer goes on where it was: no gap of NUL bytes.
    mWriter.Log("again");
    ASSERT_TRUE(WaitUntil([&] { return HoldsLogLine(mOutput, "again"); }, std::chrono::seconds(30)));
    const std::string after = ReadFile(mOutput);
    // The old content must still stand at the front, with the new line behind it.
    EXPECT_EQ(after.rfind(before, 0), 0u) << after;
    EXPECT_EQ(after.find('\0'), std::string::npos);

    // Once the writer ended, the next program has the file: it empties it and writes its own log.
    EXPECT_EQ(mWriter.End(), 0);
    console = RunChild({"configure", mConfiguration.string(), mOutput.string()});
    const auto file = Lines(ReadFile(mOutput));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], "#### Stdout redirected to file " + mOutput.string());
    EXPECT_TRUE(Contains(file, "PATH " + mOutput.string()));
    EXPECT_FALSE(HoldsLogLine(mOutput, "again"));
}

TEST_F(LogFileInUse, ItsWriterGoesOnAtTheEndOfTheFileWhenItIsEmptiedUnderIt)
{
    // Emptied from outside, as "> conversion.log" in a shell does.
    fs::resize_file(mOutput, 0);
    // A writer that kept its old position would leave a gap of NUL bytes in front of this line.
    // The checks below want none, and a log line at the very start of the file.
    mWriter.Log("again");
    ASSERT_TRUE(WaitUntil([&] { return HoldsLogLine(mOutput, "again"); }, std::chrono::seconds(30)));
    const std::string text = ReadFile(mOutput);
    EXPECT_EQ(text.find('\0'), std::string::npos) << text.size() << " bytes";
    EXPECT_EQ(text.rfind("[LOG] ", 0), 0u) << text;
    EXPECT_EQ(mWriter.End(), 0);
}
