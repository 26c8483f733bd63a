// The owner of every serialized file the running system has opened, known
// by path id. This holds the part that path-id assignment builds on: the
// one global manager, the read-cache count given to every file it opens,
// one stream-table entry per path id, and the four operations through which
// a subclass maps path ids to file names. Opening files and reading objects
// are not here yet.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Serialize/FileIdentifier.h"

class SerializedFile;

// One entry of the stream table: the file of a path id, null while closed.
struct StreamNameSpace
{
    SerializedFile* file = nullptr;
};

class PersistentManager
{
public:
    // Becomes the global manager; cacheCount is the number of read-cache
    // blocks of every file opened from disk.
    PersistentManager(int options, int cacheCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The caller holds the manager's lock for every *Internal operation.
    virtual int InsertFileIdentifierInternal(FileIdentifier file, bool create) = 0;
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int pathID) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int pathID) = 0;

    // A closed entry for the next path id.
    void AddStream();
    int GetStreamCount() const { return static_cast<int>(m_StreamTable.size()); }
    int GetReadCacheCount() const { return m_ReadCacheCount; }

private:
    std::vector<StreamNameSpace> m_StreamTable;
    int m_ReadCacheCount;
};

// The one manager; null before start-up and after clean-up.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
// Destroys the global manager.
void CleanupPersistentManager();
