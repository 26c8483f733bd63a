// The engine's script attributes and the chain walks of AttributeHelperEngine.
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
VX_REGISTER_CLASS(RequireComponent, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Type0);
    VX_FIELD(m_Type1);
    VX_FIELD(m_Type2);
}
VX_REGISTER_CLASS(DisallowMultipleComponent, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(ExecuteInEditMode, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(AddComponentMenu, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_AddComponentMenu);
    VX_FIELD(m_Ordering);
}
VX_REGISTER_CLASS(SerializeField, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(SerializePrivateVariables, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(HideInInspector, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(FormerlySerializedAsAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_oldName);
}
VX_REGISTER_CLASS(PropertyAttribute, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(TooltipAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(tooltip);
}
VX_REGISTER_CLASS(SpaceAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(height);
}
VX_REGISTER_CLASS(RangeAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(min);
    VX_FIELD(max);
}
VX_REGISTER_CLASS(TextAreaAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(minLines);
    VX_FIELD(maxLines);
}
VX_REGISTER_CLASS(SelectionBaseAttribute, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(DefaultValueAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(Value, "get_Value");
    VX_METHOD(Equals);
    VX_METHOD(GetHashCode);
    VX_FIELD(DefaultValue);
}
VX_REGISTER_CLASS(ExcludeFromDocsAttribute, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(TypeInferenceRuleAttribute, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(ToString);
    VX_FIELD(_rule);
}
VX_REGISTER_CLASS(WrapperlessIcall, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(WritableAttribute, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(AssemblyIsEditorAssembly, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(NotConvertedAttribute, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(NotRenamedAttribute, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(AttributeHelperEngine, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(GetRequiredComponents);
    VX_METHOD(GetParentTypeDisallowingMultipleInclusion);
    VX_METHOD(CheckIsEditorScript);
}

// ---- DefaultValueAttribute ------------------------------------------------------

namespace
{
// Object equality as the runtime's classes define it: strings by their
// text, every other object by identity.
bool ObjectEquals(const vx::ScriptObject& value, const vx::Ref<vx::ScriptObject>& other)
{
    const auto* text = dynamic_cast<const vx::StringObject*>(&value);
    const auto* otherText = dynamic_cast<const vx::StringObject*>(other.Get());
    if (text != nullptr && otherText != nullptr)
        return text->Units() == otherText->Units();
    return &value == other.Get();
}

int32_t ObjectHash(const vx::ScriptObject& value)
{
    if (const auto* text = dynamic_cast<const vx::StringObject*>(&value))
        return static_cast<int32_t>(std::hash<std::u16string>()(text->Units()));
    return static_cast<int32_t>(std::hash<const void*>()(&value));
}
}

bool DefaultValueAttribute::Equals(vx::Ref<vx::ScriptObject> other) const
{
    vx::Ref<DefaultValueAttribute> attribute = vx::RefCast<DefaultValueAttribute>(other);
    if (attribute.IsNull())
        return false;
    if (DefaultValue.IsNull())
        return attribute->Value().IsNull();
    return ObjectEquals(*DefaultValue, attribute->Value());
}

int32_t DefaultValueAttribute::GetHashCode() const
{
    return DefaultValue.IsNull() ? vx::Attribute::GetHashCode() : ObjectHash(*DefaultValue);
}

// ---- TypeInferenceRules -----------------------------------------------------------

vx::String TypeInferenceRulesToString(TypeInferenceRules rule)
{
    switch (rule)
    {
        case TypeInferenceRules::TypeReferencedByFirstArgument: return "TypeReferencedByFirstArgument";
        case TypeInferenceRules::TypeReferencedBySecondArgument: return "TypeReferencedBySecondArgument";
        case TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument: return "ArrayOfTypeReferencedByFirstArgument";
        case TypeInferenceRules::TypeOfFirstArgument: return "TypeOfFirstArgument";
    }
    return vx::String(std::to_string(static_cast<int32_t>(rule)));
}

// ---- AttributeHelperEngine -------------------------------------------------------

namespace
{
// The engine's script class MonoBehaviour, where every chain ends; null
// while no such class is registered (chains then run to the root).
const vx::ScriptClass* MonoBehaviourClass()
{
    return vx::ClassRegistry::FindClassByFullName("VexelEngine", "MonoBehaviour");
}

// The class of the type and its bases, nearest first, MonoBehaviour and
// what lies above it left out.
std::vector<const vx::ScriptClass*> ChainOf(const vx::Ref<vx::SystemType>& type)
{
    std::vector<const vx::ScriptClass*> chain;
    const vx::ScriptClass* monoBehaviour = MonoBehaviourClass();
    for (const vx::ScriptClass* klass = type ? type->GetClass() : nullptr; klass != nullptr && klass != monoBehaviour;
         klass = klass->parent)
        chain.push_back(klass);
    return chain;
}

std::vector<vx::Ref<vx::ScriptObject>> OwnAttributes(const vx::ScriptClass& klass, const vx::ScriptClass& attributeClass)
{
    return vx::GetCustomAttributes(klass.attributes, attributeClass);
}
}

vx::Ref<AttributeHelperEngine::TypeArray> AttributeHelperEngine::GetRequiredComponents(vx::Ref<vx::SystemType> klass)
{
    const vx::ScriptClass* monoBehaviour = MonoBehaviourClass();
    const vx::ScriptClass& requireComponent = RequireComponent::StaticScriptClass();
    std::vector<vx::Ref<vx::SystemType>> result;
    bool haveResult = false;
    for (const vx::ScriptClass* current : ChainOf(klass))
    {
        const std::vector<vx::Ref<vx::ScriptObject>> attributes = OwnAttributes(*current, requireComponent);
        for (const vx::Ref<vx::ScriptObject>& object : attributes)
        {
            const RequireComponent& attribute = static_cast<const RequireComponent&>(*object);
            if (!haveResult && attributes.size() == 1 && monoBehaviour != nullptr && current->parent == monoBehaviour)
            {
                vx::Ref<TypeArray> three = vx::New<TypeArray>(3);
                (*three)[0] = attribute.m_Type0;
                (*three)[1] = attribute.m_Type1;
                (*three)[2] = attribute.m_Type2;
                return three;
            }
            haveResult = true;
            for (const vx::Ref<vx::SystemType>* type : {&attribute.m_Type0, &attribute.m_Type1, &attribute.m_Type2})
                if (!type->IsNull())
                    result.push_back(*type);
        }
    }
    if (!haveResult)
        return nullptr;
    vx::Ref<TypeArray> array = vx::New<TypeArray>(int(result.size()));
    for (size_t i = 0; i < result.size(); ++i)
        (*array)[int(i)] = result[i];
    return array;
}

vx::Ref<vx::SystemType> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(vx::Ref<vx::SystemType> type)
{
    // The chain is a stack: the class nearest to MonoBehaviour pops first.
    std::vector<const vx::ScriptClass*> stack = ChainOf(type);
    while (!stack.empty())
    {
        const vx::ScriptClass* klass = stack.back();
        stack.pop_back();
        if (vx::HasAttribute(klass->attributes, DisallowMultipleComponent::StaticScriptClass()))
            return vx::TypeObjectFor(*klass);
    }
    return nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(vx::Ref<vx::SystemType> type)
{
    for (const vx::ScriptClass* klass : ChainOf(type))
        if (vx::HasAttribute(klass->attributes, ExecuteInEditMode::StaticScriptClass()))
            return true;
    return false;
}
}
