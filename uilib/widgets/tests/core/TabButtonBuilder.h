#pragma once

#include <string>

#include "uiengine_testsupport/TestUIBuilder.h"
#include "widgets/core/Button.h"

namespace Brivant::Testing
{
/** A builder whose "tab" elements are plain buttons, the toggles that tabbed groups control. */
class TabButtonBuilder : public TestUIBuilder
{
public:
    using TestUIBuilder::TestUIBuilder;
    JuceBrivantLib::DeclarativeUI::SmartComponent* CreateCustomComponent(const xml_tools::XmlNode* node,
                                                                         const std::string& name) override
    {
        return std::string(node->name()) == "tab" ? new JuceBrivantLib::Button(name) : nullptr;
    }
};
} // namespace Brivant::Testing
