// The persistent manager of the player: it knows a file by its path name
// alone, compared with ASCII letters folded to lower case, and hands out
// path ids 0, 1, 2, ... in the order in which paths are first seen. The
// name of a path id is its first spelling.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(int options, int cacheCount);

    int InsertFileIdentifierInternal(FileIdentifier file, bool create) override;
    // The path's id; a new path gets the next id (and a stream entry) when
    // create is set, else -1.
    int InsertPathNameInternal(const std::string& path, bool create) override;
    // Empty for an id that was never handed out.
    std::string PathIDToPathNameInternal(int pathID) override;
    FileIdentifier PathIDToFileIdentifierInternal(int pathID) override;

private:
    std::map<std::string, int> m_PathToID;
    std::vector<std::string> m_PathNames;
};

// Creates the global manager at start-up, with two read-cache blocks per
// file.
void InitPathNamePersistentManager();
