// Rich-text markup: the tags of a UTF-16 text turned into an ordered list of
// format changes (spans to skip and the format that starts or ends there),
// and the stack of formats in force while a text is walked. Markup that
// does not nest is dropped whole and the text shows plain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

enum TextFormatFlags
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatPop = 0x8000,
};

// Tag codes: positions in the name table.
enum TextTagCode
{
    kTagBold = 0,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};

struct TextFormat
{
    int style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;
    int material = 0;
    Rectf imageRect{0.0f, 0.0f, 1.0f, 1.0f};
};

struct TextFormatChange
{
    int startPosition = 0;
    int skipCharacters = 0;
    TextFormat format;
    int flags = 0;
};

typedef std::vector<TextFormatChange> TextFormatChanges;

class FormatStack
{
public:
    // In line: every layout makes one.
    FormatStack(ColorRGBA32 color, int size, int style)
    {
        m_Base.color = color;
        m_Base.size = size;
        m_Base.style = style;
    }
    void PushFormat(const TextFormatChange& change);
    const TextFormat& Top() const { return m_Pushed.empty() ? m_Base : m_Pushed.back(); }
    size_t Depth() const { return 1 + m_Pushed.size(); }

private:
    // The base format in place: most texts push none, and every layout
    // makes a stack or two.
    TextFormat m_Base;
    std::vector<TextFormat> m_Pushed;
};

void GetFormatString(const UTF16String& text, TextFormatChanges& changes);
int GetTag(const UTF16String& text, int& position, bool& closing);
int GetImageTag(const UTF16String& text, int& position);
std::string GetParameter(const UTF16String& text, int& position, bool stopAtSpace);
ColorRGBA32 ParseHTMLColor(const std::string& value);
void ParseImageParameters(const UTF16String& text, int& position, TextFormatChange& change);
bool ValidateFormat(const TextFormatChanges& changes);
