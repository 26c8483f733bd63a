// TerrainData: loading, the checks of stored data, and user notification.
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // The users hear of it while every record is still whole.
    UpdateUsers(WillBeDestroyed);
    m_Users.clear();
}

void TerrainData::InitializeClass() { TerrainManager::InitializeClass(); }

void TerrainData::CleanupClass() { TerrainManager::CleanupClass(); }

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    RepairStoredData();
    // Baked here, uploaded on the main thread.
    m_SplatDatabase.RecalculateBasemapThreaded();
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.GenerateTextureAtlasThreaded();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool threaded = (mode & 2) != 0;
    if (!threaded)
        RepairStoredData();
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    if (threaded)
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
    m_TreeDatabase.RefreshPrototypes();
    UpdateUsers(FlushEverythingImmediately);
    m_Heightmap.AwakeFromLoad();
    if (threaded)
        m_SplatDatabase.UploadBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::RepairStoredData()
{
    // Damaged stored data is reported and dropped before anything samples,
    // draws or collides with it.
    const std::string heightmapDamage = m_Heightmap.FindDamage();
    if (!heightmapDamage.empty())
    {
        ErrorString("Terrain data '" + std::string(GetName()) + "': the height map " + heightmapDamage +
                    "; the terrain is left without heights.");
        m_Heightmap.Clear();
    }
    for (const std::string& fault : m_DetailDatabase.RepairDamage())
        ErrorString("Terrain data '" + std::string(GetName()) + "': the " + fault + "; those details are dropped.");
    for (const std::string& fault : m_SplatDatabase.RepairDamage())
        ErrorString("Terrain data '" + std::string(GetName()) + "': the " + fault + ".");
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

void TerrainData::AddUser(Vexel::GameObject* user) { m_Users.insert(user != nullptr ? user->GetInstanceID() : 0); }

void TerrainData::RemoveUser(Vexel::GameObject* user) { m_Users.erase(user != nullptr ? user->GetInstanceID() : 0); }

bool TerrainData::HasUser(Vexel::GameObject* user) const
{
    return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0;
}

void TerrainData::UpdateUsers(ChangedFlags changed)
{
    // A receiver may add or remove users; the walk goes over a copy so that
    // the set it changes is not the one being walked.
    const std::set<int> users = m_Users;
    for (int id : users)
    {
        Vexel::GameObject* user = PPtr<Vexel::GameObject>(id);
        if (user == nullptr)
            continue;
        MessageData data;
        data.SetInt(changed);
        user->SendMessageAny(kTerrainChanged, data);
    }
}
