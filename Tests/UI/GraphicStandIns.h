// Stand-ins for a graphic's rect transform and canvas renderer (one
// component that records what it is handed and snaps points to whole
// pixels) and for its canvas (a scale and the pixel-perfect switch), for
// the tests of text, masks and vertex effects. Registered in TextTests.cpp.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Graphic.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

// The test writes rect and pivot directly, and the anchor, size, colour and Clear calls change
// nothing. A test therefore can't see a clear here: vertices keeps what SetVertices last copied,
// and setVerticesCount tells a new hand-over of an equal list from none at all.
class StencilHostStandIn : public VE::MonoBehaviour, public UIC::IGraphicRectangle, public UIC::IGraphicCanvasRenderer
{
    VX_SCRIPT_CLASS(StencilHostStandIn, VE::MonoBehaviour)

    VE::Rect rect = VE::Rect(-50.0f, -25.0f, 100.0f, 50.0f);
    VE::Vector2 pivot = VE::Vector2(0.5f, 0.5f);
    std::vector<VE::UIVertex> vertices;
    int setVerticesCount = 0;
    vx::Ref<VE::Material> material;
    bool isMask = false;
    int rectReads = 0;
    // Runs inside get_rect, after the count has gone up and before rect is returned, so a callback
    // that changes rect on read 2 already affects what read 2 returns. Left empty, it is skipped.
    std::function<void(int read)> onRectRead;

    VE::Rect get_rect() override
    {
        ++rectReads;
        if (onRectRead)
            onRectRead(rectReads);
        return rect;
    }
    VE::Vector2 get_pivot() override { return pivot; }
    VE::Rect PixelAdjustRect() override { return rect; }
    // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    VE::Vector2 PixelAdjustPoint(VE::Vector2 p) override { return VE::Vector2(std::round(p.x), std::round(p.y)); }
    bool ContainsScreenPoint(VE::Vector2 p, const ES::EventCameraRef&) override
    {
        // The point is compared in the rectangle's own coordinates, with no transform or camera
        // applied. All four edges count as inside: with the default rectangle, x = 50 still hits.
        return p.x >= rect.xMin() && p.x <= rect.xMax() && p.y >= rect.yMin() && p.y <= rect.yMax();
    }
    VE::Vector2 get_anchorMin() override { return VE::Vector2(); }
    void set_anchorMax(VE::Vector2) override {}
    void set_sizeDelta(VE::Vector2) override {}
    void SetVertices(const std::vector<VE::UIVertex>& v) override
    {
        vertices = v;
        ++setVerticesCount;
    }
    void SetMaterial(const vx::Ref<VE::Material>& m, const vx::Ref<VE::Texture>&) override { material = m; }
    void SetColor(VE::Color) override {}
    VE::Color GetColor() override { return VE::Color(1.0f, 1.0f, 1.0f, 1.0f); }
    void Clear() override {}
    int32_t get_absoluteDepth() override { return 0; }
    void set_isMask(bool value) override { isMask = value; }
};

// Only pixelPerfect and scaleFactor can be varied; the other answers are fixed, with no camera and
// every order zero.
class ScaledCanvasStandIn : public VE::MonoBehaviour, public UIC::IGraphicCanvas
{
    VX_SCRIPT_CLASS(ScaledCanvasStandIn, VE::MonoBehaviour)

    bool pixelPerfect = false;
    float scaleFactor = 1.0f;
    bool get_pixelPerfect() override { return pixelPerfect; }
    float get_referencePixelsPerUnit() override { return 100.0f; }
    int32_t get_renderMode() override { return 0; }
    ES::EventCameraRef get_worldCamera() override { return nullptr; }
    int32_t get_sortingOrder() override { return 0; }
    int32_t get_renderOrder() override { return 0; }
    int32_t get_cachedSortingLayerValue() override { return 0; }
    float get_scaleFactor() override { return scaleFactor; }
};

}  // namespace UIEventTests
