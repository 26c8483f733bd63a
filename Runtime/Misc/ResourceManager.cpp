// The resource table: path lookups and the dependency walk.
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/Word.h"

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::AddResource(const std::string& path, PPtr<Object> object)
{
    m_Container.emplace(ToLower(path), object);
}

void ResourceManager::SortDependentAssets()
{
    // Stable, so records of one object keep their stored order.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                         return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                     });
}

const ResourceManager_Dependency* ResourceManager::FindDependencyRecord(int instanceID) const
{
    auto record = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                   [](const ResourceManager_Dependency& dependency, int id) {
                                       return dependency.m_Object.GetInstanceID() < id;
                                   });
    if (record == m_DependentAssets.end() || record->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*record;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    // Depth first, each object walked once per call so cycles end. The walk
    // keeps its own stack (record, next dependency): chains come from data
    // and may be deeper than the thread's stack would allow.
    std::set<int> visited;
    std::vector<std::pair<const ResourceManager_Dependency*, size_t>> stack;
    auto enter = [&](int id) {
        if (visited.count(id) != 0)
            return;
        if (const ResourceManager_Dependency* record = FindDependencyRecord(id))
        {
            visited.insert(id);
            stack.emplace_back(record, 0);
        }
    };
    enter(instanceID);
    while (!stack.empty())
    {
        auto& [record, next] = stack.back();
        if (next == record->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const PPtr<Object> dependency = record->m_Dependencies[next++];
        // Resolving is what loads the object; whether it came is not checked.
        static_cast<void>(static_cast<Object*>(dependency));
        enter(dependency.GetInstanceID());
    }
}

ResourceManager& GetResourceManager()
{
    return static_cast<ResourceManager&>(GetManagerFromContext(ManagerContext::kResourceManager));
}
