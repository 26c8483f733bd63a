// Path-name to path-id assignment of the player's persistent manager.
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Utilities/Word.h"

// Numbers files by path, one id per distinct lower-cased path, and turns ids back into paths. An
// id is an index into m_PathNames and equally into the base class's stream tables, so ids are not
// reused or removed here.
PathNamePersistentManager::PathNamePersistentManager(int options, int cacheCount)
    : PersistentManager(options, cacheCount)
{
}

int PathNamePersistentManager::InsertFileIdentifierInternal(FileIdentifier file, bool create)
{
    // The GUID and type take no part in the lookup.
    return InsertPathNameInternal(file.path, create);
}

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create)
{
    const std::string key = ToLower(path);
    auto found = m_PathToID.find(key);
    if (found != m_PathToID.end())
        return found->second;
    if (!create)
        return -1;
    // If "Data/Level0" comes first it gets id 0; "data/level0" then finds the same key, and the
    // stored name stays "Data/Level0". AddStream must accompany each new name to keep the tables
    // equally long.
    const int pathID = static_cast<int>(m_PathNames.size());
    m_PathToID.emplace(key, pathID);
    m_PathNames.push_back(path);
    AddStream();
    return static_cast<int>(m_PathNames.size()) - 1;
}

std::string PathNamePersistentManager::PathIDToPathNameInternal(int pathID)
{
    if (pathID < 0 || pathID >= static_cast<int>(m_PathNames.size()))
        return std::string();
    return m_PathNames[pathID];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int pathID)
{
    FileIdentifier file;
    file.path = PathIDToPathNameInternal(pathID);
    return file;
}

void InitPathNamePersistentManager()
{
    // The pointer is not lost: the base constructor stores it as the global manager, which
    // CleanupPersistentManager deletes.
    new PathNamePersistentManager(0, 2);
}
