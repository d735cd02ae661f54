/*
 * The tests drive a line of draggable slice handles through the parameter registry and check both
 * pixels and stored values. A handle stands at the previous handle plus its own delay and time, so
 * one change also moves the handles after it. The fixture registers the parameters first and then
 * builds a line over them; the registry holds fractions of a range, which the fixture converts to
 * and from time units. Data blobs and remembered selections are kept per page, while delays and
 * times are shared by the pages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "uiengine_testsupport/SlotCall.h"
#include "editors/TimeSliceLine.h"
#include "editors/TimeSliceSelector.h"

namespace
{
using Brivant::JuceBrivantLib::DraggablePoint;
using Brivant::JuceBrivantLib::TimeSliceLine;
using Brivant::JuceBrivantLib::TimeSliceSelector;
using Brivant::JuceBrivantLib::DeclarativeUI::ParameterDataBlock;
using Brivant::JuceBrivantLib::DeclarativeUI::ParameterDescriptor;
using Brivant::Testing::CallVoidSlot;
using Brivant::Testing::ThrownMessage;

// First ids of the nine parameter families.
constexpr uint32_t kPage = 1000, kSelection = 1001, kActive = 1100, kDelay = 1200, kTime = 1300, kBlob = 2000,
                   kMarkerSlice = 3000, kMarkerFraction = 3100, kPageSelection = 3200;

/** A line of 500 x 100 pixels over 10 time units, on page 1. */
class TimeSliceLines : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override { BuilderFixture::SetUp(); }

    // Registers one parameter with value 0 and a linear mapping from 0 to max. A positive item
    // count makes it discrete, with the texts "0" to items - 1.
    static void Add(uint32_t id, const std::string& name, int items = 0, float max = 1.0f)
    {
        ParameterDescriptor descriptor;
        descriptor.mId = id;
        descriptor.mName = name;
        descriptor.mValue = 0.0f;
        for (int i = 0; i < items; ++i)
            descriptor.mTexts.push_back(std::to_string(i));
        descriptor.mDiscrete = items > 0;
        descriptor.mMapping = Brivant::MappingTools::Mapping("linear", -1, 0.0f, max);
        Descriptors::getInstance()->RegisterParameter(descriptor);
    }

    /** Registers every parameter; delays and times map to 0 ... vmax. */
    void RegisterAll(float vmax = 10.0f)
    {
        Add(kPage, "PAGE", 13);
        Add(kSelection, "SEL", 51);
        for (uint32_t k = 0; k < 51; ++k)
        {
            Add(kActive + k, "ACT" + std::to_string(k), 2);
            Add(kDelay + k, "DEL" + std::to_string(k), 0, vmax);
            Add(kTime + k, "TIM" + std::to_string(k), 0, vmax);
        }
        // 612 is 12 pages times 51 slices, stored page after page.
        for (uint32_t j = 0; j < 612; ++j)
            Add(kBlob + j, "BLOB" + std::to_string(j));
        for (uint32_t j = 0; j < 12; ++j)
        {
            Add(kMarkerSlice + j, "MS" + std::to_string(j));
            Add(kMarkerFraction + j, "MF" + std::to_string(j));
            Add(kPageSelection + j, "PS" + std::to_string(j));
        }
        // Slice, Delay and Time convert with this value, so it has to match the range just
        // registered.
        mVmax = vmax;
        // The half puts the value in the middle of item 1 of 13, away from the borders between
        // items, so it reads as page 1. It is stored without a notification.
        Set(kPage, 1.5f / 13.0f, false);
    }

    std::unique_ptr<TimeSliceLine> Make(float vmax = 10.0f)
    {
        // The parameters have to be registered before the line is built, as the line reads its
        // slices from them on loading.
        RegisterAll(vmax);
        return NewLine();
    }

    /** A loaded line over the parameters registered as they are. */
    std::unique_ptr<TimeSliceLine> NewLine()
    {
        // Only the first id of each family is passed, in the order page, selection, active, delay,
        // time, blob, marker slice, marker fraction, page selection. The XML in the Descriptions
        // test lists them in the same order.
        auto line = std::make_unique<TimeSliceLine>(
            "line", &mGenerator,
            TimeSliceLine::ExpandParameterIds(
                {kPage, kSelection, kActive, kDelay, kTime, kBlob, kMarkerSlice, kMarkerFraction, kPageSelection}),
            10);
        // 500 pixels over a maximum time of 10 make 50 pixels per unit. That scale does not depend
        // on vmax, which only limits a single delay or time.
        line->setSize(500, 100);
        line->UpdateAfterChildrenLoading();
        return line;
    }

    // The value is a fraction from 0 to 1, not a time or an index. With notify false it is stored
    // silently, so a line that already exists is not told.
    static void Set(uint32_t id, float value, bool notify = true)
    {
        Descriptors::getInstance()->SetParameterValue(id, value, notify);
    }
    /** Sets the delay and time of slice k, in time units, and activates it. */
    void Slice(int k, float delay, float time)
    {
        // The flag comes last, so the slice already has its delay and time when it becomes active.
        Set(kDelay + k, delay / mVmax);
        Set(kTime + k, time / mVmax);
        Set(kActive + k, 1.0f);
    }
    float Delay(int k) const { return Value(kDelay + k) * mVmax; }
    float Time(int k) const { return Value(kTime + k) * mVmax; }
    // Gives the centre, because the left edge also shifts when a handle grows or shrinks.
    static int X(TimeSliceLine& line, int k) { return line.GetSlicePoint(k)->GetCentreX(); }
    static void SetBlob(uint32_t id, unsigned char fill, uint32_t size = 448)
    {
        std::vector<unsigned char> bytes(size, fill);
        Descriptors::getInstance()->SetParameterData(id, {bytes.data(), size}, false);
    }
    static int BlobByte(uint32_t id)
    {
        const ParameterDescriptor d = Descriptors::getInstance()->GetParameterDescriptor(id);
        // -1 means that no blob of the full 448 bytes is stored. Otherwise the first byte stands
        // for the whole, as SetBlob fills all bytes alike.
        return d.mDataSize == 448 ? d.mData[0] : -1;
    }
    /** Id of the blob of slice k on page p. */
    static uint32_t Blob(int page, int k) { return kBlob + static_cast<uint32_t>(51 * (page - 1) + k); }

    /** A context resolving parameter names through the registry. */
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext Context()
    {
        Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
        context.mGenerator = &mGenerator;
        // Searches all registered ids for the name, so "DEL0" gives 1200; an unknown name gives
        // kNoParameter. The lambda has no declared return type, so both returns must have the same
        // type.
        context.mParameterResolver = [](const std::string&, const std::string& name, bool&) {
            for (const uint32_t id : Descriptors::getInstance()->GetParameterIds())
                if (Descriptors::getInstance()->GetParameterDescriptor(id).mName == name)
                    return id;
            return Brivant::JuceBrivantLib::DeclarativeUI::kNoParameter;
        };
        return context;
    }

    float mVmax = 10.0f;
};

TEST_F(TimeSliceLines, HandlesAndAnchorsFollowDelaysAndTimes)
{
    auto line = Make();
    Slice(0, 0.0f, 0.0f);
    Slice(1, 1.0f, 2.0f);
    ASSERT_EQ(line->GetSliceCount(), 2);
    // There is one anchor fewer than there are slices: anchor i belongs to slice i + 1.
    ASSERT_EQ(line->GetAnchorCount(), 1);
    // Slice 0 has neither delay nor time and sits at 0. Slice 1 follows at (1 + 2) * 50 = 150,
    // with its anchor where the delay ends, at 50.
    EXPECT_EQ(X(*line, 0), 0);
    EXPECT_EQ(X(*line, 1), 150);
    DraggablePoint* anchor = line->GetDelayAnchor(0);
    EXPECT_EQ(anchor->GetCentreX(), 50);
    EXPECT_TRUE(anchor->isVisible());
    EXPECT_EQ(anchor->getName(), "TimeSliceDragDelayAnchor0");
    EXPECT_EQ(anchor->mShape, DraggablePoint::kShapeSquare);
    EXPECT_EQ(anchor->getWidth(), 54);
    EXPECT_EQ(line->GetSlicePoint(1)->getName(), "TimeSliceDragPoint1");
    EXPECT_EQ(line->GetSlicePoint(1)->getWidth(), 60);
    EXPECT_EQ(line->GetSlicePoint(1)->GetCentreY(), 50);

    // Without a delay the anchor would lie on the previous handle, so it is hidden. Slice 1 moves
    // back by the lost 50 pixels.
    Set(kDelay + 1, 0.0f);
    EXPECT_EQ(anchor->GetCentreX(), 0);
    EXPECT_FALSE(anchor->isVisible());
    EXPECT_EQ(X(*line, 1), 100);

    // Only leading active slices get handles.
    Slice(5, 0.0f, 1.0f);
    EXPECT_EQ(line->GetSliceCount(), 2);
    Slice(2, 0.0f, 1.0f);
    EXPECT_EQ(line->GetSliceCount(), 3);
    Slice(3, 0.0f, 1.0f);
    Slice(4, 0.0f, 1.0f);
    EXPECT_EQ(line->GetSliceCount(), 6);
    // Slice 1 is at 100 by now, and slices 2 to 5 add 50 pixels each.
    EXPECT_EQ(X(*line, 5), 300);

    // Sizes follow the height against the reference height.
    line->setSize(500, 200);
    // Twice the height doubles the handle from 60 to 120.
    EXPECT_EQ(line->GetSlicePoint(2)->getWidth(), 120);
    EXPECT_EQ(line->GetSlicePoint(2)->GetCentreY(), 100);
}

TEST_F(TimeSliceLines, ALineShowsTheSlicesItWasBuiltWithAndTakesClicksAtOnce)
{
    RegisterAll();
    // The slices are stored before the line exists: nobody announces them afterwards.
    Set(kActive + 0, 1.0f, false);
    Set(kActive + 1, 1.0f, false);
    Set(kDelay + 1, 0.1f, false);
    Set(kTime + 1, 0.2f, false);
    auto line = NewLine();
    ASSERT_EQ(line->GetSliceCount(), 2);
    EXPECT_EQ(X(*line, 1), 150);
    line->AddSliceAt(400);
    EXPECT_EQ(line->GetSliceCount(), 3) << "a click appends a slice";
    EXPECT_EQ(Value(kActive + 2), 1.0f);
}

TEST_F(TimeSliceLines, PressesAppendSlicesUpToTheLargestTime)
{
    for (const float vmax : {10.0f, 4.0f})
    {
        auto line = Make(vmax);
        Slice(0, 0.0f, 0.0f);
        Slice(1, 1.0f, 2.0f);
        // Pixel 400 is 8 units and the last slice stands at 3, so the new slice needs a time of 5.
        // With a range of 4 it gets 4 and ends up left of the click.
        line->AddSliceAt(400);
        ASSERT_EQ(line->GetSliceCount(), 3) << vmax;
        EXPECT_FLOAT_EQ(Delay(2), 0.0f);
        EXPECT_FLOAT_EQ(Time(2), std::min(5.0f, vmax));
        EXPECT_EQ(line->GetSelectedSlice(), 2);
        // The selection has 51 items, so slice k is stored as k / 50. The value for page 1 sits at
        // offset 0 of its family.
        EXPECT_FLOAT_EQ(Value(kSelection), 2.0f / 50.0f);
        EXPECT_FLOAT_EQ(Value(kPageSelection), 2.0f / 50.0f) << "the page keeps its selection";
    }
    // Make registers the parameters again with value 0, so the slices activated in the loop are
    // gone and the new line starts empty.
    auto line = Make();
    line->AddSliceAt(100);
    EXPECT_EQ(line->GetSliceCount(), 0) << "no slice, no press";
    Slice(0, 0.0f, 0.0f);
    line->AddSliceAt(0);
    EXPECT_EQ(line->GetSliceCount(), 1) << "at slice 0 nothing is added";
}

TEST_F(TimeSliceLines, InsertedSlicesKeepTheNextSliceInPlace)
{
    struct Case
    {
        float delay, time, newDelay, newTime, nextTime;
    };
    // In all three cases slice 1 starts at 3 units and the click falls at 2. The new delay and
    // time therefore add up to 2 and the next slice keeps 1, however the old delay and time were
    // divided.
    for (const Case& c : {Case{1.0f, 2.0f, 0.0f, 2.0f, 1.0f}, Case{0.0f, 3.0f, 0.0f, 2.0f, 1.0f},
                          Case{2.0f, 1.0f, 1.0f, 1.0f, 1.0f}})
    {
        auto line = Make();
        Slice(0, 0.0f, 0.0f);
        Slice(1, c.delay, c.time);
        ASSERT_EQ(X(*line, 1), 150);
        // The fill value makes it possible to follow the blob of slice 1 when the insertion shifts
        // it to slice 2.
        SetBlob(Blob(1, 1), 7);
        line->AddSliceAt(100);
        ASSERT_EQ(line->GetSliceCount(), 3);
        EXPECT_NEAR(Delay(1), c.newDelay, 1e-5f);
        EXPECT_NEAR(Time(1), c.newTime, 1e-5f);
        EXPECT_NEAR(Delay(2), 0.0f, 1e-5f);
        EXPECT_NEAR(Time(2), c.nextTime, 1e-5f);
        EXPECT_EQ(X(*line, 1), 100);
        EXPECT_EQ(X(*line, 2), 150) << "the following slice keeps its place";
        EXPECT_EQ(line->GetSelectedSlice(), 1);
        EXPECT_EQ(BlobByte(Blob(1, 2)), 7) << "the data moved up";
        EXPECT_EQ(BlobByte(Blob(1, 1)), 7) << "the new slice starts as a copy of its successor";
    }
}

TEST_F(TimeSliceLines, DraggingHandlesChangesTimesAndDelays)
{
    auto line = Make();
    Slice(0, 0.0f, 0.0f);
    Slice(1, 1.0f, 2.0f);
    Slice(2, 0.0f, 2.0f); // at 250
    DraggablePoint* first = line->GetSlicePoint(1);

    // Pixel 30 is 0.6 units, less than the delay of 1. The time drops to 0 and the delay shrinks
    // to the handle's place; slice 2 still adds 2 units, so it lands on 30 + 100.
    line->PointDragged(first, 1, {30, 50}); // left of its anchor
    EXPECT_NEAR(Time(1), 0.0f, 1e-5f);
    EXPECT_NEAR(Delay(1), 0.6f, 1e-5f);
    EXPECT_EQ(X(*line, 1), 30);
    EXPECT_EQ(X(*line, 2), 130) << "later slices follow";

    // The handle cannot pass its successor and stops at 130. The delay stays 0.6, so the time
    // becomes (130 - 30) / 50 = 2.
    line->PointDragged(first, 1, {400, 50}); // beyond slice 2's current place
    EXPECT_EQ(X(*line, 1), 130);
    EXPECT_NEAR(Time(1), 2.0f, 1e-5f);

    line->PointDragged(line->GetSlicePoint(0), 0, {80, 50});
    EXPECT_EQ(X(*line, 0), 0) << "slice 0 cannot move";

    // Dragging the last slice far right stops at the largest time.
    line->PointDragged(line->GetSlicePoint(2), 2, {499, 50});
    // Slice 1 stands at 130, so the time covers 499 - 130 = 369 pixels, or 7.38 units.
    EXPECT_NEAR(Time(2), 10.0f * 369.0f / 500.0f, 1e-4f);
    // The first line has to be gone before Make registers the same ids again with another range.
    line.reset();

    auto small = Make(4.0f);
    Slice(0, 0.0f, 0.0f);
    Slice(1, 1.0f, 2.0f);
    // The anchor is at 50, so pixel 480 asks for 8.6 units. The time stops at 4 and the handle at
    // 50 + 200.
    small->PointDragged(small->GetSlicePoint(1), 1, {480, 50});
    EXPECT_NEAR(Time(1), 4.0f, 1e-5f);
    EXPECT_EQ(X(*small, 1), 250) << "placed at the previous slice plus the delay and the largest time";

    // The anchor moves the delay of the slice after it, limited to the largest time.
    small->PointDragged(small->GetDelayAnchor(0), 0, {100, 50});
    EXPECT_NEAR(Delay(1), 2.0f, 1e-5f);
    EXPECT_EQ(small->GetDelayAnchor(0)->GetCentreX(), 100);
    EXPECT_EQ(X(*small, 1), 300);
    // Pixel 490 asks for 9.8 units; the delay stops at 4, which puts the anchor at 200.
    small->PointDragged(small->GetDelayAnchor(0), 0, {490, 50});
    EXPECT_NEAR(Delay(1), 4.0f, 1e-5f);
    EXPECT_EQ(small->GetDelayAnchor(0)->GetCentreX(), 200);
}

TEST_F(TimeSliceLines, PressingAndHoveringHandles)
{
    auto line = Make();
    Slice(0, 0.0f, 0.0f);
    Slice(1, 1.0f, 2.0f);
    Slice(2, 1.0f, 2.0f);
    const juce::MouseEvent event = Brivant::Testing::MakeMouseEvent(line.get());
    // Handles and anchors arrive through the same callback with their own index, so index 1 means
    // slice 2 for an anchor but slice 1 for a handle.
    line->PointPressed(line->GetDelayAnchor(1), 1, {}, event);
    EXPECT_EQ(line->GetSelectedSlice(), 2) << "an anchor selects the slice after it";
    EXPECT_TRUE(line->GetSlicePoint(2)->mSelected);
    EXPECT_TRUE(line->GetSlicePoint(2)->mHighlighted);
    line->PointPressed(line->GetSlicePoint(1), 1, {}, event);
    EXPECT_EQ(line->GetSelectedSlice(), 1);
    EXPECT_FALSE(line->GetSlicePoint(2)->mSelected);
    EXPECT_FLOAT_EQ(Value(kSelection), 1.0f / 50.0f);

    DraggablePoint* other = line->GetSlicePoint(2);
    const juce::Point<int> centre = other->GetCentre();
    line->PointEntered(other, 2, event);
    // Under the mouse a handle grows by 40 percent, from 60 to 84. The centre has to stay put,
    // because it shows the slice's time.
    EXPECT_EQ(other->getWidth(), 84);
    EXPECT_EQ(other->GetCentre(), centre);
    line->PointExited(other, 2, event);
    EXPECT_EQ(other->getWidth(), 60);
    line->PointEntered(line->GetSlicePoint(1), 1, event);
    EXPECT_EQ(line->GetSlicePoint(1)->getWidth(), 60) << "the selected slice does not grow";
}

TEST_F(TimeSliceLines, DeletingSlices)
{
    auto line = Make();
    Slice(0, 0.0f, 0.0f);
    Slice(1, 1.0f, 1.0f); // 100
    Slice(2, 0.5f, 1.0f); // 175
    Slice(3, 0.0f, 2.0f); // 275
    SetBlob(Blob(1, 3), 3);
    line->SelectSlice(0, true);
    // The call reports true although slice 0 cannot be deleted, so the result says nothing about a
    // deletion; only the slice count does.
    ASSERT_TRUE(CallVoidSlot(*line, "DeleteSlice"));
    EXPECT_EQ(line->GetSliceCount(), 4);

    line->SelectSlice(2, true);
    CallVoidSlot(*line, "DeleteSlice");
    ASSERT_EQ(line->GetSliceCount(), 3);
    EXPECT_EQ(X(*line, 2), 275) << "the next slice keeps its screen position";
    EXPECT_NEAR(Delay(2), 0.5f, 1e-5f) << "and takes over the deleted slice's delay";
    // Slice 3 stood at 275 pixels, or 5.5 units, and slice 1 stands at 2. The slice that moves up
    // has to span 3.5 units, of which 0.5 is the delay it takes over.
    EXPECT_NEAR(Time(2), 3.5f - 0.5f, 1e-5f);
    // The blob moves down with its slice, from index 3 to index 2.
    EXPECT_EQ(BlobByte(Blob(1, 2)), 3);
    // After a deletion the slice before the deleted one is selected.
    EXPECT_EQ(line->GetSelectedSlice(), 1);

    line->SelectSlice(2, true);
    CallVoidSlot(*line, "DeleteSlice");
    // Nothing follows the last slice, so no values have to move and slice 1 stays at 100.
    EXPECT_EQ(line->GetSliceCount(), 2) << "the last slice only loses its flag";
    EXPECT_FLOAT_EQ(Value(kActive + 2), 0.0f);
    EXPECT_EQ(X(*line, 1), 100);
    EXPECT_EQ(line->GetSelectedSlice(), 1);
}

TEST_F(TimeSliceLines, StorePasteAndPages)
{
    auto line = Make();
    Brivant::Testing::SlotProbe probe;
    probe.Listen(*line, "FramChanged", "Void");
    Slice(0, 0.0f, 0.0f);
    Slice(1, 1.0f, 2.0f);
    Slice(2, 0.0f, 1.0f);

    line->SelectSlice(2, true);
    // With an empty clipboard pasting has to leave the slice without a blob, not write an empty
    // one.
    CallVoidSlot(*line, "PasteSlice");
    EXPECT_EQ(BlobByte(Blob(1, 2)), -1) << "nothing stored yet";
    CallVoidSlot(*line, "StoreSlice");
    EXPECT_EQ(line->GetClipboardSize(), 0) << "a slice without a 448-byte blob stores nothing";
    SetBlob(Blob(1, 1), 11);
    line->SelectSlice(1, true);
    CallVoidSlot(*line, "StoreSlice");
    EXPECT_EQ(line->GetClipboardSize(), 448);

    // Page 3 keeps its own selection and its own blobs.
    Set(kPageSelection + 2, 2.0f / 50.0f, false);
    Set(kPage, 3.5f / 13.0f);
    EXPECT_EQ(line->GetPage(), 3);
    // A page change calls the listener once; the return to page 1 below brings the count to 2.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"void"}));
    EXPECT_EQ(line->GetSelectedSlice(), 2);
    CallVoidSlot(*line, "PasteSlice");
    // The clipboard outlives the page change. The paste goes to the blob of page 3, slice 2, at
    // 2000 + 51 * 2 + 2 = 2104, and leaves page 1 untouched.
    EXPECT_EQ(BlobByte(Blob(3, 2)), 11);
    EXPECT_EQ(BlobByte(Blob(1, 2)), -1);
    EXPECT_NEAR(Time(2), 1.0f, 1e-5f) << "pasting keeps the slice's own times";

    Set(kPage, 1.5f / 13.0f);
    // Page 1 gets back the slice that was selected when it was left.
    EXPECT_EQ(line->GetSelectedSlice(), 1);
    EXPECT_EQ(probe.calls.size(), 2u);
    // The reset clears the remembered selection of all twelve pages, not just the current one.
    CallVoidSlot(*line, "ResetSelectedSlice");
    EXPECT_EQ(line->GetSelectedSlice(), 0);
    for (uint32_t j = 0; j < 12; ++j)
        EXPECT_FLOAT_EQ(Value(kPageSelection + j), 0.0f) << j;

    // The marker of the current page only.
    Set(kMarkerSlice + 1, 1.0f / 51.0f + 0.001f);
    Set(kMarkerFraction + 1, 0.5f);
    EXPECT_EQ(line->GetMarkerSlice(), 0);
    Set(kMarkerSlice, 1.0f / 51.0f + 0.001f);
    Set(kMarkerFraction, 0.25f);
    EXPECT_EQ(line->GetMarkerSlice(), 1);
    EXPECT_FLOAT_EQ(line->GetMarkerFraction(), 0.25f);
}

TEST_F(TimeSliceLines, SelectorStopsOnActiveSlices)
{
    RegisterAll();
    for (uint32_t k = 0; k < 4; ++k)
        Set(kActive + k, 1.0f, false);
    // The gap between slices 3 and 30 shows how the selector treats values that point at inactive
    // slices.
    Set(kActive + 30, 1.0f, false);
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context = Context();
    Brivant::Testing::XmlFragment xml(R"(<timesliceselector style="0"><multiple_params param="SEL"/>
        <multiple_params param="ACT0"/></timesliceselector>)");
    std::unique_ptr<TimeSliceSelector> selector(TimeSliceSelector::Create(xml.Root(), "selector", context));
    EXPECT_EQ(selector->GetStyle(), TimeSliceSelector::kDraggableText);
    // Half the range points at about slice 25, which is inactive. The selector goes down to slice
    // 3, although slice 30 would be nearer.
    selector->SetValueFromGui(0.5f);
    EXPECT_FLOAT_EQ(Value(kSelection), 3.0f / 50.0f);
    // Just above 30 / 50, the value again falls to the active slice below, this time 30.
    selector->SetValueFromGui(0.61f);
    EXPECT_FLOAT_EQ(Value(kSelection), 30.0f / 50.0f);
    selector->SetValueFromGui(0.0f);
    EXPECT_FLOAT_EQ(Value(kSelection), 0.0f);
}

TEST_F(TimeSliceLines, Descriptions)
{
    RegisterAll();
    const std::string params = R"(<multiple_params param="PAGE"/><multiple_params param="SEL"/>
        <multiple_params param="ACT0"/><multiple_params param="DEL0"/><multiple_params param="TIM0"/>
        <multiple_params param="BLOB0"/><multiple_params param="MS0"/><multiple_params param="MF0"/>
        <multiple_params param="PS0"/>)";
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context = Context();
    {
        Brivant::Testing::XmlFragment xml("<timesliceline>" + params + "</timesliceline>");
        EXPECT_EQ(ThrownMessage([&] { delete TimeSliceLine::Create(xml.Root(), "line", context); }),
                  "[TimeSliceLine] missing mandatory max_time attribute");
    }
    // Zero, a negative number and a word are all refused, since the line needs a positive time to
    // scale its pixels.
    for (const char* bad : {"0", "-3", "ten"})
    {
        Brivant::Testing::XmlFragment xml(std::string("<timesliceline max_time=\"") + bad + "\">" + params +
                                          "</timesliceline>");
        EXPECT_NE(ThrownMessage([&] { delete TimeSliceLine::Create(xml.Root(), "line", context); }), "") << bad;
    }
    {
        // One parameter does not stand in for the nine families, so Create has to throw even
        // though max_time is valid.
        Brivant::Testing::XmlFragment xml(R"(<timesliceline max_time="10"><multiple_params param="PAGE"/></timesliceline>)");
        EXPECT_NE(ThrownMessage([&] { delete TimeSliceLine::Create(xml.Root(), "line", context); }), "");
    }
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="500" h="100">
        <timesliceline title="line" x="0" y="0" w="500" h="100" max_time=" 20s">)" + params +
                      "</timesliceline></components></rootnode>"));
    auto* line = dynamic_cast<TimeSliceLine*>(Find("line"));
    ASSERT_NE(line, nullptr);
    // The leading space and the trailing unit in " 20s" are accepted, leaving 20.
    EXPECT_EQ(line->GetMaxTime(), 20);
    EXPECT_EQ(line->GetPage(), 1);
    // The mapping comes from the registered delay, whose range is 10, and is independent of the
    // max_time of 20.
    EXPECT_FLOAT_EQ(line->GetMapping().mMax, 10.0f) << "the delay parameter's mapping";
}

TEST_F(TimeSliceLines, PositionPastTheHandlesIsLogged)
{
    auto line = Make();
    Slice(0, 0.0f, 0.0f);
    // The capture starts right before the call under test, and the comparison expects exactly one
    // error.
    Brivant::Testing::LogCapture log;
    // With one slice there is no handle before index 3 to measure from, so the result falls back
    // to 0.
    EXPECT_EQ(line->GetSliceX(3), 0);
    EXPECT_EQ(log.Messages("gui", "error"),
              (std::vector<std::string>{
                  "TimeSliceLine : Non zero point has no predecessor, unable to find x position, index : 3"}));
}
} // namespace
