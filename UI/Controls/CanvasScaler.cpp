// The canvas scaler's modes.
#include "UI/Controls/CanvasScaler.h"

// EventData.h holds records of these classes by value: complete them here,
// so the file builds in any unity batch.
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

#include <cmath>

#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

namespace VexelEngine::UI
{
namespace
{
// Works out a canvas's scale factor and reference pixels per unit and writes them to it. OnEnable
// fetches the canvas and calls Handle, which picks one handler by render mode and then by scale
// mode. Each handler ends in the two setters, which touch the canvas only when a value differs
// from the one last written. OnDisable sends fixed values through the same setters.
constexpr int32_t kWorldSpaceRenderMode = 2;
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    // Must come before Handle, which returns at once without a canvas.
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // Using the setters keeps the remembered values in step with the canvas, so the next enable
    // writes again if its mode gives anything other than 1 and 100.
    SetScaleFactor(1);
    SetReferencePixelsPerUnit(100);
    UIBehaviour::OnDisable();
}

void CanvasScaler::Handle()
{
    // Only a root canvas is scaled; a nested one is left as it is.
    if (!m_Canvas || !m_Canvas->get_isRootCanvas())
        return;
    // Tested before the scale mode, so m_UiScaleMode has no effect on a world-space canvas.
    if (m_Canvas->get_renderMode() == kWorldSpaceRenderMode)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    }
}

// Screen size and DPI play no part here; the dynamic pixels per unit serve directly as the scale
// factor.
void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    const Vector2 screenSize(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    float scale = 0;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Blended in logarithmic space: halfway between twice and half is 1.
        const float logWidth = std::log(screenSize.x / m_ReferenceResolution.x) / std::log(kLogBase);
        const float logHeight = std::log(screenSize.y / m_ReferenceResolution.y) / std::log(kLogBase);
        // A match of 0 gives the width ratio and 1 the height ratio. With a reference of 800x600,
        // a 1600x600 screen has ratios 2 and 1, and a match of 0.5 gives about 1.41, their
        // geometric mean. The base cancels out, so it doesn't affect the result.
        scale = std::pow(kLogBase, Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight));
        break;
    }
    case ScreenMatchMode::Expand:
        // The smaller ratio keeps the scaled area at least as large as the reference on both axes.
        // For 1600x600 against 800x600 the scale is 1, leaving 1600x600 units.
        scale = std::fmin(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        // The larger ratio keeps the area within the reference on both axes. The same screen gives
        // a scale of 2, leaving 800x300 units.
        scale = std::fmax(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::dpi();
    // A reported DPI of 0 means the screen's density is unknown, so the configured fallback is
    // used.
    const float dpi = currentDpi == 0 ? m_FallbackScreenDPI : currentDpi;
    float targetDpi = 1;
    // targetDpi is the number of chosen units in one inch, so a new unit needs its count per inch
    // here.
    switch (m_PhysicalUnit)
    {
    case Unit::Centimeters:
        targetDpi = 2.54f;
        break;
    case Unit::Millimeters:
        targetDpi = 25.4f;
        break;
    case Unit::Inches:
        targetDpi = 1;
        break;
    case Unit::Points:
        targetDpi = 72;
        break;
    case Unit::Picas:
        targetDpi = 6;
        break;
    }
    // Pixels per inch over units per inch gives pixels per unit: at 144 DPI with points, 144 / 72
    // = 2.
    SetScaleFactor(dpi / targetDpi);
    // Adjusts sprites to the same unit. With 100 reference pixels per unit, points and a sprite
    // DPI of 96, the result is 100 * 72 / 96 = 75.
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * targetDpi / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // The comparison is with the last value written here, not with the canvas, so a change made to
    // the canvas elsewhere stays until the computed value changes.
    if (scaleFactor == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    // Remembered separately from the scale factor, so a change in one doesn't cause a write of the
    // other.
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

VX_REGISTER_ENUM(ScaleMode, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(ScreenMatchMode, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(Unit, "VexelEngine.UI", EventSystems::kUIAssembly)

VX_REGISTER_CLASS(CanvasScaler, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Layout/Canvas Scaler"));
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Canvas>());
    VX_ATTRIBUTE(ExecuteInEditMode);
    // The attribute lines below a field belong to that field, so move or remove them together with
    // it.
    VX_FIELD(m_UiScaleMode, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("Determines how UI elements in the Canvas are scaled."));
    VX_FIELD(m_ReferencePixelsPerUnit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute,
                       vx::String("If a sprite has this 'Pixels Per Unit' setting, then one pixel in the "
                                  "sprite will cover one unit in the UI."));
    VX_FIELD(m_ScaleFactor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("Scales all UI elements in the Canvas by this factor."));
    VX_FIELD(m_ReferenceResolution, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute,
                       vx::String("The resolution the UI layout is designed for. If the screen resolution "
                                  "is larger, the UI will be scaled up, and if it's smaller, the UI will "
                                  "be scaled down. This is done in accordance with the Screen Match Mode."));
    VX_FIELD(m_ScreenMatchMode, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("A mode used to scale the canvas area if the aspect ratio of the "
                                                    "current resolution doesn't fit the reference resolution."));
    VX_FIELD(m_MatchWidthOrHeight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(RangeAttribute, 0.0f, 1.0f);
    VX_FIELD_ATTRIBUTE(TooltipAttribute,
                       vx::String("Determines if the scaling is using the width or height as reference, "
                                  "or a mix in between."));
    VX_FIELD(m_PhysicalUnit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("The physical unit to specify positions and sizes in."));
    VX_FIELD(m_FallbackScreenDPI, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("The DPI to assume if the screen DPI is not known."));
    VX_FIELD(m_DefaultSpriteDPI, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute,
                       vx::String("The pixels per inch to use for sprites that have a 'Pixels Per Unit' "
                                  "setting that matches the 'Reference Pixels Per Unit' setting."));
    VX_FIELD(m_DynamicPixelsPerUnit, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute,
                       vx::String("The amount of pixels per unit to use for dynamically created bitmaps "
                                  "in the UI, such as Text."));
    // These last three fields are working state, not settings, and so carry no SerializeField.
    VX_FIELD(m_Canvas, vx::kFieldPrivate);
    VX_FIELD(m_PrevScaleFactor, vx::kFieldPrivate);
    VX_FIELD(m_PrevReferencePixelsPerUnit, vx::kFieldPrivate);
    VX_METHOD(get_uiScaleMode);
    VX_METHOD(set_uiScaleMode);
    VX_METHOD(get_referencePixelsPerUnit);
    VX_METHOD(set_referencePixelsPerUnit);
    VX_METHOD(get_scaleFactor);
    VX_METHOD(set_scaleFactor);
    VX_METHOD(get_referenceResolution);
    VX_METHOD(set_referenceResolution);
    VX_METHOD(get_screenMatchMode);
    VX_METHOD(set_screenMatchMode);
    VX_METHOD(get_matchWidthOrHeight);
    VX_METHOD(set_matchWidthOrHeight);
    VX_METHOD(get_physicalUnit);
    VX_METHOD(set_physicalUnit);
    VX_METHOD(get_fallbackScreenDPI);
    VX_METHOD(set_fallbackScreenDPI);
    VX_METHOD(get_defaultSpriteDPI);
    VX_METHOD(set_defaultSpriteDPI);
    VX_METHOD(get_dynamicPixelsPerUnit);
    VX_METHOD(set_dynamicPixelsPerUnit);
    VX_METHOD(Update);
    VX_METHOD(Handle);
    VX_METHOD(HandleWorldCanvas);
    VX_METHOD(HandleConstantPixelSize);
    VX_METHOD(HandleScaleWithScreenSize);
    VX_METHOD(HandleConstantPhysicalSize);
}
}
