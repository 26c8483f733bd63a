// GraphicRaycaster: the event system's raycaster for the graphics of one
// canvas. It tests the pointer against every graphic registered for its
// canvas (rectangle, then the graphic's hit-test filters), orders the hits
// front first by drawing depth, may drop graphics facing away and may let
// physics colliders in front of a camera or world canvas block the hits.
//
// The screen size and the cameras' viewport mapping come through
// GraphicRaycasterScreen, installed by the player (the engine's screen and
// cameras, EngineGraphicRaycasterScreen); while none is, the raycaster
// reports nothing (a pointer cannot be placed on no screen).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "UI/Controls/Graphic.h"
#include "UI/EventSystems/EventSystem.h"

namespace VexelEngine::UI
{
class GraphicRaycasterScreen
{
public:
    virtual ~GraphicRaycasterScreen() = default;
    virtual Vector2 ScreenSize() = 0;
    virtual Vector3 ScreenToViewportPoint(const EventSystems::EventCameraRef& camera, Vector3 position) = 0;
};
GraphicRaycasterScreen* GetGraphicRaycasterScreen();
void SetGraphicRaycasterScreen(GraphicRaycasterScreen* screen);
// Screen.width and height, and the camera's own ScreenToViewportPoint.
GraphicRaycasterScreen& EngineGraphicRaycasterScreen();

enum class BlockingObjects : int32_t
{
    None = 0,
    TwoD = 1,
    ThreeD = 2,
    All = 3,
};
VX_SCRIPT_ENUM(BlockingObjects)

class GraphicRaycaster : public EventSystems::BaseRaycaster
{
    VX_SCRIPT_CLASS(GraphicRaycaster, EventSystems::BaseRaycaster)

    using BlockingObjects = UI::BlockingObjects;
    static constexpr int32_t kNoEventMaskSet = -1;

    vx::Ref<Canvas> get_canvas();
    bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

    void Raycast(const vx::Ref<EventSystems::PointerEventData>& eventData,
                 std::vector<EventSystems::RaycastResult>& resultAppendList) override;
    EventSystems::EventCameraRef get_eventCamera() override;
    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;

    // The graphics of the canvas under the point, front first.
    static void Raycast(const vx::Ref<Canvas>& canvas, const EventSystems::EventCameraRef& eventCamera,
                        Vector2 pointerPosition, std::vector<vx::Ref<Graphic>>& results);
    // Lets go of the shared sort buffer's graphics.
    static void ResetStaticState() { s_SortedGraphics.clear(); }

private:
    friend struct VxClassMembers_GraphicRaycaster;

    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;
    LayerMask m_BlockingMask = LayerMask::FromInt(kNoEventMaskSet);
    vx::Ref<Canvas> m_Canvas;
    std::vector<vx::Ref<Graphic>> m_RaycastResults;
    static std::vector<vx::Ref<Graphic>> s_SortedGraphics;
};
}
