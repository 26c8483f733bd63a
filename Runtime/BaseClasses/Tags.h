// Tags and layers: the process-wide tables that name tag ids and layer
// numbers, the built-in tags and layers, the TagManager global manager that
// stores the user's tags, layer names and sorting layers, and the
// conversions between a sorting layer's unique id, user id and value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;
    bool locked = false;  // not serialized

    static const char* GetTypeString() { return "SortingLayerEntry"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

enum
{
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
    kNumLayers = 32,
    kNumBuiltinLayers = 8,
};

namespace LayerTagManager
{
void StaticInitialize();
void StaticDestroy();
}

void RegisterTag(uint32_t tag, const std::string& name);
void RegisterLayer(uint32_t layer, const std::string& name);
void RegisterDefaultTagsAndLayerMasks();
int StringToLayer(const std::string& name);
const std::string& LayerToString(uint32_t layer);
// The names of the user tags (ids 20000 to 30000) in id order, closed by an
// empty name unless the last one already is.
std::vector<std::string> GetUserTagsForWriting();
int GetSortingLayerUserIDFromValue(int value);
int GetSortingLayerValueFromUniqueID(int uniqueID);

class TagManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(TagManager, GlobalGameManager, 78, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TagManager)
public:
    TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    virtual void Update() {}

    void AddDefaultLayerIfNeeded();
    // Replaces the sorting layers by the single default one.
    void ResetSortingLayers();
    void FindDefaultSortingLayerIndex();

    std::vector<SortingLayerEntry>& GetSortingLayers() { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // Reading rebuilds the process-wide tag and layer tables; writing reads
    // them back.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        const bool reading = transfer.IsReading();
        if (reading)
            RegisterDefaultTagsAndLayerMasks();

        std::vector<std::string> tags;
        if (transfer.IsWriting())
            tags = GetUserTagsForWriting();
        transfer.Transfer(tags, "tags", 0x800);
        if (reading)
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);

        for (uint32_t layer = 0; layer < kNumLayers; ++layer)
        {
            const bool builtin = layer < kNumBuiltinLayers;
            std::string name = transfer.IsWriting() ? LayerToString(layer) : std::string();
            transfer.Transfer(name, Format(builtin ? "Builtin Layer %d" : "User Layer %d", layer).c_str(),
                              builtin ? 0x10 : 0);
            transfer.Align();
            if (reading && !builtin)
                RegisterLayer(layer, name);
        }

        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        if (reading)
        {
            AddDefaultLayerIfNeeded();
            FindDefaultSortingLayerIndex();
        }
    }

private:
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex = 0;
};

// The TagManager of the manager context, or null.
TagManager* GetTagManagerPtr();
