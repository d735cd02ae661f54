/*
 * Checks connecting named signals to named slots, and the log lines that explain a refusal. Source
 * registers boost signals and Destination registers callables, both under a name and a type code;
 * a SignalConnector joins a pair by name, and the source keeps the set of connection keys.
 * Emitting a signal then appends to a journal the test owns, which shows which slots ran and in
 * what order. The journal must outlive the destinations, since their slots hold a reference to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "logcapture/LogCapture.h"
#include "uiengine/Signals.h"

using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::LogCapture;

namespace
{
/** An object with signals of several codes. */
struct Source : Signals
{
    // Hands out the addresses of its own members, so a Source has to stay where it was built for
    // as long as it is used.
    Source()
    {
        RegisterSignal("Void", kSignalVoid, &voidSignal);
        RegisterSignal("Int", kSignalInt, &intSignal);
        RegisterSignal("Text", kSignalString, &textSignal);
        RegisterSignal("Pair", kSignalDoubleDouble, &pairSignal);
    }
    boost::signals2::signal<void()> voidSignal;
    boost::signals2::signal<void(int)> intSignal;
    boost::signals2::signal<void(const std::string&)> textSignal;
    boost::signals2::signal<void(double, double)> pairSignal;
};

/** An object whose slots record their calls into a shared journal. */
struct Destination : Slots
{
    // The slots capture this and the journal by reference, so the object must not be moved. They
    // read mTag when called, which is why it can be set after the registrations.
    Destination(std::string tag, std::vector<std::string>& journal)
    {
        RegisterSlot("OnVoid", kSignalVoid, std::function<void()>([this, &journal] { journal.push_back(mTag + ":void"); }));
        RegisterSlot("OnInt", kSignalInt,
                     std::function<void(int)>([this, &journal](int v) { journal.push_back(mTag + ":" + std::to_string(v)); }));
        RegisterSlot("OnText", kSignalString,
                     std::function<void(const std::string&)>([this, &journal](const std::string& t) { journal.push_back(mTag + ":" + t); }));
        // Records the sum cut to an int, so 1.0 and 2.0 give an entry ending in 3 and prove that
        // both arguments arrived.
        RegisterSlot("OnPair", kSignalDoubleDouble, std::function<void(double, double)>([this, &journal](double a, double b) {
                         journal.push_back(mTag + ":" + std::to_string(static_cast<int>(a + b)));
                     }));
        // Registered with a matching type code but nothing to call, so it gets past the lookup and
        // the type check and fails at a later step.
        RegisterSlot("Empty", kSignalVoid, std::function<void()>());
        mTag = std::move(tag);
    }
    std::string mTag;
};
} // namespace

struct ConnectorFailureCase
{
    const char* description;
    const char* signal;
    const char* slot;
    std::vector<std::string> expectedLines; // in order
    std::vector<std::string> absentLines;
};

// gtest finds this by argument-dependent lookup and prints the description for a failing row
// instead of its raw bytes.
inline void PrintTo(const ConnectorFailureCase& c, std::ostream* os)
{
    *os << c.description;
}

class SignalConnectorFailures : public ::testing::TestWithParam<ConnectorFailureCase>
{
};

TEST_P(SignalConnectorFailures, RefusesAndLogsWhy)
{
    const ConnectorFailureCase& c = GetParam();
    std::vector<std::string> journal;
    Source source;
    Destination destination("d", journal);
    // Must exist before Connect, because the expected lines are logged during that call.
    LogCapture log({"internal", "description"});

    EXPECT_FALSE(SignalConnector(&source, &destination).Connect(c.signal, c.slot)) << c.description;
    // A refused connection must leave no key behind, or a later valid attempt could be taken for a
    // duplicate.
    EXPECT_TRUE(source.GetConnections().empty());

    const std::vector<std::string> lines = log.Lines();
    // Each expected piece is searched from the line where the previous one was found. A prefix and
    // its message can therefore match the same line, but a piece found just in an earlier line
    // counts as missing.
    size_t searchFrom = 0;
    for (const std::string& expected : c.expectedLines)
    {
        bool found = false;
        for (size_t i = searchFrom; i < lines.size() && !found; ++i)
        {
            if (lines[i].find(expected) != std::string::npos)
            {
                found = true;
                searchFrom = i; // pieces of one line may follow each other
            }
        }
        EXPECT_TRUE(found) << c.description << ": missing or out of order: " << expected;
    }
    for (const std::string& absent : c.absentLines)
        EXPECT_FALSE(log.Contains(absent)) << c.description << ": unexpected " << absent;
}

// The rows follow the stages of Connect. An unknown signal ends it before the slot is looked up,
// so the slot message must be absent; then come an unknown slot, differing type codes, and a slot
// whose codes match but whose callable is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalConnectorFailures,
    ::testing::Values(
        ConnectorFailureCase{"unknown signal, slot not looked up",
                             "Nope",
                             "AlsoNope",
                             {"| internal        | warning | Signals.cpp:", "[ GetSignal ] this signal is not registered: Nope",
                              "| description     | error  | Signals.cpp:", "[ CheckConnection ] This signal or slot does not exist in this component"},
                             {"this slot is not registered"}},
        ConnectorFailureCase{"unknown slot",
                             "Void",
                             "Missing",
                             {"[ GetSlot ] this slot is not registered: Missing",
                              "This signal or slot does not exist in this component"},
                             {}},
        ConnectorFailureCase{"type mismatch",
                             "Void",
                             "OnInt",
                             {"[ CheckConnection ] This signal type is not compatible with this slot type"},
                             {}},
        ConnectorFailureCase{"empty callable",
                             "Void",
                             "Empty",
                             {"| internal        | error  | any_cast<boost::signals2::slot<??? *> failed "},
                             {}}));

TEST(SignalConnector, SamePairTwiceIsRefusedAndEmitsOnce)
{
    std::vector<std::string> journal;
    Source source;
    Destination destination("d", journal);
    LogCapture log({"internal"});

    EXPECT_TRUE(SignalConnector(&source, &destination).Connect("Int", "OnInt"));
    // A fresh connector still sees the first connection, because the keys are kept by the source
    // and not by the connector.
    EXPECT_FALSE(SignalConnector(&source, &destination).Connect("Int", "OnInt"));
    EXPECT_EQ(log.Count("| internal        | error  | connection already exists"), 1);

    // One journal entry proves that the refused attempt did not attach the slot a second time.
    source.intSignal(7);
    EXPECT_EQ(journal, (std::vector<std::string>{"d:7"}));
}

TEST(SignalConnector, DisconnectTwiceThenReconnect)
{
    std::vector<std::string> journal;
    Source source;
    Destination destination("d", journal);
    LogCapture log({"internal"});

    // Disconnecting a pair that was never joined answers false and logs a notice, not an error.
    EXPECT_FALSE(SignalConnector(&source, &destination).Disconnect("Text", "OnText"));
    EXPECT_TRUE(log.Contains("| internal        | notice | Signals.cpp:"));
    EXPECT_TRUE(log.Contains("[ Disconnect ] connection does not exist"));

    ASSERT_TRUE(SignalConnector(&source, &destination).Connect("Text", "OnText"));
    EXPECT_TRUE(SignalConnector(&source, &destination).Disconnect("Text", "OnText"));
    EXPECT_FALSE(SignalConnector(&source, &destination).Disconnect("Text", "OnText"));
    source.textSignal("gone");
    EXPECT_TRUE(journal.empty());

    // Disconnecting has to remove the key as well as the connection; with the key left, this would
    // be refused as a duplicate.
    EXPECT_TRUE(SignalConnector(&source, &destination).Connect("Text", "OnText"));
    source.textSignal("back");
    EXPECT_EQ(journal, (std::vector<std::string>{"d:back"}));
}

TEST(SignalConnector, OneSignalCallsItsSlotsInConnectionOrder)
{
    std::vector<std::string> journal;
    Source source;
    Destination first("a", journal);
    Destination second("b", journal);

    // The destination built second is connected first, so "b" before "a" shows that connection
    // order counts, not construction order or tag.
    ASSERT_TRUE(SignalConnector(&source, &second).Connect("Void", "OnVoid"));
    ASSERT_TRUE(SignalConnector(&source, &first).Connect("Void", "OnVoid"));
    ASSERT_TRUE(SignalConnector(&source, &first).Connect("Pair", "OnPair"));
    source.voidSignal();
    source.pairSignal(1.0, 2.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:void", "a:void", "a:3"}));

    const std::set<ConnectionKey> keys = source.GetConnections();
    ASSERT_EQ(keys.size(), 3u);
    for (const ConnectionKey& key : keys)
        EXPECT_EQ(key.source, &source);
}

TEST(SignalConnector, EmittingAfterTheDestinationIsGoneCallsNothing)
{
    std::vector<std::string> journal;
    Source source;
    auto destination = std::make_unique<Destination>("d", journal);
    ASSERT_TRUE(SignalConnector(&source, destination.get()).Connect("Int", "OnInt"));
    // The slot captured the destination by pointer, so its destruction has to cut the connection;
    // otherwise the emission below would read a destroyed tag.
    destination.reset();
    source.intSignal(1);
    EXPECT_TRUE(journal.empty());
}

TEST(Signals, SecondRegistrationKeepsTheFirstSignal)
{
    std::vector<std::string> journal;
    Source source;
    boost::signals2::signal<void()> other;
    LogCapture log({"internal"});
    // The name is taken, so this logs a message and the first signal stays registered.
    source.RegisterSignal("Void", kSignalVoid, &other);
    EXPECT_EQ(log.Count("[ RegisterSignal ] signal is registered for the second time : Void"), 1);

    Destination destination("d", journal);
    // The replacement does nothing when called, so the later "d:void" entry can come just from the
    // slot registered first.
    destination.RegisterSlot("OnVoid", kSignalVoid, std::function<void()>([] {}));
    EXPECT_EQ(log.Count("[ RegisterSlot ] slot is registered for the second time : OnVoid"), 1);

    ASSERT_TRUE(SignalConnector(&source, &destination).Connect("Void", "OnVoid"));
    // Firing the rejected signal reaches no slot, which shows that Connect used the original one.
    other();
    EXPECT_TRUE(journal.empty());
    source.voidSignal();
    EXPECT_EQ(journal, (std::vector<std::string>{"d:void"}));
}

TEST(Signals, DisconnectConnectionChecksTheKey)
{
    std::vector<std::string> journal;
    Source source;
    Source stranger;
    Destination destination("d", journal);
    ASSERT_TRUE(SignalConnector(&source, &destination).Connect("Int", "OnInt"));
    // Created after the connection was made, so the log holds just what the refused calls write.
    LogCapture log({"internal", "description"});

    // The first key names another source and the second has no destination. Both are refused
    // without a log line, unlike a failed SignalConnector::Disconnect.
    EXPECT_FALSE(source.DisconnectConnection(ConnectionKey{&stranger, "Int", &destination, "OnInt"}));
    EXPECT_FALSE(source.DisconnectConnection(ConnectionKey{&source, "Int", nullptr, "OnInt"}));
    EXPECT_TRUE(log.Lines().empty());

    // A key taken from the set matches in all its parts, so the connection is cut and the set
    // becomes empty.
    EXPECT_TRUE(source.DisconnectConnection(*source.GetConnections().begin()));
    EXPECT_TRUE(source.GetConnections().empty());
}

TEST(Signals, LookupsOfUnknownNamesLeaveTheOutputUntouched)
{
    Source source;
    SignalSlotInfo info;
    // Marker values for the outputs: a failed lookup answers false and must not write to them, so
    // callers can keep their defaults.
    info.name = "kept";
    int type = 42;
    EXPECT_FALSE(source.GetSignal("x", info));
    EXPECT_FALSE(source.GetType("x", type));
    EXPECT_EQ(info.name, "kept");
    EXPECT_EQ(type, 42);
    EXPECT_TRUE(source.GetType("Pair", type));
    EXPECT_EQ(type, kSignalDoubleDouble);
}
