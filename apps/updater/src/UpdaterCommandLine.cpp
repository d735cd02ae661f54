#include "UpdaterCommandLine.h"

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

std::string QuoteRelaunchArgument(const std::string& token)
{
    // Byte for byte: the caller is started again at its own path, whatever its encoding.
    if (token.empty())
        return "\"\"";
    const std::string opening = token.front() == '"' ? "" : "\"";
    const std::string closing = token.back() == '"' ? "" : "\"";
    return opening + token + closing;
}

UpdaterCommandLine ReadUpdaterCommandLine(const std::vector<std::string>& tokens)
{
    UpdaterCommandLine commandLine;
    bool serverPending = false;
    bool relaunchMode = false;
    for (const std::string& token : tokens)
    {
        if (relaunchMode)
            commandLine.mRelaunchArguments.push_back(QuoteRelaunchArgument(token));
        else if (commandLine.mSkuPending)
        {
            commandLine.mSku = token;
            commandLine.mSkuPending = false;
        }
        else if (serverPending)
        {
            commandLine.mServer = token;
            serverPending = false;
        }
        else if (token == kSkuOption)
            commandLine.mSkuPending = true;
        else if (token == kServerOption)
            serverPending = true;
        else if (token == kRelaunchSeparator)
            relaunchMode = true;
        else if (token == kHelpOption || token == kShortHelpOption)
            commandLine.mHelp = true;
        else if (token.size() > 1 && token[0] == '-' && commandLine.mUnknownOption.empty())
            commandLine.mUnknownOption = token;
    }
    return commandLine;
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

void PrintUnknownOption(std::ostream& output, const std::string& option)
{
    output << "updater: unknown option \"" << option << "\"\n"
           << "Try \"updater --help\" for the options." << std::endl;
}

std::string RelaunchPath(const std::string& firstArgument)
{
    std::string path = firstArgument;
    if (!path.empty() && path.front() == '"')
        path.erase(path.begin());
    if (!path.empty() && path.back() == '"')
        path.pop_back();
    return path;
}

RelaunchCommand::RelaunchCommand(std::vector<std::string> storedArguments)
    : mArguments(std::move(storedArguments))
{
    for (std::string& argument : mArguments)
        mArgv.push_back(argument.data());
    mArgv.push_back(nullptr);
    if (!mArguments.empty())
        mPath = RelaunchPath(mArguments.front());
}

void RelaunchCommand::Execute() const
{
    if (mArguments.empty())
        return;
    ::execv(mPath.c_str(), mArgv.data());
}
} // namespace Brivant::Updater
