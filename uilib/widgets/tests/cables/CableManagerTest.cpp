/*
 * Checks the cable panel end to end: a description is built from XML, sockets are found by title,
 * and drags, menus or parameter writes are followed by checks on parameter values and cable
 * geometry. The fixture registers the parameters and supplies one standard panel, which the tests
 * use as it is or vary by attributes, extra elements or text replacement. A connection is stored
 * as the value of the input's parameter, so most expectations compare that value with the item of
 * an output. Tests that need a showing panel put the root on the desktop, and TearDown takes it
 * off again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/XmlFragment.h"
#include "cables/CableInput.h"
#include "cables/CableManager.h"
#include "cables/CableOutput.h"

namespace
{
using Brivant::JuceBrivantLib::CableInput;
using Brivant::JuceBrivantLib::CableManager;
using Brivant::JuceBrivantLib::CableOutput;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;

// Item i of these five has the normalised value i / 4: None 0, Osc1 0.25, Osc2 0.5, Lfo 0.75, Env
// 1. The tests write and expect these numbers throughout.
const std::vector<std::string> kItems = {"None", "Osc1", "Osc2", "Lfo", "Env"};

/** The entries of a menu, one line each; sub-menu entries indented; "[x]" marks ticked ones. */
std::vector<std::string> Describe(const juce::PopupMenu& menu, const std::string& indent = "")
{
    std::vector<std::string> lines;
    // The JUCE iterator starts before the first entry, so next() has to succeed before getItem()
    // may be called.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        const std::string tick = item.isTicked ? " [x]" : "";
        if (item.isSectionHeader)
            lines.push_back(indent + "# " + item.text.toStdString());
        else if (item.isSeparator)
            lines.push_back(indent + "---");
        else if (item.subMenu != nullptr)
        {
            // A sub-menu line carries no item ID, since a choice is made among its entries; its
            // own tick is still printed, which lets a test see that a parent is marked along with
            // its child.
            lines.push_back(indent + "> " + item.text.toStdString() + tick);
            // The recursion adds two spaces per level, so nesting shows in the expected strings.
            for (const std::string& line : Describe(*item.subMenu, indent + "  "))
                lines.push_back(line);
        }
        else
            lines.push_back(indent + std::to_string(item.itemID) + " " + item.text.toStdString() + tick);
    }
    return lines;
}

/** A panel "P" with two inputs on parameters 1 and 2 and five outputs, one per item, in a nested rack. */
class CableManagerTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the registrations below go into what it
        // prepares.
        BuilderFixture::SetUp();
        Register(1, "In1", 0.0f, kItems);
        Register(2, "In2", 0.0f, kItems);
        Register(3, "Single", 0.0f, {"Only"});
        // Registered without an item list, which makes it the non-discrete parameter for the error
        // case that demands a discrete one.
        Register(4, "Free", 0.0f);
        // Has the same items as In1 and In2 but is missing from the standard panel's parameter
        // list, so it can provoke a mismatch.
        Register(5, "In3", 0.0f, kItems);
    }
    void TearDown() override
    {
        // Some tests put the root on the desktop; it has to leave before the base fixture tears
        // down what it was built with.
        if (mRoot && mRoot->isOnDesktop())
            mRoot->removeFromDesktop();
        BuilderFixture::TearDown();
    }

    // panelAttributes lands inside the cablemanager start tag and extra between the inputs and the
    // rack. Passing an empty first argument therefore drops nb-inputs, which one error case relies
    // on.
    static std::string Panel(const std::string& panelAttributes = R"(nb-inputs="2")", const std::string& extra = "")
    {
        // In panel coordinates the input centres are (20, 20) and (20, 70). The rack starts at x =
        // 200, so output j has its centre at (210, 40 * j - 30), for example (210, 130) for output
        // 4. Drag offsets in the tests are computed from these points, so moving a socket here
        // changes what they hit.
        return R"(<rootnode><components x="0" y="0" w="400" h="300">
          <cablemanager title="P" x="0" y="0" w="400" h="300" nb-outputs="5" none-index="0" )" +
               panelAttributes + R"(>
            <multiple_params param="In1"/><multiple_params param="In2"/>
            <input-submenu title="Inputs" display-order="1_0"/>
            <cableinput title="P In 1" x="10" y="10" w="20" h="20" param="In1" none-index="0" bypass-index="2">
              <submenu title="Oscs" display-order="1_2"/>
              <submenu title="Mods" display-order="3_4"/>
            </cableinput>
            <cableinput title="P In 2" x="10" y="60" w="20" h="20" param="In2"/>)" +
               extra + R"(
            <smartcomponent title="rack" x="200" y="0" w="200" h="300">
              <cableoutput title="P Out 1" x="0" y="0" w="20" h="20" out-target="None"/>
              <cableoutput title="P Out 2" x="0" y="40" w="20" h="20" out-target="Osc1" cable-color="ffff0000"/>
              <cableoutput title="P Out 3" x="0" y="80" w="20" h="20" out-target="Osc2"/>
              <cableoutput title="P Out 4" x="0" y="120" w="20" h="20" out-target="Lfo" hover-color="ff00ff00"/>
              <cableoutput title="P Out 5" x="0" y="160" w="20" h="20" out-target="Env"/>
            </smartcomponent>
          </cablemanager></components></rootnode>)";
    }

    // Returns null when the build fails or "P" is not a cable manager, so callers assert on the
    // result before using it.
    CableManager* BuildPanel()
    {
        if (!Build(Panel()))
            return nullptr;
        return dynamic_cast<CableManager*>(Find("P"));
    }
    // Counts from 1 like the titles, while the panel's GetInput, GetOutput and GetCable count from
    // 0: Input(1) is GetInput(0).
    CableInput* Input(int i) { return dynamic_cast<CableInput*>(Find("P In " + std::to_string(i))); }
    CableOutput* Output(int j) { return dynamic_cast<CableOutput*>(Find("P Out " + std::to_string(j))); }
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        // Changes the first match only. The text must contain from: otherwise find returns npos
        // and std::string::replace throws std::out_of_range.
        text.replace(text.find(from), from.size(), to);
        return text;
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    /** A left drag from socket (press at its centre) by (dx, dy), released there. */
    static void DragAndDrop(juce::Component* socket, float dx, float dy)
    {
        // The press point (10, 10) is the centre of a 20 by 20 socket. The first drag picks the
        // cable up and the second moves its end to the final point, where the release follows.
        socket->mouseDrag(MakeDragEvent(socket, 10, 10, dx / 2, dy / 2));
        socket->mouseDrag(MakeDragEvent(socket, 10, 10, dx, dy));
        socket->mouseUp(MakeDragEvent(socket, 10, 10, dx, dy));
    }
};

TEST_F(CableManagerTest, FindsItsSocketsByNameAndDrawsConnectedInputs)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetInput(0), Input(1));
    EXPECT_EQ(panel->GetInput(1), Input(2));
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(panel->GetOutput(j - 1), Output(j)) << j;
    EXPECT_TRUE(panel->isTimerRunning());
    EXPECT_EQ(panel->GetCable(0)->GetStyle().GetThickness(), 20) << "as thick as an input socket is wide";
    EXPECT_EQ(panel->GetCurrentCable().GetStyle().GetThickness(), 20);
    EXPECT_EQ(Input(1)->mText, "") << "an input shows no text";

    // Values between items go to the nearest one: 0.1 * 4 = 0.4 gives item 0, the none index, so
    // no cable, while 0.2 * 4 = 0.8 gives item 1. The 0.2 case has to stay last because the
    // geometry checks after the loop use the connection it leaves.
    const struct
    {
        float value;
        bool shown;
    } cases[] = {{0.75f, true}, {0.0f, false}, {0.1f, false}, {1.0f, true}, {0.2f, true}};
    for (const auto& c : cases)
    {
        // No explicit update follows the write, so this also checks that the cable reacts to the
        // parameter by itself.
        Set(1, c.value);
        EXPECT_EQ(panel->GetCable(0)->GetStyle().isVisible(), c.shown) << c.value;
    }
    // 0.2 reads as item 1 (Osc1): the cable runs from the input's centre to that output's, in its colour.
    const auto& points = panel->GetCable(0)->GetPoints();
    // Input 1 sits at (10, 10), giving the centre (20, 20). Output 2 sits at (0, 40) in a rack at
    // (200, 0), giving (210, 50), so the offset of the nested parent must be included.
    EXPECT_DOUBLE_EQ(points.front().GetX(), 20.0);
    EXPECT_DOUBLE_EQ(points.front().GetY(), 20.0);
    EXPECT_DOUBLE_EQ(points.back().GetX(), 210.0);
    EXPECT_DOUBLE_EQ(points.back().GetY(), 50.0);
    // The colour is the cable-color of output 2 at half brightness, not a colour of the input.
    EXPECT_EQ(panel->GetCable(0)->GetStyle().GetRampColour(0),
              juce::Colour(0xffff0000u).withMultipliedBrightness(0.5f));
    EXPECT_FALSE(panel->GetCable(1)->GetStyle().isVisible());

    // A hidden socket hides the cable.
    Output(2)->juce::Component::setVisible(false);
    // The qualified call above bypasses a setVisible override in the socket class, so the panel is
    // asked to refresh the connection by hand. Compare the test that hides sockets through the
    // ordinary call.
    panel->UpdateConnection(0);
    EXPECT_FALSE(panel->GetCable(0)->GetStyle().isVisible());
}

TEST_F(CableManagerTest, DescriptionErrors)
{
    // Each case departs from the valid panel in one place. The In3 case hits the first match,
    // which is the panel's own parameter entry: the list becomes In1 and In3, and "P In 2", still
    // bound to In2, is no longer in it. In the last case six entries for five items count as badly
    // formed, although repeats within a shorter list are accepted.
    const struct
    {
        std::string description;
        std::string message;
    } cases[] = {
        {Panel(R"(nb-inputs="3")"), "Cable Manager - The number of cable inputs does not match the number of parameters"},
        {Replace(Panel(), R"(nb-outputs="5")", R"(nb-outputs="6")"), "Cable Manager - Cable output not found: P Out 6"},
        {Replace(Panel(), R"(title="P In 1")", R"(title="P In1")"), "Cable Manager - Cable input not found: P In 1"},
        {Replace(Panel(), R"(title="P In 2")", R"(title="P Out 9")"), "Cable Manager - Cable input not found: P In 2"},
        {Replace(Panel(), "param=\"In2\"/>", "param=\"In3\"/>"),
         "Cable Manager - Param id for cable input: P In 2 not found in the cable manager param list"},
        {Replace(Panel(), R"(title="P Out 5")", R"(title="P Out 7")"), "Cable Manager - Cable output not found: P Out 5"},
        {Replace(Panel(), R"(out-target="Env")", R"(out-target="Noise")"),
         "Cable Manager - Target : Noise, for cable ouput: P Out 5 not found in the cable manager out target list"},
        {Panel(""), "Attribute (nb-inputs) required not defined"},
        {Panel(R"(nb-inputs="2" gravity="heavy")"), "gravity: not a finite number: \"heavy\""},
        {Panel(R"(nb-inputs="2" mass="nan")"), "mass: not a finite number: \"nan\""},
        {Panel(R"(nb-inputs="2" delta_time="inf")"), "delta_time: not a finite number: \"inf\""},
        {Panel(R"(nb-inputs="2" finger_active="yes")"),
         "Invalid argument for attribute finger_active in node cablemanager: required 0 or 1"},
        {Panel(R"(nb-inputs="2")", R"(<cableinput title="Stray" x="0" y="0" w="5" h="5" param="Free"/>)"),
         "should be discrete but isn't"},
        {Panel(R"(nb-inputs="2")", R"(<cableinput title="Stray" x="0" y="0" w="5" h="5" param="In1"><submenu title="T" display-order="0_9"/></cableinput>)"),
         "display-order 0_9 attribute on component Stray out of order for indexParam 9"},
        {Panel(R"(nb-inputs="2")", R"(<cableinput title="Stray" x="0" y="0" w="5" h="5" param="In1"><submenu title="T" display-order="0_1_2_3_4_0"/></cableinput>)"),
         "display-order 0_1_2_3_4_0 attribute on component Stray not well formed (idxVstX_idxVstY_...)"},
    };
    for (const auto& c : cases)
    {
        // Builder and root are both renewed so that a case starts from an empty root and inherits
        // nothing from the preceding one.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        // Created inside the loop, so a message logged by an earlier case cannot satisfy the check
        // of this one.
        LogCapture log;
        EXPECT_FALSE(Build(c.description)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // A failed build has to undo its work: components created before the error was met must
        // not stay attached to the root.
        EXPECT_EQ(mRoot->getNumChildComponents(), 0) << "nothing of the failing panel remains: " << c.message;
    }
}

TEST_F(CableManagerTest, AnOutputWithoutTargetIsRefused)
{
    LogCapture log;
    // The output stands outside a cable manager, so the refusal must come from reading the output
    // itself and not from the panel's search for targets.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="400" h="300">
        <cableoutput title="Lone" x="0" y="0" w="20" h="20"/></components></rootnode>)"));
    EXPECT_TRUE(log.Contains("Attribute (out-target) required not defined"));
}

TEST_F(CableManagerTest, ReadsThePhysicsAttributes)
{
    std::string description = Panel(
        R"(nb-inputs="2" gravity="100" spring_damping="3" air_damping="0.5" spring_strength="7" delta_time="0.02" mass="0.5" finger_active="0" finger_strength="11" finger_size="12" cable_tension="2")");
    ASSERT_TRUE(Build(description));
    auto* panel = dynamic_cast<CableManager*>(Find("P"));
    const auto& s = panel->GetSettings();
    EXPECT_DOUBLE_EQ(s.mGravity, 100.0);
    EXPECT_DOUBLE_EQ(s.mSpringDamping, 3.0);
    EXPECT_FLOAT_EQ(static_cast<float>(s.mAirDamping), 0.5f);
    EXPECT_DOUBLE_EQ(s.mSpringStrength, 7.0);
    // Compared as floats because 0.02 has no exact binary form: a value that passed through float
    // differs from the double literal in its last digits. Whole numbers and 0.5 are exact and can
    // be compared as doubles.
    EXPECT_FLOAT_EQ(static_cast<float>(s.mDeltaTime), 0.02f);
    EXPECT_DOUBLE_EQ(s.mMass, 0.5);
    EXPECT_FALSE(s.mFingerActive);
    EXPECT_DOUBLE_EQ(s.mFingerStrength, 11.0);
    EXPECT_DOUBLE_EQ(s.mFingerSize, 12.0);
    EXPECT_DOUBLE_EQ(s.mCableTension, 2.0);
    // The mass must also reach the points of the cables, beyond being stored in the settings.
    EXPECT_DOUBLE_EQ(panel->GetCable(0)->GetPoints()[3].GetMass(), 0.5);
}

TEST_F(CableManagerTest, DraggingFromAConnectedInputUnplugsItAndReplugsWhereDropped)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    Set(1, 0.75f); // Lfo
    std::vector<int> draggedY;
    panel->mComponentDraggedY.connect([&](int y) { draggedY.push_back(y); });

    CableInput* in1 = Input(1);
    // Input 1 was pressed at its centre, (20, 20) in the panel, so this drag puts the mouse at
    // (25, 20).
    in1->mouseDrag(MakeDragEvent(in1, 10, 10, 5, 0));
    EXPECT_EQ(panel->GetDragState(), CableManager::kFromConnectedInput);
    // The none value is written when the drag starts, before a release decides where the cable
    // goes.
    EXPECT_FLOAT_EQ(Value(1), 0.0f) << "unplugged at once";
    EXPECT_FALSE(panel->GetCable(0)->GetStyle().isVisible());
    EXPECT_TRUE(panel->GetCurrentCable().GetStyle().isVisible());
    // Lfo belongs to output 4, whose centre is at y = 120 + 10 = 130. The loose cable keeps its
    // output end and follows the mouse with the other.
    EXPECT_DOUBLE_EQ(panel->GetCurrentCable().GetPoints().front().GetY(), 130.0) << "hangs from the Lfo output";
    EXPECT_DOUBLE_EQ(panel->GetCurrentCable().GetPoints().back().GetX(), 25.0) << "to the mouse";
    EXPECT_EQ(panel->GetCurrentCable().GetStyle().GetRampColour(0), juce::Colour(0xff00ff00u).withMultipliedBrightness(0.5f))
        << "in the output's hover colour";
    // The loose end needs an input, so inputs are framed as possible drop places and outputs are
    // not.
    EXPECT_TRUE(Input(2)->mBorder);
    EXPECT_FALSE(Output(2)->mBorder);

    // Further drags move the cable's end.
    in1->mouseDrag(MakeDragEvent(in1, 10, 10, 0, 50));
    EXPECT_DOUBLE_EQ(panel->GetCurrentCable().GetPoints().back().GetY(), 70.0);
    // The signal fires once per drag event with the mouse's y in panel coordinates: 20 + 0, then
    // 20 + 50.
    EXPECT_EQ(draggedY, (std::vector<int>{20, 70}));

    // Released over the second input: that input takes the output.
    in1->mouseUp(MakeDragEvent(in1, 10, 10, 0, 50));
    // The release point (20, 70) is the centre of input 2, which receives the Lfo value that input
    // 1 gave up.
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_TRUE(panel->GetCable(1)->GetStyle().isVisible());
    EXPECT_FALSE(panel->GetCurrentCable().GetStyle().isVisible());
    EXPECT_EQ(panel->GetDragState(), CableManager::kIdle);
    EXPECT_FALSE(Input(2)->mBorder);

    // Dragged again and dropped back on itself: reconnected; dropped on empty space: stays unplugged.
    CableInput* in2 = Input(2);
    // With a zero offset the drag still unplugs input 2, and the release over the same socket
    // writes 0.75 back.
    DragAndDrop(in2, 0, 0);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    // (20, 70) + (100, 100) = (120, 170) lies between the inputs and the rack, over no socket, so
    // the none value from the start of the drag remains.
    DragAndDrop(in2, 100, 100);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
}

TEST_F(CableManagerTest, DraggingFromAnOutputConnectsTheInputItIsDroppedOn)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    Set(1, 0.25f); // Osc1
    CableOutput* env = Output(5); // at (200, 160) in the panel
    // From the output's centre (210, 170) the offset leads to (25, 20), inside input 1, which
    // covers 10 to 30 in both directions.
    env->mouseDrag(MakeDragEvent(env, 10, 10, -185, -150));
    EXPECT_EQ(panel->GetDragState(), CableManager::kFromOutput);
    EXPECT_TRUE(Input(1)->mBorder);
    // The cable starts at the dragged output's centre, x = 200 + 10, whatever the mouse does.
    EXPECT_DOUBLE_EQ(panel->GetCurrentCable().GetPoints().front().GetX(), 210.0);
    env->mouseUp(MakeDragEvent(env, 10, 10, -185, -150));
    EXPECT_FLOAT_EQ(Value(1), 1.0f) << "replaces the previous connection";

    // Dropped on another output: nothing changes.
    DragAndDrop(env, 0, -40);
    // (210, 170) + (0, -40) is the centre of output 4; an output cannot take a cable from another
    // output, so both inputs keep their values.
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);

    // From an unconnected input onto an output.
    CableInput* in2 = Input(2);
    DragAndDrop(in2, 190, 20); // (20, 70) + (190, 20) = (210, 90): Osc2
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    EXPECT_TRUE(panel->GetCable(1)->GetStyle().isVisible());
}

TEST_F(CableManagerTest, RightDragsDoNothing)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    Set(1, 0.75f);
    CableInput* in1 = Input(1);
    // The same movement with the left button would have unplugged input 1 and written 0 at once,
    // so the unchanged 0.75 shows that the button is checked before the drag begins.
    in1->mouseDrag(MakeDragEvent(in1, 10, 10, 5, 5, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ(panel->GetDragState(), CableManager::kIdle);
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
}

TEST_F(CableManagerTest, OutputMenuListsInputsAndRemovesItsConnections)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    // Outputs are counted from 0 here, so 3 is Lfo. An entry's ID is 10 plus the input's index,
    // and the order In2, In1 comes from the panel's display-order "1_0".
    EXPECT_EQ(Describe(panel->BuildOutputMenu(3)), (std::vector<std::string>{"# Lfo", "> Inputs", "  11 In2", "  10 In1"}));
    Set(1, 0.75f);
    // 0.7 * 4 = 2.8 goes to item 3, so both inputs are now on Lfo although their raw values
    // differ. The removal entry appears once the output has a connection.
    Set(2, 0.7f);
    EXPECT_EQ(Describe(panel->BuildOutputMenu(3)),
              (std::vector<std::string>{"# Lfo", "> Inputs", "  11 In2", "  10 In1", "---", "2 Remove Connections"}));
    // Removal applies to both inputs connected to this output and writes their none value.
    panel->HandleOutputMenuResult(3, CableManager::kRemoveResult);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    // Output index 2 is Osc2 and 11 - 10 is input index 1, so In2 receives 2 / 4 = 0.5.
    panel->HandleOutputMenuResult(2, 11);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    // JUCE reports 0 when a popup menu is closed without a choice, so real entries must not use 0
    // as their ID.
    panel->HandleOutputMenuResult(2, 0);
    EXPECT_FLOAT_EQ(Value(2), 0.5f) << "a dismissed menu changes nothing";
}

TEST_F(CableManagerTest, InputMenuOffersRemovalAndBypass)
{
    ASSERT_NE(BuildPanel(), nullptr);
    CableInput* in1 = Input(1);
    // At its none index with a bypass index: bypass offered, no removal.
    EXPECT_EQ(Describe(in1->BuildMenu()),
              (std::vector<std::string>{"# In1", "> Oscs", "  11 Osc1", "  12 Osc2", "> Mods", "  13 Lfo", "  14 Env", "---",
                                        "1 Bypass Default Connection"}));
    // The bypass index of this input is 2, hence 2 / 4 = 0.5.
    in1->HandleMenuResult(CableInput::kBypassResult);
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    // Item 2 is now selected: its entry and the sub-menu holding it are ticked, and the removal
    // entry takes the place of the bypass entry.
    EXPECT_EQ(Describe(in1->BuildMenu()),
              (std::vector<std::string>{"# In1", "> Oscs [x]", "  11 Osc1", "  12 Osc2 [x]", "> Mods", "  13 Lfo", "  14 Env",
                                        "---", "2 Remove Connection"}));
    // Entry IDs are 10 plus the item index, so 14 selects item 4, Env, whose value is 1.
    in1->HandleMenuResult(14);
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    in1->HandleMenuResult(CableInput::kRemoveResult);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);

    // Without none index: removal always offered, and choosing it (index -1) changes nothing.
    CableInput* in2 = Input(2);
    EXPECT_EQ(Describe(in2->BuildMenu()), (std::vector<std::string>{"# In2", "---", "2 Remove Connection"}));
    Set(2, 0.5f);
    in2->HandleMenuResult(CableInput::kRemoveResult);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    // A combobox header name replaces the parameter's name.
    in2->mHeaderName = "Input 2";
    EXPECT_EQ(Describe(in2->BuildMenu()).front(), "# Input 2");
}

TEST_F(CableManagerTest, DisplayOrdersAllowRepeatsAndLimitPanelListsToTheInputs)
{
    // The title "Stray" does not follow the panel's "P In n" pattern, so it is an extra socket
    // whose list can be tested without disturbing the two numbered ones.
    ASSERT_TRUE(Build(Panel(R"(nb-inputs="2")",
                            R"(<cableinput title="Stray" x="0" y="0" w="5" h="5" param="In1"><submenu title="T" display-order="0_2_2"/></cableinput>)")));
    auto* stray = dynamic_cast<CableInput*>(Find("Stray"));
    ASSERT_NE(stray, nullptr);
    ASSERT_EQ(stray->GetSubMenus().size(), 1u);
    EXPECT_EQ(stray->GetSubMenus()[0].second, (std::vector<int>{0, 2, 2}));
    auto* panel = dynamic_cast<CableManager*>(Find("P"));
    // A panel's list names inputs, not items. With two inputs the valid indexes are 0 and 1, so 2
    // is refused here although it was accepted for the five items of "Stray".
    const std::string message = Brivant::Testing::ThrownMessage([&] { panel->AddInputSubMenu("X", "2"); });
    EXPECT_EQ(message, "display-order 2 attribute on component P out of order for indexParam 2");
    // An empty message means nothing was thrown. The doubled underscore adds no entry, as the
    // stored list {1, 0} confirms.
    EXPECT_EQ(Brivant::Testing::ThrownMessage([&] { panel->AddInputSubMenu("X", "1__0"); }), "");
    EXPECT_EQ(panel->GetInputSubMenus().back().second, (std::vector<int>{1, 0}));
}

TEST_F(CableManagerTest, HidingASocketOfAShowingPanelDisconnectsIt)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    Set(1, 0.75f);
    Set(2, 0.75f);
    // Not showing yet: nothing happens.
    Output(4)->setVisible(false);
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
    // Made visible again so that the later hiding is a real change of state.
    Output(4)->setVisible(true);

    // isShowing() needs visible parents and a window on the desktop, so the root has to be put
    // there before the hiding can count.
    mRoot->setBounds(0, 0, 400, 300);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_TRUE(panel->isShowing());
    // Output 4 is Lfo and both inputs stand at 0.75, so hiding one output must release two
    // connections.
    Output(4)->setVisible(false);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);

    Output(4)->setVisible(true);
    Set(1, 0.5f);
    // The same rule seen from the input's side: output 3, Osc2, stays visible, and hiding the
    // input alone clears its parameter.
    Input(1)->setVisible(false);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
}

TEST_F(CableManagerTest, TimerStepsOnlyShownCablesAndDimmingSetsTheirAlpha)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    mRoot->setBounds(0, 0, 400, 300);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    Set(1, 0.25f);
    // Point 20 is taken as an inner point, free to move, whereas the ends are held at the sockets.
    // Cable 1 is the control: In2 is at none, so its cable is hidden.
    const double before = panel->GetCable(0)->GetPoints()[20].GetY();
    const double hiddenBefore = panel->GetCable(1)->GetPoints()[20].GetY();
    // Called directly to take one step without depending on the message loop.
    panel->timerCallback();
    // y grows downwards in JUCE, so a larger value means the point has dropped.
    EXPECT_GT(panel->GetCable(0)->GetPoints()[20].GetY(), before) << "the shown cable sags";
    EXPECT_DOUBLE_EQ(panel->GetCable(1)->GetPoints()[20].GetY(), hiddenBefore);

    panel->SetCablesDimmed(true);
    // The tolerance is a little wider than 1 / 255, the step in which a JUCE component keeps its
    // alpha, so 0.5 cannot be expected exactly.
    EXPECT_NEAR(panel->GetCable(0)->GetStyle().getAlpha(), 0.5f, 0.005f);
    panel->SetCablesDimmed(false);
    // Cable 1 is hidden at this point, so its alpha is set regardless of whether it is shown.
    EXPECT_NEAR(panel->GetCable(1)->GetStyle().getAlpha(), 0.8f, 0.005f);
    EXPECT_NEAR(panel->GetCurrentCable().GetStyle().getAlpha(), 1.0f, 0.005f) << "the current cable is left alone";
}

TEST_F(CableManagerTest, AConnectedCableIsPaintedBetweenItsSockets)
{
    CableManager* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    mRoot->setBounds(0, 0, 400, 300);
    Set(2, 0.25f); // In 2 (centre 20, 70) to Osc1 (centre 210, 50)
    // The timer callback is not called before the snapshot, so the cable is expected to be still a
    // straight line between the two centres.
    const juce::Image snapshot = mRoot->createComponentSnapshot({0, 0, 400, 300}, false);
    // Halfway along, x = (20 + 210) / 2 = 115 and y = (70 + 50) / 2 = 60. The second sample lies
    // 90 pixels lower, clear of the cable.
    EXPECT_GT(snapshot.getPixelAt(115, 60).getAlpha(), 0) << "on the straight cable";
    EXPECT_EQ(snapshot.getPixelAt(115, 150).getAlpha(), 0) << "away from it";
    EXPECT_FALSE(panel->GetCurrentCable().GetStyle().isVisible());
}

TEST_F(CableManagerTest, SelectingOnASingleItemParameterWritesZero)
{
    // With one item the rule index / (count - 1) would become 0 / 0, so these parameters test the
    // edge where an item has no step to scale by.
    Register(6, "OneA", 0.0f, {"Only"});
    Register(7, "OneB", 0.0f, {"Only"});
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="300">
      <cablemanager title="S" x="0" y="0" w="400" h="300" nb-inputs="2" nb-outputs="1" none-index="-1">
        <multiple_params param="OneA"/><multiple_params param="OneB"/>
        <cableinput title="S In 1" x="10" y="10" w="20" h="20" param="OneA"/>
        <cableinput title="S In 2" x="10" y="60" w="20" h="20" param="OneB"/>
        <cableoutput title="S Out 1" x="200" y="10" w="20" h="20" out-target="Only"/>
      </cablemanager></components></rootnode>)"));
    auto* panel = dynamic_cast<CableManager*>(Find("S"));
    EXPECT_TRUE(panel->GetCable(0)->GetStyle().isVisible()) << "item 0 is above the none index -1";
    // Output 0 is the sole output, and 11 - 10 = 1 selects the second input, which is bound to
    // OneB, parameter 7.
    panel->HandleOutputMenuResult(0, 11);
    // The value was 0 before as well; the check matters because a NaN or another number written by
    // the selection would fail it.
    EXPECT_FLOAT_EQ(Value(7), 0.0f);
}
} // namespace
