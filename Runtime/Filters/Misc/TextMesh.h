// TextMesh: a string shown in the 3D scene. The font system's cached text
// generator lays the text out; the glyph quads are copied into a private
// mesh, scaled by the character size and the font's pixel scale, flipped
// upright and placed so the chosen anchor sits at the origin; the mesh is
// handed to the game object's mesh renderer. The font system calls
// ApplyToMesh on every text mesh after a font texture was rebuilt.
//
// The component is not a stored class: code makes it and sets its fields.
// Text generation belongs to the font system, which installs itself here
// (SetTextMeshGeneratorSource); until it does, ApplyToMesh leaves the mesh
// as it is.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Mesh;

// A laid-out text as the font system's generator keeps it.
class TextMeshGenerator
{
public:
    virtual ~TextMeshGenerator() = default;
    virtual float GetTextWidth() const = 0;
    virtual float GetTextHeight() const = 0;
    // The glyph quads, y growing downwards.
    virtual const Mesh& GetMesh() const = 0;
    // Where the text block goes inside the rectangle for its anchor.
    virtual Vector2f GetTextOffset(float x, float y, float width, float height) const = 0;
};

struct TextMeshGeneratorRequest
{
    std::string text;  // UTF-8
    Object* font = nullptr;
    int anchor = 0;
    int alignment = 0;
    float wrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool pixelCorrect = false;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0;
    int fontStyle = 0;
};

// What the font system offers text meshes.
class TextMeshGeneratorSource
{
public:
    virtual ~TextMeshGeneratorSource() = default;
    // A cached generator for the request; null when the text cannot be laid
    // out (no font).
    virtual const TextMeshGenerator* Get(const TextMeshGeneratorRequest& request) = 0;
    virtual float GetPixelScale(Object& font) = 0;
};

void SetTextMeshGeneratorSource(TextMeshGeneratorSource* source);
TextMeshGeneratorSource* GetTextMeshGeneratorSource();

// Rebuilds every live text mesh (after a font atlas moved its glyphs).
void ApplyToAllTextMeshes();

class TextMesh
{
public:
    enum Alignment
    {
        kAlignLeft = 0,
        kAlignCenter = 1,
        kAlignRight = 2,
    };

    explicit TextMesh(Vexel::GameObject* gameObject);
    ~TextMesh();
    TextMesh(const TextMesh&) = delete;
    TextMesh& operator=(const TextMesh&) = delete;

    // The private mesh, made on first use.
    Mesh& GetMesh();
    // The font when it resolves, else the built-in font (looked up once).
    Object* GetFont() const;
    // Rebuilds the mesh from the fields.
    void ApplyToMesh();

    std::string text;
    PPtr<Object> font;
    float offsetZ = 0.0f;
    int16_t alignment = kAlignLeft;
    int16_t anchor = 0;
    float characterSize = 1.0f;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    bool richText = true;

private:
    Vexel::GameObject* m_GameObject;
    PPtr<Mesh> m_Mesh;
};
