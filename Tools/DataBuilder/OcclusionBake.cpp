// Baking a scene's occlusion data into its settings (see OcclusionBake.h).
#include "Tools/DataBuilder/OcclusionBake.h"

#include <algorithm>
#include <cmath>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/OcclusionKitConversions.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// The cell holding the point; -1 for none.
int CellAt(const std::vector<AABB>& cells, const Vector3f& point)
{
    // The bounds count as inside, so a point on a face shared by two cells goes to the one listed
    // first.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Vector3f low = cells[i].m_Center - cells[i].m_Extent;
        const Vector3f high = cells[i].m_Center + cells[i].m_Extent;
        if (point.x >= low.x && point.y >= low.y && point.z >= low.z && point.x <= high.x && point.y <= high.y &&
            point.z <= high.z)
            return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

// Cells, objects and gates are gathered in the builder first; a portal that fails, or an empty
// build, returns before the settings are touched.
std::string BakeOcclusion(const OcclusionBakeInput& input, SceneSettings& settings)
{
    OcclusionKit::TomeBuilder builder;
    for (const AABB& cell : input.cells)
        builder.addCell(ToOcclusionKit(cell));
    std::vector<PPtr<Renderer>> objects;
    for (Renderer* renderer : input.staticRenderers)
    {
        // The id is the list's length before the push, so it equals the renderer's index in the
        // table stored at the end.
        builder.addObject(static_cast<uint32_t>(objects.size()), ToOcclusionKit(renderer->GetWorldAABB()));
        objects.push_back(PPtr<Renderer>(renderer));
    }
    std::vector<PPtr<OcclusionPortal>> portals;
    for (OcclusionPortal* portal : input.portals)
    {
        const Transform* transform = portal->GetGameObject().QueryComponent<Transform>();
        if (transform == nullptr)
            return std::string(portal->GetGameObject().GetName()) + ": an occlusion portal without a transform";
        const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
        OcclusionKit::Vector3 corners[4];
        const Vector3f square[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        for (int i = 0; i < 4; ++i)
            corners[i] = ToOcclusionKit(toWorld.MultiplyPoint3(square[i]));
        // The cells a step to either side of the quad's middle.
        const Vector3f centre = toWorld.MultiplyPoint3(Vector3f::zero);
        // A transform flattened along z gives length 0 and a zero normal. Both probes then fall on
        // the centre, find the same cell, and the portal is refused below.
        Vector3f normal = toWorld.MultiplyVector3(Vector3f(0, 0, 1));
        const float length = Magnitude(normal);
        normal = length > 0.0f ? normal / length : Vector3f::zero;
        // The step grows with the portal, to stay clear of rounding on large ones: a unit square
        // gives about 0.0024, a 10 x 10 one about 0.015.
        const float step = 1e-3f * (1.0f + Magnitude(toWorld.MultiplyVector3(Vector3f(1, 1, 0))));
        const int front = CellAt(input.cells, centre + normal * step);
        const int back = CellAt(input.cells, centre - normal * step);
        // Gate ids carry on after the object ids: with 3 renderers the first two portals get 3 and
        // 4.
        const uint32_t userID = static_cast<uint32_t>(input.staticRenderers.size() + portals.size());
        // The tests run from left to right, so addGate is reached with two different, valid cells.
        if (front < 0 || back < 0 || front == back || !builder.addGate(userID, back, front, corners))
            return std::string(portal->GetGameObject().GetName()) + ": an occlusion portal between no two cells";
        portals.push_back(PPtr<OcclusionPortal>(portal));
    }
    const std::vector<uint8_t> bytes = builder.build();
    if (bytes.empty())
        return "the scene's cells or static renderers make no occlusion data";
    settings.LoadUmbraTome(bytes);
    // The settings are asked for the data again, since a load that fails shows up as a null tome.
    if (settings.GetUmbraTome() == nullptr)
        return "the baked occlusion data does not load";
    // The tables keep the order in which the ids were given out, which is what ties an id back to
    // its renderer or portal.
    settings.SetPVSObjectsArray(objects);
    settings.SetPVSPortalsArray(portals);
    return {};
}
