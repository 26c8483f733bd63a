// The text benchmarks' object model and font (see BenchmarkFonts.h).
#include "Benchmarks/Support/BenchmarkFonts.h"

#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace vexel::bench
{
namespace
{
// A path that cannot be opened gives an empty vector, just as an empty file does. The character is
// kept as an int so that a byte of 0xFF is not taken for EOF.
std::vector<uint8_t> ReadBytes(const char* path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path, "rb"))
    {
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(file);
    }
    return bytes;
}
}

void StartObjectModel()
{
    ConstantStringManager::StaticInitialize();
    EventManager::StaticInitialize();
    BaseObjectManager::StaticInitialize();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
}

Font* MakeDynamicFont(const char* path)
{
    gGraphicsCaps.maxTextureSize = 4096;
    Font* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = 16;
    font->m_LineSpacing = 18.0f;
    font->m_Ascent = 14.0f;
    // Nothing is reported here when the path cannot be read: the font then simply carries no data
    // of its own.
    font->m_FontData = ReadBytes(path);
    font->m_FontNames = {"Arial"};
    font->m_Texture =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Waking the font comes last, so that it finds the size, the face's bytes, the names and the
    // texture object already in place.
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}
}
