// The global persistent manager and its stream table.
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;
}

PersistentManager::PersistentManager(int, int cacheCount) : m_ReadCacheCount(cacheCount)
{
    gPersistentManager = this;
}

PersistentManager::~PersistentManager()
{
    if (gPersistentManager == this)
        gPersistentManager = nullptr;
}

void PersistentManager::AddStream()
{
    m_StreamTable.push_back(StreamNameSpace());
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

PersistentManager& GetPersistentManager()
{
    return *gPersistentManager;
}

void CleanupPersistentManager()
{
    delete gPersistentManager;
}
