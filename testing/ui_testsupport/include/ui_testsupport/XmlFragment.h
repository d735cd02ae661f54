#pragma once

#include <functional>
#include <string>

#include "description/xml/xml_tools.h"

namespace Brivant::Testing
{
/** An XML text parsed in place; Root() is its first element. */
class XmlFragment
{
public:
    explicit XmlFragment(std::string text) : mBuffer(std::move(text)) { mDocument.parse<0>(&mBuffer[0]); }
    XmlFragment(const XmlFragment&) = delete;
    XmlFragment& operator=(const XmlFragment&) = delete;

    xml_tools::XmlNode* Root() { return mDocument.first_node(); }

private:
    std::string mBuffer;
    xml_tools::XmlDocument mDocument;
};

/** levels copies of the start tag open (attributes allowed), each inside the previous one, around inner. */
inline std::string NestedXml(int levels, const std::string& open, const std::string& inner = "")
{
    const std::string close = "</" + open.substr(1, open.find_first_of(" >") - 1) + ">";
    std::string text;
    text.reserve((open.size() + close.size()) * static_cast<size_t>(levels) + inner.size());
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

/** The message of the exception that action throws, without the "(where::Line n)" suffix; "" when it throws none. */
inline std::string ThrownMessage(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        const size_t suffix = text.rfind('(');
        return suffix != std::string::npos && text.find("::Line ", suffix) != std::string::npos ? text.substr(0, suffix)
                                                                                                : text;
    }
    return "";
}
} // namespace Brivant::Testing
