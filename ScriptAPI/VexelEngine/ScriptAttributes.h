// The engine's script attributes (namespace "VexelEngine") and
// AttributeHelperEngine, whose static methods walk a script class's chain of
// bases for the engine: the types a behaviour requires, the base that
// forbids a second behaviour of its kind, and whether it runs in edit mode.
//
// Classes and fields carry these with VX_ATTRIBUTE / VX_FIELD_ATTRIBUTE:
//   VX_REGISTER_CLASS(Jockey, "", "Assembly-CSharp.dll")
//   {
//       VX_ATTRIBUTE(VexelEngine::RequireComponent, vx::TypeObjectOf<Saddle>());
//       VX_ATTRIBUTE(VexelEngine::DisallowMultipleComponent);
//   }
#pragma once

#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/SystemType.h"

namespace VexelEngine
{
// Fields are listed in declaration order; each constructor runs its base
// constructor, then stores its arguments.

// An attribute with no fields or members of its own.
#define VX_MARKER_ATTRIBUTE(Name)             \
    class Name : public vx::Attribute         \
    {                                         \
        VX_SCRIPT_CLASS(Name, vx::Attribute)  \
    };

class RequireComponent : public vx::Attribute
{
    VX_SCRIPT_CLASS(RequireComponent, vx::Attribute)
    RequireComponent() = default;
    explicit RequireComponent(vx::Ref<vx::SystemType> type) : m_Type0(std::move(type)) {}
    vx::Ref<vx::SystemType> m_Type0;
    vx::Ref<vx::SystemType> m_Type1;
    vx::Ref<vx::SystemType> m_Type2;
};

VX_MARKER_ATTRIBUTE(DisallowMultipleComponent)
VX_MARKER_ATTRIBUTE(ExecuteInEditMode)

class AddComponentMenu : public vx::Attribute
{
    VX_SCRIPT_CLASS(AddComponentMenu, vx::Attribute)
    AddComponentMenu() = default;
    explicit AddComponentMenu(vx::String menuName) : m_AddComponentMenu(std::move(menuName)) {}
    AddComponentMenu(vx::String menuName, int32_t order) : m_AddComponentMenu(std::move(menuName)), m_Ordering(order) {}
    vx::String m_AddComponentMenu;
    int32_t m_Ordering = 0;
};

VX_MARKER_ATTRIBUTE(SerializeField)
VX_MARKER_ATTRIBUTE(SerializePrivateVariables)
VX_MARKER_ATTRIBUTE(HideInInspector)

class FormerlySerializedAsAttribute : public vx::Attribute
{
    VX_SCRIPT_CLASS(FormerlySerializedAsAttribute, vx::Attribute)
    FormerlySerializedAsAttribute() = default;
    explicit FormerlySerializedAsAttribute(vx::String oldName) : m_oldName(std::move(oldName)) {}
    vx::String m_oldName;
};

VX_MARKER_ATTRIBUTE(PropertyAttribute)

class TooltipAttribute : public PropertyAttribute
{
    VX_SCRIPT_CLASS(TooltipAttribute, PropertyAttribute)
    TooltipAttribute() = default;
    explicit TooltipAttribute(vx::String text) : tooltip(std::move(text)) {}
    vx::String tooltip;
};

class SpaceAttribute : public PropertyAttribute
{
    VX_SCRIPT_CLASS(SpaceAttribute, PropertyAttribute)
    SpaceAttribute() = default;
    explicit SpaceAttribute(float value) : height(value) {}
    float height = 0.0f;
};

class RangeAttribute : public PropertyAttribute
{
    VX_SCRIPT_CLASS(RangeAttribute, PropertyAttribute)
    RangeAttribute() = default;
    RangeAttribute(float minimum, float maximum) : min(minimum), max(maximum) {}
    float min = 0.0f;
    float max = 0.0f;
};

class TextAreaAttribute : public PropertyAttribute
{
    VX_SCRIPT_CLASS(TextAreaAttribute, PropertyAttribute)
    TextAreaAttribute() = default;
    TextAreaAttribute(int32_t minimum, int32_t maximum) : minLines(minimum), maxLines(maximum) {}
    int32_t minLines = 0;
    int32_t maxLines = 0;
};

VX_MARKER_ATTRIBUTE(SelectionBaseAttribute)

class DefaultValueAttribute : public vx::Attribute
{
    VX_SCRIPT_CLASS(DefaultValueAttribute, vx::Attribute)
    DefaultValueAttribute() = default;
    explicit DefaultValueAttribute(const vx::String& value) : DefaultValue(value.Object()) {}

    vx::Ref<vx::ScriptObject> Value() const { return DefaultValue; }
    // False for anything but a DefaultValueAttribute; a null value equals
    // only a null value; else the values' own equality.
    bool Equals(vx::Ref<vx::ScriptObject> other) const;
    // The attribute base class's hash for a null value; else the value's.
    int32_t GetHashCode() const override;

    vx::Ref<vx::ScriptObject> DefaultValue;
};

VX_MARKER_ATTRIBUTE(ExcludeFromDocsAttribute)

enum class TypeInferenceRules : int32_t
{
    TypeReferencedByFirstArgument,
    TypeReferencedBySecondArgument,
    ArrayOfTypeReferencedByFirstArgument,
    TypeOfFirstArgument,
};
// The member's name; a value outside the enumeration gives its number.
vx::String TypeInferenceRulesToString(TypeInferenceRules rule);

class TypeInferenceRuleAttribute : public vx::Attribute
{
    VX_SCRIPT_CLASS(TypeInferenceRuleAttribute, vx::Attribute)
    TypeInferenceRuleAttribute() = default;
    explicit TypeInferenceRuleAttribute(vx::String rule) : _rule(std::move(rule)) {}
    explicit TypeInferenceRuleAttribute(TypeInferenceRules rule) : TypeInferenceRuleAttribute(TypeInferenceRulesToString(rule)) {}

    vx::String ToString() const { return _rule; }

    vx::String _rule;
};

VX_MARKER_ATTRIBUTE(WrapperlessIcall)
VX_MARKER_ATTRIBUTE(WritableAttribute)
VX_MARKER_ATTRIBUTE(AssemblyIsEditorAssembly)
VX_MARKER_ATTRIBUTE(NotConvertedAttribute)
VX_MARKER_ATTRIBUTE(NotRenamedAttribute)

#undef VX_MARKER_ATTRIBUTE

// Each method reads only the attributes a class declares itself, over the
// chain of the given class and its bases, ending before MonoBehaviour (or
// after the root, for a class that does not derive from it).
class AttributeHelperEngine : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AttributeHelperEngine, vx::ScriptObject)
    typedef vx::Array<vx::Ref<vx::SystemType>> TypeArray;

    // The RequireComponent types of the chain, nearest class first, or null
    // when there are none. A class directly below MonoBehaviour met first
    // with exactly one RequireComponent gives that attribute's three
    // entries as they are, nulls included.
    static vx::Ref<TypeArray> GetRequiredComponents(vx::Ref<vx::SystemType> klass);
    // The class nearest to MonoBehaviour that declares
    // DisallowMultipleComponent, or null.
    static vx::Ref<vx::SystemType> GetParentTypeDisallowingMultipleInclusion(vx::Ref<vx::SystemType> type);
    // True when a class of the chain declares ExecuteInEditMode.
    static bool CheckIsEditorScript(vx::Ref<vx::SystemType> type);
};
}
