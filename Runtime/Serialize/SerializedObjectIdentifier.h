// How a stored object is named: globally by (path id, file id), and inside
// a file by (local file index, file id), where local index 0 is the file
// itself and n >= 1 its n-th external reference.
#pragma once

#include <tuple>

// LocalSerializedObjectIdentifier is the object model's, so that both
// sides of the id conversion name one type.
#include "Runtime/BaseClasses/NeighbourHooks.h"

struct SerializedObjectIdentifier
{
    int fileIndex = -1;  // path id; -1 is none
    int fileID = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int index, int id) : fileIndex(index), fileID(id) {}

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return std::tie(a.fileIndex, a.fileID) < std::tie(b.fileIndex, b.fileID);
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.fileIndex == b.fileIndex && a.fileID == b.fileID;
    }
};
