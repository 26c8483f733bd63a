// The textures the data builder writes: from PNG bytes, and the built-in
// resource textures, whose PNG sources (Tools/DataBuilder/Textures) are
// built into the tool and the rest generated in code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Texture2D;

struct EmbeddedTextureSource
{
    const char* name;  // path under the sources folder, e.g. "GameSkin/box.png"
    const unsigned char* bytes;
    size_t size;
};
const EmbeddedTextureSource* GetEmbeddedTextureSources(size_t& count);
const EmbeddedTextureSource* FindEmbeddedTextureSource(const std::string& name);

// The PNG decoded into the texture: readable 32-bit colour with a mip
// chain. The error text, empty on success.
std::string MakeTextureFromPng(Texture2D& texture, const uint8_t* bytes, size_t size);

// The built-in resource texture of that name: from its PNG source, or
// generated ("Soft.psd", the spot lights' default cookie, and
// "WarningSign.psd"). False when the tools make no such texture (the
// font's glyph texture belongs with the font); error is set when a source
// does not decode.
bool MakeBuiltinResourceTexture(const std::string& name, Texture2D& texture, std::string& error);
