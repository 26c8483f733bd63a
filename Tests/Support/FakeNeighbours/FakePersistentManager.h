// A loader stand-in: "files" are lists of (local id, class id) registered by
// the test; reading an object of a known file produces it under its id and
// enters it into the object table, as the real loader does.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class FakePersistentManager : public PersistentManagerHook
{
public:
    // Adds an object to the file at path and returns its (positive) id.
    int AddFileObject(const std::string& path, int localIdentifierInFile, int classID);
    // Objects whose read fails although the file lists them.
    void MakeUnreadable(int instanceID) { m_Unreadable.push_back(instanceID); }
    // The file that file-side names refer to (index 0).
    void SetActiveFile(const std::string& path) { m_ActivePath = path; }

    Object* ReadObject(int instanceID) override;
    Object* ReadObjectThreaded(int instanceID) override;
    bool IsObjectAvailable(int instanceID) override;
    void MakeObjectUnpersistent(int instanceID, int mode) override;
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override;
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out) override;
    void DoneLoadingManagers() override;
    bool GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out) override;
    int GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifierInFile) override;
    // Awakens (mode 3) the managers queued with QueueManager.
    void AwakeGameManagerGroup(AwakeFromLoadQueue* queue) override;
    void QueueManager(Object* manager) { m_ManagerGroup.push_back(manager->GetInstanceID()); }

    std::vector<int> readCalls;
    std::vector<int> threadedReadCalls;
    std::vector<std::pair<int, int>> unpersistCalls;
    std::vector<AwakeFromLoadQueue*> awakenedQueues;
    int highestInstanceID = 0;

private:
    struct FileObject
    {
        std::string path;
        int localIdentifierInFile;
        int classID;
    };
    Object* Read(int instanceID, ObjectCreationMode mode);

    std::map<int, FileObject> m_Objects;
    std::map<std::pair<std::string, int>, int> m_IDs;
    std::map<std::string, std::vector<SerializedFileObject>> m_Files;
    std::vector<int> m_Unreadable;
    std::vector<int> m_ManagerGroup;
    std::string m_ActivePath;
};
