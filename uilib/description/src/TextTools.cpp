/*
 * Finds the parent of a folder and, when that parent is named "data", goes up one level more and
 * returns true.
 */
#include "description/TextTools.h"

#include "foundation/Resources.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
bool GetProductFolder(const std::string& folder, std::string& result)
{
    const std::string parent = GetParentFolder(folder);
    std::string trimmed = parent;
    // With a trailing slash left on, the last name would come out empty.
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (last == "data")
    {
        result = GetParentFolder(parent);
        return true;
    }
    result = parent;
    return false;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
