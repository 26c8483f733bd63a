// Fixture for the text layout tests: a static font whose glyph metrics are
// round numbers (every letter 10 wide except 'i' 5 and 'W' 15, a space 5,
// line spacing 12, ascent 8), so layouts can be checked by hand, and a
// helper that runs one layout.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Fonts/NativeTextGenerator.h"
#include "Tests/Runtime/Fonts/FontObjectSupport.h"

struct LayoutSettings
{
    int fontSize = 0;
    float scaleFactor = 1.0f;
    Vector2f extents{0.0f, 1e30f};
    bool richText = true;
    int fontStyle = 0;
    float lineSpacing = 1.0f;
    int alignment = 0;
    int tabSize = 4;
    bool pixelCorrect = false;
    float fontSizeScale = 1.0f;
    bool generateOutOfBounds = false;
    ColorRGBA32 color{255, 255, 255, 255};
};

struct Layout
{
    // The generator keeps the text it was given: the text lives as long.
    std::unique_ptr<UTF16String> text;
    TextVertices vertices;
    std::unique_ptr<NativeTextGenerator> generator;
    bool setup = false;
    bool fits = false;
    Rectf bounds;

    // Left edge of the quad of unit k.
    float QuadX(int k) const { return vertices[size_t(4 * k)].position.x; }
    float QuadTop(int k) const { return vertices[size_t(4 * k)].position.y; }
};

class TextLayoutTest : public FontObjectTest
{
protected:
    Font* NewGridFont()
    {
        Font* font = objects.New<Font>();
        MakeGridFont(*font);
        return font;
    }
    static void MakeGridFont(Font& font)
    {
        font.m_FontSize = 10;
        font.m_LineSpacing = 12.0f;
        font.m_Ascent = 8.0f;
        font.m_Kerning = 1.0f;
        for (unsigned c = 32; c < 128; ++c)
        {
            Font::CharacterInfo entry;
            entry.index = c;
            const float width = c == ' ' ? 5.0f : c == 'i' ? 5.0f : c == 'W' ? 15.0f : 10.0f;
            entry.width = width;
            entry.vert = Rectf(0.0f, 0.0f, width, -10.0f);
            entry.uv = Rectf(float(c) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
            font.m_CharacterRects.push_back(entry);
        }
        font.CacheRects();
    }

    // Glyphs a static font's stored table may hold though no face gives
    // them: 'a' stored turned in its cell, 'n' and 'y' with corners that
    // are not numbers, 'z' with every edge at -0.
    static void MakeOddGlyphs(Font& font)
    {
        for (Font::CharacterInfo& entry : font.m_CharacterRects)
        {
            if (entry.index == 'a')
                entry.flipped = true;
            if (entry.index == 'n')
                entry.vert = Rectf(1.0f, 1.0f, NAN, -10.0f);
            if (entry.index == 'z')
                entry.vert = Rectf(-0.0f, -0.0f, -0.0f, -0.0f);
            if (entry.index == 'y')
                entry.vert = Rectf(0.0f, NAN, 2.0f, NAN);
        }
    }

    // text is UTF-8.
    static Layout Run(Font* font, const std::string& text, const LayoutSettings& s = LayoutSettings(),
                      int vertexCount = -1)
    {
        Layout out;
        out.text = std::make_unique<UTF16String>(text.c_str());
        const UTF16String& utf16 = *out.text;
        out.vertices.resize(vertexCount >= 0 ? size_t(vertexCount) : 4 * (size_t(utf16.length) + 1));
        out.generator = std::make_unique<NativeTextGenerator>(
            utf16, font, s.color, s.fontSize, s.scaleFactor, s.extents, s.richText, s.fontStyle, s.lineSpacing,
            s.alignment, s.tabSize, s.pixelCorrect, s.fontSizeScale, s.generateOutOfBounds, out.vertices);
        out.setup = out.generator->Setup();
        out.fits = out.generator->ProcessString();
        out.bounds = out.generator->GetBounds();
        return out;
    }
};
