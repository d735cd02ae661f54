#include "xmlcheck/XmlCheck.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Brivant
{
namespace
{
/** The most bytes handed to the parser at once (its length argument is an int). */
constexpr std::size_t kChunkBytes = std::size_t{16} << 20;

struct ParserFree
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

/** Where a read of the text stopped, and why; an empty reason when the text was read whole. */
struct Outcome
{
    std::string reason;
    std::size_t at = 0;
    /** The check's own refusal (bounds, constructs), which the text's encoding does not change. */
    bool ownRefusal = false;
};

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** The counts and the refusal of one read of the text, shared by the parsers of its top-level parts. */
class Reader
{
public:
    Reader(std::string_view text, const XmlBounds& bounds)
        : mText(text), mBounds(bounds),
          mMaxNodes(bounds.bytesPerNode == 0 ? bounds.maxNodes
                                             : std::min(bounds.maxNodes, text.size() / bounds.bytesPerNode))
    {
    }

    /** Reads the text from start to its end, or to the end of its first top-level element (at: where the rest is). */
    Outcome ReadPart(std::size_t start, const char* encoding, bool& restFollows)
    {
        restFollows = false;
        const Parser parser(XML_ParserCreate(encoding));
        if (parser == nullptr)
            return {"no memory for the XML parser", start, true};
        mParser = parser.get();
        mStart = start;
        Attach(mParser);

        const std::string_view part = mText.substr(start);
        std::size_t done = 0;
        do
        {
            const std::size_t length = std::min(kChunkBytes, part.size() - done);
            const bool last = done + length == part.size();
            if (XML_Parse(mParser, part.data() + done, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK)
            {
                if (!mRefusal.reason.empty())
                    return mRefusal;
                const XML_Error error = XML_GetErrorCode(mParser);
                const std::size_t at = start + Position();
                if (error == XML_ERROR_JUNK_AFTER_DOC_ELEMENT && at > start)
                {
                    restFollows = true;
                    return {"", at, false};
                }
                return {XML_ErrorString(error), at, false};
            }
            done += length;
        } while (done < part.size());
        return {};
    }

private:
    void Attach(XML_Parser parser)
    {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Reader::OnStart, &Reader::OnEnd);
        XML_SetCharacterDataHandler(parser, &Reader::OnText);
        XML_SetCdataSectionHandler(parser, &Reader::OnCdataStart, &Reader::OnCdataEnd);
        XML_SetCommentHandler(parser, &Reader::OnComment);
        XML_SetProcessingInstructionHandler(parser, &Reader::OnInstruction);
        XML_SetXmlDeclHandler(parser, &Reader::OnDeclaration);
        XML_SetStartDoctypeDeclHandler(parser, &Reader::OnDoctype);
        XML_SetSkippedEntityHandler(parser, &Reader::OnSkippedEntity);
    }

    std::size_t Position() const
    {
        return static_cast<std::size_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(mParser)));
    }

    void Refuse(std::string reason)
    {
        if (!mRefusal.reason.empty())
            return;
        mRefusal = {std::move(reason), mStart + Position(), true};
        XML_StopParser(mParser, XML_FALSE);
    }

    /** Counts n nodes; false (the read stopped) past the bound. */
    bool Count(std::size_t n)
    {
        mNodes += n;
        if (mNodes <= mMaxNodes)
            return true;
        Refuse("more than " + std::to_string(mMaxNodes) + " elements, attributes and texts" +
               (mMaxNodes < mBounds.maxNodes ? " (one per " + std::to_string(mBounds.bytesPerNode) + " bytes)" : ""));
        return false;
    }

    static Reader& Of(void* data) { return *static_cast<Reader*>(data); }

    static void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char** attributes)
    {
        Reader& reader = Of(data);
        reader.mTextCounted = false;
        if (++reader.mDepth > reader.mBounds.maxDepth)
        {
            reader.Refuse("elements nested deeper than " + std::to_string(reader.mBounds.maxDepth) + " levels");
            return;
        }
        std::size_t count = 1;
        for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2)
            ++count;
        reader.Count(count);
    }

    static void XMLCALL OnEnd(void* data, const XML_Char*)
    {
        Reader& reader = Of(data);
        reader.mTextCounted = false;
        --reader.mDepth;
    }

    static void XMLCALL OnText(void* data, const XML_Char*, int)
    {
        Reader& reader = Of(data);
        if (reader.mInCdata || reader.mTextCounted)
            return;
        // The bytes as they stand: a reference to a space ("&#32;") makes a text for RapidXML.
        const std::size_t at = reader.mStart + reader.Position();
        const std::string_view raw = reader.mText.substr(
            std::min(at, reader.mText.size()), static_cast<std::size_t>(XML_GetCurrentByteCount(reader.mParser)));
        if (std::all_of(raw.begin(), raw.end(), IsXmlSpace))
            return;
        reader.mTextCounted = true;
        reader.Count(1);
    }

    static void XMLCALL OnCdataStart(void* data)
    {
        Reader& reader = Of(data);
        reader.mInCdata = true;
        reader.mTextCounted = false;
        reader.Count(1);
    }

    static void XMLCALL OnCdataEnd(void* data)
    {
        Reader& reader = Of(data);
        reader.mInCdata = false;
        reader.mTextCounted = false;
    }

    static void XMLCALL OnComment(void* data, const XML_Char*) { Of(data).mTextCounted = false; }

    static void XMLCALL OnInstruction(void* data, const XML_Char*, const XML_Char*)
    {
        Reader& reader = Of(data);
        reader.mTextCounted = false;
        if (reader.mDepth > 0)
            reader.Refuse("a processing instruction inside an element");
    }

    static void XMLCALL OnDeclaration(void* data, const XML_Char*, const XML_Char*, int)
    {
        Reader& reader = Of(data);
        if (reader.mStart > 0)
            reader.Refuse("an XML declaration after the first element");
    }

    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char* file, const XML_Char*,
                                  int internalSubset)
    {
        Reader& reader = Of(data);
        if (reader.mStart > 0)
            reader.Refuse("a document type after the first element");
        else if (internalSubset != 0)
            reader.Refuse("a document type with declarations of its own");
        // JUCE's parser ends the document type at the '>' that closes as many '<' as it passed.
        else if (file != nullptr && std::strpbrk(file, "<>") != nullptr)
            reader.Refuse("a document type whose file name holds '<' or '>'");
    }

    static void XMLCALL OnSkippedEntity(void* data, const XML_Char* name, int)
    {
        Of(data).Refuse(std::string("a reference to the undeclared entity ") + name);
    }

    const std::string_view mText;
    const XmlBounds& mBounds;
    const std::size_t mMaxNodes;
    XML_Parser mParser = nullptr;
    std::size_t mStart = 0;
    int mDepth = 0;
    std::size_t mNodes = 0;
    bool mTextCounted = false;
    bool mInCdata = false;
    Outcome mRefusal;
};

/** Reads the whole text in the given encoding, its top-level parts one after the other where the bounds allow it. */
Outcome Read(std::string_view text, const XmlBounds& bounds, const char* encoding)
{
    Reader reader(text, bounds);
    std::size_t start = 0;
    for (;;)
    {
        bool restFollows = false;
        Outcome outcome = reader.ReadPart(start, encoding, restFollows);
        if (!restFollows)
            return outcome;
        if (!bounds.severalTopLevelElements)
            return {XML_ErrorString(XML_ERROR_JUNK_AFTER_DOC_ELEMENT), outcome.at, false};
        start = outcome.at;
    }
}

/**
    Whether code is a control character that XML refuses but the programs' writers write (JUCE's as
    "&#1;", RapidXML's as it is) and their parsers read like any other.
*/
bool IsWrittenControl(unsigned long code)
{
    return code >= 1 && code < 32 && code != '\t' && code != '\n' && code != '\r';
}

/** The value of a digit of a character reference, or -1. */
int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/**
    text as expat must read it to take what the programs' parsers and writers take beyond XML, each
    change as long as what it replaces, so that every place stays where it was: control characters
    made dots and references to them references to a tab; a digit that begins an element's name (the
    descriptions' "3dwavedisplay") made a letter of its own ('3' a 'D'), so that a closing tag still
    matches its opening one alone. Empty when there is nothing to change.
*/
std::string AsTheProgramsRead(std::string_view text)
{
    std::string copy;
    const auto change = [&](std::size_t at, char c) {
        if (copy.empty())
            copy.assign(text);
        copy[at] = c;
    };
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (IsWrittenControl(static_cast<unsigned char>(text[i])))
            change(i, '.');
        if (text[i] == '<')
        {
            const std::size_t name = i + 1 < text.size() && text[i + 1] == '/' ? i + 2 : i + 1;
            if (name < text.size() && text[name] >= '0' && text[name] <= '9')
                change(name, static_cast<char>('A' + (text[name] - '0')));
        }
        if (text.compare(i, 2, "&#") != 0)
            continue;
        const bool hex = i + 2 < text.size() && text[i + 2] == 'x';
        const std::size_t first = i + (hex ? 3 : 2);
        std::size_t end = first;
        unsigned long code = 0;
        for (; end < text.size() && end - first < 8 && DigitValue(text[end], hex) >= 0; ++end)
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(DigitValue(text[end], hex));
        if (end == first || end >= text.size() || text[end] != ';' || !IsWrittenControl(code))
            continue;
        for (std::size_t digit = first; digit < end; ++digit)
            change(digit, digit + 1 == end ? '9' : '0');
    }
    return copy;
}

/** reason, followed by the line and column (in bytes, from 1) of the byte at. */
std::string Located(std::string_view text, const Outcome& outcome)
{
    const std::size_t at = std::min(outcome.at, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    return outcome.reason + " at line " + std::to_string(line) + ", column " + std::to_string(column);
}
} // namespace

std::string FindXmlProblem(std::string_view text, const XmlBounds& bounds)
{
    if (text.size() > bounds.maxBytes)
        return std::to_string(text.size()) + " bytes, more than the " + std::to_string(bounds.maxBytes) +
               " an XML text may hold";
    // The programs' parsers end the text at its first NUL byte; expat would take it for UTF-16.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return Located(text, {"a NUL byte", nul, true});
    const std::string changed = AsTheProgramsRead(text);
    const std::string_view read = changed.empty() ? text : std::string_view(changed);
    const Outcome utf8 = Read(read, bounds, "UTF-8");
    if (utf8.reason.empty())
        return {};
    if (utf8.ownRefusal)
        return Located(text, utf8);
    // A text that is not UTF-8 is read as Latin-1; the read that went further tells what is wrong.
    const Outcome latin1 = Read(read, bounds, "ISO-8859-1");
    if (latin1.reason.empty())
        return {};
    return Located(text, latin1.at > utf8.at ? latin1 : utf8);
}
} // namespace Brivant
