// VexelPropertySheet: what a material stores of its shader property values:
// per texture property a texture with its scale and offset, per float
// property a float, per colour or vector property four floats. The
// material renders from a run-time sheet built from its shader's defaults
// overlaid with these (AssignDefinedPropertiesTo); values for properties
// the current shader lacks stay saved for a later shader.
//
// Stored maps are written sorted by name text, so a material always writes
// the same bytes whatever the interning order of its names; reading keeps
// the first of two entries of one name.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Texture;

// Until the texture classes exist, the stored reference type names its
// class here; the text is what the texture class's own name gives.
template <>
inline const std::string& PPtrTypeString<Texture>()
{
    static const std::string name = "PPtr<Texture>";
    return name;
}

namespace Facetry
{
class PropertySheet;
}

class VexelPropertySheet
{
public:
    // Two floats stored as a "Vector2f".
    struct SavedVector2
    {
        float x = 0;
        float y = 0;

        static const char* GetTypeString() { return "Vector2f"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
        }
    };
    // Four floats stored as a "ColorRGBA"; a vector's x, y, z, w go to r, g, b, a.
    struct SavedColor
    {
        float r = 0;
        float g = 0;
        float b = 0;
        float a = 0;

        static const char* GetTypeString() { return "ColorRGBA"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.AddMetaFlag(kVectorMetaFlag);
            transfer.Transfer(r, "r");
            transfer.Transfer(g, "g");
            transfer.Transfer(b, "b");
            transfer.Transfer(a, "a");
        }
    };
    struct VexelTexEnv
    {
        SavedVector2 m_Scale{1, 1};
        SavedVector2 m_Offset{0, 0};
        PPtr<Texture> m_Texture;

        static const char* GetTypeString() { return "VexelTexEnv"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Texture, "m_Texture");
            transfer.Transfer(m_Scale, "m_Scale", kVectorMetaFlag);
            transfer.Transfer(m_Offset, "m_Offset", kVectorMetaFlag);
        }
    };

    typedef std::map<Facetry::FastPropertyName, VexelTexEnv> TexEnvMap;
    typedef std::map<Facetry::FastPropertyName, float> FloatMap;
    typedef std::map<Facetry::FastPropertyName, SavedColor> ColorMap;

    static const char* GetTypeString() { return "VexelPropertySheet"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Saved values go to the sheet for the names it already holds: floats,
    // vectors (colour-tagged ones converted to linear space when the active
    // colour space is), then textures with their placement.
    void AssignDefinedPropertiesTo(Facetry::PropertySheet& sheet) const;
    // Adds the shader's defaults for the names not saved yet; the texture
    // companions ("_ST", "_TexelSize") are never saved.
    void AddNewFacetryProps(const Facetry::PropertySheet& shaderSheet);
    // Adds the other's entries for the names this one lacks.
    void AddNewSerializedProps(const VexelPropertySheet& other);
    // Binds the texture (null unbinds it, texel size (1, 1, 1, 1)) to the
    // sheet's texture property of that name, keeping its placement. A
    // texture of another dimension than the property declares is bound
    // all the same, after an error naming the property.
    static void BindTexture(Facetry::PropertySheet& sheet, Facetry::FastPropertyName name, Texture* texture);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

private:
    static constexpr uint32_t kVectorMetaFlag = 0x200000;

    // The map's entries ordered by name text (byte-wise), for writing.
    template <class Map>
    static std::vector<std::pair<Facetry::FastPropertyName, typename Map::mapped_type>> SortedByName(const Map& map)
    {
        std::vector<std::pair<Facetry::FastPropertyName, typename Map::mapped_type>> sorted(map.begin(), map.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return std::strcmp(a.first.GetName(), b.first.GetName()) < 0;
        });
        return sorted;
    }

    template <class TransferFunction, class Map>
    static void TransferMap(TransferFunction& transfer, Map& map, const char* name)
    {
        if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite<false>>)
        {
            // The same bytes as the map (a count, then the pairs), in name order.
            auto sorted = SortedByName(map);
            transfer.Transfer(sorted, name);
        }
        else
            transfer.Transfer(map, name);
    }
};

template <class TransferFunction>
void VexelPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferMap(transfer, m_Floats, "m_Floats");
    TransferMap(transfer, m_Colors, "m_Colors");
}
