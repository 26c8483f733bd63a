// The loader stand-in's bookkeeping.
#include "Tests/Support/FakeNeighbours/FakePersistentManager.h"

#include <algorithm>

int FakePersistentManager::AddFileObject(const std::string& path, int localIdentifierInFile, int classID)
{
    const int id = GetInstanceIDFromPathAndFileID(path, localIdentifierInFile);
    m_Objects[id] = {path, localIdentifierInFile, classID};
    m_Files[path].push_back({localIdentifierInFile, classID});
    return id;
}

Object* FakePersistentManager::Read(int instanceID, ObjectCreationMode mode)
{
    std::map<int, FileObject>::const_iterator it = m_Objects.find(instanceID);
    if (it == m_Objects.end() ||
        std::find(m_Unreadable.begin(), m_Unreadable.end(), instanceID) != m_Unreadable.end())
        return nullptr;
    Object* object = Object::Produce(it->second.classID, instanceID, kMemBaseObject, mode);
    if (object != nullptr)
        object->SetIsPersistent(true);
    return object;
}

Object* FakePersistentManager::ReadObject(int instanceID)
{
    readCalls.push_back(instanceID);
    return Read(instanceID, kCreateObjectDefault);
}

Object* FakePersistentManager::ReadObjectThreaded(int instanceID)
{
    threadedReadCalls.push_back(instanceID);
    return Read(instanceID, kCreateObjectFromNonMainThread);
}

bool FakePersistentManager::IsObjectAvailable(int instanceID)
{
    std::map<int, FileObject>::const_iterator it = m_Objects.find(instanceID);
    if (it == m_Objects.end())
        return false;
    Object::RTTI* rtti = Object::ClassIDToRTTI(it->second.classID);
    return rtti != nullptr && !rtti->isAbstract;
}

void FakePersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    unpersistCalls.push_back({instanceID, mode});
    m_Objects.erase(instanceID);
    if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
        object->SetIsPersistent(false);
}

void FakePersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                                        LocalSerializedObjectIdentifier& out)
{
    out = LocalSerializedObjectIdentifier();
    std::map<int, FileObject>::const_iterator it = m_Objects.find(instanceID);
    if (it == m_Objects.end())
        return;
    out.localSerializedFileIndex = it->second.path == m_ActivePath ? 0 : 1;
    out.localIdentifierInFile = it->second.localIdentifierInFile;
}

void FakePersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in,
                                                                        int& out)
{
    out = 0;
    if (in.localIdentifierInFile == 0 || in.localSerializedFileIndex != 0)
        return;
    out = GetInstanceIDFromPathAndFileID(m_ActivePath, in.localIdentifierInFile);
}

void FakePersistentManager::DoneLoadingManagers()
{
    highestInstanceID = std::max(highestInstanceID, 10000);
    Object::DoneLoadingManagers();
}

bool FakePersistentManager::GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out)
{
    std::map<std::string, std::vector<SerializedFileObject>>::const_iterator it = m_Files.find(path);
    if (it == m_Files.end())
        return false;
    out = it->second;
    return true;
}

int FakePersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifierInFile)
{
    int& id = m_IDs[std::make_pair(path, localIdentifierInFile)];
    if (id == 0)
        id = highestInstanceID += 2;
    return id;
}

void FakePersistentManager::AwakeGameManagerGroup(AwakeFromLoadQueue* queue)
{
    awakenedQueues.push_back(queue);
    for (int id : m_ManagerGroup)
        if (Object* manager = Object::IDToPointerNoThreadCheck(id))
            manager->AwakeFromLoad(kDidLoadThreaded);
    m_ManagerGroup.clear();
}
