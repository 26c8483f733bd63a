// Vertex effects: components beside a graphic that rewrite its vertex list
// after it was generated. Shadow draws a tinted copy behind the geometry
// at an offset, Outline four such copies towards the diagonals, and
// PositionAsUV1 writes each vertex's position into its second texture
// coordinate. Main thread only.
#pragma once

#include "UI/Controls/Graphic.h"

namespace VexelEngine::UI
{
class BaseVertexEffect : public EventSystems::UIBehaviour, public IVertexModifier
{
    VX_SCRIPT_CLASS(BaseVertexEffect, EventSystems::UIBehaviour)

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend struct VxClassMembers_BaseVertexEffect;
    // The graphic of the same object, found again once gone.
    vx::Ref<Graphic> get_graphic();
    void DirtyGraphic();

    vx::Ref<Graphic> m_Graphic;
};

class Shadow : public BaseVertexEffect
{
    VX_SCRIPT_CLASS(Shadow, BaseVertexEffect)

    Color get_effectColor() const { return m_EffectColor; }
    void set_effectColor(Color value);
    Vector2 get_effectDistance() const { return m_EffectDistance; }
    // Each component held to -600..600; a NaN becomes 600.
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    void ModifyVertices(std::vector<UIVertex>& verts) override;

protected:
    friend struct VxClassMembers_Shadow;
    // The vertices in [start, end) become the shadow; untouched copies of
    // them are appended, so the geometry is drawn over its shadow.
    void ApplyShadow(std::vector<UIVertex>& verts, Color32 color, int32_t start, int32_t end, float x, float y);

    Color m_EffectColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    Vector2 m_EffectDistance = Vector2(1.0f, -1.0f);
    bool m_UseGraphicAlpha = true;
};

class Outline : public Shadow
{
    VX_SCRIPT_CLASS(Outline, Shadow)

    void ModifyVertices(std::vector<UIVertex>& verts) override;
};

class PositionAsUV1 : public BaseVertexEffect
{
    VX_SCRIPT_CLASS(PositionAsUV1, BaseVertexEffect)

    void ModifyVertices(std::vector<UIVertex>& verts) override;
};
}
