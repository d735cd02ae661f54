#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Brivant::Updater
{
/** What the update program's command line asks for. */
struct UpdaterCommandLine
{
    /** The product identifier ("--product-sku"). */
    std::string mSku;
    /** The update server ("--server"); empty for the production server. */
    std::string mServer;
    /** The words after "--", each enclosed in double quotes; the first is the program to start again. */
    std::vector<std::string> mRelaunchArguments;
    /** "--help" (or "-h") was given. */
    bool mHelp = false;
    /** The first word before "--" that looks like an option and is none ("-v"); empty when there is none. */
    std::string mUnknownOption;
    /** The options given without their value: the last word, or followed by another of the program's words. */
    std::vector<std::string> mOptionsWithoutValue;
    /** "--server" was given an empty word. */
    bool mEmptyServer = false;
    /** The words before "--" that are neither options nor their values. */
    std::vector<std::string> mStrayWords;

    /** True when a product identifier was given. */
    bool HasProduct() const { return !mSku.empty(); }
};

/** Reads the words that follow the program path. */
UpdaterCommandLine ReadUpdaterCommandLine(const std::vector<std::string>& tokens);

/**
    What the command line holds that the program refuses (an unknown option, an option without its
    value, an empty server, stray words), a sentence each, naming the words; empty when nothing.
*/
std::vector<std::string> CommandLineRefusals(const UpdaterCommandLine& commandLine);

/** One word enclosed in double quotes (one already at an end is kept), its bytes as they are, as a relaunch argument is stored. */
std::string QuoteRelaunchArgument(const std::string& token);

/** Writes the usage: the command line, every option, and an example; flushed. */
void PrintUsage(std::ostream& output);

/** Writes the refusals of a command line, a line each, and where the usage is; flushed. */
void PrintRefusals(std::ostream& output, const std::vector<std::string>& refusals);

/**
    The argument vector that starts the caller again, built from the stored relaunch arguments
    (which must not be empty): each entry exactly as stored, then a null pointer. The path to
    execute is the first entry without one enclosing double quote at either end.
*/
class RelaunchCommand
{
public:
    explicit RelaunchCommand(std::vector<std::string> storedArguments);
    RelaunchCommand(const RelaunchCommand&) = delete;
    RelaunchCommand& operator=(const RelaunchCommand&) = delete;

    const std::string& GetPath() const { return mPath; }
    const std::vector<std::string>& GetArguments() const { return mArguments; }

    /** Replaces the process with the caller; returns only when that failed. */
    void Execute() const;

private:
    std::vector<std::string> mArguments;
    std::vector<char*> mArgv;
    std::string mPath;
};

/** The path to execute for the first stored relaunch argument. */
std::string RelaunchPath(const std::string& firstArgument);
} // namespace Brivant::Updater
