// The tag and layer tables, the built-in names and the sorting-layer
// conversions.
#include "Runtime/BaseClasses/Tags.h"

#include <map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// State shared by the free functions below. Tags are held in both directions by two maps that are
// filled separately; a layer's name sits at its number, and an empty string marks a layer without
// a name.
struct Tables
{
    std::map<std::string, uint32_t> tagNameToID;
    std::map<uint32_t, std::string> tagIDToName;
    std::map<std::string, uint32_t> layerNameToNumber;
    std::string layerNames[kNumLayers];
    // LayerToString returns a reference, so its out-of-range answer needs storage that outlives
    // the call.
    std::string outOfRangeLayerName;
};
Tables* gTables = nullptr;

RegisterRuntimeInitializeAndCleanup gTagsRegistration(LayerTagManager::StaticInitialize, LayerTagManager::StaticDestroy,
                                                  0);

void LogTagMessage(const std::string& message)
{
    // There may be no tag manager yet; the message then carries instance id 0.
    TagManager* manager = GetTagManagerPtr();
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeLog, manager ? manager->GetInstanceID() : 0);
}

Tables& GetTables()
{
    // Creates the tables on first use, so a caller that comes before the registered start-up hook
    // still gets them.
    if (gTables == nullptr)
        LayerTagManager::StaticInitialize();
    return *gTables;
}
}  // namespace

void LayerTagManager::StaticInitialize()
{
    // A repeated call keeps the existing tables and their contents.
    if (gTables == nullptr)
        gTables = VX_NEW(Tables, kMemBaseObject)();
}

void LayerTagManager::StaticDestroy()
{
    VX_DELETE(gTables, kMemBaseObject);
    // The null lets GetTables build fresh tables later. References handed out by LayerToString end
    // with the old ones.
    gTables = nullptr;
}

TagManager* GetTagManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTagManager);
    return IsDerivedFromClass<TagManager>(manager) ? static_cast<TagManager*>(manager) : nullptr;
}

void RegisterTag(uint32_t tag, const std::string& name)
{
    Tables& tables = GetTables();
    // insert never overwrites: a name already present keeps its first id. Empty names may repeat
    // without a message.
    if (!tables.tagNameToID.insert(std::make_pair(name, tag)).second && !name.empty())
        LogTagMessage("Default GameObject Tag: " + name + " already registered");
    if (!tables.tagIDToName.insert(std::make_pair(tag, name)).second)
        LogTagMessage("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(uint32_t layer, const std::string& name)
{
    Tables& tables = GetTables();
    if (!tables.layerNameToNumber.insert(std::make_pair(name, layer)).second && !name.empty())
        LogTagMessage("Default GameObject BitMask: " + name + " already registered");
    // Guards the array index below; the name-to-number entry has been made by then.
    if (layer >= kNumLayers)
        return;
    if (tables.layerNames[layer].empty())
        tables.layerNames[layer] = name;
    else
        LogTagMessage("Default GameObject BitMask for name: " + name + " already registered");
}

void RegisterDefaultTagsAndLayerMasks()
{
    // Registration keeps the first entry it finds, so old entries must go first, or a second call
    // would log every default as a duplicate.
    Tables& tables = GetTables();
    tables.tagNameToID.clear();
    tables.tagIDToName.clear();
    tables.layerNameToNumber.clear();
    for (std::string& name : tables.layerNames)
        name.clear();
    if (TagManager* manager = GetTagManagerPtr())
        manager->ResetSortingLayers();

    const std::pair<uint32_t, const char*> kTags[] = {{0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},
                                                      {3, "EditorOnly"}, {5, "MainCamera"},
                                                      {7, "GameController"}, {6, "Player"}};
    for (const auto& tag : kTags)
        RegisterTag(tag.first, tag.second);
    // Number 3 gets no name here, so LayerToString(3) gives an empty string after a reset.
    const std::pair<uint32_t, const char*> kLayers[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    for (const auto& layer : kLayers)
        RegisterLayer(layer.first, layer.second);
}

int StringToLayer(const std::string& name)
{
    Tables& tables = GetTables();
    std::map<std::string, uint32_t>::const_iterator it = tables.layerNameToNumber.find(name);
    return it == tables.layerNameToNumber.end() ? -1 : static_cast<int>(it->second);
}

const std::string& LayerToString(uint32_t layer)
{
    Tables& tables = GetTables();
    // The parameter is unsigned, so a negative number arrives as a huge one and fails this test
    // too.
    if (layer < kNumLayers)
        return tables.layerNames[layer];
    ErrorString("Layer index out of bounds");
    tables.outOfRangeLayerName.clear();
    return tables.outOfRangeLayerName;
}

std::vector<std::string> GetUserTagsForWriting()
{
    Tables& tables = GetTables();
    std::vector<std::string> tags;
    // The map is sorted by id, so this walks the user range in id order, both ends included.
    // Unused ids leave no placeholder.
    for (auto it = tables.tagIDToName.lower_bound(kFirstUserTag);
         it != tables.tagIDToName.end() && it->first <= kLastUserTag; ++it)
        tags.push_back(it->second);
    // The list always ends with an empty string: {"Enemy"} becomes {"Enemy", ""}, and no tags give
    // {""}.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());
    return tags;
}

int GetSortingLayerUserIDFromValue(int value)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    const std::vector<SortingLayerEntry>& layers = manager->GetSortingLayers();
    // Values count from the default layer. With three layers and the default at index 1, value -1
    // is index 0, while value 2 is index 3 and yields 0.
    const int index = value + manager->GetDefaultSortingLayerIndex();
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return 0;
    return static_cast<int>(layers[index].userID);
}

int GetSortingLayerValueFromUniqueID(int uniqueID)
{
    TagManager* manager = GetTagManagerPtr();
    // Id 0 is the default entry's, whose value is 0 by definition.
    if (uniqueID == 0 || manager == nullptr)
        return 0;
    const std::vector<SortingLayerEntry>& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].uniqueID == static_cast<uint32_t>(uniqueID))
            return static_cast<int>(i) - manager->GetDefaultSortingLayerIndex();
    return 0;
}

void TagManager::AddDefaultLayerIfNeeded()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    // Inserting at the front moves the other layers up by one, so the default's index must be set
    // to 0 with it.
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0, 0, false});
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::ResetSortingLayers()
{
    m_SortingLayers.assign(1, SortingLayerEntry{"Default", 0, 0, false});
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::FindDefaultSortingLayerIndex()
{
    // Index 0 stands when no entry has user id 0; otherwise the first such entry wins. A default
    // found at index 2 gives the two layers before it the values -2 and -1.
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int>(i);
            return;
        }
}
