// Text meshes (see TextMesh.h).
#include "Runtime/Filters/Misc/TextMesh.h"

#include <algorithm>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

namespace
{
constexpr int kFontClassID = 128;
// Not owned: nothing here deletes it, so whoever installs a source must clear or replace it before
// destroying it.
TextMeshGeneratorSource* gGeneratorSource = nullptr;
int gBuiltinFontInstanceID = 0;
// Holds each text mesh from constructor to destructor, so that ApplyToAllTextMeshes can reach
// them.
std::vector<TextMesh*> gTextMeshes;
}

void ApplyToAllTextMeshes()
{
    // By index, re-reading the size: a rebuild may make or destroy text meshes.
    for (size_t i = 0; i < gTextMeshes.size(); ++i)
        gTextMeshes[i]->ApplyToMesh();
}

void SetTextMeshGeneratorSource(TextMeshGeneratorSource* source)
{
    gGeneratorSource = source;
}

TextMeshGeneratorSource* GetTextMeshGeneratorSource()
{
    return gGeneratorSource;
}

TextMesh::TextMesh(Vexel::GameObject* gameObject) : m_GameObject(gameObject)
{
    gTextMeshes.push_back(this);
}

TextMesh::~TextMesh()
{
    const auto found = std::find(gTextMeshes.begin(), gTextMeshes.end(), this);
    if (found != gTextMeshes.end())
        gTextMeshes.erase(found);
    // The mesh belongs to this component alone and goes with it; if ApplyToMesh and GetMesh never
    // ran there is nothing to destroy.
    if (Mesh* mesh = m_Mesh)
        DestroySingleObject(mesh);
}

Mesh& TextMesh::GetMesh()
{
    Mesh* mesh = m_Mesh;
    // Covers first use and also a stored reference that no longer resolves: either way a new mesh
    // is made and remembered.
    if (mesh == nullptr)
    {
        mesh = CreateMeshFromCode();
        m_Mesh = mesh;
    }
    return *mesh;
}

Object* TextMesh::GetFont() const
{
    // The reference is typed as a plain Object, so the class is checked too; an object that isn't
    // a font falls through to the built-in one.
    if (Object* own = font)
        if (own->IsDerivedFrom(kFontClassID))
            return own;
    // Keeps an instance ID rather than a pointer, so a built-in font that has been destroyed is
    // looked up again instead of being used after its end.
    if (Object* builtin = Object::IDToPointerNoThreadCheck(gBuiltinFontInstanceID))
        return builtin;
    Object* builtin = GetBuiltinResourceManager().GetResource(kFontClassID, "Arial.ttf");
    // A failed lookup stores 0, the state before the first lookup, so a later call tries again.
    gBuiltinFontInstanceID = builtin != nullptr ? builtin->GetInstanceID() : 0;
    return builtin;
}

void TextMesh::ApplyToMesh()
{
    // Fetched before the early returns, so the private mesh exists even when no text can be laid
    // out yet.
    Mesh& mesh = GetMesh();
    Object* textFont = GetFont();
    TextMeshGeneratorSource* source = gGeneratorSource;
    if (source == nullptr || textFont == nullptr)
        return;
    TextMeshGeneratorRequest request;
    request.text = text;
    request.font = textFont;
    request.anchor = anchor;
    request.alignment = alignment;
    request.tabSize = tabSize;
    request.lineSpacing = lineSpacing;
    request.richText = richText;
    request.color = color;
    request.fontSize = fontSize;
    request.fontStyle = fontStyle;
    const TextMeshGenerator* generator = source->Get(request);
    if (generator == nullptr)
        return;
    const float width = generator->GetTextWidth();
    const float height = generator->GetTextHeight();
    // With this rectangle the offset puts the anchor point at the origin.
    Vector2f offset = generator->GetTextOffset(0.0f, 0.0f, -width, 2.0f * height);
    // Shifts the block by its alignment: with a width of 10, centred text moves by 5,
    // right-aligned text by 10 and left-aligned text not at all.
    if (alignment == kAlignCenter)
        offset.x += width * 0.5f;
    else if (alignment == kAlignRight)
        offset.x += width;
    const float scale = characterSize * source->GetPixelScale(*textFont);
    // The generator's y grows downwards: flip it.
    Matrix4x4f matrix;
    // The x and y offsets are in the generator's units and need the scale; offsetZ is used as it
    // stands, so changing the character size doesn't move the text in depth.
    matrix.SetTranslate(Vector3f(offset.x * scale, offset.y * scale, offsetZ));
    matrix.Scale(Vector3f(scale, -scale, scale));
    mesh.CopyTransformed(generator->GetMesh(), matrix);
    AABB bounds;
    TransformAABB(mesh.GetLocalAABB(), matrix, bounds);
    mesh.SetBounds(bounds);
    // The mesh is handed over on every rebuild, so a renderer added to the game object later gets
    // it at the next one.
    if (m_GameObject != nullptr)
        if (MeshRenderer* renderer = static_cast<MeshRenderer*>(
                m_GameObject->QueryComponentExactTypeImplementation(MeshRenderer::kClassID)))
            renderer->SetSharedMesh(&mesh);
}
