// The animation binding of script components (see the header).
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

#include "Runtime/Scripting/MonoBehaviour.h"

using namespace VexelEngine::Animation;

namespace
{
// Turns the animated name into an attribute number, then an attribute and target into a bound
// curve, and finally moves values through that curve as floats, since the component state is a
// bool. It holds no data of its own, so one shared instance serves every bound component.
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    bool GenerateBinding(const std::string& attribute, bool pptrCurve, GenericBinding& outBinding) const override
    {
        if (pptrCurve || attribute != "m_Enabled")
            return false;
        outBinding.attribute = kMonoBehaviourEnabledAttribute;
        return true;
    }
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve&) const override
    {
        // The exact class test is what makes the static casts in the two accessors below valid.
        if (binding.isPPtrCurve || binding.attribute != kMonoBehaviourEnabledAttribute ||
            target.GetClassID() != MonoBehaviour::kClassID)
            return kUnbound;
        return kBindBoolValue;
    }
    float GetFloatValue(const BoundCurve& bound) const override
    {
        return static_cast<const MonoBehaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        // Anything further than 0.001 from zero is on: 0.5 and -1 enable, 0.0005 disables.
        static_cast<MonoBehaviour*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
    }
};

MonoBehaviourPropertyBinding* gMonoBehaviourBinding = nullptr;
}

void InitializeMonoBehaviourAnimationBindingInterface()
{
    if (gMonoBehaviourBinding == nullptr)
        gMonoBehaviourBinding = new MonoBehaviourPropertyBinding();
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(MonoBehaviour::kClassID, kBindMonoBehaviourScalar,
                                                                gMonoBehaviourBinding);
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    // Unregister before the delete, or the cache would be left holding a freed handler.
    GetGenericAnimationBindingCache().UnregisterIAnimationBinding(MonoBehaviour::kClassID, kBindMonoBehaviourScalar);
    delete gMonoBehaviourBinding;
    gMonoBehaviourBinding = nullptr;
}

IAnimationBinding* GetMonoBehaviourAnimationBinding()
{
    return gMonoBehaviourBinding;
}
