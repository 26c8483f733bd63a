// Asset bundle lookups: records by lower-cased path, the type test with the
// game-object component fallback, and the preload runs.
#include "Runtime/Misc/AssetBundle.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(4);
}

AssetBundle::range AssetBundle::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

AssetTypeMatch MatchesClassID(int classID)
{
    return [classID](Object& object) { return object.IsDerivedFrom(classID); };
}

void ForcePreload(const AssetBundle& bundle, const AssetBundle::AssetInfo& info)
{
    // Runs come from downloaded data: one that reaches outside the table is
    // clipped to it, never read beyond it.
    const int64_t tableSize = static_cast<int64_t>(bundle.m_PreloadTable.size());
    const int64_t begin = std::clamp<int64_t>(info.preloadIndex, 0, tableSize);
    const int64_t end = std::clamp<int64_t>(static_cast<int64_t>(info.preloadIndex) + info.preloadSize, begin, tableSize);
    if (info.preloadSize > 0 && (begin != info.preloadIndex || end - begin != info.preloadSize))
        ErrorString(Format("Asset bundle preload run %d+%d lies outside its preload table of %d entries",
                           info.preloadIndex, info.preloadSize, static_cast<int>(tableSize)));
    for (int64_t i = begin; i < end; ++i)
        static_cast<void>(static_cast<Object*>(bundle.m_PreloadTable[static_cast<size_t>(i)]));
}

namespace
{
// The walk over one path's records; stops at the first match when asked.
void ProcessAssetBundleEntries(const AssetBundle& bundle, AssetBundle::range range, const AssetTypeMatch& matches,
                               std::vector<Object*>& found, bool stopAtFirst)
{
    for (auto record = range.first; record != range.second; ++record)
    {
        const AssetBundle::AssetInfo& info = record->second;
        Object* asset = info.asset;
        if (asset == nullptr)
            continue;
        if (matches(*asset))
        {
            ForcePreload(bundle, info);
            found.push_back(asset);
            if (stopAtFirst)
                return;
        }
        if (!asset->IsDerivedFrom(Vexel::GameObject::kClassID))
            continue;
        const Vexel::GameObject& gameObject = *static_cast<Vexel::GameObject*>(asset);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Object* component = gameObject.GetComponentPtrAtIndex(i);
            if (component == nullptr || !matches(*component))
                continue;
            ForcePreload(bundle, info);
            found.push_back(PPtr<Object>(component->GetInstanceID()));
            if (stopAtFirst)
                return;
            break;
        }
    }
}
}  // namespace

Object* LoadNamedObjectFromAssetBundle(const AssetBundle& bundle, const std::string& name,
                                       const AssetTypeMatch& matches)
{
    std::vector<Object*> found;
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), matches, found, true);
    return found.empty() ? nullptr : found.front();
}
