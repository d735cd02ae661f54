/*
 * Looks up tags in the registry's action, shared and component tables without registering them
 * here, so it passes only if the registration code is linked into the test program.
 */
#include <gtest/gtest.h>

#include "uiengine/ElementRegistry.h"

using Brivant::JuceBrivantLib::DeclarativeUI::ElementRegistry;

TEST(BehaviourTags, EveryBehaviourAndModulationTagIsKnownToTheBuilder)
{
    // Tags are spelled out, so changing a constant such as kTag fails here.
    for (const char* tag : {"signal_dispatcher", "mouse_dispatcher", "linkedcompparamdispatcher", "param_copier",
                            "discrete_param_converter", "groupvoicemanager"})
        EXPECT_NE(ElementRegistry::FindAction(tag), nullptr) << tag;
    EXPECT_NE(ElementRegistry::FindShared("multimodulations"), nullptr);
    EXPECT_NE(ElementRegistry::FindComponent("modulations-dest-panel"), nullptr);
}
