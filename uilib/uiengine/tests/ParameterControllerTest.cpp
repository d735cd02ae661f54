/*
 * Checks parameter controllers against the shared Descriptors registry: values, display texts,
 * notifications and data blocks. A test registers parameters, binds controllers or recording views
 * to their ids, writes through them and reads the result back. Recording views append an entry of
 * tag and id to a journal, so the journal shows who was called and in what order. It is declared
 * before the views because they write to it by reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/ParameterFixture.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::RecordingView;

using ParameterControllers = ParameterFixture;

TEST_F(ParameterControllers, UnregisteredIdAnswersDefaults)
{
    std::vector<std::string> journal;
    RecordingView view(&mGenerator, {77}, journal, "v");
    BasicParameterController withView(77, &view);
    BasicParameterController alone(77, nullptr);
    EXPECT_FLOAT_EQ(alone.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(alone.GetDefaultValue(), 0.5f);
    EXPECT_EQ(alone.GetName(), "");
    EXPECT_FALSE(alone.IsValid());
    EXPECT_EQ(alone.GetNbValues(), 0);
    EXPECT_EQ(alone.GetValueIndex(), 0);
    EXPECT_EQ(alone.GetValueText(), "");
    // The text depends on the view: with one, the default value is formatted and keeps the
    // separating space although no unit is registered; without one, the text is empty.
    EXPECT_EQ(withView.GetValueText(), "0.500000 ");
    EXPECT_EQ(alone.GetAuxiliaryId(), kNoParameter);
    // A write to an unregistered id is dropped: the value stays at 0.5 and, despite the notify
    // flag, the view bound to the same id is not called.
    alone.SetValue(0.9f, true);
    EXPECT_FLOAT_EQ(alone.GetValue(), 0.5f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ParameterControllers, DiscreteIndexAndText)
{
    struct Case
    {
        float value;
        int index;
        const char* text;
    };
    // The indexes match the value times three, truncated toward zero and capped at 2: 0.33 gives
    // 0.99 and so 0, 0.5 gives 1.5 and so 1, 1.0 gives 3 and is capped. -0.2 gives -0.6 and still
    // 0, but -0.5 gives -1, which has no text, so the raw value and unit are shown.
    const Case cases[] = {{0.0f, 0, "lo"},  {0.33f, 0, "lo"}, {0.5f, 1, "mid"},        {0.99f, 2, "hi"},
                          {1.0f, 2, "hi"},  {5.0f, 2, "hi"},  {-0.2f, 0, "lo"},        {-0.5f, -1, "-0.500000 dB"}};
    Register(3, "gain", 0.5f, {"lo", "mid", "hi"});
    // Registers a changed copy of the descriptor under the same id. The dB in the last row shows
    // that the second registration takes effect.
    Descriptors::getInstance()->RegisterParameter([] {
        ParameterDescriptor d = Descriptors::getInstance()->GetParameterDescriptor(3);
        d.mUnit = "dB";
        return d;
    }());
    std::vector<std::string> journal;
    RecordingView view(&mGenerator, {3}, journal, "v");
    BasicParameterController controller(3, &view);
    for (const Case& c : cases)
    {
        controller.SetValue(c.value, false);
        EXPECT_EQ(controller.GetValueIndex(), c.index) << c.value;
        EXPECT_EQ(controller.GetValueText(), c.text) << c.value;
    }
    // With no discrete values the index is 0, whatever the value.
    EXPECT_EQ(DiscreteIndex(0.7f, 0), 0);
}

TEST_F(ParameterControllers, NotificationCallsEveryBoundViewOnceInPointerOrder)
{
    Register(1, "cutoff");
    std::vector<std::string> journal;
    auto first = std::make_unique<RecordingView>(&mGenerator, std::vector<uint32_t>{1}, journal, "a");
    auto second = std::make_unique<RecordingView>(&mGenerator, std::vector<uint32_t>{1}, journal, "b");
    Descriptors::getInstance()->AddListener(1, first.get()); // already bound: no second entry
    // The heap decides which view has the lower address, so the expected order is computed.
    // std::less gives a total order even for unrelated pointers, which the plain operator does not
    // promise.
    const bool firstIsLower = std::less<IViewControlled*>()(first.get(), second.get());

    first->SetParamValue(1, 0.5f, true); // unchanged value still notifies
    const std::vector<std::string> expected =
        firstIsLower ? std::vector<std::string>{"a:1", "b:1"} : std::vector<std::string>{"b:1", "a:1"};
    EXPECT_EQ(journal, expected);

    journal.clear();
    // Without the notify flag the value is stored but no view is called.
    first->SetParamValue(1, 0.7f, false);
    EXPECT_TRUE(journal.empty());
    EXPECT_FLOAT_EQ(Value(1), 0.7f);

    second.reset(); // its controller unbinds it
    first->SetParamValue(1, 0.2f, true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1"}));
}

TEST_F(ParameterControllers, DataBlocks)
{
    Register(9, "name");
    BasicParameterController controller(9, nullptr);
    // The NUL in the middle separates the two readings: the block keeps its 5 bytes, while the
    // string ends at the NUL and gives "ab".
    const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
    controller.SetData(ParameterDataBlock{bytes, 5}, false);
    EXPECT_TRUE(controller.IsDataParameter());
    EXPECT_EQ(controller.GetData().size, 5u);
    EXPECT_EQ(controller.GetDataAsString(), "ab");

    // A null pointer with a size asks for that many zero bytes; the source must not be read.
    controller.SetData(ParameterDataBlock{nullptr, 4}, false);
    ASSERT_EQ(controller.GetData().size, 4u);
    const auto* zeros = static_cast<const unsigned char*>(controller.GetData().data);
    EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3], 0);

    // A size of zero stores an empty block: the data pointer becomes null, yet the parameter still
    // counts as a data parameter.
    controller.SetData(ParameterDataBlock{bytes, 0}, false);
    EXPECT_TRUE(controller.IsDataParameter());
    EXPECT_EQ(controller.GetData().data, nullptr);
    EXPECT_EQ(controller.GetDataAsString(), "");

    // Without a terminator the string has to stop at the block size rather than search on for a
    // NUL.
    const char unterminated[] = {'x', 'y'};
    controller.SetData(ParameterDataBlock{unterminated, 2}, false);
    EXPECT_EQ(controller.GetDataAsString(), "xy");
}

TEST_F(ParameterControllers, ADataBlockCanBeStoredFromItsOwnStorage)
{
    Register(9, "name");
    BasicParameterController controller(9, nullptr);
    const char bytes[] = {'a', 'b', 'c', 'd'};
    controller.SetData(ParameterDataBlock{bytes, 4}, false);
    // The source block may point into the storage being replaced, so SetData must not release or
    // overwrite those bytes before it has copied them.
    controller.SetData(controller.GetData(), false);
    ASSERT_EQ(controller.GetData().size, 4u);
    EXPECT_EQ(std::string(static_cast<const char*>(controller.GetData().data), 4), "abcd");
}

TEST_F(ParameterControllers, RegistryListsIdsAscending)
{
    Register(20, "b");
    Register(5, "a");
    EXPECT_EQ(Descriptors::getInstance()->GetParameterIds(), (std::vector<uint32_t>{5, 20}));
    // Asking for an unregistered id answers a default descriptor with an empty name and a maximum
    // of 1, not an error.
    EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(6).mName, "");
    EXPECT_EQ(Descriptors::getInstance()->GetParameterDescriptor(6).mMapping.mMax, 1.0f);
}
