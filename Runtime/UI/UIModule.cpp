// The UI module's class list and its entry point.
#include "Runtime/UI/UIModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
// The module table's class list: start-up registers the classes through
// the global class list and never calls this one.
void RegisterUIClassesWithContext(ClassRegistrationContext&)
{
    RegisterUIClasses();
}
}  // namespace

void RegisterUIClasses()
{
    VX_REGISTER_ENGINE_CLASS(UI::CanvasRenderer, &UI::CanvasRenderer::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(UI::CanvasGroup, &UI::CanvasGroup::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(UI::RectTransform, &UI::RectTransform::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(UI::Canvas, &UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass);
}

void RegisterUIICallModule() {}

void RegisterModule_UI() { RegisterModuleInfo({&RegisterUIClassesWithContext, &RegisterUIICallModule}); }
