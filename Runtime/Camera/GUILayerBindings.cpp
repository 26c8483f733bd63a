// Body of the GUI layer's hit test.
#include "Runtime/Camera/GUILayerBindings.h"

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// Resolves the layer first, so a bad reference raises before any test runs, then hands x and y to
// its HitTest and wraps the result.
ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ReadOnlyScriptingObjectOfType<GUILayer> self,
                                                         const Vector3f& position)
{
    GUILayer& layer = self.GetReference();
    return Scripting::ScriptingWrapperFor(layer.HitTest(Vector2f(position.x, position.y)));
}
