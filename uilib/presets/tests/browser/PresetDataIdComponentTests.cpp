/*
 * Checks that the component returns the preset identity, user data and text it was given, and that
 * it acts when the mouse is released, not when pressed. A listener counts clicks while mouse
 * events are passed in directly.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "uiengine/ISmartComponentListener.h"
#include "browser/PresetDataIdComponent.h"

using namespace Brivant::JuceBrivantLib;

namespace
{
struct ClickCounter : DeclarativeUI::ISmartComponentListener
{
    ClickCounter() : ISmartComponentListener("counter") {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST(PresetDataIdComponent, KeepsItsIdentityAndActsOnRelease)
{
    ASSERT_TRUE(Brivant::Testing::GuiTestEnvironment::IsInitialised());
    PresetDataIdComponent component("preset");
    EXPECT_FALSE(component.mClickOnMouseDown);
    EXPECT_EQ(component.GetUserData(), nullptr);

    PresetDataId id;
    id.name = "Deep";
    id.bank = "Basses";
    id.characteristics = {"Warm"};
    // Only the address matters: the component must hand back the same pointer.
    int owner = 0;
    component.SetPresetDataId(id, &owner, "row 3");
    EXPECT_EQ(component.GetPresetDataId(), id);
    EXPECT_EQ(component.GetUserData(), &owner);
    EXPECT_EQ(component.GetText(), "row 3");

    // Without a drag in progress a release is an ordinary click, and a drag without a pressed mouse starts nothing.
    component.setBounds(0, 0, 50, 20);
    ClickCounter counter;
    component.AddListener(&counter);
    component.mouseDrag(Brivant::Testing::MakeMouseEvent(&component, 5.0f, 5.0f));
    EXPECT_FALSE(component.isDragAndDropActive());
    component.mouseUp(Brivant::Testing::MakeMouseEvent(&component, 5.0f, 5.0f));
    EXPECT_EQ(counter.clicks, 1);
    // The counter is declared after the component and so destroyed before it. Removing it here
    // keeps the component from holding a dangling listener.
    component.RemoveListener(&counter);
}
