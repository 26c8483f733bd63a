// Rich-text markup scanning and the format stack.
#include "Runtime/Fonts/RichText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Runtime/Utilities/HexDigit.h"

namespace
{
// Scans UTF-16 text for markup tags and builds an ordered list of format changes, then applies
// such changes to a stack while the text is walked. GetFormatString drives the scan: GetTag
// recognises a tag and moves the position past its name, GetParameter reads the value from there,
// and ParseImageParameters reads the several values of a quad. The helpers share that one
// position, so each must leave it where the next expects it. ValidateFormat judges the finished
// list, and one misnested tag empties it.
const char* const kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};

struct NamedColor
{
    // Must be lower case: EqualIgnoringASCIICase lowers only the value it is compared with.
    const char* name;
    ColorRGBA32 value;
};
const NamedColor kColorNames[] = {
    {"red", {255, 0, 0, 255}},         {"cyan", {0, 255, 255, 255}},     {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},    {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},    {"lime", {0, 255, 0, 255}},       {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},   {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},         {"orange", {255, 165, 0, 255}},   {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},      {"green", {0, 128, 0, 255}},      {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},        {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

uint16_t LowerASCII(uint16_t unit)
{
    return unit >= 'A' && unit <= 'Z' ? uint16_t(unit + 32) : unit;
}

// The code of the first name matching at start whose following unit passes
// accept; end receives the unit after the name.
template <class Accept>
int MatchName(const UTF16String& text, int start, int& end, Accept accept)
{
    // A name that is only a prefix of the word is turned down by the unit after it: in "<bold>"
    // the "b" matches, but the next unit is 'o', so the search goes on and ends at -1. A name that
    // ends the text has no following unit and does not match either.
    for (int code = 0; code < kTagCount; ++code)
    {
        const char* name = kTagNames[code];
        int q = start;
        bool matched = true;
        for (const char* letter = name; *letter != '\0'; ++letter, ++q)
            if (q >= text.length || LowerASCII(text.text[q]) != uint16_t(*letter))
            {
                matched = false;
                break;
            }
        if (!matched || q >= text.length || !accept(code, text.text[q]))
            continue;
        end = q;
        return code;
    }
    return -1;
}

// A decimal integer with leading blanks and a sign; stops at the first
// non-digit. Values out of range saturate, so markup cannot overflow.
int ParseInteger(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r' ||
                                value[i] == '\f' || value[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long number = 0;
    // Once the number passes INT_MAX, further digits are read but not added, so it stays below
    // about ten times INT_MAX and fits a long long. "99999999999" stops growing at 9999999999 and
    // is returned as 2147483647; "-12px" gives -12, and a value without digits gives 0.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        if (number <= INT_MAX)
            number = number * 10 + (value[i] - '0');
    // The sign is applied before the limits are checked, so that "-2147483648" comes out as
    // INT_MIN itself.
    if (negative)
        number = -number;
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return int(number);
}

// A colour's digit; anything else counts as 0, as a colour's stray
// character always has.
int ColorDigit(char c) { return std::max(0, HexDigitValue(c)); }

bool EqualIgnoringASCIICase(const std::string& value, const char* name)
{
    size_t i = 0;
    for (; name[i] != '\0'; ++i)
        if (i >= value.size() || char(LowerASCII(uint8_t(value[i]))) != name[i])
            return false;
    // The value must end where the name does: "reddish" is not "red".
    return i == value.size();
}
}

void FormatStack::PushFormat(const TextFormatChange& change)
{
    // A pop takes back the whole last push, whatever flags it carries. With nothing pushed it does
    // nothing, so the base format stays in force.
    if (change.flags & kFormatPop)
    {
        if (!m_Pushed.empty())
            m_Pushed.pop_back();
        return;
    }
    // Starts from the format in force, so nested tags add up: an italic tag inside a bold one
    // gives style 1 | 2 = 3. Colour, size and material replace the outer value only when their
    // flag is set.
    TextFormat format = Top();
    // The rectangle read from a quad stays in its change; the pushed format has the unit one.
    format.imageRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    if (change.flags & kFormatBold)
        format.style |= 1;
    if (change.flags & kFormatItalic)
        format.style |= 2;
    if (change.flags & kFormatColor)
        format.color = change.format.color;
    if (change.flags & kFormatSize)
        format.size = change.format.size;
    if (change.flags & kFormatMaterial)
        format.material = change.format.material;
    m_Pushed.push_back(format);
}

int GetTag(const UTF16String& text, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p + 1 >= text.length || text.text[p] != '<')
        return -1;
    const bool isClosing = text.text[p + 1] == '/';
    const int nameStart = isClosing ? p + 2 : p + 1;
    int end = 0;
    // '=' is accepted only in an opening tag, and a space only after quad, whose parameters follow
    // it. For "</b>" at 0 the name starts at 2 and the position ends at 3, on the '>'.
    const int code = MatchName(text, nameStart, end, [&](int candidate, uint16_t next) {
        return (next == '=' && !isClosing) || (next == ' ' && candidate == kTagQuad) || next == '>';
    });
    if (code < 0)
        return -1;
    // The outputs are written only on a match, so a refused '<' leaves the caller's position as it
    // was.
    closing = isClosing;
    position = end;
    return code;
}

int GetImageTag(const UTF16String& text, int& position)
{
    int end = 0;
    // A parameter name counts only when '=' follows directly; the position is then on that '=',
    // where GetParameter starts.
    const int code = MatchName(text, position, end, [](int, uint16_t next) { return next == '='; });
    if (code >= 0)
        position = end;
    return code;
}

std::string GetParameter(const UTF16String& text, int& position, bool stopAtSpace)
{
    std::string value;
    // A tag without a value, such as "<color>", gives an empty string and the position does not
    // move.
    if (position >= text.length || text.text[position] != '=')
        return value;
    ++position;
    while (position < text.length && text.text[position] != '>' && !(stopAtSpace && text.text[position] == ' '))
        value.push_back(char(uint8_t(text.text[position++])));
    // One pair of matching quotes is removed, so 'red' in quotes reads as red. Two quotes with
    // nothing between them are shorter than three characters and stay.
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseHTMLColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string digits = value;
        // The short forms have each digit doubled: "#f80" becomes "#ff8800", which is 255, 136, 0.
        // A fourth digit is the alpha.
        if (digits.size() == 4 || digits.size() == 5)
        {
            std::string expanded = "#";
            for (size_t i = 1; i < digits.size(); ++i)
                expanded.append(2, digits[i]);
            digits = expanded;
        }
        if (digits.size() == 7 || digits.size() == 9)
        {
            // Alpha starts at 255 and is overwritten only by the nine-character form. A '#' value
            // of another length leaves the colour white, as an unknown name does.
            uint8_t bytes[4] = {255, 255, 255, 255};
            for (size_t i = 0; i * 2 + 1 < digits.size(); ++i)
                bytes[i] = uint8_t(ColorDigit(digits[1 + i * 2]) * 16 + ColorDigit(digits[2 + i * 2]));
            color = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (const NamedColor& named : kColorNames)
        if (EqualIgnoringASCIICase(value, named.name))
            return named.value;
    return color;
}

void ParseImageParameters(const UTF16String& text, int& position, TextFormatChange& change)
{
    // Every round moves the position forward: a name that matches takes it to its '=', and a unit
    // that starts no name is stepped over. The loop ends on the '>' or at the end of the text.
    while (position < text.length && text.text[position] != '>')
    {
        const int code = GetImageTag(text, position);
        switch (code)
        {
            case -1:
                ++position;
                break;
            case kTagColor:
                // Added to the quad's own flag; the closing change is a copy, so it carries the
                // same set.
                change.flags |= kFormatColor;
                change.format.color = ParseHTMLColor(GetParameter(text, position, true));
                break;
            case kTagSize:
                change.flags |= kFormatSize;
                change.format.size = ParseInteger(GetParameter(text, position, true));
                break;
            case kTagMaterial:
                change.flags |= kFormatMaterial;
                change.format.material = ParseInteger(GetParameter(text, position, true));
                break;
            case kTagX:
            case kTagY:
            case kTagWidth:
            case kTagHeight:
            {
                const std::string value = GetParameter(text, position, true);
                char* end = nullptr;
                const float number = strtof(value.c_str(), &end);
                // Infinities and NaN (also what overflows a float) are
                // ignored, as an unreadable number is.
                if (end != value.c_str() && std::isfinite(number))
                {
                    float* fields[4] = {&change.format.imageRect.x, &change.format.imageRect.y,
                                        &change.format.imageRect.width, &change.format.imageRect.height};
                    *fields[code - kTagX] = number;
                }
                break;
            }
            // Names with no meaning in a quad, such as "b=", leave the position on the '=', which
            // the next round steps over.
            default:
                break;
        }
    }
}

// Keeps the flags of the tags still open and requires each pop to carry those of the innermost.
// "<b><i></b></i>" opens 1 and 2, then pops 1 against 2 and fails. A tag left open at the end
// fails too.
bool ValidateFormat(const TextFormatChanges& changes)
{
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if (!(change.flags & kFormatPop))
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || (change.flags & ~kFormatPop) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}

// Appends to the list, then validates and clears it as a whole, so entries already in it are
// judged along with the new ones.
void GetFormatString(const UTF16String& text, TextFormatChanges& changes)
{
    static const int kTagFlags[kTagCount] = {kFormatBold,     kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial,
                                             kFormatImage,    0,             0,            0,           0};
    int start = 0;
    while (start < text.length)
    {
        // A tag starts only at '<' (GetTag refuses anything else): the
        // units between tags are passed over without the call.
        if (text.text[start] != '<')
        {
            ++start;
            continue;
        }
        int position = start;
        bool closing = false;
        const int code = GetTag(text, position, closing);
        if (code < 0)
        {
            // The refused '<' stays ordinary text, and the scan resumes at the very next unit: in
            // "<<b>" the second '<' still starts a tag.
            ++start;
            continue;
        }
        TextFormatChange change;
        // The names x, y, width and height have no flag. As tags of their own they become a bare
        // pop, which matches no open tag, so ValidateFormat rejects the whole list.
        change.flags = closing ? (kTagFlags[code] | kFormatPop) : (kTagFlags[code] != 0 ? kTagFlags[code] : kFormatPop);
        if (!closing)
        {
            switch (code)
            {
                case kTagColor:
                    change.format.color = ParseHTMLColor(GetParameter(text, position, false));
                    break;
                case kTagSize:
                    change.format.size = ParseInteger(GetParameter(text, position, false));
                    break;
                case kTagMaterial:
                    change.format.material = ParseInteger(GetParameter(text, position, false));
                    break;
                case kTagQuad:
                    ParseImageParameters(text, position, change);
                    break;
                default:
                    break;
            }
        }
        change.startPosition = start;
        // With the position on the '>', the count takes in the whole tag: "<size=20>" at 0 ends at
        // 8 and skips 9 units.
        change.skipCharacters = position - start + 1;
        changes.push_back(change);
        // A quad has no closing tag in the text, so its pop is added here. It has the same start
        // and flags, which ValidateFormat needs, and skips 0 units, as the opening change already
        // skips the tag.
        if (code == kTagQuad)
        {
            TextFormatChange closeQuad = change;
            closeQuad.flags |= kFormatPop;
            closeQuad.skipCharacters = 0;
            changes.push_back(closeQuad);
        }
        start = position + 1;
    }
    if (!ValidateFormat(changes))
        changes.clear();
}
