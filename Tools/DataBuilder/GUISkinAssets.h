// The GUI skins of the data folder. The built-in default skin is a script
// object of the engine's GUISkin class in the built-in resources: every
// standard style with its looks (the "GameSkin/..." textures and text
// colours), offsets, alignment, wrapping, clipping and sizes, drawn with
// the built-in font. Its values are one table (BuiltinSkinStyles), which
// the writer and the tests read alike. The game's language skins live in
// a resources file of their own (below).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class BuiltinResourceManager;
class DataFileBuilder;
class Font;
class MonoBehaviour;
class MonoManager;
class MonoScript;
class Object;
class ResourceManager;
class Texture2D;
class GUIStyle;

// The built-in skin's name in the built-in resources, and its object name.
extern const char kBuiltinSkinResourceName[];
extern const char kBuiltinSkinObjectName[];

struct SkinLook
{
    const char* texture;  // a built-in texture's name, or null for none
    ColorRGBAf textColor;
};

struct SkinOffsets
{
    int left, right, top, bottom;
};

// One standard style of a skin, by its fixed lower-case name.
struct SkinStyle
{
    const char* name;
    // normal, hover, active, focused, onNormal, onHover, onActive, onFocused
    SkinLook looks[8];
    SkinOffsets border, margin, padding, overflow;
    int alignment;
    bool wordWrap;
    int textClipping;
    int imagePosition;
    Vector2f contentOffset;
    float fixedWidth, fixedHeight;
    bool stretchWidth, stretchHeight;
    int fontSize, fontStyle;
};

// The 20 standard styles of the built-in skin, in the skin's field order.
const std::vector<SkinStyle>& BuiltinSkinStyles();

// Gives a native style the description's values; textures come from
// findTexture (a name to a texture, null for none).
void DescribeStyle(const SkinStyle& description, GUIStyle& style,
                   const std::function<Texture2D*(const char*)>& findTexture);

// A script manager with the engine's and the game's assemblies open, in
// the manager context for the life of this object; the caller's is put
// back afterwards. Script objects made meanwhile are freed before it.
class ScopedScriptManager
{
public:
    ScopedScriptManager();
    ~ScopedScriptManager();
    ScopedScriptManager(const ScopedScriptManager&) = delete;
    ScopedScriptManager& operator=(const ScopedScriptManager&) = delete;

private:
    Object* m_Callers;
    MonoManager* m_Manager;
};

// Names the script asset for the engine's GUISkin class and makes the
// built-in skin running it: the styles of BuiltinSkinStyles with the
// textures of that name among resources, and font as the skin's font.
// Binding needs a script manager in the context (ScopedScriptManager).
// Null with a one-line reason in error; the caller frees the object.
MonoBehaviour* MakeBuiltinSkin(MonoScript& script, const std::vector<Object*>& resources, Font* font,
                               std::string& error);
// The same skin made in an existing behaviour (a file's object, as the
// built-in resources' skin is); false with the reason in error, and the
// behaviour left to its owner.
bool MakeBuiltinSkin(MonoBehaviour& skin, MonoScript& script, const std::vector<Object*>& resources, Font* font,
                     std::string& error);

// Adds the built-in skin to the builder at the file id the table gives it,
// running the "GUISkin" script asset among resources (the table's script
// assets, added already); the skin joins resources, which the caller
// frees. Without a skin or script in the table nothing is added. Empty, or
// the reason of a failure.
std::string AddBuiltinSkin(DataFileBuilder& builder, const BuiltinResourceManager& table,
                           std::vector<Object*>& resources, Font* font);

// The game's skins, one per language, by the resource names the screens
// load them under: each carries the label style the screens draw their
// texts with; the English skin draws with the built-in font, the Chinese,
// Japanese and Korean skins with a font naming the data folder's CJK face
// first (FontAssets.h). They live in kLanguageSkinsFile, skin
// i at LanguageSkinFileID(i), and the resource table of the main data
// lists them.
constexpr int kLanguageSkinCount = 5;
extern const char* const kLanguageSkinNames[kLanguageSkinCount];
extern const char kLanguageSkinsFile[];
int LanguageSkinFileID(int index);
const std::vector<SkinStyle>& LanguageSkinStyles();

// Writes kLanguageSkinsFile: the skins, then the game's pictures
// (GameResources.h). Empty, or the reason of a failure.
std::string WriteLanguageSkinsFile(const std::string& path);

// The skins as another file's objects, for the main data's resource table:
// pointers to them are written into that file. Lives until the builder
// has written its file.
class LanguageSkinReferences
{
public:
    explicit LanguageSkinReferences(DataFileBuilder& builder);
    ~LanguageSkinReferences();
    LanguageSkinReferences(const LanguageSkinReferences&) = delete;
    LanguageSkinReferences& operator=(const LanguageSkinReferences&) = delete;

    // Lists every skin under its name.
    void List(ResourceManager& resources) const;
    // The builder's external index of the resources file.
    int ResourcesFile() const { return m_File; }

private:
    std::vector<Object*> m_StandIns;
    int m_File;
};
