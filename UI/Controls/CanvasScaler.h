// CanvasScaler: sets a root canvas's scale factor and reference pixels per
// unit every frame, for a constant pixel size, a size that follows the
// screen against a reference resolution, or a constant physical size. It
// writes to the canvas only what changed since its last write.
#pragma once

#include "ScriptAPI/VexelEngine/Canvas.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::UI
{
// The values are numbered explicitly over int32_t, so adding or moving an enumerator here does not
// renumber the others.
enum class ScaleMode : int32_t
{
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
    ConstantPhysicalSize = 2,
};
VX_SCRIPT_ENUM(ScaleMode)
enum class ScreenMatchMode : int32_t
{
    MatchWidthOrHeight = 0,
    Expand = 1,
    Shrink = 2,
};
VX_SCRIPT_ENUM(ScreenMatchMode)
enum class Unit : int32_t
{
    Centimeters = 0,
    Millimeters = 1,
    Inches = 2,
    Points = 3,
    Picas = 4,
};
VX_SCRIPT_ENUM(Unit)

class CanvasScaler : public EventSystems::UIBehaviour
{
    VX_SCRIPT_CLASS(CanvasScaler, EventSystems::UIBehaviour)
    using ScaleMode = UI::ScaleMode;
    using ScreenMatchMode = UI::ScreenMatchMode;
    using Unit = UI::Unit;

    static constexpr float kLogBase = 2.0f;

    // The public setters below only store: no range check, no dirty mark and no write to the
    // canvas. A new value can take effect when Update next runs Handle, so several settings may be
    // changed one after another within a frame without a half-changed state being applied between
    // them.
    ScaleMode get_uiScaleMode() { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    void set_scaleFactor(float value) { m_ScaleFactor = value; }
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    void set_referenceResolution(Vector2 value) { m_ReferenceResolution = value; }
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    // Does nothing but pass on to Handle. A derived scaler that overrides Handle replaces the work
    // and keeps the per-frame timing.
    virtual void Update() { Handle(); }

protected:
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    // Not the same as set_scaleFactor, which merely stores the setting in m_ScaleFactor.
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

private:
    friend struct VxClassMembers_CanvasScaler;

    // The initialisers describe a scaler on which nothing was set: constant pixel size at scale 1
    // with 100 reference pixels per unit.
    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100;
    float m_ScaleFactor = 1;
    Vector2 m_ReferenceResolution = Vector2(800, 600);
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0;
    // Points is 3, not the zero value: a zero-filled field would read as Centimeters.
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackScreenDPI = 96;
    float m_DefaultSpriteDPI = 96;
    float m_DynamicPixelsPerUnit = 1;
    vx::Ref<Canvas> m_Canvas;
    // These two start equal to m_ScaleFactor and m_ReferencePixelsPerUnit, 1 against 1 and 100
    // against 100. Keep each pair in step when a default changes.
    float m_PrevScaleFactor = 1;
    float m_PrevReferencePixelsPerUnit = 100;
};
}
