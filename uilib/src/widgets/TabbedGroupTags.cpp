// The tabbed group classes of the resizable and sliding tags.
#include "DeclarativeUI/ElementRegistry.h"
#include "DeclarativeUI/UIBuilder.h"
#include "widgets/ResizableTabbedGroup.h"
#include "widgets/SlidingTabbedGroupControlled.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;

// Registers the factories that turn the resizable and sliding tags into tabbed groups. The flag
// given with each tag separates the factories that bind a group to a parameter (true) from the one
// that ignores the generator and parameter id (false). Each factory returns a raw pointer that its
// caller must own.
BRIVANT_UI_REGISTRATION(widgets_tabbed_groups)
{
    TabbedGroup::RegisterVariant("resizable_tabbed_group", false,
                                 [](const std::string& name, bool select, IParameterControllerGenerator*, uint32_t,
                                    const Brivant::xml_tools::XmlNode* node, UIBuilder& builder) -> TabbedGroup* {
                                     // The unique_ptr frees the group if reading its attributes
                                     // throws; release then hands it over once it is complete.
                                     auto group = std::make_unique<ResizableTabbedGroup>(name, select);
                                     group->GetResizableAttribute(node, builder);
                                     return group.release();
                                 });
    TabbedGroup::RegisterVariant("resizable_tabbed_group", true,
                                 [](const std::string& name, bool select, IParameterControllerGenerator* generator,
                                    uint32_t paramId, const Brivant::xml_tools::XmlNode* node,
                                    UIBuilder& builder) -> TabbedGroup* {
                                     // Same tag as above under the other flag: the generator and
                                     // id go to the constructor, and the resizable attributes are
                                     // read in the same way afterwards.
                                     auto group = std::make_unique<ResizableTabbedGroupControlled>(name, select, generator,
                                                                                                   paramId);
                                     group->GetResizableAttribute(node, builder);
                                     return group.release();
                                 });
    TabbedGroup::RegisterVariant("sliding_tabbed_group", true,
                                 [](const std::string& name, bool select, IParameterControllerGenerator* generator,
                                    uint32_t paramId, const Brivant::xml_tools::XmlNode*, UIBuilder&) -> TabbedGroup* {
                                     // No attributes are read after construction, so nothing can
                                     // fail between creation and return and no temporary owner is
                                     // needed.
                                     return new SlidingTabbedGroupControlled(name, select, generator, paramId);
                                 });
}
