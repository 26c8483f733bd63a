// Class metadata queries, the method search, and the registry of images.
#include "Platform/ScriptRuntime/ScriptClass.h"

#include <map>
#include <memory>

#include "Runtime/Threads/Mutex.h"

namespace vx
{
// Keeps the process-wide table of assembly images and answers name, inheritance, attribute and
// method queries over the class metadata. ClassRegistry::Add files each class under its assembly's
// image, and the lookups walk those images in order, so the first match wins. The registry's mutex
// guards the image list and the class lists that Add fills; class metadata itself is read without
// a lock, which relies on it no longer changing. The constant is initialised at compile time, so
// static initialisers elsewhere can already use it.
const char* const kCoreLibraryName = "VexelCoreLibrary.dll";

namespace
{
struct Registry
{
    Mutex mutex;
    // Images are held by pointer so that their addresses survive growth of the vector: classes
    // keep a pointer to their image, and callers keep the ones they are handed.
    std::vector<std::unique_ptr<ScriptImage>> images;

    // Finds or creates, so it may change the list: the caller must hold the mutex, except while
    // the registry is still being built.
    ScriptImage& ImageFor(const std::string& name)
    {
        for (auto& image : images)
            if (image->name == name)
                return *image;
        images.push_back(std::make_unique<ScriptImage>());
        images.back()->name = name;
        return *images.back();
    }
};

Registry& GetRegistry()
{
    // Made on first call, so classes can register during static initialisation in any order, and
    // never deleted, so lookups still work during static destruction. The core library's image is
    // created here to make it the first entry.
    static Registry* registry = [] {
        Registry* made = new Registry;
        made->ImageFor(kCoreLibraryName);
        return made;
    }();
    return *registry;
}
}

const ScriptClass& TypeInfo::ClassOrElementClass() const
{
    const ScriptClass& klass = Class();
    // Unwraps one level only: for an array of arrays the result is the inner array's class. An
    // array class without an element type falls through to itself.
    if (kind == kTypeArray && klass.elementType != nullptr)
        return klass.elementType->Class();
    return klass;
}

std::string TypeInfo::Name() const
{
    // Must come before Class(), which calls through getClass. A by-reference type whose class is
    // named "Foo" gives "Foo&".
    if (getClass == nullptr)
        return "Void";
    std::string name = Class().name;
    if (byRef)
        name += '&';
    return name;
}

Ref<ScriptObject> AttributeInfo::Instance() const
{
    // One lock for every attribute: instances are made once each, and a
    // constructor that asks for another attribute may take it again.
    static Mutex* mutex = new Mutex;
    Mutex::AutoLock lock(*mutex);
    // A null result is not remembered as done: with neither a maker nor a factory, or when one of
    // them returns null, the next query tries again.
    if (!m_Instance)
        m_Instance = make != nullptr ? make() : (klass->factory != nullptr ? klass->factory() : nullptr);
    return m_Instance;
}

// Decided from the classes alone, so no attribute instance gets made.
bool HasAttribute(const AttributeInfoList& attributes, const ScriptClass& attributeClass)
{
    for (const AttributeInfo& attribute : attributes)
        if (attribute.klass->IsSubclassOf(attributeClass))
            return true;
    return false;
}

std::vector<Ref<ScriptObject>> GetCustomAttributes(const AttributeInfoList& attributes, const ScriptClass& attributeClass)
{
    std::vector<Ref<ScriptObject>> instances;
    // Creates the instances of matching attributes as needed; those that come out null are left
    // out, so the result can be shorter than the number of matches.
    for (const AttributeInfo& attribute : attributes)
        if (attribute.klass->IsSubclassOf(attributeClass))
            if (Ref<ScriptObject> instance = attribute.Instance())
                instances.push_back(std::move(instance));
    return instances;
}

// The vx:: is needed: inside the member, the plain name would find the member itself and hide the
// free function.
bool MethodInfo::HasAttribute(const ScriptClass& attributeClass) const { return vx::HasAttribute(attributes, attributeClass); }
bool FieldInfo::HasAttribute(const ScriptClass& attributeClass) const { return vx::HasAttribute(attributes, attributeClass); }

const std::string& ScriptClass::AssemblyName() const
{
    // Static because a reference is returned; it stands for a class not yet added to an image.
    static const std::string none;
    return image != nullptr ? image->name : none;
}

std::string ScriptClass::FullName() const
{
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

bool ScriptClass::IsSubclassOf(const ScriptClass& base) const
{
    // Classes are compared by address, so a copy of a ScriptClass is a different class here.
    // Interfaces are searched recursively at every level, which also finds the interfaces that an
    // interface extends.
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->parent)
    {
        if (klass == &base)
            return true;
        for (const ScriptClass* implemented : klass->interfaces)
            if (implemented->IsSubclassOf(base))
                return true;
    }
    return false;
}

bool ScriptClass::HasAttribute(const ScriptClass& attributeClass) const { return vx::HasAttribute(attributes, attributeClass); }

bool FilterOnSignature(int filter)
{
    // Filter 8 (don't search base) gives 8 & 7 = 0, so FindMethod skips the signature test; filter
    // 9 gives 1 and runs it.
    return (filter & (kMethodInstanceOnly | kMethodStaticOnly | kMethodNoParameters)) != 0;
}

bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int argumentCount)
{
    // Each set bit can only reject. Instance-only and static-only together (3) therefore match
    // nothing, and 0 matches everything.
    if ((filter & kMethodStaticOnly) && isInstance)
        return false;
    if ((filter & kMethodInstanceOnly) && !isInstance)
        return false;
    if ((filter & kMethodNoParameters) && argumentCount > 0)
        return false;
    return true;
}

const MethodInfo* ScriptClass::FindMethod(const std::string& methodName, int argumentCount, int filter) const
{
    const bool checkSignature = FilterOnSignature(filter);
    // Derived classes come first, so an override hides its base method; among overloads the first
    // declared wins. An argumentCount of -1 accepts any number of parameters.
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->parent)
    {
        for (const MethodInfo& method : klass->methods)
        {
            if (method.name != methodName || method.isOpenGeneric)
                continue;
            if (argumentCount != -1 && method.ParameterCount() != argumentCount)
                continue;
            if (checkSignature && !MethodDescriptionMatchesSearchFilter(filter, !method.isStatic, method.ParameterCount()))
                continue;
            return &method;
        }
        if (filter & kMethodDontSearchBase)
            break;
    }
    return nullptr;
}

void ScriptClass::AllMethods(std::vector<const MethodInfo*>& output, int filter) const
{
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->parent)
    {
        // Unlike FindMethod, this keeps open generic methods and base methods that a derived class
        // overrides. The output is appended to, not cleared.
        for (const MethodInfo& method : klass->methods)
            if (MethodDescriptionMatchesSearchFilter(filter, !method.isStatic, method.ParameterCount()))
                output.push_back(&method);
        if (filter & kMethodDontSearchBase)
            break;
    }
}

const FieldInfo* ScriptClass::FindField(const std::string& fieldName) const
{
    // Looks at this class's own fields only; a caller wanting inherited ones must walk parent.
    for (const FieldInfo& field : fields)
        if (field.name == fieldName)
            return &field;
    return nullptr;
}

namespace ClassRegistry
{
void Add(ScriptClass& klass, const char* assemblyName)
{
    Registry& registry = GetRegistry();
    Mutex::AutoLock lock(registry.mutex);
    ScriptImage& image = registry.ImageFor(assemblyName);
    image.classes.push_back(&klass);
    klass.image = &image;
}

const ScriptImage* GetCoreLibrary()
{
    Registry& registry = GetRegistry();
    Mutex::AutoLock lock(registry.mutex);
    // Never empty: GetRegistry puts the core library in before anyone sees the registry.
    return registry.images.front().get();
}

std::vector<const ScriptImage*> GetImages()
{
    Registry& registry = GetRegistry();
    Mutex::AutoLock lock(registry.mutex);
    // Returns a copy, so callers iterate without holding the mutex; images added later are missing
    // from it.
    std::vector<const ScriptImage*> images;
    for (auto& image : registry.images)
        images.push_back(image.get());
    return images;
}

const ScriptImage* FindImage(const std::string& assemblyName)
{
    for (const ScriptImage* image : GetImages())
        if (image->name == assemblyName)
            return image;
    return nullptr;
}

const ScriptClass* FindClass(const ScriptImage& image, const std::string& nameSpace, const std::string& name)
{
    Mutex::AutoLock lock(GetRegistry().mutex);
    for (const ScriptClass* klass : image.classes)
        if (klass->name == name && klass->nameSpace == nameSpace)
            return klass;
    return nullptr;
}

const ScriptClass* FindClassByFullName(const std::string& nameSpace, const std::string& name)
{
    // GetImages has released the mutex by now, and FindClass takes it afresh for each image.
    for (const ScriptImage* image : GetImages())
        if (const ScriptClass* klass = FindClass(*image, nameSpace, name))
            return klass;
    return nullptr;
}
}

std::vector<std::string> FindDuplicateClassNames(const std::vector<const ScriptImage*>& images)
{
    // The map is ordered, so the report comes out sorted by full name. A class registered twice in
    // one assembly counts too, as "N.C (A.dll, A.dll)".
    std::map<std::string, std::vector<std::string>> assemblies;
    for (const ScriptImage* image : images)
        for (const ScriptClass* klass : image->classes)
            assemblies[klass->FullName()].push_back(image->name);
    std::vector<std::string> duplicates;
    for (const auto& [name, where] : assemblies)
    {
        if (where.size() < 2)
            continue;
        std::string text = name + " (";
        for (size_t i = 0; i < where.size(); ++i)
            text += (i > 0 ? ", " : "") + where[i];
        duplicates.push_back(text + ")");
    }
    return duplicates;
}
}
