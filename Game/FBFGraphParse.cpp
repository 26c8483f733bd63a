// Reading the social service's JSON replies into graph values. The reply
// comes from outside: the reader takes a bounded text and a bounded
// nesting, keeps numbers as the text they were sent as (a huge number
// stays a text and overflows nothing), and refuses anything that is not a
// whole JSON value.
#include "Game/FBF.h"
#include "Runtime/Utilities/HexDigit.h"

namespace
{
// Parses a JSON text by recursive descent: one cursor, m_At, moves forward over the text, and each
// reader either consumes its piece and returns true or fails the whole parse. Parse checks the
// size and starts the reader, Whole demands a single value with nothing but white space after it,
// and Value picks the branch from the first character and calls itself for entries and items. A
// failure leaves the cursor and the partial value as they are, which is harmless because Parse
// hands over a finished result or a null one.
constexpr size_t kGraphReplyLimit = 1024 * 1024;
constexpr int kGraphDepthLimit = 32;

class GraphReader
{
public:
    explicit GraphReader(const std::string& text) : m_Text(text) {}

    // White space may follow the value, but "1 2" fails because the cursor stops at the 2, short
    // of the end.
    bool Whole(FBF::GraphValue& out)
    {
        if (!Value(out, 0))
            return false;
        Space();
        return m_At == m_Text.size();
    }

private:
    void Space()
    {
        while (m_At < m_Text.size() &&
               (m_Text[m_At] == ' ' || m_Text[m_At] == '\t' || m_Text[m_At] == '\n' || m_Text[m_At] == '\r'))
            ++m_At;
    }
    // Skips white space even when the character does not match, so callers can test for one mark
    // and then another.
    bool Take(char c)
    {
        Space();
        if (m_At < m_Text.size() && m_Text[m_At] == c)
        {
            ++m_At;
            return true;
        }
        return false;
    }
    // Unlike Take, this skips no white space and moves only on a full match. It does not look at
    // what follows: "truex" matches here and fails later at the x.
    bool Word(const char* word)
    {
        const std::string expected(word);
        if (m_Text.compare(m_At, expected.size(), expected) != 0)
            return false;
        m_At += expected.size();
        return true;
    }
    // Writes one code point as one to four bytes; 0xe9, for example, becomes c3 a9. Text has
    // already refused lone surrogates, and the highest pair gives 0x10ffff, so four bytes are
    // enough.
    static void AppendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80)
            out += char(code);
        else if (code < 0x800)
            out += char(0xc0 | (code >> 6)), out += char(0x80 | (code & 0x3f));
        else if (code < 0x10000)
            out += char(0xe0 | (code >> 12)), out += char(0x80 | ((code >> 6) & 0x3f)),
                out += char(0x80 | (code & 0x3f));
        else
            out += char(0xf0 | (code >> 18)), out += char(0x80 | ((code >> 12) & 0x3f)),
                out += char(0x80 | ((code >> 6) & 0x3f)), out += char(0x80 | (code & 0x3f));
    }
    bool Hex4(uint32_t& code)
    {
        // All four digits must be present before any is read, which keeps the cursor inside the
        // text.
        if (m_At + 4 > m_Text.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = HexDigitValue(m_Text[m_At++]);
            if (digit < 0)
                return false;
            code = code * 16 + uint32_t(digit);
        }
        return true;
    }
    bool Text(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (m_At < m_Text.size())
        {
            // The unsigned cast matters for the control-character test below: as a signed char, a
            // byte of a multi-byte UTF-8 character would be negative and be refused.
            const unsigned char c = static_cast<unsigned char>(m_Text[m_At++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
            {
                out += char(c);
                continue;
            }
            if (m_At >= m_Text.size())
                return false;
            const char escaped = m_Text[m_At++];
            switch (escaped)
            {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    uint32_t code = 0;
                    if (!Hex4(code))
                        return false;
                    // A surrogate pair makes one character; a lone half is
                    // not a character at all.
                    if (code >= 0xd800 && code < 0xdc00)
                    {
                        uint32_t low = 0;
                        if (!Word("\\u") || !Hex4(low) || low < 0xdc00 || low >= 0xe000)
                            return false;
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    }
                    else if (code >= 0xdc00 && code < 0xe000)
                        return false;
                    AppendUtf8(out, code);
                    break;
                }
                default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    bool Number(std::string& out)
    {
        const size_t start = m_At;
        if (m_At < m_Text.size() && m_Text[m_At] == '-')
            ++m_At;
        const size_t digits = m_At;
        while (m_At < m_Text.size() && ((m_Text[m_At] >= '0' && m_Text[m_At] <= '9') || m_Text[m_At] == '.' ||
                                        m_Text[m_At] == 'e' || m_Text[m_At] == 'E' || m_Text[m_At] == '+' ||
                                        m_Text[m_At] == '-'))
            ++m_At;
        // A digit must come first after the optional minus, so "-", ".5" and "+5" fail. This also
        // makes Number the final refusal for any character that starts no JSON value.
        if (m_At == digits || m_Text[digits] < '0' || m_Text[digits] > '9')
            return false;
        out = m_Text.substr(start, m_At - start);
        return true;
    }
    bool Value(FBF::GraphValue& out, int depth)
    {
        // The outermost value has depth 0, so 33 nested levels are read and a value inside the
        // 33rd fails. The limit bounds the recursion and with it the stack a reply can use.
        if (depth > kGraphDepthLimit)
            return false;
        Space();
        if (m_At >= m_Text.size())
            return false;
        const char c = m_Text[m_At];
        if (c == '{')
        {
            ++m_At;
            out = FBF::GraphValue::Map({});
            // An empty map has to be caught before the loop, whose body demands an entry. The same
            // demand refuses a trailing comma, as in {"a":1,}.
            if (Take('}'))
                return true;
            do
            {
                std::string name;
                FBF::GraphValue entry;
                if (!Text(name) || !Take(':') || !Value(entry, depth + 1))
                    return false;
                // Entries keep the order they were sent in, and a repeated name is appended as a
                // second entry, not merged.
                out.map.emplace_back(std::move(name), std::move(entry));
            } while (Take(','));
            return Take('}');
        }
        if (c == '[')
        {
            ++m_At;
            out = FBF::GraphValue::List({});
            if (Take(']'))
                return true;
            do
            {
                FBF::GraphValue item;
                if (!Value(item, depth + 1))
                    return false;
                out.list.push_back(std::move(item));
            } while (Take(','));
            return Take(']');
        }
        if (c == '"')
        {
            std::string text;
            if (!Text(text))
                return false;
            // Of needs a real std::string here: a bare character pointer would convert to bool and
            // choose the other overload.
            out = FBF::GraphValue::Of(std::move(text));
            return true;
        }
        if (Word("true"))
        {
            out = FBF::GraphValue::Of(true);
            return true;
        }
        if (Word("false"))
        {
            out = FBF::GraphValue::Of(false);
            return true;
        }
        if (Word("null"))
        {
            out = FBF::GraphValue();
            return true;
        }
        std::string number;
        if (!Number(number))
            return false;
        out = FBF::GraphValue::Of(std::move(number));
        return true;
    }

    // A reference, not a copy: the text must outlive the reader. Parse meets this by using a
    // temporary reader within one expression.
    const std::string& m_Text;
    size_t m_At = 0;
};
}  // namespace

bool FBF::GraphValue::Parse(const std::string& json, GraphValue& out)
{
    // Clearing first means every failure returns a null value; it also means json must not be a
    // string stored inside out.
    out = GraphValue();
    if (json.size() > kGraphReplyLimit)
        return false;
    // Parsed into a local, so a reply that breaks off halfway never shows its first entries to the
    // caller.
    GraphValue parsed;
    if (!GraphReader(json).Whole(parsed))
        return false;
    out = std::move(parsed);
    return true;
}
