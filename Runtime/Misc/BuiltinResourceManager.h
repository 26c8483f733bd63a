// BuiltinResourceManager: the fixed table of the objects that the engine
// ships in its built-in resource file (shaders, the default font, primitive
// meshes, the default GUI skin, a few script classes), looked up by class
// id and name. One process-wide instance lives from runtime initialisation
// to runtime clean-up; its table is filled once at graphics start-up.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;  // static text, not copied
        int classID;       // -1 when the class name is unknown
        int fileID;
        int cachedInstanceID;

        bool operator<(const Resource& other) const;
    };

    // Registers the built-in table (in place of what it held) and sorts it.
    void InitializeResources();
    // Appends one record; the table is sorted once, at the end of
    // InitializeResources.
    void RegisterResourceInternal(int fileID, const char* name, const char* className);
    // The object of exactly this class id and name, or null (silently when
    // no record matches, with an error when the record's object cannot be
    // loaded or is of another class).
    Object* GetResource(int classID, const std::string& name);

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }

    static void StaticInitialize();
    static void StaticDestroy();

private:
    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
};

// The process-wide instance; it exists from runtime initialisation to
// runtime clean-up only.
BuiltinResourceManager& GetBuiltinResourceManager();
// The instance, or null outside that span (tools that never start the
// runtime).
BuiltinResourceManager* GetBuiltinResourceManagerPtr();
void InitializeAllResources();

