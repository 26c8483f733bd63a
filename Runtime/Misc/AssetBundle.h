// AssetBundle: the table of contents of a downloaded bundle file. It names
// every asset the bundle offers by a lower-case path, records for each the
// run of the preload table that must be loaded with it, and names the
// bundle's main asset. Fixed once read; bundles are unloaded through their
// own unload operation, never by the general destroy.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Align();
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Align();
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Align();
        transfer.Transfer(hash, "hash");
    }
};

class AssetBundle : public NamedObject
{
    VX_DECLARE_OBJECT(AssetBundle, NamedObject, 142, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AssetBundle)
public:
    struct AssetInfo
    {
        int32_t preloadIndex = 0;
        int32_t preloadSize = 0;
        PPtr<Object> asset;

        static const char* GetTypeString() { return "AssetInfo"; }

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(preloadIndex, "preloadIndex");
            transfer.Transfer(preloadSize, "preloadSize");
            transfer.Transfer(asset, "asset");
        }
    };
    typedef std::multimap<std::string, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override = default;

    // Being listed in a bundle must not keep an asset alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The records stored under the path with its ASCII letters lower-cased;
    // the key must equal that byte for byte.
    range GetPathRange(const std::string& path) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    AssetInfo m_MainAsset;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    uint32_t m_RuntimeCompatibility = 1;
};

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Data older than the field reads as 0, a new object has 1.
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

// Whether an object is of the type a lookup asks for. The script-facing
// load passes the test of its script type; engine code tests a class id
// (MatchesClassID).
typedef std::function<bool(Object& object)> AssetTypeMatch;
AssetTypeMatch MatchesClassID(int classID);

// Loads the record's run of the preload table (clipped to the table).
void ForcePreload(const AssetBundle& bundle, const AssetBundle::AssetInfo& info);

// The first object stored under the name that matches the type, or, for a
// stored game object, its first component (enabled or not) that matches;
// each match is returned after its record's preload run is loaded. Null
// when there is none.
Object* LoadNamedObjectFromAssetBundle(const AssetBundle& bundle, const std::string& name,
                                       const AssetTypeMatch& matches);
