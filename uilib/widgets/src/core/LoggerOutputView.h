#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <mutex>
#include <string>

#include "uiengine/SmartComponent.h"
#include "foundation/LogEngine.h"

namespace Brivant::JuceBrivantLib
{
/**
    A log window inside a described interface: receives every message of the logging engine and
    colours each line by its log level. Messages may come from any thread: they are queued and
    appended on the message thread by a timer, a bounded amount at a time (a message posted per
    line, or an append outlasting the timer's interval, would keep the message loop busy for as
    long as others log), so a logging thread never waits for the interface. While the message
    thread lags far behind, messages are dropped from the view (not from the log) and the view
    says how many where they are missing.
*/
class LoggerOutputView : public DeclarativeUI::SmartComponent, public CLog::Output
{
public:
    /** One token per line; its type is the last level name the line holds, else the previous line's. */
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        ~CodeTok() override = default;
        int readNextToken(juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

        int mTokenType = 0;
    };

    /** The description tag the builder creates this view for. */
    static constexpr const char* kTag = "logger_output";
    /** The most text waiting for the message thread; later messages are dropped until it catches up. */
    static constexpr size_t kMaxPendingBytes = 1u << 20;
    /** How often queued text is appended. */
    static constexpr int kAppendIntervalMs = 50;
    /** The most text appended at once, in whole messages, so that appending never outlasts the interval. */
    static constexpr size_t kMaxAppendBytes = 1u << 16;

    explicit LoggerOutputView(const std::string& name);
    ~LoggerOutputView() override;

    void UpdateChildrenBounds() override;
    /** Queues text (from any thread); on the message thread the queue is appended at once. */
    void Write(const std::string& text) override;

    /** Appends the oldest queued texts at the editor's caret, kMaxAppendBytes at most (message thread). */
    void AppendPendingText();

    juce::CodeDocument& GetDocument() { return mDocument; }
    juce::CodeEditorComponent& GetEditor() { return mEditor; }

private:
    /** Appends the queued texts every kAppendIntervalMs on the message thread. */
    class PendingTextTimer : public juce::Timer
    {
    public:
        explicit PendingTextTimer(LoggerOutputView& view) : mView(view) {}
        void timerCallback() override { mView.AppendPendingText(); }

    private:
        LoggerOutputView& mView;
    };

    /** The line standing for the messages dropped so far, which it resets (pending mutex held). */
    std::string DroppedNotice();

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    juce::CodeEditorComponent mEditor;
    std::mutex mPendingMutex;
    std::string mPendingText;
    size_t mDroppedMessages = 0;
    PendingTextTimer mTimer{*this};

    JUCE_DECLARE_NON_COPYABLE(LoggerOutputView)
};
} // namespace Brivant::JuceBrivantLib
