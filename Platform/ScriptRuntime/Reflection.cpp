// Type and method lookup over the class registry.
#include "Platform/ScriptRuntime/Reflection.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
// Answers type questions by scanning the class registry, with a class identified by the address of
// its ScriptClass. Name lookup splits the text into type and assembly, then compares full names
// image by image; method lookup scans one class and tests each parameter through IsAssignableFrom.
const ScriptClass* RuntimeTypeOf(const ScriptObject* object)
{
    return object != nullptr ? &object->GetScriptClass() : nullptr;
}

std::string AssemblyQualifiedName(const ScriptClass& klass)
{
    return klass.FullName() + ", " + klass.AssemblyName();
}

namespace
{
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    // Text of nothing but spaces has to leave here, since substr throws when its start is npos.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const ScriptClass* FindInImage(const ScriptImage& image, const std::string& fullName)
{
    for (const ScriptClass* klass : image.classes)
        if (klass->FullName() == fullName)
            return klass;
    return nullptr;
}
}

const ScriptClass* FindTypeByAssemblyQualifiedName(const std::string& name)
{
    // Generic arguments are in brackets and may hold commas of their own.
    size_t comma = std::string::npos;
    // Only a comma at depth 0 splits the name: in "A.B`2[C,D], E" the comma between C and D is met
    // at depth 1, so the type is "A.B`2[C,D]" and the assembly "E".
    int depth = 0;
    for (size_t i = 0; i < name.size() && comma == std::string::npos; ++i)
    {
        if (name[i] == '[')
            ++depth;
        else if (name[i] == ']')
            --depth;
        else if (name[i] == ',' && depth == 0)
            comma = i;
    }
    // With no such comma the count is npos, and substr takes the whole name.
    const std::string fullName = Trim(name.substr(0, comma));
    if (fullName.empty())
        return nullptr;
    if (comma != std::string::npos)
    {
        const ScriptImage* image = ClassRegistry::FindImage(Trim(name.substr(comma + 1)));
        return image != nullptr ? FindInImage(*image, fullName) : nullptr;
    }
    // When two images hold the same full name, the one earlier in GetImages order wins.
    for (const ScriptImage* image : ClassRegistry::GetImages())
        if (const ScriptClass* klass = FindInImage(*image, fullName))
            return klass;
    return nullptr;
}

std::string PrintedTypeName(const ScriptClass& klass) { return klass.FullName(); }

bool IsPrimitiveType(const ScriptClass& klass)
{
    return &klass == &BooleanClass() || &klass == &Int32Class() || &klass == &Int64Class() ||
           &klass == &SingleClass() || &klass == &DoubleClass();
}

bool IsAssignableFrom(const ScriptClass& to, const ScriptClass& from)
{
    return &to == &ScriptObject::StaticScriptClass() || from.IsSubclassOf(to);
}

const MethodInfo* GetDeclaredInstanceMethod(const ScriptClass& klass, const std::string& name,
                                            const std::vector<const ScriptClass*>& parameterTypes)
{
    // The first match in list order wins, not the closest one: with M(Object) listed before
    // M(String), a String argument finds M(Object). The result points into klass.methods.
    for (const MethodInfo& method : klass.methods)
    {
        if (method.isStatic || method.isOpenGeneric || method.name != name ||
            method.parameters.size() != parameterTypes.size())
            continue;
        bool accepts = true;
        // A null argument type matches no parameter. With no parameters the loop is skipped and
        // the method is accepted.
        for (size_t i = 0; i < parameterTypes.size() && accepts; ++i)
            accepts = !method.parameters[i].byRef && parameterTypes[i] != nullptr &&
                      IsAssignableFrom(method.parameters[i].Class(), *parameterTypes[i]);
        if (accepts)
            return &method;
    }
    return nullptr;
}

void InitClosedGenericClass(ScriptClass& klass, const std::string& name, const std::string& nameSpace,
                            const ScriptClass& parent, const std::vector<const ScriptClass*>& typeArguments,
                            const char* assemblyName, uint32_t flags)
{
    // One argument with the full name System.Int32 turns "List" into "List`1[System.Int32]".
    klass.name = name + "`" + std::to_string(typeArguments.size()) + "[";
    for (size_t i = 0; i < typeArguments.size(); ++i)
        klass.name += (i > 0 ? "," : "") + typeArguments[i]->FullName();
    klass.name += "]";
    klass.nameSpace = nameSpace;
    // Only the address is kept, so the parent must outlive klass.
    klass.parent = &parent;
    klass.flags = flags | kClassGeneric;
    // Registration comes last, so the registry receives a class whose name, parent and flags are
    // already set.
    AddClassToRegistry(klass, assemblyName);
}
}
