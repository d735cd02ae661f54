/*
 * Shows log messages in a code editor, with one colour per level. Write() adds text to a queue
 * under a mutex, and AppendPendingText(), run by the timer or straight from Write() on the message
 * thread, moves a bounded piece of it into the document. The same mutex guards the count of
 * dropped messages. The factory at the end registers the new view with the logger, and the
 * destructor withdraws it.
 */
#include "core/LoggerOutputView.h"

#include <string>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// The colour of each log level, indexed as the level names.
constexpr juce::uint32 kLevelColours[] = {0xff0000ffu, 0xff000000u, 0xff000000u, 0xffffa500u,
                                          0xffff0000u, 0xff800080u, 0xffff0000u};
constexpr int kLevelCount = static_cast<int>(sizeof(kLevelColours) / sizeof(kLevelColours[0]));
} // namespace

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& source)
{
    juce::String line;
    while (!source.isEOF())
    {
        const juce::juce_wchar c = source.peekNextChar();
        if (c == '\n' || c == '\r')
            break;
        line += source.nextChar();
    }
    // The loop does not stop at a match, so if a line holds several level names the highest index
    // wins, wherever they stand. With no match the type of the previous token stays, which colours
    // continuation lines like their first line.
    for (int i = 0; i < kLevelCount; ++i)
        if (line.contains(DicoLog[i]))
            mTokenType = i;
    // The line break belongs to the token, so even an empty line moves the iterator forward;
    // "\r\n" is taken as one break.
    if (source.peekNextChar() == '\r')
        source.skip();
    if (source.peekNextChar() == '\n')
        source.skip();
    return mTokenType;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    // The names are added in index order because a token type selects its colour by position in
    // the scheme.
    for (int i = 0; i < kLevelCount; ++i)
        scheme.set(DicoLog[i], juce::Colour(kLevelColours[i]));
    return scheme;
}

LoggerOutputView::LoggerOutputView(const std::string& name)
    : SmartComponent(name), mEditor(mDocument, &mTokeniser)
{
    mTokeniser.mTokenType = 0;
    addAndMakeVisible(mEditor, -1);
    mTimer.startTimer(kAppendIntervalMs);
}

LoggerOutputView::~LoggerOutputView()
{
    // Returns once no logging thread is inside Write; later messages go to standard output only.
    CSingleton<CLog>::getInstance()->RemoveOutput(this);
    mTimer.stopTimer();
}

void LoggerOutputView::UpdateChildrenBounds()
{
    mEditor.setBounds(0, 0, getWidth(), getHeight());
}

void LoggerOutputView::Write(const std::string& text)
{
    {
        // The lock must end with this block, since AppendPendingText() below takes the same mutex,
        // which is not recursive.
        std::lock_guard<std::mutex> lock(mPendingMutex);
        // The limit is 1048576 bytes: with 1048570 waiting, a text of 6 bytes still fits and one
        // of 10 is dropped whole.
        if (mPendingText.size() + text.size() > kMaxPendingBytes)
        {
            ++mDroppedMessages;
            return;
        }
        // The notice goes in front of the first text accepted after a loss, which is where the
        // dropped messages would have stood.
        if (mDroppedMessages > 0)
            mPendingText += DroppedNotice();
        mPendingText += text;
    }
    // Behind a backlog the message thread's own text waits its turn.
    if (juce::MessageManager::existsAndIsCurrentThread())
        AppendPendingText();
}

std::string LoggerOutputView::DroppedNotice()
{
    const std::string notice = "[LOG] ## " + std::to_string(mDroppedMessages) + " messages dropped from this view\n";
    mDroppedMessages = 0;
    return notice;
}

void LoggerOutputView::AppendPendingText()
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        size_t count = mPendingText.size();
        if (count > kMaxAppendBytes)
        {
            // The search starts at index 65535, so a break found there gives a count of 65536 at
            // most. Only when that stretch holds no break is the text cut at the limit itself.
            const size_t lastBreak = mPendingText.rfind('\n', kMaxAppendBytes - 1);
            count = lastBreak == std::string::npos ? kMaxAppendBytes : lastBreak + 1;
        }
        text = mPendingText.substr(0, count);
        mPendingText.erase(0, count);
        // If nothing was accepted after the last drop, no later text carries the notice, so it is
        // added once the queue has run empty.
        if (mPendingText.empty() && mDroppedMessages > 0)
            text += DroppedNotice();
    }
    if (text.empty())
        return;
    // The editor is updated after the lock is released, so logging threads do not wait for it.
    mEditor.insertTextAtCaret(ToJuceString(text));
    // Appended messages are not edits to undo: an undo history would merge every insertion into
    // one ever longer action, copying the whole log at each message.
    mDocument.clearUndoHistory();
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_logger_output)
{
    using namespace Brivant::JuceBrivantLib;
    DeclarativeUI::ElementRegistry::RegisterComponent(
        LoggerOutputView::kTag,
        [](const Brivant::xml_tools::XmlNode*, const std::string& name, DeclarativeUI::UIBuilder&) -> DeclarativeUI::SmartComponent* {
            auto* view = new LoggerOutputView(name);
            CSingleton<CLog>::getInstance()->SetOutput(view);
            return view;
        });
}
