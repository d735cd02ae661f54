#pragma once

#include <string>

#include "builder/BasicUIBuilder.h"

namespace Brivant
{
/** The builder of the conversion program's window: the library's elements and the program's own two. */
class CustomUIBuilder : public JuceBrivantLib::DeclarativeUI::BasicUIBuilder
{
public:
    explicit CustomUIBuilder(JuceBrivantLib::DeclarativeUI::SmartComponent* root);

    /** "treeview" and "pmcomponent"; null for any other tag. */
    JuceBrivantLib::DeclarativeUI::SmartComponent* CreateCustomComponent(const xml_tools::XmlNode* node,
                                                                         const std::string& name) override;
};
} // namespace Brivant
