#include "updater/UpdaterCommandLine.h"

#include <unistd.h>

#include <ostream>

namespace Brivant::Updater
{
namespace
{
const char* const kSkuOption = "--product-sku";
const char* const kServerOption = "--server";
const char* const kRelaunchSeparator = "--";
const char* const kHelpOption = "--help";
const char* const kShortHelpOption = "-h";
} // namespace

// Adds a quote only at an end that lacks one: myarg1 gains both, while a word already enclosed
// stays as it is.
std::string QuoteRelaunchArgument(const std::string& token)
{
    // Byte for byte: the caller is started again at its own path, whatever its encoding.
    if (token.empty())
        return "\"\"";
    const std::string opening = token.front() == '"' ? "" : "\"";
    const std::string closing = token.back() == '"' ? "" : "\"";
    return opening + token + closing;
}

namespace
{
/** Whether token is one of the program's own words, which is never an option's value. */
bool IsProgramWord(const std::string& token)
{
    return token == kSkuOption || token == kServerOption || token == kRelaunchSeparator || token == kHelpOption ||
           token == kShortHelpOption;
}

std::string Quoted(const std::string& word)
{
    return "\"" + word + "\"";
}
} // namespace

// One pass in which pending holds an option until its value comes. An option given twice keeps the
// last value. With "--product-sku --server x", the first option is noted as lacking its value and
// x becomes the server.
UpdaterCommandLine ReadUpdaterCommandLine(const std::vector<std::string>& tokens)
{
    UpdaterCommandLine commandLine;
    // The option whose value comes next, if any.
    std::string pending;
    bool relaunchMode = false;
    for (const std::string& token : tokens)
    {
        // After "--" each word belongs to the caller, even "--help" or a second "--".
        if (relaunchMode)
        {
            commandLine.mRelaunchArguments.push_back(QuoteRelaunchArgument(token));
            continue;
        }
        // Any word but the program's own is taken as the value, even one with a dash:
        // "--product-sku -v" makes -v the product.
        if (!pending.empty() && !IsProgramWord(token))
        {
            if (pending == kSkuOption)
                commandLine.mSku = token;
            else
            {
                commandLine.mServer = token;
                // Assigned with each server value, so a later non-empty one clears the mark of an
                // earlier empty one.
                commandLine.mEmptyServer = token.empty();
            }
            pending.clear();
            continue;
        }
        if (!pending.empty())
            commandLine.mOptionsWithoutValue.push_back(pending);
        // Without this, the option just noted as lacking a value would take a later word as its
        // value.
        pending.clear();
        if (token == kSkuOption || token == kServerOption)
            pending = token;
        else if (token == kRelaunchSeparator)
            relaunchMode = true;
        else if (token == kHelpOption || token == kShortHelpOption)
            commandLine.mHelp = true;
        else if (token.size() > 1 && token[0] == '-')
        {
            // A lone "-" or an empty word does not get here: both count as stray words.
            if (commandLine.mUnknownOption.empty())
                commandLine.mUnknownOption = token;
        }
        else
            commandLine.mStrayWords.push_back(token);
    }
    // An option that was the last word is still waiting for its value here.
    if (!pending.empty())
        commandLine.mOptionsWithoutValue.push_back(pending);
    return commandLine;
}

// The refusals come in a fixed order by kind, not in the order of the words. A missing product is
// not among them; HasProduct tells that.
std::vector<std::string> CommandLineRefusals(const UpdaterCommandLine& commandLine)
{
    std::vector<std::string> refusals;
    if (!commandLine.mUnknownOption.empty())
        refusals.push_back("unknown option " + Quoted(commandLine.mUnknownOption));
    for (const std::string& option : commandLine.mOptionsWithoutValue)
        refusals.push_back("the option " + Quoted(option) + " needs a value");
    if (commandLine.mEmptyServer)
        refusals.push_back("the server given with " + Quoted(kServerOption) + " is empty");
    if (!commandLine.mStrayWords.empty())
    {
        std::string words;
        // The separator is left out before the first word, so a and b read "a", "b".
        for (const std::string& word : commandLine.mStrayWords)
            words += (words.empty() ? "" : ", ") + Quoted(word);
        refusals.push_back(std::string(commandLine.mStrayWords.size() == 1 ? "unexpected word " : "unexpected words ") +
                           words + " (the program to start again follows " + Quoted(kRelaunchSeparator) + ")");
    }
    return refusals;
}

void PrintUsage(std::ostream& output)
{
    output << "Usage: updater --product-sku SKU [--server URL] [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
              "Brings the product SKU up to date, then starts the program RELAUNCH_ARG names again.\n"
              "  --product-sku SKU  the product to update (required)\n"
              "  --server URL       the update service (default: the production service)\n"
              "  --help, -h         shows this help and ends\n"
              "  --                 the program to start again after the update, then its arguments\n"
              "Example: updater --product-sku myproduct -- \"/opt/Brivant/My Product/myproduct\" myarg1 myarg2"
           << std::endl;
}

void PrintRefusals(std::ostream& output, const std::vector<std::string>& refusals)
{
    for (const std::string& refusal : refusals)
        output << "updater: " << refusal << "\n";
    output << "Try \"updater --help\" for the options." << std::endl;
}

// Takes off at most one quote at each end; the second emptiness test covers a word that was a
// single quote.
std::string RelaunchPath(const std::string& firstArgument)
{
    std::string path = firstArgument;
    if (!path.empty() && path.front() == '"')
        path.erase(path.begin());
    if (!path.empty() && path.back() == '"')
        path.pop_back();
    return path;
}

// mArgv points into the strings of mArguments, so that vector must not change afterwards, and a
// copied object would point into the original's strings. The final null pointer is how execv finds
// the end of the arguments.
RelaunchCommand::RelaunchCommand(std::vector<std::string> storedArguments)
    : mArguments(std::move(storedArguments))
{
    for (std::string& argument : mArguments)
        mArgv.push_back(argument.data());
    mArgv.push_back(nullptr);
    if (!mArguments.empty())
        mPath = RelaunchPath(mArguments.front());
}

// On success execv does not return, so reaching the end of this method means that it failed or had
// nothing to start.
void RelaunchCommand::Execute() const
{
    if (mArguments.empty())
        return;
    ::execv(mPath.c_str(), mArgv.data());
}
} // namespace Brivant::Updater
