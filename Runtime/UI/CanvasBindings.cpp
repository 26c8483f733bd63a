// Bodies of the canvas's and the canvas renderer's script-facing natives.
#include "Runtime/UI/CanvasBindings.h"

#include <algorithm>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

// Forwards script property reads and calls on canvases and canvas renderers to the native objects,
// with self.GetReference() resolving the script argument before any work is done. Objects going
// back to script are turned into script wrappers; vertex arrays coming in are checked for record
// size and then handed to the renderer as a pointer and a count. The two default UI materials live
// in file-level caches and share one find-or-create helper, so the script getters and native
// callers receive the same material.
int32_t Canvas_Get_Custom_PropRenderMode(ICallCanvas self) { return self.GetReference().GetRenderMode(); }

bool Canvas_Get_Custom_PropIsRootCanvas(ICallCanvas self) { return self.GetReference().GetParentCanvas() == nullptr; }

ScriptingObjectPtr Canvas_Get_Custom_PropWorldCamera(ICallCanvas self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRootCamera());
}

// Read from the root canvas, so a nested canvas reports the root's factor, while the setter below
// writes to the canvas it is called on. The reference pixels per unit follow the same pattern.
float Canvas_Get_Custom_PropScaleFactor(ICallCanvas self)
{
    return self.GetReference().GetRootCanvas().GetScaleFactor();
}

void Canvas_Set_Custom_PropScaleFactor(ICallCanvas self, float value) { self.GetReference().SetScaleFactor(value); }

float Canvas_Get_Custom_PropReferencePixelsPerUnit(ICallCanvas self)
{
    return self.GetReference().GetRootCanvas().GetReferencePixelsPerUnit();
}

void Canvas_Set_Custom_PropReferencePixelsPerUnit(ICallCanvas self, float value)
{
    self.GetReference().SetReferencePixelsPerUnit(value);
}

bool Canvas_Get_Custom_PropPixelPerfect(ICallCanvas self) { return self.GetReference().GetPixelPerfect(); }

int32_t Canvas_Get_Custom_PropRenderOrder(ICallCanvas self)
{
    UI::Canvas& canvas = self.GetReference();
    UI::CanvasManager* manager = UI::GetCanvasManager();
    // Without a manager the order is 0; with one, a canvas that is not in its list yields the
    // list's length.
    return manager != nullptr ? manager->GetRenderOrder(&canvas) : 0;
}

int32_t Canvas_Get_Custom_PropSortingOrder(ICallCanvas self) { return self.GetReference().GetSortingOrder(); }

int32_t Canvas_Get_Custom_PropCachedSortingLayerValue(ICallCanvas self)
{
    return self.GetReference().GetCachedSortingLayerValue();
}

namespace
{
// Hidden, not saved with a scene and not unloaded with unused assets.
constexpr int kDefaultUIMaterialHideFlags = 13;

// Returns the cached material if it still exists, otherwise makes one and caches it. The cache is
// resolved through its instance id on each call, so a material destroyed in the meantime is made
// again instead of being returned as a stale pointer.
Vexel::Material* DefaultUIMaterialFor(PPtr<Vexel::Material>& cache, const char* shaderName, const char* name)
{
    Object* cached = Object::IDToPointerNoThreadCheck(cache.GetInstanceID());
    // The type test comes before the cast, so an id that resolves to no material falls through to
    // creation.
    if (IsDerivedFromClass<Vexel::Material>(cached))
        return static_cast<Vexel::Material*>(cached);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    // A missing mapper and an unknown shader name take the same path here.
    if (shader == nullptr)
    {
        ErrorString(std::string("The built-in shader ") + shaderName + " is missing; UI draws with the default shader");
        shader = Shader::GetDefault();
    }
    Vexel::Material* material = Vexel::Material::CreateMaterial(shader, kDefaultUIMaterialHideFlags, false);
    if (material != nullptr)
        material->SetName(name);
    cache = PPtr<Vexel::Material>(material);
    return material;
}

// The record array of a script vertex list or array; null for none.
ScriptingArrayPtr VertexRecords(const ScriptingArrayPtr& records)
{
    // The array's memory is later read directly as UIVertex records, so the element size has to
    // match exactly before the data pointer is used.
    if (records && records->ElementSize() != sizeof(UI::UIVertex))
        Scripting::RaiseArgumentException("The vertices are not UI vertices");
    return records;
}
}  // namespace

namespace UI
{
namespace
{
PPtr<Vexel::Material> gDefaultUIMaterial;
PPtr<Vexel::Material> gDefaultUITextMaterial;
}  // namespace

Vexel::Material* GetDefaultUIMaterial()
{
    return DefaultUIMaterialFor(gDefaultUIMaterial, "UI/Default", "Default UI Material");
}

Vexel::Material* GetDefaultUITextMaterial()
{
    return DefaultUIMaterialFor(gDefaultUITextMaterial, "UI/Default Font", "Default Text Material");
}

void ResetDefaultUIMaterials()
{
    // Only the cached references are dropped; the materials are not destroyed here. Once ids are
    // handed out anew, an old id could name a different object.
    gDefaultUIMaterial = PPtr<Vexel::Material>();
    gDefaultUITextMaterial = PPtr<Vexel::Material>();
}
}  // namespace UI

ScriptingObjectPtr Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUIMaterial());
}

ScriptingObjectPtr Canvas_CUSTOM_GetDefaultCanvasTextMaterial()
{
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUITextMaterial());
}

// Reaches into the script list's own item array and count, so the vertices go to the renderer
// without an intermediate array.
void CanvasRenderer_CUSTOM_SetVerticesInternal(ICallCanvasRenderer self, ScriptingObjectPtr vertices)
{
    UI::CanvasRenderer& renderer = self.GetReference();
    if (!vertices)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // The two fields are found by name on the object's class; if either is absent the object is
    // not treated as a list and the call raises.
    ScriptingClassPtr listClass = &vertices->GetScriptClass();
    ScriptingFieldPtr sizeField = scripting_class_get_field_from_name(listClass, "_size");
    ScriptingFieldPtr itemsField = scripting_class_get_field_from_name(listClass, "_items");
    if (sizeField == nullptr || itemsField == nullptr)
        Scripting::RaiseArgumentException("The vertices are not a list");
    void* listInstance = static_cast<vx::ScriptObject*>(vertices.Get());
    const ScriptingArrayPtr items =
        VertexRecords(*static_cast<ScriptingArrayPtr*>(itemsField->address(listInstance)));
    const int count = *static_cast<int32_t*>(sizeField->address(listInstance));
    // A list's count never exceeds its item array; a damaged one is cut to it.
    const int length = items ? std::min(count, items->Length()) : 0;
    // A list with a count of 6 over an array of 8 passes 6 records; the spare capacity is never
    // read. An empty list passes null and 0, which empties the renderer.
    renderer.SetVertices(length > 0 ? static_cast<const UI::UIVertex*>(items->Data()) : nullptr, length);
}

void CanvasRenderer_CUSTOM_SetVerticesInternalArray(ICallCanvasRenderer self, ScriptingObjectPtr vertices, int32_t size)
{
    UI::CanvasRenderer& renderer = self.GetReference();
    const ScriptingArrayPtr items = VertexRecords(scripting_cast_object_to_array(vertices));
    // A size of 10 over an array of 4 gives 4. A negative size stays negative, takes the null
    // pointer below and is treated as 0 by SetVertices.
    const int length = items ? std::min(size, items->Length()) : 0;
    renderer.SetVertices(length > 0 ? static_cast<const UI::UIVertex*>(items->Data()) : nullptr, length);
}

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(ICallCanvasRenderer self, const ColorRGBAf& color)
{
    self.GetReference().SetColor(color);
}

ColorRGBAf CanvasRenderer_CUSTOM_GetColor(ICallCanvasRenderer self) { return self.GetReference().GetColor(); }

void CanvasRenderer_Set_Custom_PropIsMask(ICallCanvasRenderer self, bool value) { self.GetReference().SetIsMask(value); }

void CanvasRenderer_CUSTOM_SetMaterial(ICallCanvasRenderer self, ReadOnlyScriptingObjectOfType<Vexel::Material> material,
                                       ReadOnlyScriptingObjectOfType<Texture> texture)
{
    // GetPtr is used for these two instead of GetReference, so an absent material or texture does
    // not raise; SetMaterial stores it as id 0.
    self.GetReference().SetMaterial(material.GetPtr(), texture.GetPtr());
}

void CanvasRenderer_CUSTOM_Clear(ICallCanvasRenderer self) { self.GetReference().Clear(); }

int32_t CanvasRenderer_Get_Custom_PropAbsoluteDepth(ICallCanvasRenderer self)
{
    // The result is -1 while the renderer has no primary record in a canvas.
    return self.GetReference().GetAbsoluteDepth();
}
