// ResourceManager: the resource table, a global manager (slot 12 of the
// manager context) that maps resource paths to stored objects and lists,
// for objects of the table, the objects they need loaded with them.
// Filled by its own read (the data builder lists entries before writing
// it); read-only afterwards.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(ResourceManager, GlobalGameManager, 147, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ResourceManager)
public:
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);
    ~ResourceManager() override = default;

    // Listing an object here must not keep it alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The entries stored under the path with its ASCII letters lower-cased;
    // the key must equal that byte for byte (no prefix or extension match).
    range GetPathRange(const std::string& path) const;
    // Lists the object under the path with its ASCII letters lower-cased,
    // as lookups ask; for the data builder.
    void AddResource(const std::string& path, PPtr<Object> object);

    // Resolves, depth first and each object once, everything the dependency
    // records list for the object and for those dependencies in turn.
    void PreloadDependencies(int instanceID);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependencyRecord(int instanceID) const;

    Container m_Container;
    std::vector<ResourceManager_Dependency> m_DependentAssets;
};

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Lookups binary-search the records by object id, and ids are only
    // known once the pointers have been read.
    if (transfer.IsReading())
        SortDependentAssets();
}

// The manager in slot 12; it must exist.
ResourceManager& GetResourceManager();
