/*
 * Tests the preset manager by saving live parameter values to files, loading them back and
 * checking what it refuses, logs and announces. The manager reads and writes parameters through
 * its mPresetParamWrapper, so the tests change the registry, run an operation and then look at the
 * registry, the stored file and mState. Notifications are posted as codes: on the message thread
 * the listeners run before the post returns, while from another thread they wait until the message
 * loop is pumped. Catalogue lookups need a catalogue to be attached first. Listeners write to
 * journal vectors, which show which calls arrived and how often.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "guitest/GuiTestEnvironment.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "presets/BasicPresetParamWrapper.h"
#include "presetfiles/PresetFiles.h"
#include "PresetStoreFixture.h"
#include "basictools/CException.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::BasicControllerGenerator;
using Brivant::Testing::PresetStoreFixture;
using Brivant::Testing::PumpMessageLoopUntil;
using Brivant::Testing::RecordingPresetListener;
using Brivant::Testing::RecordingView;
namespace fs = boost::filesystem;

namespace
{
// A manager without a parameter link, that records its slot hooks.
class UnlinkedManager : public IPresetManager
{
public:
    bool CanSavePreset() override { return true; }
    // Keeps both halves of an operation visible: a "start" without its "end" in the list means
    // that the operation was left by an exception in between.
    void OnSlotOperation(bool starting, unsigned int slot) override
    {
        mHooks.push_back((starting ? "start " : "end ") + std::to_string(slot));
    }
    std::vector<std::string> mHooks;
};

// Differs from the basic manager in this one answer, so when both save the same preset under one
// root, a different result can only come from the mode.
class SoundDesignerManager : public BasicPresetManager
{
public:
    bool IsSoundDesignerMode() override { return true; }
};

class PresetManager : public PresetStoreFixture
{
protected:
    // Must stay declared before the listener, which is built on it: members are created in this
    // order and destroyed in reverse, so the journal outlives its user.
    std::vector<std::string> mJournal;
    RecordingPresetListener mListener{mJournal};
};
} // namespace

TEST(BasicPresetManagerAccessor, BuildsOneManagerLinkedToItsWrapper)
{
    BasicPresetManager* manager = BasicPresetManager::getInstance();
    EXPECT_EQ(BasicPresetManager::getInstance(), manager);
    // The link runs both ways: the manager owns the wrapper, and the wrapper has to point back to
    // this same manager.
    auto* wrapper = dynamic_cast<BasicPresetParamWrapper*>(manager->mPresetParamWrapper.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetPresetManager(), manager);
    EXPECT_TRUE(manager->CanSavePreset());
    EXPECT_EQ(manager->GetPresetsRoot(), "./");
    EXPECT_EQ(manager->mCurrentSlot, 0u);
    EXPECT_FALSE(manager->mState.modified);
    // Gives up the shared instance so that its state is not carried into tests that run later in
    // the same process.
    BasicPresetManager::ReleaseInstance();
}

TEST(BasicPresetManagerAccessor, DefaultAnswers)
{
    BasicPresetManager manager;
    // An arbitrary start value: a preference that is not found must return false and leave the
    // output as it was.
    float value = 7.0f;
    EXPECT_FALSE(manager.GetPreference("Pref_presetbrowserresultlist_column2_type", value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_FALSE(manager.IsSoundDesignerMode());
    EXPECT_FALSE(manager.IsLinkedUpdateSuspended());
    EXPECT_TRUE(manager.PreloadPreset(PresetData(), 0));
    EXPECT_EQ(manager.GetInstrumentVersionString(7), "3");
    EXPECT_EQ(GetCurrentInstrumentIndex(), 0u);
    manager.SetCurrentSlot(2);
    EXPECT_EQ(manager.mCurrentSlot, 2u);
}

TEST_F(PresetManager, SaveStoresTheLiveValuesAndLoadBringsThemBack)
{
    Register(1, "Cutoff", 0.25f);
    Register(2, "Resonance", 0.75f);
    // The length is given because the text contains a zero character: 3 letters, the zero and 3
    // more letters make 7. Without it the string would end after "Saw", and the test could not
    // show that data is stored by size.
    RegisterData(3, "Wave", std::string("Saw\0Tri", 7));

    PresetData given = MakePreset("Deep", "Bass");
    given.id.factory = true;
    // Both entries are decoys. Saving takes its values from the registry, so the file must hold
    // Cutoff at 0.25 instead of 0.9 and must not contain Stale at all. The children, in contrast,
    // are taken from the preset as given.
    given.values = {{"Cutoff", 0.9f}, {"Stale", 0.1f}};
    given.children = {MakePreset("Child", "Bass").id};
    ASSERT_TRUE(mManager.SavePreset(given, 0));

    PresetData stored;
    // Reads the file without going through the manager, so the checks see what was written and not
    // what the manager remembers.
    ASSERT_TRUE(LoadPresetFile(StoredPath(given.id), stored, false));
    EXPECT_EQ(stored.values, (std::map<std::string, float>{{"Cutoff", 0.25f}, {"Resonance", 0.75f}}));
    EXPECT_EQ(stored.stringValues.at("Wave"), std::string("Saw\0Tri", 7));
    EXPECT_FALSE(stored.id.factory);
    EXPECT_EQ(stored.children, given.children);
    EXPECT_EQ(stored.id.name, "Deep");

    // The saved preset is current, unmodified, with one group per child.
    EXPECT_EQ(mManager.mState.preset.values, stored.values);
    EXPECT_EQ(mManager.mState.preset.groups.size(), 1u);
    EXPECT_FALSE(mManager.mState.modified);
    EXPECT_EQ(mManager.GetModifiedIndicator(), "");

    // Loading writes the registry directly: bound views are not told.
    std::vector<std::string> views;
    BasicControllerGenerator generator;
    RecordingView view(&generator, {1, 2, 3}, views, "view");
    // The live values are moved away from the stored ones, otherwise the checks after the load
    // would pass even if it did nothing.
    SetValue(1, 0.0f);
    SetValue(2, 0.0f);
    SetData(3, "Sine");
    // Set by hand so that the load has a modified mark to reset.
    mManager.mState.modified = true;
    ASSERT_TRUE(mManager.LoadPreset(stored, 0));
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
    EXPECT_EQ(Data(3), std::string("Saw\0Tri", 7));
    EXPECT_TRUE(views.empty());
    EXPECT_EQ(mManager.GetModifiedIndicator(), "");
}

TEST_F(PresetManager, FactoryMarkIsKeptOnlyInSoundDesignerMode)
{
    SoundDesignerManager designer;
    // Both managers write below the same root, so StoredPath gives the right file for either of
    // them.
    designer.SetPresetsRoot(mRoot.string());
    PresetData preset = MakePreset("Lead", "Keys");
    preset.id.factory = true;

    // The basic manager has to save first. Its preset must land at the path without the factory
    // mark, and the absence of the factory file can only be checked before the designer creates
    // it.
    ASSERT_TRUE(mManager.SavePresetToStore(preset, 0));
    EXPECT_TRUE(fs::is_regular_file(StoredPath(preset.id, false)));
    EXPECT_FALSE(fs::exists(StoredPath(preset.id, true)));

    ASSERT_TRUE(designer.SavePresetToStore(preset, 0));
    EXPECT_TRUE(fs::is_regular_file(StoredPath(preset.id, true)));
}

TEST_F(PresetManager, SaveOfAPresetWithoutNameFailsAndKeepsTheCurrentPreset)
{
    mManager.mState.preset = MakePreset("Current", "Bass");
    EXPECT_FALSE(mManager.SavePreset(MakePreset("", "Bass"), 0));
    EXPECT_TRUE(mLog.HasPrefix("could not save to file p :  sd : "));
    // The current preset is replaced only by a save that succeeds, so a failed one does not lose
    // what the user was working on.
    EXPECT_EQ(mManager.mState.preset.id.name, "Current");
}

TEST_F(PresetManager, LoadRefusesAPresetWithoutNameOrBank)
{
    Register(1, "Cutoff", 0.25f);
    const PresetData current = MakePreset("Current", "Bass");
    mManager.mState.preset = current;
    mManager.mState.modified = true;
    // A missing name or a missing bank is enough for a refusal, although the message mentions
    // both. The first pair is spelled out because the element type of the list is deduced from it;
    // the other braces are then converted to that type.
    for (const auto& [name, bank] : {std::pair<std::string, std::string>{"", "Bass"}, {"Lead", ""}, {"", ""}})
    {
        // The log is emptied in each round, so the message found below belongs to this pair and
        // not to an earlier one.
        mLog.Clear();
        PresetData preset = MakePreset(name, bank);
        preset.values = {{"Cutoff", 0.9f}};
        EXPECT_FALSE(mManager.LoadPreset(preset, 0));
        EXPECT_TRUE(mLog.Has("can not load a preset that has no bank nor preset name : " +
                             PresetDataIdToString(preset.id)));
        // The check comes before any change: the current preset, the modified mark and the live
        // Cutoff of 0.25 must all survive, even though the refused preset carries 0.9.
        EXPECT_EQ(mManager.mState.preset, current);
        EXPECT_TRUE(mManager.mState.modified);
        EXPECT_FLOAT_EQ(Value(1), 0.25f);
    }
}

TEST_F(PresetManager, LoadIsTimedWithItsChildren)
{
    PresetData preset = MakePreset("Duo", "Multis", 1);
    preset.id.mode = Multi;
    preset.children = {MakePreset("Left", "Bass").id, MakePreset("Right", "Keys").id};
    ASSERT_TRUE(mManager.LoadPreset(preset, 0));
    // The logged name has one line for the preset and one for each child. Only the beginning is
    // compared, since the measured time that follows differs from run to run.
    const std::string name = "IPresetManager: Load Preset " + PresetDataIdToString(preset.id) + "\n Single - " +
                             PresetDataIdToString(preset.children[0]) + "\n Single - " +
                             PresetDataIdToString(preset.children[1]) + " : ";
    EXPECT_TRUE(mLog.HasPrefix(name));
    EXPECT_EQ(mManager.mState.preset.groups.size(), 2u);
}

TEST_F(PresetManager, SingleOfTheHostIsAppliedAsSlotZero)
{
    // The wrapper is asked for the parameters of slot 0 whatever slot the Single was loaded on.
    class SlotRecordingWrapper : public BasicPresetParamWrapper
    {
    public:
        using BasicPresetParamWrapper::BasicPresetParamWrapper;
        std::vector<std::uint32_t> GetParameterIds(unsigned int slot) override
        {
            mSlots.push_back(slot);
            return BasicPresetParamWrapper::GetParameterIds(slot);
        }
        std::vector<unsigned int> mSlots;
    };
    // The reference is taken before the pointer is moved. Ownership passes to the manager, but the
    // object stays where it is, so the recorder remains valid as long as the manager keeps this
    // wrapper.
    auto wrapper = std::make_unique<SlotRecordingWrapper>(&mManager);
    SlotRecordingWrapper& recorder = *wrapper;
    mManager.mPresetParamWrapper = std::move(wrapper);

    PresetData single = MakePreset("One", "Bass", 1);
    recorder.ApplyPreset(single, 2);
    single.id.mode = Multi;
    recorder.ApplyPreset(single, 2);
    single.id.instrument = 4;
    single.id.mode = Single;
    recorder.ApplyPreset(single, 2);
    // The three calls above all name slot 2. The Single as first made is applied with the
    // parameters of slot 0; once it is a Multi, or a Single with instrument 4, the given slot is
    // used, hence 0, 2, 2.
    EXPECT_EQ(recorder.mSlots, (std::vector<unsigned int>{0, 2, 2}));
}

TEST_F(PresetManager, OperationsNeedingTheParameterLinkThrowWithoutIt)
{
    UnlinkedManager manager;
    manager.mState.preset = MakePreset("Voices", "Bass", 13);
    // Each case lists the hooks expected before the exception. With "start 0" the operation has
    // already announced slot 0 when it finds that the wrapper is missing; an empty list means it
    // fails before announcing anything.
    const struct
    {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> hooks;
    } cases[] = {
        {"LoadPreset", [&] { manager.LoadPreset(MakePreset("A", "B"), 0); }, {}},
        {"SavePreset", [&] { manager.SavePreset(MakePreset("A", "B"), 0); }, {}},
        {"ApplyPresetToSlot", [&] { manager.ApplyPresetToSlot(MakePreset("A", "B").id, 1); }, {"start 0"}},
        {"AssignVoiceToGroup", [&] { manager.AssignVoiceToGroup(0, 1); }, {"start 0"}},
        {"CreateGroupPreset", [&] { manager.CreateGroupPreset(MakePreset("A", "B").id, 1); }, {}},
        {"ConvertSingleToMulti", [&] { manager.ConvertSingleToMulti(); }, {"start 0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one manager, so hooks left by the previous case would otherwise be
        // counted again.
        manager.mHooks.clear();
        try
        {
            c.call();
            ADD_FAILURE() << "no exception";
        }
        catch (const Brivant::CException& error)
        {
            const std::string text = error.what();
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(text.rfind("You need to define a mPresetParamWrapper to use this function (", 0), 0u) << text;
            // The message includes a source position, and it is the same for every case because
            // the operations share one check. Moving that check within its source file changes
            // this expected text.
            EXPECT_NE(text.find("IPresetManager.cpp::Line 272)"), std::string::npos) << text;
        }
        EXPECT_EQ(manager.mHooks, c.hooks);
    }

    // Export has nothing live to take and writes the list as given.
    const std::string bundle = (mTemp.Path() / "unlinked.zip").string();
    EXPECT_TRUE(manager.ExportPresets(bundle, {MakePreset("A", "B")}));
    EXPECT_TRUE(fs::is_regular_file(bundle));
}

TEST_F(PresetManager, NotificationOnTheMessageThreadArrivesBeforeThePostReturns)
{
    // Immediate delivery depends on being on the message thread, so the test stops here if that
    // does not hold.
    ASSERT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
    std::vector<std::string> second;
    RecordingPresetListener other(second, "2:");
    // The set holds plain pointers and does not own the listeners. Each of the two writes to its
    // own journal, which shows that one notification reaches both.
    mManager.mListeners.insert(&mListener);
    mManager.mListeners.insert(&other);

    mManager.NotifyPresetChanged(MakePreset("Lead", "Keys").id, true);
    EXPECT_EQ(mJournal, std::vector<std::string>{"preset Lead child"});
    EXPECT_EQ(second, std::vector<std::string>{"2:preset Lead child"});

    // A bare code carries no preset, so code 0 reports again the one remembered from the
    // notification above, "Lead" as a child. Codes 1 and 2 call the other two hooks, and codes
    // without a meaning, such as 3 and -1, are ignored without a call.
    const struct
    {
        std::int32_t code;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"preset Lead child"}}, {1, {"current"}}, {2, {"manager"}}, {3, {}}, {-1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        mJournal.clear();
        mManager.PostManagerMessage(c.code);
        EXPECT_EQ(mJournal, c.expected);
    }
}

TEST_F(PresetManager, NotificationFromAnotherThreadArrivesLaterOnTheMessageThread)
{
    bool onMessageThread = false;
    class ThreadCheckingListener : public RecordingPresetListener
    {
    public:
        ThreadCheckingListener(std::vector<std::string>& journal, bool& onMessageThread)
            : RecordingPresetListener(journal), mOnMessageThread(onMessageThread)
        {
        }
        void OnPresetManagerChanged() override
        {
            // The thread is checked inside the callback, since afterwards the journal alone cannot
            // tell where the call was made.
            mOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            RecordingPresetListener::OnPresetManagerChanged();
        }

    private:
        bool& mOnMessageThread;
    };
    ThreadCheckingListener listener(mJournal, onMessageThread);
    mManager.mListeners.insert(&listener);

    std::thread poster([this] { mManager.PostManagerMessage(IPresetManager::kNotifyPresetManagerChanged); });
    // After the join the post is complete, yet this thread has not pumped its loop, so the message
    // must still be waiting and the journal empty.
    poster.join();
    EXPECT_TRUE(mJournal.empty());

    // Waiting for the entry with a limit makes a lost message fail the test instead of blocking
    // it.
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return !mJournal.empty(); }, 2000));
    EXPECT_EQ(mJournal, std::vector<std::string>{"manager"});
    EXPECT_TRUE(onMessageThread);
}

TEST_F(PresetManager, MessagesQueuedForADestroyedManagerAreDropped)
{
    auto manager = std::make_unique<BasicPresetManager>();
    manager->mListeners.insert(&mListener);
    // This first post is delivered at once and proves that the listener works, so a missing second
    // entry later means the message was dropped.
    manager->PostManagerMessage(IPresetManager::kNotifyCurrentPresetChanged);
    ASSERT_EQ(mJournal, std::vector<std::string>{"current"});

    std::thread poster([&] { manager->PostManagerMessage(IPresetManager::kNotifyCurrentPresetChanged); });
    poster.join();
    // The manager goes away between the post and its delivery. Pumping afterwards must neither
    // call the listener nor reach the destroyed object.
    manager.reset();
    Brivant::Testing::PumpMessageLoop(100);
    EXPECT_EQ(mJournal, std::vector<std::string>{"current"});
}

TEST_F(PresetManager, PresetChangedWithoutListenersPostsNothing)
{
    mManager.mListeners.insert(&mListener);
    mManager.NotifyPresetChanged(MakePreset("First", "Bass").id, true);
    mManager.mListeners.clear();
    // With no listeners the call must also leave the remembered preset alone. If it were stored,
    // the replay below would report "Second" instead of "First".
    mManager.NotifyPresetChanged(MakePreset("Second", "Bass").id, false);

    // The pending preset is still the first one.
    mManager.mListeners.insert(&mListener);
    mJournal.clear();
    mManager.PostManagerMessage(IPresetManager::kNotifyPresetChanged);
    EXPECT_EQ(mJournal, std::vector<std::string>{"preset First child"});
}

TEST_F(PresetManager, ListenersMayLeaveWhileTheyAreCalled)
{
    // Removes itself and a second listener from inside the callback, while the manager is still
    // going through its listeners. The other one is held as a reference to a pointer, because it
    // can only be chosen after both objects exist.
    class LeavingListener : public RecordingPresetListener
    {
    public:
        LeavingListener(std::vector<std::string>& journal, IPresetManager& manager, IListener*& other)
            : RecordingPresetListener(journal, "leaving:"), mManager(manager), mOther(other)
        {
        }
        void OnCurrentPresetChanged() override
        {
            RecordingPresetListener::OnCurrentPresetChanged();
            mManager.mListeners.erase(this);
            mManager.mListeners.erase(mOther);
        }

    private:
        IPresetManager& mManager;
        IListener*& mOther;
    };
    std::vector<std::string> journal;
    IPresetManager::IListener* otherPointer = nullptr;
    auto first = std::make_unique<LeavingListener>(journal, mManager, otherPointer);
    auto second = std::make_unique<LeavingListener>(journal, mManager, otherPointer);
    // Whichever of the two the set orders first removes the other.
    otherPointer = first.get() < second.get() ? static_cast<IPresetManager::IListener*>(second.get()) : first.get();
    mManager.mListeners.insert(first.get());
    mManager.mListeners.insert(second.get());

    mManager.PostManagerMessage(IPresetManager::kNotifyCurrentPresetChanged);
    // A single entry proves that a listener removed during the round is not called any more, even
    // though it was registered when the round began.
    EXPECT_EQ(journal, std::vector<std::string>{"leaving:current"});
    EXPECT_TRUE(mManager.mListeners.empty());
}

TEST_F(PresetManager, CatalogueLookupsWithoutAndWithACatalogue)
{
    const PresetData preset = MakePreset("Deep", "Bass");
    PresetData read = MakePreset("Untouched", "Bass");
    // Without a catalogue these lookups answer false and leave the output untouched, whereas
    // asking for the controller itself throws.
    EXPECT_FALSE(mManager.ReadPreset(preset.id, read));
    EXPECT_FALSE(mManager.PresetExists(preset.id));
    EXPECT_EQ(read.id.name, "Untouched");
    try
    {
        mManager.GetPresetBrowserController();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }

    PresetBrowserController& catalogue = AttachCatalogue();
    EXPECT_EQ(catalogue.GetDatabasePath(), (mRoot / "presets-1.db").string());
    Register(1, "Cutoff", 0.3f);
    // The catalogue is attached before the save, so the save also enters the preset there, and the
    // lookups below find it without a separate scan.
    ASSERT_TRUE(mManager.SavePreset(preset, 0));
    EXPECT_EQ(catalogue.findPresetFile(preset.id), StoredPath(preset.id));
    EXPECT_TRUE(mManager.PresetExists(preset.id));
    ASSERT_TRUE(mManager.ReadPreset(preset.id, read));
    EXPECT_EQ(read.id.name, "Deep");
    EXPECT_FLOAT_EQ(read.values.at("Cutoff"), 0.3f);

    // A known file that cannot be read leaves the output alone.
    fs::remove(StoredPath(preset.id));
    read = MakePreset("Untouched", "Bass");
    EXPECT_FALSE(mManager.ReadPreset(preset.id, read));
    EXPECT_EQ(read.id.name, "Untouched");
    EXPECT_FALSE(mManager.PresetExists(MakePreset("Other", "Bass").id));
}

TEST_F(PresetManager, ParameterLinkOfTheRegistry)
{
    RegisterData(1, "Wave", "Saw");
    RegisterData(2, "Empty", "");
    // The last argument is the group returned below, 5. Data parameters registered without one
    // report 0, and the unregistered id 9 reports -1.
    Register(3, "Cutoff", 0.4f, 5);
    BasicPresetParamWrapper& wrapper = static_cast<BasicPresetParamWrapper&>(*mManager.mPresetParamWrapper);

    PresetData captured;
    for (std::uint32_t id : {1u, 2u, 3u, 9u})
        wrapper.StoreParameter(captured, id);
    EXPECT_EQ(captured.stringValues, (std::map<std::string, std::string>{{"Wave", "Saw"}, {"Empty", ""}}));
    // An unregistered id stores the default descriptor: no name, 0.5.
    EXPECT_EQ(captured.values, (std::map<std::string, float>{{"Cutoff", 0.4f}, {"", 0.5f}}));

    EXPECT_EQ(wrapper.GetParameterName(3), "Cutoff");
    EXPECT_EQ(wrapper.GetParameterName(9), "");
    EXPECT_EQ(wrapper.GetParameterGroup(3), 5);
    EXPECT_EQ(wrapper.GetParameterGroup(1), 0);
    EXPECT_EQ(wrapper.GetParameterGroup(9), -1);
    EXPECT_EQ(wrapper.GetParameterIds(2), (std::vector<std::uint32_t>{1, 2, 3}));

    PresetData applied;
    // Cutoff appears in both maps to show that text is looked up before numbers. Empty has only a
    // number here, so it takes 0.7 although it was registered with data.
    applied.stringValues = {{"Wave", ""}, {"Cutoff", "text wins"}};
    applied.values = {{"Cutoff", 0.9f}, {"Empty", 0.7f}};
    for (std::uint32_t id : {1u, 2u, 3u, 9u})
        wrapper.ApplyParameter(applied, id);
    const auto wave = Descriptors::getInstance()->GetParameterDescriptor(1);
    EXPECT_TRUE(wave.mHasData);
    EXPECT_EQ(wave.mData, nullptr);
    EXPECT_EQ(wave.mDataSize, 0u);
    EXPECT_EQ(Data(3), "text wins");
    EXPECT_FLOAT_EQ(Value(2), 0.7f);
    // Applying a preset to the unregistered id 9 must not create a descriptor for it, so the list
    // of ids stays the same.
    EXPECT_EQ(Descriptors::getInstance()->GetParameterIds(), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(PresetManager, StreamOperatorsCarryTheState)
{
    mManager.mState.preset = MakePreset("Deep", "Bass");
    mManager.mState.preset.values = {{"Cutoff", 0.25f}};
    // A new manager starts unmodified, so only a flag set to true can show that the stream carries
    // it along with the preset.
    mManager.mState.modified = true;
    std::stringstream stream;
    stream << mManager;

    BasicPresetManager other;
    stream >> other;
    EXPECT_EQ(other.mState.preset, mManager.mState.preset);
    EXPECT_TRUE(other.mState.modified);
}

TEST_F(PresetManager, CurrentIdentityAndControllerReplacement)
{
    mManager.mListeners.insert(&mListener);
    PresetDataId id = MakePreset("Named", "Bank").id;
    id.comment = "note";
    // Replaces the identity alone: the listener is attached but must hear nothing, and the state
    // must not count as modified.
    mManager.SetCurrentPresetDataId(id);
    EXPECT_EQ(mManager.mState.preset.id, id);
    EXPECT_FALSE(mManager.mState.modified);
    EXPECT_TRUE(mJournal.empty());

    // A new catalogue replaces the old one.
    AttachCatalogue().addOrUpdatePreset(id, "/somewhere/Bank/Named", 0, true);
    EXPECT_TRUE(mManager.PresetExists(id));
    // Attaching again must bring a catalogue without the entry added above, so the same id is no
    // longer found.
    AttachCatalogue();
    EXPECT_FALSE(mManager.PresetExists(id));
}
