// The kit's cloth: the soft body's step, its collision with the scene's
// shapes and with itself, attachments, tearing and the results written
// back. Sections: values, constraints and links; collision with the
// scene's shapes; self collision; two-way attachments; attachments;
// tearing; the step and its results; the scene's cloths.
#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace PhysicsKit::Backend
{
namespace
{
// A bound as a message gives it: "0", not "0.000000".
std::string KitNumber(float value)
{
    // "%g" writes at most six significant digits and drops trailing zeros, so 0.5 gives "0.5" and
    // 1.0 gives "1"; with sign and exponent that stays well inside the 32 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
}  // namespace

// --- values, constraints and links ------------------------------------------

BulletCloth::BulletCloth(BulletScene& scene, const ClothDesc& desc)
    : m_Scene(scene),
      m_Mesh(desc.clothMesh),
      m_Data(desc.meshData),
      m_Flags(desc.flags),
      m_Group(desc.collisionGroup),
      m_Thickness(ClothThicknessInRange(desc.thickness, "thickness")),
      m_SelfCollisionThickness(ClothThicknessInRange(desc.selfCollisionThickness, "self-collision thickness")),
      m_Density(ClothValueInRange(desc.density, 0.0f, kMaxClothDensity, "density")),
      m_Bending(desc.bendingStiffness),
      m_Stretching(desc.stretchingStiffness),
      m_Damping(desc.dampingCoefficient),
      m_Friction(ClothValueInRange(desc.friction, 0.0f, 1.0f, "friction")),
      m_Pressure(desc.pressure),
      m_TearFactor(desc.tearFactor),
      m_CollisionResponse(
          ClothValueInRange(desc.collisionResponseCoefficient, 0.0f, kMaxClothCollisionResponse, "collision response")),
      m_AttachmentResponse(ClothValueInRange(desc.attachmentResponseCoefficient, 0.0f, 1.0f, "attachment response")),
      m_AttachmentTearFactor(desc.attachmentTearFactor),
      m_Acceleration(desc.externalAcceleration)
{
    // The initialiser list has already brought the ranged values into their bounds, so the masses
    // below use the density as clamped, not as described.
    userData = desc.userData;
    const size_t count = m_Mesh->points.size();
    // Each vertex weighs a third of its triangles' area times the density.
    m_Mass.assign(count, 0.0f);
    double area = 0.0;
    for (size_t t = 0; t + 2 < m_Mesh->triangles.size(); t += 3)
    {
        const uint32_t* v = &m_Mesh->triangles[t];
        const btVector3 a = ToBt(m_Mesh->points[v[0]]), b = ToBt(m_Mesh->points[v[1]]),
                        c = ToBt(m_Mesh->points[v[2]]);
        // Half the cross product is the triangle's area, and each corner gets a third of it. A
        // right triangle with legs of 1 has area 0.5, so each corner gains 0.1667 times the
        // density.
        const float third = 0.5f * (b - a).cross(c - a).length() / 3.0f;
        area += 3.0 * third;
        for (int k = 0; k < 3; ++k)
            m_Mass[v[k]] += third * m_Density;
    }
    // Written as a negated comparison so that an area that is not a number is refused as well. The
    // return leaves the cloth without a body, which is why createCloth asks Usable() before it
    // keeps the cloth.
    if (!(area > 1e-12))
    {
        KitError("Physics: a cloth mesh without area is refused");
        return;
    }
    // A vertex that no triangle with area uses has gathered no mass, and Bullet takes a mass of 0
    // as fixed in space. Such a vertex gets the mean mass instead: an area of 2 with density 0.5
    // over 100 vertices gives 0.01.
    const float fallback = static_cast<float>(area) * m_Density / static_cast<float>(count);
    for (float& m : m_Mass)
        m = m > 0.0f ? m : fallback;
    m_Info.air_density = 0;
    // Gravity stays zero here because Step writes it anew each time it simulates, according to the
    // gravity flag.
    m_Info.m_gravity = btVector3(0, 0, 0);
    std::vector<btVector3> start(count);
    std::vector<btScalar> masses(count);
    for (size_t i = 0; i < count; ++i)
    {
        start[i] = ToBt(m_Mesh->points[i]);
        masses[i] = m_Mass[i];
    }
    // The soft body keeps a pointer to m_Info, not a copy. m_Info must outlive the body, and a
    // gravity written there later reaches the solver without another call.
    m_Body = std::make_unique<btSoftBody>(&m_Info, static_cast<int>(count), start.data(), masses.data());
    // Two materials, so that the stiffness of the edges and of the bending links can change
    // separately: a link refers to its material, and ApplyMaterialValues only has to write the
    // two.
    m_StretchMaterial = m_Body->appendMaterial();
    m_BendMaterial = m_Body->appendMaterial();
    // Triangles go in by mesh order, and that order has to be kept: SelfCollisionPairs compares
    // face numbers of the body with triangle numbers FindRestNeighbours took from the mesh.
    for (size_t t = 0; t + 2 < m_Mesh->triangles.size(); t += 3)
        m_Body->appendFace(static_cast<int>(m_Mesh->triangles[t]), static_cast<int>(m_Mesh->triangles[t + 1]),
                           static_cast<int>(m_Mesh->triangles[t + 2]));
    // Each vertex starts as its own root. A vertex made by tearing copies the root of the one it
    // came from, so lookups by mesh vertex go on working after a tear.
    m_Root.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_Root[i] = static_cast<uint32_t>(i);
    m_Body->m_cfg.piterations = std::clamp(desc.solverIterations, 1, 255);
    m_Body->m_cfg.kVCF = 1;
    // The links need the faces and both materials to exist. ApplyMaterialValues follows because
    // the links' constants depend on the stiffness it writes.
    BuildLinks();
    ApplyMaterialValues();
    // A counter of zero or less starts the cloth asleep: Step then still carries attached vertices
    // along with their shapes but simulates nothing.
    if (desc.wakeUpCounter <= 0.0f)
        m_Sleeping = true;
    // Fills the caller's buffers straight away, so they hold the mesh's starting pose before the
    // first step.
    WriteResults();
}

// The one gate for values set after creation: a value that is not finite is reported and the old
// one kept. The result tells the caller whether anything was stored, so links and constants are
// only redone when it was.
bool BulletCloth::SetValue(float& member, float value, const char* what)
{
    if (!std::isfinite(value))
    {
        KitError(std::string("Physics: a cloth's ") + what + " is not finite; it is left as it was");
        return false;
    }
    member = value;
    return true;
}

// The exclusive or picks out the flags that differ. Only a change of the bending flag alters which
// links exist and needs BuildLinks; the damping and pressure flags take effect through
// ApplyMaterialValues, and the step reads the others as it runs.
void BulletCloth::setFlags(uint32_t flags)
{
    const bool relink = ((flags ^ m_Flags) & kClothBending) != 0;
    m_Flags = flags;
    if (relink)
        BuildLinks();
    ApplyMaterialValues();
}

// Rebuilds the links and not just their constants, because BuildLinks makes no bending links at a
// stiffness of 0: going from 0 to 0.3 adds them, going back removes them. A NaN passes std::clamp
// unchanged and is then caught by SetValue.
void BulletCloth::setBendingStiffness(float value)
{
    if (SetValue(m_Bending, std::clamp(value, 0.0f, 1.0f), "bending stiffness"))
    {
        BuildLinks();
        ApplyMaterialValues();
    }
}

void BulletCloth::setStretchingStiffness(float value)
{
    // The library divides by the stiffness.
    if (SetValue(m_Stretching, std::clamp(value, 1e-4f, 1.0f), "stretching stiffness"))
        ApplyMaterialValues();
}

// The value is stored whatever the flags are, but the body only gets it while kClothDamping is
// set.
void BulletCloth::setDampingCoefficient(float value)
{
    if (SetValue(m_Damping, std::clamp(value, 0.0f, 1.0f), "damping"))
        ApplyMaterialValues();
}

// The order of std::max's arguments matters: with the value first, a NaN comes out as NaN and
// SetValue refuses it. The other way round it would silently become 0.
void BulletCloth::setPressure(float value)
{
    if (SetValue(m_Pressure, std::max(value, 0.0f), "pressure"))
        ApplyMaterialValues();
}

// The factor is a multiple of a link's rest length, so it is kept at 1 or more. Nothing needs
// redoing afterwards, as Tear reads the member directly.
void BulletCloth::setTearFactor(float value)
{
    SetValue(m_TearFactor, std::max(value, 1.0f), "tear factor");
}

void BulletCloth::setAttachmentTearFactor(float value)
{
    SetValue(m_AttachmentTearFactor, std::max(value, 1.0f), "attachment tear factor");
}

// The vector is taken or refused whole, so one bad component cannot leave a mix of old and new.
// Step turns it into a change of velocity.
void BulletCloth::setExternalAcceleration(const Vec3& acceleration)
{
    if (!KitFinite(acceleration))
    {
        KitError("Physics: a cloth's acceleration is not finite; it is left as it was");
        return;
    }
    m_Acceleration = acceleration;
}

// The velocities are cleared so that a woken cloth starts from rest instead of resuming its old
// motion. Attached vertices still follow their shapes while it sleeps, since Step places them
// before it looks at m_Sleeping.
void BulletCloth::putToSleep()
{
    m_Sleeping = true;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
}

// Shared check of the setters that take one entry per vertex. The count has to match the body's
// present vertices, which grow with tearing, so arrays sized for the cooked mesh are refused after
// a tear. Nothing is stored here; the callers copy only after a true result.
bool BulletCloth::ConstraintUsable(const void* values, int count, const char* what) const
{
    if (!values || count != m_Body->m_nodes.size())
    {
        KitError(std::string("Physics: a cloth's ") + what + " must be given for each of its vertices; they are refused");
        return false;
    }
    // The entries are read as a flat run of floats. The name in "what" also decides the stride:
    // "constrain coefficients" means four floats a vertex, anything else three. For 100 vertices
    // that is 400 or 300 values, and a caller with four floats has to pass exactly that name.
    const float* f = static_cast<const float*>(values);
    const size_t floats = static_cast<size_t>(count) * (std::string(what) == "constrain coefficients" ? 4u : 3u);
    for (size_t i = 0; i < floats; ++i)
    {
        if (!std::isfinite(f[i]))
        {
            KitError(std::string("Physics: a cloth's ") + what + " hold a value that is not finite; they are refused");
            return false;
        }
    }
    return true;
}

// Only stores the centres. They act in HoldConstrained, and only once coefficients for the same
// number of vertices have been given too.
bool BulletCloth::setConstrainPositions(const Vec3* positions, int count)
{
    if (!ConstraintUsable(positions, count, "constrain positions"))
        return false;
    m_ConstrainPositions.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_ConstrainPositions[static_cast<size_t>(i)] = ToBt(positions[i]);
    return true;
}

bool BulletCloth::setConstrainNormals(const Vec3* normals, int count)
{
    if (!ConstraintUsable(normals, count, "constrain normals"))
        return false;
    m_ConstrainNormals.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_ConstrainNormals[static_cast<size_t>(i)] = ToBt(normals[i]);
    return true;
}

bool BulletCloth::setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, int count)
{
    // ConstraintUsable walks these as four floats per vertex, so another member or padding in the
    // struct would make it check the wrong values.
    static_assert(sizeof(ClothConstrainCoefficients) == 4 * sizeof(float), "four floats a vertex");
    if (!ConstraintUsable(coefficients, count, "constrain coefficients"))
        return false;
    m_Coefficients.assign(coefficients, coefficients + count);
    return true;
}

// Places the vertices without motion: m_q, the position the next collision sweep starts from, is
// set along with m_x, and the velocity is cleared. Otherwise the jump would count as travel.
// Attached vertices return to their shape at the next HoldAttached.
bool BulletCloth::setPositions(const Vec3* positions, int count)
{
    if (!ConstraintUsable(positions, count, "positions"))
        return false;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& n = m_Body->m_nodes[i];
        n.m_x = n.m_q = ToBt(positions[i]);
        n.m_v.setZero();
    }
    return true;
}

// Keeps each vertex within maxDistance of its constrain position by pulling it back onto that
// sphere. With a maxDistance of 0.5, a vertex 2 away is put 0.5 away in the same direction. Step
// calls it after the shapes have pushed, so here the limit outranks them.
void BulletCloth::HoldConstrained()
{
    const int count = m_Body->m_nodes.size();
    // Both arrays must cover the body's present vertices. Until both are set for that count, no
    // vertex is limited.
    if (static_cast<int>(m_ConstrainPositions.size()) != count || static_cast<int>(m_Coefficients.size()) != count)
        return;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& n = m_Body->m_nodes[i];
        const btVector3& p = m_ConstrainPositions[static_cast<size_t>(i)];
        // A negative distance counts as 0, which pins the vertex to its position.
        const float reach = std::max(m_Coefficients[static_cast<size_t>(i)].maxDistance, 0.0f);
        const btVector3 away = n.m_x - p;
        const float distance = away.length();
        if (distance > reach)
        {
            // The distance is above a reach that is at least 0, so the division never meets zero.
            const btVector3 outward = away / distance;
            n.m_x = p + outward * reach;
            // The velocity that would leave the sphere goes with the pull back.
            n.m_v -= outward * std::max(n.m_v.dot(outward), 0.0f);
        }
    }
}

// The one place where stored values and flags reach the soft body. A value whose flag is off goes
// in as 0 while the member keeps it, so setting the flag again restores it. Call it after a change
// to stiffness, flags or links.
void BulletCloth::ApplyMaterialValues()
{
    // Both stiffnesses get a floor because the link constants are divided by them. For bending
    // this matters at a stored value of 0, where no bending link exists but the material still
    // does.
    m_StretchMaterial->m_kLST = std::max(m_Stretching, 1e-4f);
    m_BendMaterial->m_kLST = std::max(m_Bending, 1e-4f);
    m_Body->m_cfg.kDP = (m_Flags & kClothDamping) ? m_Damping : 0.0f;
    m_Body->m_cfg.kPR = (m_Flags & kClothPressure) ? m_Pressure : 0.0f;
    // Link constants are worked out from masses, stiffness and rest lengths and then cached, so
    // they have to be refreshed after each of these changes.
    m_Body->updateLinkConstants();
    // Pressure pushes on each vertex by its share of the area.
    m_Body->updateArea();
    m_Body->updateNormals();
}

// Rebuilds the links from the faces: first one per triangle edge, then bending links between the
// corners that face each other across an edge. Triangles 0 1 2 and 2 1 3 give the five edges 01,
// 02, 12, 13 and 23 and one bending link 0-3. It runs at creation, when bending changes and after
// a tear.
void BulletCloth::BuildLinks()
{
    m_Body->m_links.resize(0);
    // The set lets an edge shared by two triangles count once, and its ordering makes the order of
    // the links, and so of the solver's work, depend on the mesh alone.
    std::set<std::pair<int, int>> edges;
    std::map<std::pair<int, int>, std::vector<int>> opposite;  // edge → the third vertex of each triangle
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const int v[3] = {NodeIndex(face.m_n[0]), NodeIndex(face.m_n[1]), NodeIndex(face.m_n[2])};
        for (int k = 0; k < 3; ++k)
        {
            // The lower vertex goes first, so both triangles at an edge give the same key although
            // they usually run along it in opposite directions.
            const auto edge = std::minmax(v[k], v[(k + 1) % 3]);
            edges.insert(edge);
            opposite[edge].push_back(v[(k + 2) % 3]);
        }
    }
    for (const auto& e : edges)
        m_Body->appendLink(e.first, e.second, m_StretchMaterial, false);
    // The edges take the first m_StructuralLinks places and bending links come after. Tear,
    // ReleaseOverstretchedAttachments and PullTwoWayBodies loop only up to this count, so a
    // bending link must not be added before it is taken.
    m_StructuralLinks = m_Body->m_links.size();
    if ((m_Flags & kClothBending) && m_Bending > 0.0f)
    {
        std::set<std::pair<int, int>> across;
        for (const auto& [edge, third] : opposite)
        {
            // An edge can have more than two triangles; then each pair of them is joined. Three
            // triangles on one edge give three pairs, an edge on the border with one triangle
            // gives none.
            for (size_t i = 0; i + 1 < third.size(); ++i)
            {
                for (size_t j = i + 1; j < third.size(); ++j)
                {
                    // Two triangles with the same three corners would link a vertex to itself.
                    if (third[i] != third[j])
                        across.insert(std::minmax(third[i], third[j]));
                }
            }
        }
        for (const auto& e : across)
        {
            // A pair that is already an edge keeps only its stretching link, or both materials
            // would pull on the same two vertices.
            if (!edges.count(e))
                m_Body->appendLink(e.first, e.second, m_BendMaterial, false);
        }
    }
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        btSoftBody::Link& link = m_Body->m_links[l];
        // appendLink measures the length between the present positions, which in a moving or torn
        // cloth may be stretched. It is replaced by RestLength's value, so a rebuild in mid-motion
        // does not make the stretch permanent. m_c1 is the squared length the solver compares with
        // and has to change along with it.
        link.m_rl = RestLength(NodeIndex(link.m_n[0]), NodeIndex(link.m_n[1]));
        link.m_c1 = link.m_rl * link.m_rl;
    }
    m_Body->updateLinkConstants();
}

float BulletCloth::ClothValueInRange(float value, float lo, float hi, const char* what)
{
    // A value that is not finite goes through unreported: createCloth has refused such
    // descriptions before it constructs the cloth.
    if (!std::isfinite(value))
        return value;
    if (value < lo)
    {
        KitError(std::string("Physics: a cloth's ") + what + " of " + std::to_string(value) + " is below " +
                 KitNumber(lo) + "; it is raised to " + KitNumber(lo));
        return lo;
    }
    if (value > hi)
    {
        KitError(std::string("Physics: a cloth's ") + what + " of " + std::to_string(value) +
                 " is above the largest; it is lowered to " + std::to_string(hi));
        return hi;
    }
    return value;
}

// --- collision with the scene's shapes --------------------------------------

namespace
{
// The point of triangle abc nearest p, with its barycentric weights.
btVector3 ClothNearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c,
                                 btVector3& weights)
{
    // Tests the regions around the triangle in turn: each corner, each edge, and last the inside.
    // The dot products are reused between tests, so their order matters. For a (0,0,0), b (1,0,0),
    // c (0,1,0) and p (0.25,0.25,1), no corner or edge claims p, and the result is (0.25,0.25,0)
    // with weights 0.5, 0.25, 0.25.
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        weights.setValue(1, 0, 0);
        return a;
    }
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        weights.setValue(0, 1, 0);
        return b;
    }
    // vc is c's weight before scaling. When it is 0 or less, p lies beyond edge ab; the signs of
    // d1 and d3 then say whether it is between the two ends. vb and va do the same for the other
    // edges.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        const float v = d1 / (d1 - d3);
        weights.setValue(1 - v, v, 0);
        return a + ab * v;
    }
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        weights.setValue(0, 0, 1);
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 / (d2 - d6);
        weights.setValue(1 - w, 0, w);
        return a + ac * w;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        weights.setValue(0, 1 - w, w);
        return b + (c - b) * w;
    }
    // What is left projects inside the triangle, so the three unscaled weights divided by their
    // sum are the barycentric ones.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom, w = vc * denom;
    weights.setValue(1 - v - w, v, w);
    return a + ab * v + ac * w;
}

// Collects what a concave shape reports as a flat run of corners, three per triangle, in the
// shape's own space. The triangles are copied so that CollideWithShape can go through them after
// the query has ended, while it moves the vertex.
struct ClothTriangleCollector final : btTriangleCallback
{
    std::vector<btVector3> corners;
    void processTriangle(btVector3* triangle, int, int) override
    {
        corners.insert(corners.end(), {triangle[0], triangle[1], triangle[2]});
    }
};

// The signed distance of a local point from a box, sphere or capsule, and
// the outward normal there; false for other kinds.
bool ClothPrimitiveDistance(const btCollisionShape& shape, const btVector3& p, float& distance, btVector3& normal)
{
    // The point must be in the shape's own space, and the normal comes back in that space too, so
    // the caller rotates it. The distance is negative inside.
    if (auto* box = dynamic_cast<const btBoxShape*>(&shape))
    {
        const btVector3 e = box->getHalfExtentsWithMargin();
        // Each component tells how far the point is past the face on that axis. One positive
        // component is enough to be outside; then the clamped point is the nearest on the box.
        const btVector3 q(std::fabs(p.x()) - e.x(), std::fabs(p.y()) - e.y(), std::fabs(p.z()) - e.z());
        if (q.x() > 0.0f || q.y() > 0.0f || q.z() > 0.0f)
        {
            const btVector3 nearest(std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()),
                                    std::clamp(p.z(), -e.z(), e.z()));
            const btVector3 away = p - nearest;
            distance = away.length();
            normal = away / distance;
            return true;
        }
        // Inside: out through the nearest face.
        const int axis = q.x() >= q.y() && q.x() >= q.z() ? 0 : (q.y() >= q.z() ? 1 : 2);
        // The axis with the largest, so least negative, value has the shortest way out. In a box
        // with half extents 1, the point (0.9, 0.2, 0) gives -0.1, -0.8 and -1: distance -0.1, out
        // along +x.
        distance = q[axis];
        normal.setZero();
        normal[axis] = p[axis] >= 0.0f ? 1.0f : -1.0f;
        return true;
    }
    // A sphere and a capsule share the rest: both are a radius around a nearest centre. For the
    // sphere it stays at the origin; for the capsule it slides along local y, clamped to the
    // straight part.
    btVector3 centre(0, 0, 0);
    float radius = 0.0f;
    if (auto* sphere = dynamic_cast<const btSphereShape*>(&shape))
        radius = sphere->getRadius();
    else if (auto* capsule = dynamic_cast<const btCapsuleShape*>(&shape))
    {
        const float h = capsule->getHalfHeight();
        centre.setY(std::clamp(p.y(), -h, h));
        radius = capsule->getRadius();
    }
    else
        return false;
    const btVector3 away = p - centre;
    const float length = away.length();
    // At the very centre any way out will do: up.
    normal = length > 1e-7f ? away / length : btVector3(0, 1, 0);
    distance = length - radius;
    return true;
}
}  // namespace

// CollideWithScene skips an attached shape for the whole cloth. Vertices are attached where they
// lie inside the shape, so colliding with it would push their free neighbours away from the ones
// it holds.
bool BulletCloth::AttachedTo(uint64_t shape) const
{
    for (const Attachment& a : m_Attachments)
    {
        if (a.shape == shape)
            return true;
    }
    return false;
}

// Moves one vertex out to the thickness, applies friction to its position and velocity, and passes
// the reaction to a dynamic body. The normal is in world space and the distance signed: with a
// thickness of 0.02, a distance of -0.01 gives a push of 0.03. The result says whether the vertex
// moved, which the triangle loop needs.
bool BulletCloth::PushOut(int node, const btVector3& surfaceNormal, float distance, const BulletShape& shape,
                          float dt)
{
    // The negated form also turns away a distance that is not a number.
    if (!(distance < m_Thickness))
        return false;
    btSoftBody::Node& n = m_Body->m_nodes[node];
    const float depth = m_Thickness - distance;
    n.m_x += surfaceNormal * depth;
    btRigidBody* body = shape.actor->body.get();
    // Only a dynamic body can take an impulse. A kinematic one still carries the vertex through
    // its velocity below, and a shape without a body counts as at rest.
    const bool moving = body && !(shape.actor->bodyFlags & kBodyKinematic);
    const btVector3 at = body ? n.m_x - body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const btVector3 carried = body ? body->getVelocityInLocalPoint(at) : btVector3(0, 0, 0);
    // Friction on the step's motion along the surface, relative to the
    // shape: held while it is within the friction's share of the depth the
    // vertex was pushed out by (which grows with the push on the surface),
    // else slowed by that share.
    const btVector3 moved = (n.m_x - n.m_q) - carried * dt;
    // Only the part along the surface is subject to friction. With friction 0.5 and a depth of
    // 0.02, up to 0.01 of sliding is held. A slide of 0.04 keeps 0.75 of itself, so a quarter is
    // taken back; a slide of 0.005 is undone entirely.
    const btVector3 along = moved - surfaceNormal * moved.dot(surfaceNormal);
    const float slide = along.length();
    const float hold = m_Friction * depth;
    const float keep = slide > hold ? 1.0f - hold / slide : 0.0f;
    n.m_x -= along * (1.0f - keep);
    // Kept for the reaction below, which is worked out from the whole change of the vertex's
    // velocity.
    const btVector3 before = n.m_v;
    btVector3 relative = n.m_v - carried;
    // Takes away only the speed into the surface, relative to the shape: -3 along the normal
    // becomes 0, while +2 stays, so a vertex on its way out is not held back. The speed along the
    // surface is scaled by the same share as the slide.
    const float into = std::min(relative.dot(surfaceNormal), 0.0f);
    const btVector3 normalPart = surfaceNormal * (relative.dot(surfaceNormal) - into);
    relative = normalPart + (relative - surfaceNormal * relative.dot(surfaceNormal)) * keep;
    n.m_v = carried + relative;
    if (moving && (m_Flags & kClothCollisionTwoWay) && m_CollisionResponse > 0.0f && dt > 0.0f)
    {
        // The body takes the response's share of what the vertex was given,
        // but never more than brings its point to the vertex's own change:
        // a cloth much heavier than the body pushes it along, it does not
        // throw it.
        const btVector3 change = n.m_v - before;
        const float length = change.length();
        if (length > 0.0f && std::isfinite(length))
        {
            const btVector3 along = change / length;
            // The denominator is the change of speed a unit impulse gives the body at this point,
            // so length / denominator is the impulse that would bring the point to the vertex's
            // change. The vertex's share is used as it is when smaller, and cut down to that limit
            // when larger.
            const float denominator = body->computeImpulseDenominator(n.m_x, along);
            const float most = denominator > 0.0f ? length / denominator : 0.0f;
            const float share = m_Mass[static_cast<size_t>(node)] * m_CollisionResponse;
            // Bullet does not wake a sleeping body for an impulse, so it is activated first.
            body->activate(true);
            body->applyImpulse(share * length > most ? along * -most : change * -share, at);
        }
    }
    return true;
}

// Tests each free vertex against one shape by one of three routes: a distance query for a convex
// hull, formulas for box, sphere and capsule, and single triangles for meshes and height fields.
// All of them end in PushOut with a normal in world space.
void BulletCloth::CollideWithShape(const BulletShape& shape, float dt)
{
    const btTransform frame = shape.WorldTransform();
    btVector3 lo, hi;
    shape.shape->getAabb(frame, lo, hi);
    // The shape's box is grown by the thickness, as a vertex is already pushed when it comes that
    // near without touching.
    const btVector3 reach(m_Thickness, m_Thickness, m_Thickness);
    lo -= reach;
    hi += reach;
    const int count = m_Body->m_nodes.size();
    const bool field = shape.type == kShapeHeightField;
    const bool mesh = shape.type == kShapeMesh || field;
    const btConcaveShape* concave = mesh ? static_cast<const btConcaveShape*>(shape.shape.get()) : nullptr;
    ClothTriangleCollector triangles;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& n = m_Body->m_nodes[i];
        // A vertex without inverse mass is held by an attachment and goes where its shape puts it.
        if (n.m_im <= 0.0f)
            continue;
        const btVector3& x = n.m_x;
        if (x.x() < lo.x() || x.y() < lo.y() || x.z() < lo.z() || x.x() > hi.x() || x.y() > hi.y() ||
            x.z() > hi.z())
            continue;
        float distance = 0.0f;
        btVector3 normal;
        if (shape.type == kShapeConvex)
        {
            const auto* convex = static_cast<const btConvexShape*>(shape.shape.get());
            btGjkEpaSolver2::sResults result;
            const float signedDistance = btGjkEpaSolver2::SignedDistance(x, 0.0f, convex, frame, result);
            // One witness is the vertex itself; the other lies on the hull.
            const btVector3 surface =
                (result.witnesses[0] - x).length2() >= (result.witnesses[1] - x).length2() ? result.witnesses[0]
                                                                                           : result.witnesses[1];
            const btVector3 away = x - surface;
            const float length = away.length();
            // With the vertex right on the surface there is no direction to push along, and an
            // infinite distance means that the query gave no result. Both leave the vertex alone
            // for this step.
            if (!std::isfinite(signedDistance) || length < 1e-7f || signedDistance >= SIMD_INFINITY)
                continue;
            // The library rounds a hull by its margin; the cloth meets the hull itself.
            distance = signedDistance + convex->getMargin();
            // Outside, the way from the surface to the vertex is the outward normal; inside, that
            // way points deeper into the hull and is turned round. The distance above has the
            // margin added: 0.01 from the rounded hull with a margin of 0.04 is 0.05 from the hull
            // itself.
            normal = signedDistance >= 0.0f ? away / length : -away / length;
            PushOut(i, normal, distance, shape, dt);
            continue;
        }
        if (!mesh)
        {
            // The normal is a direction, so it gets the rotation only and not the translation.
            if (ClothPrimitiveDistance(*shape.shape, frame.invXform(x), distance, normal))
                PushOut(i, frame.getBasis() * normal, distance, shape, dt);
            continue;
        }
        // Triangles: from the side the vertex came from (a height field
        // from above), so a fast vertex is not pushed on through.
        btVector3 p = frame.invXform(n.m_x);
        const btVector3 q = frame.invXform(n.m_q);
        // The query covers the way from the step's start to the present position, grown by the
        // thickness. A triangle the vertex has already passed is then found too, which a box
        // around its present place could miss.
        btVector3 qlo = p, qhi = p;
        qlo.setMin(q);
        qhi.setMax(q);
        triangles.corners.clear();
        concave->processAllTriangles(&triangles, qlo - reach, qhi + reach);
        for (size_t t = 0; t + 2 < triangles.corners.size(); t += 3)
        {
            const btVector3& a = triangles.corners[t];
            const btVector3& b = triangles.corners[t + 1];
            const btVector3& c = triangles.corners[t + 2];
            btVector3 face = (b - a).cross(c - a);
            const float area = face.length();
            // A triangle with almost no area has no usable normal and is passed over.
            if (area < 1e-12f)
                continue;
            face /= area;
            float side = 1.0f;
            // For a height field the outward side is the one facing up local y, whichever way the
            // triangle is wound. A vertex below the surface therefore always comes out on top.
            if (field)
                side = face.y() >= 0.0f ? 1.0f : -1.0f;
            else
            {
                // The sign of the start position's height over the plane picks the side. Only when
                // the vertex started exactly in the plane does its present position decide.
                const float before = (q - a).dot(face);
                side = (before != 0.0f ? before : (p - a).dot(face)) >= 0.0f ? 1.0f : -1.0f;
            }
            const btVector3 outward = face * side;
            btVector3 weights;
            const btVector3 nearest = ClothNearestOnTriangle(p, a, b, c, weights);
            const float height = (p - a).dot(outward);
            // Checks whether the vertex stands over the triangle's inside: its foot on the plane
            // is its own nearest point on the triangle exactly then, up to a tiny tolerance.
            const btVector3 onPlane = p - outward * height;
            const bool over = (ClothNearestOnTriangle(onPlane, a, b, c, weights) - onPlane).length2() < 1e-12f;
            // Behind the triangle and over it means that the vertex went through, so the distance
            // is negative and the push covers the whole way back: a height of -0.05 with a
            // thickness of 0.01 gives 0.06. Beside the triangle, only nearness to its border
            // counts.
            if (height < 0.0f && over)
            {
                distance = height;
                normal = outward;
            }
            else
            {
                const btVector3 away = p - nearest;
                distance = away.length();
                normal = distance > 1e-7f ? away / distance : outward;
            }
            // After a push the local position is read again, so the next triangle sees where the
            // vertex is now. With the old one, two coplanar neighbours would each push by the full
            // depth.
            if (PushOut(i, frame.getBasis() * normal, distance, shape, dt))
                p = frame.invXform(n.m_x);
        }
    }
}

// Fills "out" with the shapes whose boxes overlap the given one and that a cloth of this group
// collides with. Triggers and wheels are left out, and each shape appears once.
void BulletScene::ClothShapes(const btVector3& lo, const btVector3& hi, uint16_t group, std::vector<BulletShape*>& out)
{
    out.clear();
    if (m_ShapesById.empty())
        return;
    // Room for each shape of the scene, so the query cannot find more than fits.
    std::vector<Shape*> found(m_ShapesById.size());
    // Groups 0 to 31 have an entry in the collision table; a higher one collides with every group.
    const uint32_t mask = group <= 31 ? m_GroupCollision[group] : 0xFFFFFFFFu;
    const int count =
        overlapAABBShapes(FromBt(lo), FromBt(hi), kAllShapes, static_cast<int>(found.size()), found.data(), mask);
    for (int i = 0; i < count; ++i)
    {
        auto* s = static_cast<BulletShape*>(found[static_cast<size_t>(i)]);
        if (!s->IsTrigger() && s->type != kShapeWheel)
            out.push_back(s);
    }
    // The tree's order depends on its history; the creation order does not.
    std::sort(out.begin(), out.end(), [](const BulletShape* x, const BulletShape* y) { return x->id < y->id; });
    // std::unique removes only neighbours that are equal, so it relies on the sort just before.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Asks the scene once for the shapes near the whole cloth, then goes through them one by one. As
// ClothShapes sorts them by id, the pushes are applied in the same order from one run to the next.
void BulletCloth::CollideWithScene(float dt)
{
    const int count = m_Body->m_nodes.size();
    if (count == 0)
        return;
    // The box spans the positions at the start of the motion and now, so shapes along the way are
    // found as well as those at its end.
    btVector3 lo = m_Body->m_nodes[0].m_x, hi = lo;
    for (int i = 0; i < count; ++i)
    {
        lo.setMin(m_Body->m_nodes[i].m_x);
        hi.setMax(m_Body->m_nodes[i].m_x);
        lo.setMin(m_Body->m_nodes[i].m_q);
        hi.setMax(m_Body->m_nodes[i].m_q);
    }
    const btVector3 reach(m_Thickness, m_Thickness, m_Thickness);
    m_Scene.ClothShapes(lo - reach, hi + reach, m_Group, m_TouchedShapes);
    for (const BulletShape* shape : m_TouchedShapes)
    {
        if (!AttachedTo(shape->id))
            CollideWithShape(*shape, dt);
    }
}

// --- self collision ---------------------------------------------------------

namespace
{
// The passes that move layers apart before what is still crossed goes back
// to where the step found it, and the rounds of that.
constexpr int kSelfCollisionPasses = 4;
constexpr int kSelfCollisionRevertRounds = 16;

// The roots in [0, 1] of c0 + c1 t + c2 t² + c3 t³, ascending: the cubic is
// cut at its turning points, and in each piece that changes sign the root
// is closed in on by false position (with the stuck end's value halved, so
// that it does not crawl).
int ClothCubicRoots(const double c[4], double roots[3])
{
    // Roots are returned in ascending order, at most three. For -0.5 + t there are no turning
    // points; the values at the ends are -0.5 and 0.5, the first guess is t = 0.5, and the
    // function is exactly 0 there.
    auto f = [c](double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; };
    // Cuts start at 0, take in up to two turning points inside the interval and end at 1. Between
    // two neighbouring cuts the cubic only rises or only falls, so a piece holds one root at most.
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int count = 1;
    // Turning points: 3 c3 t² + 2 c2 t + c1 = 0.
    const double a = 3.0 * c[3], b = 2.0 * c[2];
    // Without a cubic term the derivative is a line with one zero; without a quadratic term
    // either, the function has no turning point and the interval stays in one piece.
    if (std::fabs(a) > 1e-300)
    {
        const double disc = b * b - 4.0 * a * c[1];
        if (disc >= 0.0)
        {
            const double r = std::sqrt(disc);
            double t1 = (-b - r) / (2.0 * a), t2 = (-b + r) / (2.0 * a);
            // A negative leading coefficient swaps the two solutions; the cuts have to ascend for
            // the roots to do so.
            if (t1 > t2)
                std::swap(t1, t2);
            for (double t : {t1, t2})
                if (t > 0.0 && t < 1.0)
                    cuts[count++] = t;
        }
    }
    else if (std::fabs(b) > 1e-300)
    {
        const double t = -c[1] / b;
        if (t > 0.0 && t < 1.0)
            cuts[count++] = t;
    }
    cuts[count++] = 1.0;
    int found = 0;
    for (int i = 0; i + 1 < count; ++i)
    {
        double lo = cuts[i], hi = cuts[i + 1];
        double flo = f(lo), fhi = f(hi);
        // A zero at the start of a piece is also the end of the piece before, which may have
        // reported it already, so it is compared with the last root.
        if (flo == 0.0)
        {
            if (found == 0 || roots[found - 1] != lo)
                roots[found++] = lo;
            continue;
        }
        // Equal signs at both ends of a one-way piece mean no root in it, unless the end itself is
        // 0.
        if ((flo < 0.0) == (fhi < 0.0) && fhi != 0.0)
            continue;
        int stuck = 0;
        for (int k = 0; k < 40 && hi - lo > 1e-9; ++k)
        {
            // The guess is where the straight line between the two end values meets 0. Equal
            // values would divide by zero, so the middle is taken then, and the clamp keeps
            // rounding from leaving the bracket.
            const double mid = fhi == flo ? 0.5 * (lo + hi) : std::clamp(lo - flo * (hi - lo) / (fhi - flo), lo, hi);
            const double fmid = f(mid);
            if (fmid == 0.0)
            {
                lo = hi = mid;
                break;
            }
            if ((fmid < 0.0) == (flo < 0.0))
            {
                lo = mid;
                flo = fmid;
                // "stuck" remembers which end moved last, -1 for the lower and 1 for the upper.
                // When the same end moves twice running, the value at the other is halved, which
                // draws the next guess towards it.
                if (stuck == -1)
                    fhi *= 0.5;
                stuck = -1;
            }
            else
            {
                hi = mid;
                fhi = fmid;
                if (stuck == 1)
                    flo *= 0.5;
                stuck = 1;
            }
        }
        // The upper end of the bracket is reported: the root itself when it was hit exactly, else
        // a time at or just past it.
        if (found == 0 || roots[found - 1] != hi)
            roots[found++] = hi;
        if (found == 3)
            break;
    }
    return found;
}

// Double precision for the crossing test: the cubic of a fast vertex near a
// large triangle loses its small roots in floats.
struct ClothPoint
{
    // A small vector in doubles with only the operations the tests need. The constructor from
    // btVector3 is implicit, so positions can be handed over as they are.
    double x, y, z;
    ClothPoint(const btVector3& v) : x(v.x()), y(v.y()), z(v.z()) {}
    ClothPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    ClothPoint operator-(const ClothPoint& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ClothPoint operator+(const ClothPoint& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ClothPoint operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const ClothPoint& o) const { return x * o.x + y * o.y + z * o.z; }
    ClothPoint cross(const ClothPoint& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

// The times in the step (0 to 1), ascending, at which u · (v × w) is 0, for
// u, v and w moving evenly from u0 to u0 + du (and so on): none unless its
// sign at the end differs from its sign at the start (atStart).
int ClothSignChangeTimes(const ClothPoint& u0, const ClothPoint& du, const ClothPoint& v0, const ClothPoint& dv,
                         const ClothPoint& w0, const ClothPoint& dw, double& atStart, double roots[3])
{
    // Multiplies out (v0 + t dv) × (w0 + t dw) into n0 + n1 t + n2 t². The dot product with u0 + t
    // du then gives the four coefficients of the cubic.
    const ClothPoint n0 = v0.cross(w0), n1 = v0.cross(dw) + dv.cross(w0), n2 = dv.cross(dw);
    const double cubic[4] = {u0.dot(n0), u0.dot(n1) + du.dot(n0), u0.dot(n2) + du.dot(n1), du.dot(n2)};
    atStart = cubic[0];
    // At t = 1 the powers are all 1, so the value at the end is the sum of the coefficients. Most
    // pairs are settled by this sign alone, without looking for roots.
    const double atEnd = cubic[0] + cubic[1] + cubic[2] + cubic[3];
    // On the plane at the start, or back on its side at the end: nothing
    // passed (nearness is the thickness pass's business).
    if (atStart == 0.0 || (atStart < 0.0) == (atEnd < 0.0))
        return 0;
    return ClothCubicRoots(cubic, roots);
}

// Where along segments p0 p1 and q0 q1 (0 to 1) their nearest points lie.
void ClothSegmentNearest(const ClothPoint& p0, const ClothPoint& p1, const ClothPoint& q0, const ClothPoint& q1,
                         double& s, double& u)
{
    // Finds the nearest place on the first line, clamps it, takes the matching place on the
    // second, and if that falls outside goes back to the first. For (0,0,0)-(1,0,0) and
    // (0.5,1,0)-(0.5,2,0), s is 0.5 and u comes out as -1; u is clamped to 0 and s stays 0.5.
    const ClothPoint d1 = p1 - p0, d2 = q1 - q0, w = p0 - q0;
    const double a = d1.dot(d1), b = d1.dot(d2), c = d2.dot(d2), d = d1.dot(w), e = d2.dot(w);
    const double denom = a * c - b * b;
    // Parallel (or a point): any place on the first will do; its end.
    s = denom > 1e-12 * a * c && denom > 0.0 ? std::clamp((b * e - c * d) / denom, 0.0, 1.0) : 0.0;
    u = c > 0.0 ? (b * s + e) / c : 0.0;
    if (u < 0.0 || u > 1.0)
    {
        u = std::clamp(u, 0.0, 1.0);
        s = a > 0.0 ? std::clamp((u * b - d) / a, 0.0, 1.0) : 0.0;
    }
}

double ClothSegmentDistance(const ClothPoint& p0, const ClothPoint& p1, const ClothPoint& q0, const ClothPoint& q1)
{
    double s, u;
    ClothSegmentNearest(p0, p1, q0, q1, s, u);
    const ClothPoint away = (q0 + (q1 - q0) * u) - (p0 + (p1 - p0) * s);
    return std::sqrt(away.dot(away));
}
}  // namespace

// Files each box, under its place in the two arrays, into the cells it covers. The grid is a
// sorted list of cell key and box rather than a table, so rebuilding it each pass reuses the same
// memory. The cell size is a divisor and must be above 0.
void ClothBoxGrid::Build(const std::vector<btVector3>& lo, const std::vector<btVector3>& hi, float cellSize)
{
    cell = cellSize;
    entries.clear();
    large.clear();
    for (size_t b = 0; b < lo.size(); ++b)
    {
        int64_t from[3], to[3];
        if (!Cells(lo[b], hi[b], from, to))
        {
            // Boxes that Cells refuses, being too wide or not finite, are kept in a list of their
            // own, which each query returns in full.
            large.push_back(static_cast<int>(b));
            continue;
        }
        for (int64_t x = from[0]; x <= to[0]; ++x)
            for (int64_t y = from[1]; y <= to[1]; ++y)
                for (int64_t z = from[2]; z <= to[2]; ++z)
                    entries.emplace_back(Key(x, y, z), static_cast<int>(b));
    }
    // Query finds the start of a cell by binary search, which needs the entries sorted by key.
    std::sort(entries.begin(), entries.end());
}

// Gives the first and last cell on each axis, both included. With cells of 0.5, a side from 0.2 to
// 1.1 covers cells 0 to 2, so three. False means the box should not be spread over cells at all.
bool ClothBoxGrid::Cells(const btVector3& lo, const btVector3& hi, int64_t from[3], int64_t to[3]) const
{
    int64_t cells = 1;
    for (int k = 0; k < 3; ++k)
    {
        // A box that is not finite is in no cell (it is kept aside, met by
        // every query); far-off values stay within the integers (the cells
        // wrap in the key).
        if (!std::isfinite(lo[k]) || !std::isfinite(hi[k]) || !(lo[k] <= hi[k]))
            return false;
        from[k] = static_cast<int64_t>(std::clamp(std::floor(lo[k] / cell), -1e15f, 1e15f));
        to[k] = static_cast<int64_t>(std::clamp(std::floor(hi[k] / cell), -1e15f, 1e15f));
        // The limit is checked after each axis, so the product stops growing early; three spans of
        // a far-flung box multiplied together would overflow the integer.
        cells *= to[k] - from[k] + 1;
        if (cells > kMostCells)
            return false;
    }
    return true;
}

// Returns candidates, not overlaps: boxes that share a cell, that share a key through wrapping, or
// that were too large to file. Callers still have to test them. The result is ascending and
// without repeats, which FindRestNeighbours relies on.
void ClothBoxGrid::Query(const btVector3& lo, const btVector3& hi, int all, std::vector<int>& out) const
{
    out = large;
    int64_t from[3], to[3];
    if (!Cells(lo, hi, from, to))
    {
        // A query box that is itself too large or not finite could touch anything, so it gets the
        // number of each box built, "all" being their count.
        for (int b = 0; b < all; ++b)
            out.push_back(b);
    }
    else
    {
        for (int64_t x = from[0]; x <= to[0]; ++x)
            for (int64_t y = from[1]; y <= to[1]; ++y)
                for (int64_t z = from[2]; z <= to[2]; ++z)
                {
                    const int64_t key = Key(x, y, z);
                    // Box numbers start at 0, so a pair with -1 sorts before the first entry of
                    // its cell and the search lands right there.
                    auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(key, -1));
                    for (; it != entries.end() && it->first == key; ++it)
                        out.push_back(it->second);
                }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Lists, for each vertex of the cooked mesh, the triangles that are nearer than h before anything
// has moved. Without the lists the self collision would push apart parts that belong this close
// together, such as a vertex and the triangles next to its own.
void BulletCloth::FindRestNeighbours(float h)
{
    // Triangles of the cooked mesh within the thickness of each of its
    // vertices: by mesh vertex and triangle, which tearing keeps.
    const size_t points = m_Mesh->points.size();
    const size_t faces = m_Mesh->triangles.size() / 3;
    std::vector<btVector3> lo(faces), hi(faces);
    float edges = 0.0f;
    for (size_t f = 0; f < faces; ++f)
    {
        const btVector3 a = ToBt(m_Mesh->points[m_Mesh->triangles[3 * f]]);
        const btVector3 b = ToBt(m_Mesh->points[m_Mesh->triangles[3 * f + 1]]);
        const btVector3 c = ToBt(m_Mesh->points[m_Mesh->triangles[3 * f + 2]]);
        lo[f] = a;
        hi[f] = a;
        lo[f].setMin(b);
        lo[f].setMin(c);
        hi[f].setMax(b);
        hi[f].setMax(c);
        // The triangles' boxes carry the thickness, so the vertex below can be looked up as a
        // single point.
        lo[f] -= btVector3(h, h, h);
        hi[f] += btVector3(h, h, h);
        edges += (b - a).length() + (c - b).length() + (a - c).length();
    }
    ClothBoxGrid grid;
    // A cell is about as large as the mean edge, but no smaller than the thickness or 0.001. Two
    // triangles whose edges add up to 6.6 give 6.6 / 6 = 1.1.
    grid.Build(lo, hi, std::max({h, edges / (3.0f * static_cast<float>(std::max<size_t>(faces, 1))), 1e-3f}));
    m_RestNeighbours.assign(points, {});
    std::vector<int> found;
    for (size_t v = 0; v < points; ++v)
    {
        const btVector3 p = ToBt(m_Mesh->points[v]);
        grid.Query(p, p, static_cast<int>(faces), found);
        // Triangles come in ascending order, so each list ends up sorted; the binary search in
        // SelfCollisionPairs depends on that.
        for (int f : found)
        {
            btVector3 weights;
            const uint32_t* t = &m_Mesh->triangles[3 * static_cast<size_t>(f)];
            const btVector3 nearest = ClothNearestOnTriangle(p, ToBt(m_Mesh->points[t[0]]), ToBt(m_Mesh->points[t[1]]),
                                                             ToBt(m_Mesh->points[t[2]]), weights);
            if ((p - nearest).length2() < h * h)
                m_RestNeighbours[v].push_back(f);
        }
    }
    // The lists hold for one thickness only. SelfCollisionPairs compares this value with the one
    // in use and builds them again when it differs.
    m_RestNeighboursThickness = h;
}

// Collects the pairs of vertex and face whose ways during the step may have come within h, by
// vertex and then face. It works from m_Start and the present positions, so the result is out of
// date as soon as a push has moved something.
void BulletCloth::SelfCollisionPairs(float h, std::vector<std::pair<int, int>>& pairs)
{
    pairs.clear();
    if (m_RestNeighboursThickness != h)
        FindRestNeighbours(h);
    const int count = m_Body->m_nodes.size();
    const int faces = m_Body->m_faces.size();
    auto swept = [this](int node, btVector3& lo, btVector3& hi) { SweptBox(node, lo, hi); };
    // Cells of the mean swept box's largest side, the thickness added: a
    // triangle goes into the few cells its swept box covers, a vertex
    // looks into those of its own swept box.
    float sides = 0.0f;
    // The triangles' boxes alone are grown, by the full thickness. The vertices' boxes stay as
    // they are, which together covers a gap of up to h.
    const btVector3 grow(h, h, h);
    m_FaceLo.resize(static_cast<size_t>(faces));
    m_FaceHi.resize(static_cast<size_t>(faces));
    for (int f = 0; f < faces; ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        btVector3& lo = m_FaceLo[static_cast<size_t>(f)];
        btVector3& hi = m_FaceHi[static_cast<size_t>(f)];
        swept(NodeIndex(face.m_n[0]), lo, hi);
        for (int k = 1; k < 3; ++k)
        {
            btVector3 l, u;
            swept(NodeIndex(face.m_n[k]), l, u);
            lo.setMin(l);
            hi.setMax(u);
        }
        lo -= grow;
        hi += grow;
        const btVector3 extent = hi - lo;
        // A damaged box (a value far beyond the scene) does not set the
        // size for the others.
        sides += std::min(std::max({extent.x(), extent.y(), extent.z()}), 1e6f);
    }
    // The divisor is the number of faces; CollideWithItself has already returned when there are
    // none.
    m_SelfGrid.Build(m_FaceLo, m_FaceHi, std::max(sides / static_cast<float>(faces), 1e-3f));
    for (int i = 0; i < count; ++i)
    {
        btVector3 lo, hi;
        swept(i, lo, hi);
        m_SelfGrid.Query(lo, hi, faces, m_SelfFound);
        const btSoftBody::Node* n = &m_Body->m_nodes[i];
        // The lists go by vertex of the cooked mesh, so a vertex made by tearing looks up those of
        // its root.
        const std::vector<int>& neighbours = m_RestNeighbours[m_Root[static_cast<size_t>(i)]];
        for (int f : m_SelfFound)
        {
            // The grid only says that cells are shared, so the boxes themselves are compared here.
            const btVector3& flo = m_FaceLo[static_cast<size_t>(f)];
            const btVector3& fhi = m_FaceHi[static_cast<size_t>(f)];
            if (hi.x() < flo.x() || hi.y() < flo.y() || hi.z() < flo.z() || lo.x() > fhi.x() || lo.y() > fhi.y() ||
                lo.z() > fhi.z())
                continue;
            const btSoftBody::Face& face = m_Body->m_faces[f];
            // A vertex always touches the triangles it is a corner of.
            if (face.m_n[0] == n || face.m_n[1] == n || face.m_n[2] == n)
                continue;
            // When all four are held, neither side can give way, and testing them would be wasted.
            if (n->m_im + face.m_n[0]->m_im + face.m_n[1]->m_im + face.m_n[2]->m_im <= 0.0f)
                continue;
            // Neighbours in the cooked mesh are not layers.
            if (std::binary_search(neighbours.begin(), neighbours.end(), f))
                continue;
            pairs.emplace_back(i, f);
        }
    }
}

// Decides whether the vertex went through the face between m_Start and now, with all four points
// moving evenly. The signed volume of the four has to change sign, and at that moment the vertex
// has to be within the triangle. "side" and "weights" are only set when the result is true.
bool BulletCloth::SelfCrossing(int node, int face, float& side, btVector3& weights) const
{
    const btSoftBody::Face& f = m_Body->m_faces[face];
    const int corner[3] = {NodeIndex(f.m_n[0]), NodeIndex(f.m_n[1]), NodeIndex(f.m_n[2])};
    auto start = [this](int k) { return ClothPoint(m_Start[static_cast<size_t>(k)]); };
    auto end = [this](int k) { return ClothPoint(m_Body->m_nodes[k].m_x); };
    // Everything from the first corner: p(t) = p0 + t dp, and so on.
    const ClothPoint a0 = start(corner[0]), da = end(corner[0]) - a0;
    // Positions and motions are taken relative to the first corner, which drops the movement they
    // have in common and leaves that corner at the origin throughout.
    const ClothPoint p0 = start(node) - a0, dp = end(node) - a0 - da - p0;
    const ClothPoint b0 = start(corner[1]) - a0, db = end(corner[1]) - a0 - da - b0;
    const ClothPoint c0 = start(corner[2]) - a0, dc = end(corner[2]) - a0 - da - c0;
    // (p − a) · ((b − a) × (c − a)) over the step.
    double atStart = 0.0, roots[3];
    const int count = ClothSignChangeTimes(p0, dp, b0, db, c0, dc, atStart, roots);
    const double scale = std::sqrt(std::max({b0.dot(b0), c0.dot(c0), (c0 - b0).dot(c0 - b0)}));
    // The times ascend, so the first at which the vertex is inside the triangle is taken. At an
    // earlier one it may have crossed the plane beside it.
    for (int r = 0; r < count; ++r)
    {
        const double t = roots[r];
        const ClothPoint p = p0 + dp * t, b = b0 + db * t, c = c0 + dc * t;
        // The point on the plane at t, as weights of the corners.
        const ClothPoint n = b.cross(c);
        const double area = n.dot(n);
        if (!(area > 0.0))
            continue;
        // The weights at the crossing are ratios of areas, each area signed by its dot product
        // with the triangle's normal; the three sum to 1 because the first is taken as the rest.
        const double wb = p.cross(c).dot(n) / area, wc = b.cross(p).dot(n) / area, wa = 1.0 - wb - wc;
        // Within a sliver of the edges: a vertex through the edge two
        // triangles share is met by one of them.
        const double slack = 1e-4 * scale / std::sqrt(area) * scale;
        // The tolerance grows for thin triangles. A right triangle with legs of 1 has a longest
        // side of 1.414 and a normal of length 1, so weights down to -0.0002 are accepted.
        if (wa < -slack || wb < -slack || wc < -slack)
            continue;
        // The sign at the start says from which side of the triangle's normal the vertex came, and
        // SeparateFromTriangle uses it to choose the way back.
        side = atStart > 0.0 ? 1.0f : -1.0f;
        // Weights slightly below 0, let in by the tolerance, become 0, and the three are scaled
        // back to a sum of 1, as PushApart spreads the push by them.
        weights.setValue(static_cast<float>(std::max(wa, 0.0)), static_cast<float>(std::max(wb, 0.0)),
                         static_cast<float>(std::max(wc, 0.0)));
        weights /= std::max(weights.x() + weights.y() + weights.z(), 1e-12f);
        return true;
    }
    return false;
}

// Opens the gap between vertex and triangle by "depth" along the normal, which points from the
// triangle to the vertex, shared out by inverse mass. With equal inverse masses of 1 and weights
// of a third, share is 4/3; for a depth of 0.04 the vertex moves 0.03 and each corner 0.01 the
// other way.
void BulletCloth::PushApart(int node, int face, const btVector3& normal, float depth, const btVector3& weights)
{
    btSoftBody::Node& n = m_Body->m_nodes[node];
    btSoftBody::Node* corner[3] = {m_Body->m_faces[face].m_n[0], m_Body->m_faces[face].m_n[1],
                                   m_Body->m_faces[face].m_n[2]};
    const float share = n.m_im + weights.x() * weights.x() * corner[0]->m_im +
                        weights.y() * weights.y() * corner[1]->m_im + weights.z() * weights.z() * corner[2]->m_im;
    // Share is 0 when neither the vertex nor a weighted corner can move; dividing by it would give
    // infinities.
    if (share <= 0.0f)
        return;
    const float s = depth / share;
    n.m_x += normal * (s * n.m_im);
    for (int k = 0; k < 3; ++k)
        corner[k]->m_x -= normal * (s * corner[k]->m_im * weights[k]);
    // The speed at which they were closing is taken away the same way.
    const btVector3 faceVelocity =
        corner[0]->m_v * weights.x() + corner[1]->m_v * weights.y() + corner[2]->m_v * weights.z();
    // Negative means that the two are closing. Only then is the speed changed, so layers already
    // moving apart are not slowed.
    const float approach = (n.m_v - faceVelocity).dot(normal);
    if (approach < 0.0f)
    {
        const float j = -approach / share;
        n.m_v += normal * (j * n.m_im);
        for (int k = 0; k < 3; ++k)
            corner[k]->m_v -= normal * (j * corner[k]->m_im * weights[k]);
    }
}

// Handles one pair: a vertex that passed through is brought back over, one that is only too near
// is pushed away. The result ranks what happened; CollideWithItself keeps the greatest and goes on
// with its passes as long as something had passed.
BulletCloth::Separation BulletCloth::SeparateFromTriangle(int node, int face, float h)
{
    const btSoftBody::Face& f = m_Body->m_faces[face];
    const btVector3& p = m_Body->m_nodes[node].m_x;
    const btVector3& a = f.m_n[0]->m_x;
    btVector3 plane = (f.m_n[1]->m_x - a).cross(f.m_n[2]->m_x - a);
    const float area = plane.length();
    // A triangle squeezed to a line has no plane to push along.
    if (area < 1e-12f)
        return kApart;
    plane /= area;
    float side = 0.0f;
    btVector3 weights;
    if (SelfCrossing(node, face, side, weights))
    {
        // Through the triangle: back to the side it came from, and out to
        // the thickness there.
        const btVector3 normal = plane * side;
        // Past the plane the dot product is negative, so the depth covers the way back as well:
        // 0.02 behind with h at 0.01 gives 0.03.
        PushApart(node, face, normal, h - (p - a).dot(normal), weights);
        return kPassed;
    }
    const btVector3 nearest = ClothNearestOnTriangle(p, a, f.m_n[1]->m_x, f.m_n[2]->m_x, weights);
    const btVector3 away = p - nearest;
    const float distance = away.length();
    if (!(distance < h))
        return kApart;
    btVector3 normal;
    if (distance > 1e-7f)
        normal = away / distance;
    else
    {
        // On the triangle: back to the side the vertex came from.
        const btSoftBody::Face& face0 = m_Body->m_faces[face];
        // Too close to read a direction from the present positions, so the side is worked out from
        // the step's start. That sign is applied to the triangle's plane as it lies now.
        const btVector3& s0 = m_Start[static_cast<size_t>(NodeIndex(face0.m_n[0]))];
        const btVector3 before = (m_Start[static_cast<size_t>(NodeIndex(face0.m_n[1]))] - s0)
                                     .cross(m_Start[static_cast<size_t>(NodeIndex(face0.m_n[2]))] - s0);
        normal = (m_Start[static_cast<size_t>(node)] - s0).dot(before) >= 0.0f ? plane : -plane;
    }
    PushApart(node, face, normal, h - distance, weights);
    return kNear;
}

// The box around the straight way of one vertex from the step's start to now, with no thickness
// added; the callers grow it as they need.
void BulletCloth::SweptBox(int node, btVector3& lo, btVector3& hi) const
{
    lo = m_Body->m_nodes[node].m_x;
    hi = lo;
    lo.setMin(m_Start[static_cast<size_t>(node)]);
    hi.setMax(m_Start[static_cast<size_t>(node)]);
}

namespace
{
// The pairs (first below second) of boxes that overlap: swept along x, the
// boxes in the order of their lower x, each meets only those that start
// before it ends. A box that is not finite meets every other.
template <class Found>
void ClothOverlappingBoxes(const std::vector<btVector3>& lo, const std::vector<btVector3>& hi,
                           std::vector<std::pair<float, int>>& order, Found&& found)
{
    // "order" is the caller's scratch space, kept between calls to save allocation. A lower x that
    // is not finite is replaced by the lowest float, since a NaN would break the ordering the sort
    // relies on.
    order.resize(lo.size());
    for (size_t b = 0; b < lo.size(); ++b)
        order[b] = {std::isfinite(lo[b].x()) ? lo[b].x() : -FLT_MAX, static_cast<int>(b)};
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int b0 = order[i].second;
        const float end = std::isfinite(hi[static_cast<size_t>(b0)].x()) ? hi[static_cast<size_t>(b0)].x() : FLT_MAX;
        // The list ascends by lower x, so the first box that starts beyond this one's end finishes
        // the inner loop: for a box from 0 to 1, one starting at 1.2 and those after it are not
        // looked at.
        for (size_t j = i + 1; j < order.size() && order[j].first <= end; ++j)
        {
            const int b1 = order[j].second;
            const btVector3& l0 = lo[static_cast<size_t>(b0)];
            const btVector3& h0 = hi[static_cast<size_t>(b0)];
            const btVector3& l1 = lo[static_cast<size_t>(b1)];
            const btVector3& h1 = hi[static_cast<size_t>(b1)];
            // The sweep has settled x, leaving y and z. Comparisons with NaN are false, so a box
            // holding one is kept as a possible overlap instead of being dropped.
            if (h0.y() < l1.y() || h0.z() < l1.z() || l0.y() > h1.y() || l0.z() > h1.z())
                continue;
            found(std::min(b0, b1), std::max(b0, b1));
        }
    }
}
}  // namespace

// Lists for each edge the ones it must not be pushed away from: those joined to it directly or
// through one more edge, and those nearer than h in the cooked mesh. The numbers are places in
// m_Edges, so the lists are void once that is rebuilt.
void BulletCloth::FindEdgeNeighbours(float h)
{
    const size_t edges = m_Edges.size();
    std::vector<std::vector<int>> incident(static_cast<size_t>(m_Body->m_nodes.size()));
    for (size_t e = 0; e < edges; ++e)
    {
        incident[static_cast<size_t>(m_Edges[e].first)].push_back(static_cast<int>(e));
        incident[static_cast<size_t>(m_Edges[e].second)].push_back(static_cast<int>(e));
    }
    m_EdgeNeighbours.assign(edges, {});
    // Edges that share a vertex, or whose vertices an edge joins, are parts
    // of one layer: a layer squeezed in its own plane brings them together
    // without anything passing.
    for (size_t e = 0; e < edges; ++e)
    {
        std::vector<int>& near = m_EdgeNeighbours[e];
        for (int v : {m_Edges[e].first, m_Edges[e].second})
        {
            // For each end of the edge, takes the edges meeting there and those meeting at their
            // far ends. In a chain 0-1, 1-2, 2-3, edge 0-1 gets 1-2 through vertex 1 and 2-3
            // through vertex 2. The edge itself and repeats get in too; the latter are removed
            // below.
            for (int joined : incident[static_cast<size_t>(v)])
            {
                const int w = m_Edges[static_cast<size_t>(joined)].first == v ? m_Edges[static_cast<size_t>(joined)].second
                                                                              : m_Edges[static_cast<size_t>(joined)].first;
                near.push_back(joined);
                near.insert(near.end(), incident[static_cast<size_t>(w)].begin(), incident[static_cast<size_t>(w)].end());
            }
        }
    }
    // And so are edges within the thickness of each other in the cooked
    // mesh (which tearing keeps: a torn vertex stands where its parent did).
    auto rest = [this](int node) {
        return ToBt(m_Mesh->points[static_cast<size_t>(m_Root[static_cast<size_t>(node)])]);
    };
    std::vector<btVector3> lo(edges), hi(edges);
    // Half the thickness on each of the two boxes, so they overlap when the edges could be within
    // h of each other.
    const btVector3 grow(0.5f * h, 0.5f * h, 0.5f * h);
    for (size_t e = 0; e < edges; ++e)
    {
        lo[e] = hi[e] = rest(m_Edges[e].first);
        lo[e].setMin(rest(m_Edges[e].second));
        hi[e].setMax(rest(m_Edges[e].second));
        lo[e] -= grow;
        hi[e] += grow;
    }
    std::vector<std::pair<float, int>> order;
    ClothOverlappingBoxes(lo, hi, order, [&](int e, int f) {
        const auto [a0, a1] = m_Edges[static_cast<size_t>(e)];
        const auto [b0, b1] = m_Edges[static_cast<size_t>(f)];
        if (ClothSegmentDistance(rest(a0), rest(a1), rest(b0), rest(b1)) < h)
        {
            // Entered on both sides, so the lookup gives the same answer whichever edge of the
            // pair it starts from.
            m_EdgeNeighbours[static_cast<size_t>(e)].push_back(f);
            m_EdgeNeighbours[static_cast<size_t>(f)].push_back(e);
        }
    });
    for (std::vector<int>& near : m_EdgeNeighbours)
    {
        // SelfCollisionEdgePairs searches these lists by halves, so they must be sorted.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
    }
    m_EdgeNeighboursThickness = h;
}

// The counterpart of SelfCollisionPairs for edge against edge, which is how two layers can cross
// without a vertex passing through a triangle. Pairs are numbers in m_Edges, the lower first.
void BulletCloth::SelfCollisionEdgePairs(float h, std::vector<std::pair<int, int>>& pairs)
{
    pairs.clear();
    // The edges change only when tearing moves triangles to new vertices.
    if (m_EdgesStale)
    {
        // Each triangle adds its three edges, lower vertex first; sorting and removing repeats
        // leaves a shared edge once.
        m_Edges.clear();
        for (int f = 0; f < m_Body->m_faces.size(); ++f)
        {
            const btSoftBody::Face& face = m_Body->m_faces[f];
            for (int k = 0; k < 3; ++k)
                m_Edges.push_back(std::minmax(NodeIndex(face.m_n[k]), NodeIndex(face.m_n[(k + 1) % 3])));
        }
        std::sort(m_Edges.begin(), m_Edges.end());
        m_Edges.erase(std::unique(m_Edges.begin(), m_Edges.end()), m_Edges.end());
        m_EdgesStale = false;
        // No thickness in use is negative, so this forces FindEdgeNeighbours to run below: the
        // edges have new numbers and the old lists would point at the wrong ones.
        m_EdgeNeighboursThickness = -1.0f;
    }
    if (m_EdgeNeighboursThickness != h)
        FindEdgeNeighbours(h);
    const size_t edges = m_Edges.size();
    // Each swept box grown by half the thickness: two meet when the edges
    // may come within the thickness.
    const btVector3 grow(0.5f * h, 0.5f * h, 0.5f * h);
    m_EdgeLo.resize(edges);
    m_EdgeHi.resize(edges);
    for (size_t e = 0; e < edges; ++e)
    {
        btVector3 l, u;
        SweptBox(m_Edges[e].first, m_EdgeLo[e], m_EdgeHi[e]);
        SweptBox(m_Edges[e].second, l, u);
        m_EdgeLo[e].setMin(l);
        m_EdgeHi[e].setMax(u);
        m_EdgeLo[e] -= grow;
        m_EdgeHi[e] += grow;
    }
    const btSoftBody::Node* n = edges > 0 ? &m_Body->m_nodes[0] : nullptr;
    ClothOverlappingBoxes(m_EdgeLo, m_EdgeHi, m_EdgeOrder, [&](int e, int f) {
        const auto [a0, a1] = m_Edges[static_cast<size_t>(e)];
        const auto [b0, b1] = m_Edges[static_cast<size_t>(f)];
        // Four held vertices cannot be moved apart.
        if (n[a0].m_im + n[a1].m_im + n[b0].m_im + n[b1].m_im <= 0.0f)
            return;
        const std::vector<int>& near = m_EdgeNeighbours[static_cast<size_t>(e)];
        if (!std::binary_search(near.begin(), near.end(), f))
            pairs.emplace_back(e, f);
    });
    // The sweep finds pairs in an order that depends on where the cloth is. Sorting makes the
    // order of the pushes, and so their result, go by edge number.
    std::sort(pairs.begin(), pairs.end());
}

// Decides whether two edges went through each other during the step: the volume spanned by their
// directions and the way between them changes sign, and at that moment their lines meet within
// both edges. On true, "s" and "u" say where along the first and the second.
bool BulletCloth::EdgesCrossed(int first, int second, float& side, float& s, float& u) const
{
    const auto [a0, a1] = m_Edges[static_cast<size_t>(first)];
    const auto [b0, b1] = m_Edges[static_cast<size_t>(second)];
    auto start = [this](int k) { return ClothPoint(m_Start[static_cast<size_t>(k)]); };
    auto end = [this](int k) { return ClothPoint(m_Body->m_nodes[k].m_x); };
    // From the first edge's first vertex: its direction A(t) = A0 + t dA,
    // the second's B(t), and the way from one to the other C(t).
    const ClothPoint p0 = start(a0);
    // Directions and the gap are differences of positions, so motion shared by both edges drops
    // out.
    const ClothPoint A0 = start(a1) - p0, dA = end(a1) - end(a0) - A0;
    const ClothPoint B0 = start(b1) - start(b0), dB = end(b1) - end(b0) - B0;
    const ClothPoint C0 = start(b0) - p0, dC = end(b0) - end(a0) - C0;
    // C · (A × B): the edges' lines meet where it is 0.
    double atStart = 0.0, roots[3];
    const int count = ClothSignChangeTimes(C0, dC, A0, dA, B0, dB, atStart, roots);
    for (int r = 0; r < count; ++r)
    {
        const double t = roots[r];
        const ClothPoint A = A0 + dA * t, B = B0 + dB * t, C = C0 + dC * t;
        const ClothPoint n = A.cross(B);
        const double area = n.dot(n);
        // Edges that are parallel at this moment have no single meeting point; a later root may
        // still give one.
        if (!(area > 0.0))
            continue;
        // Where along each the lines meet; within a sliver of the ends an
        // edge through a shared vertex is met by one of its neighbours.
        const double along = C.cross(B).dot(n) / area, across = C.cross(A).dot(n) / area;
        constexpr double slack = 1e-4;
        // For A (1,0,0), B (0,1,0) and C (0.5,-0.25,0) the lines meet at along 0.5 and across
        // 0.25, both inside, so the edges crossed. An across of 1.3 would mean that they passed
        // beyond the second edge's end.
        if (along < -slack || along > 1.0 + slack || across < -slack || across > 1.0 + slack)
            continue;
        side = atStart > 0.0 ? 1.0f : -1.0f;
        s = static_cast<float>(std::clamp(along, 0.0, 1.0));
        u = static_cast<float>(std::clamp(across, 0.0, 1.0));
        return true;
    }
    return false;
}

// Widens the gap between the point at s on the first edge and the point at u on the second by
// "depth". The normal points from the first to the second. With both at 0.5 and inverse masses of
// 1, share is 1; for a depth of 0.02 each vertex moves 0.01, the edges going opposite ways.
void BulletCloth::PushEdgesApart(int first, int second, float s, float u, const btVector3& normal, float depth)
{
    btSoftBody::Node* n[4] = {&m_Body->m_nodes[m_Edges[static_cast<size_t>(first)].first],
                              &m_Body->m_nodes[m_Edges[static_cast<size_t>(first)].second],
                              &m_Body->m_nodes[m_Edges[static_cast<size_t>(second)].first],
                              &m_Body->m_nodes[m_Edges[static_cast<size_t>(second)].second]};
    // The first edge's vertices go against the normal, the second's along it.
    const float w[4] = {-(1.0f - s), -s, 1.0f - u, u};
    float share = 0.0f;
    for (int k = 0; k < 4; ++k)
        share += w[k] * w[k] * n[k]->m_im;
    // Nothing that counts at these two points can move, so there is nobody to share the push.
    if (share <= 0.0f)
        return;
    const float k = depth / share;
    for (int i = 0; i < 4; ++i)
        n[i]->m_x += normal * (k * n[i]->m_im * w[i]);
    // The speed at which they were closing is taken away the same way.
    float approach = 0.0f;
    // The signed weights make this the speed of the second point relative to the first along the
    // normal, so a negative sum means closing.
    for (int i = 0; i < 4; ++i)
        approach += w[i] * n[i]->m_v.dot(normal);
    if (approach < 0.0f)
    {
        const float j = -approach / share;
        for (int i = 0; i < 4; ++i)
            n[i]->m_v += normal * (j * n[i]->m_im * w[i]);
    }
}

// Handles one pair of edges like SeparateFromTriangle does a vertex and a triangle, with the same
// results: crossed edges are taken back over, near ones pushed to the thickness.
BulletCloth::Separation BulletCloth::SeparateEdges(int first, int second, float h)
{
    // Plain copies: the lambda below takes them.
    const int a0 = m_Edges[static_cast<size_t>(first)].first, a1 = m_Edges[static_cast<size_t>(first)].second;
    const int b0 = m_Edges[static_cast<size_t>(second)].first, b1 = m_Edges[static_cast<size_t>(second)].second;
    const btVector3& p0 = m_Body->m_nodes[a0].m_x;
    const btVector3& p1 = m_Body->m_nodes[a1].m_x;
    const btVector3& q0 = m_Body->m_nodes[b0].m_x;
    const btVector3& q1 = m_Body->m_nodes[b1].m_x;
    // The way from the first edge to the second at the step's start, by
    // which sides they started on.
    auto startNormal = [&](btVector3& normal) {
        const btVector3& s0 = m_Start[static_cast<size_t>(a0)];
        // Takes the direction square to both edges as they lie now, or as they lay at the start if
        // they are parallel now. If they were parallel then too, there is none and the result is
        // false.
        btVector3 n = (p1 - p0).cross(q1 - q0);
        if (n.length2() < 1e-24f)
            n = (m_Start[static_cast<size_t>(a1)] - s0).cross(m_Start[static_cast<size_t>(b1)] - m_Start[static_cast<size_t>(b0)]);
        if (n.length2() < 1e-24f)
            return false;
        const btVector3 before = (m_Start[static_cast<size_t>(a1)] - s0)
                                     .cross(m_Start[static_cast<size_t>(b1)] - m_Start[static_cast<size_t>(b0)]);
        const float sign = (m_Start[static_cast<size_t>(b0)] - s0).dot(before) >= 0.0f ? 1.0f : -1.0f;
        normal = n.normalized() * sign;
        return true;
    };
    float side = 0.0f, s = 0.0f, u = 0.0f;
    if (EdgesCrossed(first, second, side, s, u))
    {
        // Through each other: back to the sides they came from, and out to
        // the thickness there.
        btVector3 normal = (p1 - p0).cross(q1 - q0);
        // Crossed, yet with no direction to part them along: nothing is moved, but the pair still
        // counts as passed, so the caller does not stop as if the layers were clear.
        if (normal.length2() < 1e-24f && !startNormal(normal))
            return kPassed;
        if (normal.length2() >= 1e-24f)
        {
            normal = normal.normalized();
            // Of the sign the start had: the second edge on the normal's side.
            const btVector3& s0 = m_Start[static_cast<size_t>(a0)];
            const btVector3 before = (m_Start[static_cast<size_t>(a1)] - s0)
                                         .cross(m_Start[static_cast<size_t>(b1)] - m_Start[static_cast<size_t>(b0)]);
            // "before" is the edges' cross product at the start and "side" tells on which side of
            // it the second edge lay. If "before" points up and the side is -1, the second edge
            // was below, so a normal pointing up is turned down.
            if (normal.dot(before) * side < 0.0f)
                normal = -normal;
        }
        const btVector3 gap = (q0 + (q1 - q0) * u) - (p0 + (p1 - p0) * s);
        // After a crossing the gap along the normal is negative, so the depth is the thickness
        // plus the way back.
        PushEdgesApart(first, second, s, u, normal, h - gap.dot(normal));
        return kPassed;
    }
    double along, across;
    ClothSegmentNearest(p0, p1, q0, q1, along, across);
    s = static_cast<float>(along);
    u = static_cast<float>(across);
    const btVector3 away = (q0 + (q1 - q0) * u) - (p0 + (p1 - p0) * s);
    const float distance = away.length();
    if (!(distance < h))
        return kApart;
    btVector3 normal;
    // Edges that touch give no direction of their own, so the one from the step's start is used;
    // without that either, the pair is left as it is.
    if (distance > 1e-7f)
        normal = away / distance;
    else if (!startNormal(normal))
        return kApart;
    PushEdgesApart(first, second, s, u, normal, h - distance);
    return kNear;
}

// Works in two stages. First a few passes push crossed and near layers apart; then whatever is
// still crossed is put back to m_Start, round after round, until no crossing is left or only held
// vertices are involved. It needs m_Start from this step, so it has to run before tearing adds
// vertices.
void BulletCloth::CollideWithItself(float dt)
{
    const float h = m_SelfCollisionThickness;
    // The size check makes sure that m_Start describes the present vertices, as each lookup below
    // goes by vertex number.
    if (!(h > 0.0f) || m_Body->m_faces.size() == 0 || dt <= 0.0f ||
        m_Start.size() != static_cast<size_t>(m_Body->m_nodes.size()))
        return;
    std::vector<std::pair<int, int>> pairs, edgePairs;
    for (int pass = 0; pass < kSelfCollisionPasses; ++pass)
    {
        // Gathered anew in each pass, since the pushes of the last one may have brought other
        // parts together.
        SelfCollisionPairs(h, pairs);
        Separation most = kApart;
        for (const auto& [node, face] : pairs)
            most = std::max(most, SeparateFromTriangle(node, face, h));
        SelfCollisionEdgePairs(h, edgePairs);
        for (const auto& [first, second] : edgePairs)
            most = std::max(most, SeparateEdges(first, second, h));
        // Nothing moved: nothing can have passed since the pairs were
        // checked.
        if (most == kApart)
            return;
        // Nothing passed in this pass, but its pushes for nearness may have driven a layer through
        // another. The loop is left for the check below, not the method.
        if (most == kNear)
            break;
    }
    // What the passes could not part (a layer caught between two others,
    // pushed through one by the other) stays where the step found it: a
    // vertex and a triangle, or two edges, that did not move did not pass
    // each other.
    for (int round = 0;; ++round)
    {
        // Putting some vertices back changes what the others cross, so each round looks for pairs
        // again from the new positions.
        SelfCollisionPairs(h, pairs);
        std::set<int> crossed;
        for (const auto& [node, face] : pairs)
        {
            float side;
            btVector3 weights;
            if (!SelfCrossing(node, face, side, weights))
                continue;
            // All four vertices of a crossing go back, as the pair is only sure not to cross when
            // both sides did not move.
            crossed.insert(node);
            for (int k = 0; k < 3; ++k)
                crossed.insert(NodeIndex(m_Body->m_faces[face].m_n[k]));
        }
        SelfCollisionEdgePairs(h, edgePairs);
        for (const auto& [first, second] : edgePairs)
        {
            float side, s, u;
            if (!EdgesCrossed(first, second, side, s, u))
                continue;
            for (int node : {m_Edges[static_cast<size_t>(first)].first, m_Edges[static_cast<size_t>(first)].second,
                             m_Edges[static_cast<size_t>(second)].first, m_Edges[static_cast<size_t>(second)].second})
                crossed.insert(node);
        }
        if (crossed.empty())
            return;
        // After as many rounds the whole cloth stays: its start had no
        // crossing.
        if (round == kSelfCollisionRevertRounds)
        {
            // The earlier rounds put back only what was found crossed. In this one the list
            // becomes the whole cloth, which leaves each free vertex at its start.
            crossed.clear();
            for (int i = 0; i < m_Body->m_nodes.size(); ++i)
                crossed.insert(i);
        }
        bool reverted = false;
        for (int i : crossed)
        {
            btSoftBody::Node& n = m_Body->m_nodes[i];
            // Held vertices stay with their shape, and one already at its start has nothing to
            // undo. Because neither counts as reverted, the loop ends once a round changes
            // nothing.
            if (n.m_im <= 0.0f || n.m_x == m_Start[static_cast<size_t>(i)])
                continue;
            n.m_x = m_Start[static_cast<size_t>(i)];
            n.m_v.setZero();
            reverted = true;
        }
        // Only held vertices moved: the shapes that hold them have the say.
        if (!reverted)
            return;
    }
}

// --- two-way attachments ----------------------------------------------------

btVector3 BulletCloth::FreeMomentum() const
{
    // Held vertices are left out, as their motion is the shape's. m_Mass is used because a
    // vertex's inverse mass may be 0 while m_Mass keeps its real weight.
    btVector3 momentum(0, 0, 0);
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        if (m_Body->m_nodes[i].m_im > 0.0f)
            momentum += m_Body->m_nodes[i].m_v * m_Mass[static_cast<size_t>(i)];
    }
    return momentum;
}

// Hands on to the holding bodies what the attachments took from the cloth. "held" is the momentum
// the free vertices are missing after the solve, "ownStep" the speed that gravity and acceleration
// add in the step. Both are shared over the held vertices and applied to each two-way body as one
// impulse.
void BulletCloth::PullTwoWayBodies(const btVector3& held, const btVector3& ownStep, const btVector3& clothVelocity,
                                   float dt)
{
    if (m_AttachmentResponse <= 0.0f || dt <= 0.0f)
        return;
    // Each held vertex takes a share of what holds the cloth by how far its
    // links to free vertices are stretched (equal shares when none is).
    std::map<int, float> share;
    // Vertices of one-way attachments are entered too, so their part of the load is theirs and
    // does not fall on the two-way bodies.
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
            share[v.first] = 0.0f;
    }
    if (share.empty())
        return;
    for (int l = 0; l < m_StructuralLinks; ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        const int a = NodeIndex(link.m_n[0]), b = NodeIndex(link.m_n[1]);
        // The stretch is a fraction of the rest length: 0.12 at a rest of 0.1 gives 0.2. A slack
        // link counts as 0, since it does not pull.
        const float stretch = std::max(0.0f, (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl - 1.0f);
        if (link.m_rl <= 0.0f || !std::isfinite(stretch))
            continue;
        // Only a link from a held to a free vertex passes the cloth's pull on; one between two
        // held vertices does not.
        if (share.count(a) && !share.count(b))
            share[a] += stretch;
        if (share.count(b) && !share.count(a))
            share[b] += stretch;
    }
    float total = 0.0f;
    for (const auto& s : share)
        total += s.second;
    // A vertex may be held by several shapes. Its part is divided by their number, so that it is
    // not counted once for each.
    std::map<int, int> holders;
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
            ++holders[v.first];
    }
    for (const Attachment& a : m_Attachments)
    {
        const BulletShape* shape = m_Scene.FindShape(a.shape);
        // Skips attachments that are one-way, whose shape is gone, or whose shape has no dynamic
        // body to move.
        if (!(a.flags & kClothAttachmentTwoWay) || !shape || !shape->actor->body ||
            (shape->actor->bodyFlags & kBodyKinematic))
            continue;
        btRigidBody* body = shape->actor->body.get();
        const btTransform frame = shape->WorldTransform();
        btVector3 impulse(0, 0, 0), at(0, 0, 0);
        float weight = 0.0f;
        for (const auto& v : a.vertices)
        {
            // Stretches of 0.2 and 0.6 give parts of 0.25 and 0.75. When no link is stretched,
            // each held vertex gets the same part.
            const float part = (total > 0.0f ? share[v.first] / total : 1.0f / static_cast<float>(share.size())) /
                               static_cast<float>(holders[v.first]);
            // The held vertices are missing from the momentum compared in Step, so their own
            // weight for this step is added here.
            const btVector3 own = ownStep * (m_Mass[static_cast<size_t>(v.first)] / static_cast<float>(holders[v.first]));
            impulse += (held * part + own) * m_AttachmentResponse;
            // The point of attack is the mean of the held places, weighted by their parts. The
            // small extra keeps the weight above 0 when all parts are 0 and gives a plain mean
            // then.
            at += frame(v.second) * (part + 1e-6f);
            weight += part + 1e-6f;
        }
        // The body and the cloth pull on each other one step apart, so a
        // body lighter than the cloth would be thrown past it and pulled
        // back harder each step. A cloth pulls only as fast as it falls:
        // the pull takes the body's point no faster along it than the cloth
        // moves plus what the step's own acceleration adds.
        const float length = impulse.length();
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        const btVector3 along = impulse / length;
        const btVector3 point = at / weight - body->getCenterOfMassPosition();
        // How much faster the cloth moves along the pull than the body's point. A body already
        // ahead makes it negative, and the limit below becomes 0.
        const float gap = (clothVelocity + ownStep - body->getVelocityInLocalPoint(point)).dot(along);
        // Speed times mass is the impulse that closes the gap: a gap of 0.5 with an inverse mass
        // of 0.1 allows 5. The floor keeps an inverse mass of 0 from dividing.
        const float most = std::max(0.0f, gap) / std::max(body->getInvMass(), 1e-12f);
        body->activate(true);
        body->applyImpulse(along * std::min(length, most), point);
    }
}

// --- attachments ------------------------------------------------------------

namespace
{
// Decides which vertices an attachment takes. Box, sphere and capsule are tested exactly in local
// space, with a small slack so that a vertex lying on the surface counts.
bool ClothPointInShape(const BulletShape& shape, const btVector3& world)
{
    const btVector3 local = shape.WorldTransform().invXform(world);
    constexpr float slack = 1e-4f;
    if (auto* box = dynamic_cast<const btBoxShape*>(shape.shape.get()))
    {
        const btVector3 e = box->getHalfExtentsWithMargin();
        return std::fabs(local.x()) <= e.x() + slack && std::fabs(local.y()) <= e.y() + slack &&
               std::fabs(local.z()) <= e.z() + slack;
    }
    if (auto* sphere = dynamic_cast<const btSphereShape*>(shape.shape.get()))
        return local.length() <= sphere->getRadius() + slack;
    if (auto* capsule = dynamic_cast<const btCapsuleShape*>(shape.shape.get()))
    {
        const float h = capsule->getHalfHeight();
        const btVector3 axis(0, std::clamp(local.y(), -h, h), 0);
        return (local - axis).length() <= capsule->getRadius() + slack;
    }
    // For other shapes the world box stands in, so a vertex that is outside the shape but within
    // its box is taken as well.
    btVector3 lo, hi;
    shape.shape->getAabb(shape.WorldTransform(), lo, hi);
    return world.x() >= lo.x() && world.y() >= lo.y() && world.z() >= lo.z() && world.x() <= hi.x() &&
           world.y() <= hi.y() && world.z() <= hi.z();
}
}  // namespace

// Holds each vertex now inside the shape, by its place in the shape's space, and returns how many
// that were. At 0 no attachment is kept.
int BulletCloth::attachToShape(Shape& shape, uint32_t attachmentFlags)
{
    auto& s = static_cast<BulletShape&>(shape);
    // Compares the address and not just the id, because a shape of another scene could have the
    // same id.
    if (m_Scene.FindShape(s.id) != &s)
    {
        KitError("Physics: a cloth can only be attached to a shape of its own scene");
        return 0;
    }
    Attachment attachment;
    attachment.shape = s.id;
    attachment.flags = attachmentFlags;
    const btTransform frame = s.WorldTransform();
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        const btVector3& x = m_Body->m_nodes[i].m_x;
        if (ClothPointInShape(s, x))
        {
            attachment.vertices.emplace_back(i, frame.invXform(x));
            // A mass of 0 makes the vertex fixed for the solver and has the collision pass it
            // over. m_Mass is left alone, so Release can give the real mass back.
            m_Body->setMass(i, 0);
            m_Body->m_nodes[i].m_v.setZero();
        }
    }
    const int count = static_cast<int>(attachment.vertices.size());
    if (count)
    {
        m_Attachments.push_back(std::move(attachment));
        // The links' constants include the masses of their ends and have to follow the change.
        m_Body->updateLinkConstants();
    }
    return count;
}

// Gives a vertex its mass back unless an attachment still lists it. The caller must first take the
// vertex out of the attachment it is leaving, or this finds it there and does nothing, and must
// refresh the link constants afterwards.
void BulletCloth::Release(int node)
{
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
        {
            if (v.first == node)
                return;  // another shape still holds it
        }
    }
    m_Body->setMass(node, m_Mass[static_cast<size_t>(node)]);
}

void BulletCloth::detachFromShape(Shape& shape)
{
    const uint64_t id = static_cast<BulletShape&>(shape).id;
    for (size_t i = 0; i < m_Attachments.size();)
    {
        if (m_Attachments[i].shape != id)
        {
            ++i;
            continue;
        }
        // Moved out and erased before the releases, as Release searches the list. The index stays
        // put after erasing, so a second attachment to the same shape is removed too.
        Attachment gone = std::move(m_Attachments[i]);
        m_Attachments.erase(m_Attachments.begin() + static_cast<std::ptrdiff_t>(i));
        for (const auto& v : gone.vertices)
            Release(v.first);
    }
    m_Body->updateLinkConstants();
}

// The set counts a vertex held by two shapes once.
int BulletCloth::getNbAttachedVertices() const
{
    std::set<int> held;
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
            held.insert(v.first);
    }
    return static_cast<int>(held.size());
}

// Puts each attached vertex where its shape now has it. If two attachments hold the same vertex,
// the later in the list decides. It also drops attachments whose shape has left the scene, and may
// be called several times in a step.
void BulletCloth::HoldAttached()
{
    bool released = false;
    for (size_t i = 0; i < m_Attachments.size();)
    {
        const BulletShape* shape = m_Scene.FindShape(m_Attachments[i].shape);
        // Attachments keep the shape's id and not a pointer, so a released shape simply is not
        // found. Its vertices become free here.
        if (!shape)
        {
            Attachment gone = std::move(m_Attachments[i]);
            m_Attachments.erase(m_Attachments.begin() + static_cast<std::ptrdiff_t>(i));
            for (const auto& v : gone.vertices)
                Release(v.first);
            released = true;
            continue;
        }
        const btTransform frame = shape->WorldTransform();
        for (const auto& v : m_Attachments[i].vertices)
        {
            btSoftBody::Node& n = m_Body->m_nodes[v.first];
            // m_q moves along with the vertex, so the ride on the shape does not look like motion
            // of its own.
            n.m_x = n.m_q = frame(v.second);
            n.m_v.setZero();
        }
        ++i;
    }
    if (released)
        m_Body->updateLinkConstants();
}

// Frees the vertices of tearable attachments at the ends of links stretched too far. With a factor
// of 1.5 and a rest length of 0.1, a link longer than 0.15 does it.
void BulletCloth::ReleaseOverstretchedAttachments()
{
    std::set<int> over;
    for (int l = 0; l < m_StructuralLinks; ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() > m_AttachmentTearFactor * link.m_rl)
        {
            // Both ends are noted without asking which is held; only those listed in a tearable
            // attachment are taken out below.
            over.insert(NodeIndex(link.m_n[0]));
            over.insert(NodeIndex(link.m_n[1]));
        }
    }
    if (over.empty())
        return;
    std::vector<int> freed;
    for (Attachment& a : m_Attachments)
    {
        if (!(a.flags & kClothAttachmentTearable))
            continue;
        for (size_t i = 0; i < a.vertices.size();)
        {
            if (over.count(a.vertices[i].first))
            {
                freed.push_back(a.vertices[i].first);
                a.vertices.erase(a.vertices.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    // Release runs after all the lists have been cut, so a vertex that two attachments let go at
    // once is really freed, while one that an untearable attachment also holds stays.
    for (int node : freed)
        Release(node);
    if (!freed.empty())
        m_Body->updateLinkConstants();
}

// --- tearing ----------------------------------------------------------------

bool BulletCloth::SplitVertex(int node, const btVector3& across)
{
    // The triangles on the far side of a plane through the vertex, across
    // the overstretched link, take a new copy of it.
    const btVector3 at = m_Body->m_nodes[node].m_x;
    // The body's faces are sorted by where their centre lies from the vertex; one exactly on the
    // plane counts as near.
    std::vector<int> far, near;
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        int corner = -1;
        for (int k = 0; k < 3; ++k)
            corner = NodeIndex(face.m_n[k]) == node ? k : corner;
        if (corner < 0)
            continue;
        const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0f;
        ((centre - at).dot(across) > 0.0f ? far : near).push_back(f);
    }
    // With all its triangles on one side there is nothing to separate, and Tear then tries the
    // link's other end. Nothing has been changed up to here.
    if (far.empty() || near.empty())
        return false;
    const float half = m_Mass[static_cast<size_t>(node)] * 0.5f;
    // Position and velocity are copied out first, as adding a node may move the array they sit in.
    const btVector3 velocity = m_Body->m_nodes[node].m_v;
    const bool held = m_Body->m_nodes[node].m_im == 0;
    // The two vertices share the old mass, so the cloth weighs the same after the tear: 0.02
    // becomes 0.01 and 0.01.
    m_Mass[static_cast<size_t>(node)] = half;
    m_Mass.push_back(half);
    m_Body->appendNode(at, held ? 0 : half);
    if (!held)
        m_Body->setMass(node, half);
    const int added = m_Body->m_nodes.size() - 1;
    m_Body->m_nodes[added].m_v = velocity;
    // m_Mass, m_Root and m_Parents each grow together with the nodes. The root is the vertex of
    // the cooked mesh, while the parent is the vertex split just now, which may itself come from a
    // tear.
    m_Root.push_back(m_Root[static_cast<size_t>(node)]);
    m_Parents.push_back(static_cast<uint16_t>(node));
    for (int f : far)
    {
        // Only the faces move to the new vertex here. The links still run to the old one until
        // Tear has them rebuilt from the faces.
        btSoftBody::Face& face = m_Body->m_faces[f];
        for (int k = 0; k < 3; ++k)
        {
            if (NodeIndex(face.m_n[k]) == node)
                face.m_n[k] = &m_Body->m_nodes[added];
        }
    }
    return true;
}

// Splits the cloth at links stretched beyond the tear factor, where both the cloth's flag and its
// mesh allow it. Links are collected first and vertices split afterwards, as numbers of vertices
// stay valid while nodes are only added at the end.
void BulletCloth::Tear()
{
    if (!(m_Flags & kClothTearable) || !m_Mesh->tearable)
        return;
    struct Over
    {
        int a, b;
    };
    std::vector<Over> over;
    for (int l = 0; l < m_StructuralLinks; ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() > m_TearFactor * link.m_rl)
            over.push_back({NodeIndex(link.m_n[0]), NodeIndex(link.m_n[1])});
    }
    bool torn = false;
    std::set<int> split;
    for (const Over& o : over)
    {
        // A new vertex needs room both in the vertex and the parent buffer: 500 and 450 allow 450
        // vertices in all. Without a parent buffer the capacity is 0 and nothing tears.
        const uint32_t capacity = m_Data.parentIndices ? std::min(m_Data.maxVertices, m_Data.maxParentIndices) : 0u;
        if (static_cast<uint32_t>(m_Body->m_nodes.size()) >= std::min(capacity, kMaxClothVertices))
            break;
        // A vertex takes part in one split per step at most, so a run of overstretched links does
        // not shred the cloth at one place.
        if (split.count(o.a) || split.count(o.b))
            continue;
        const btVector3 across = m_Body->m_nodes[o.b].m_x - m_Body->m_nodes[o.a].m_x;
        // Each end is tried with the direction towards the other, so the triangles on the link's
        // side get the copy. The second end is only tried when the first could not be split.
        if (SplitVertex(o.a, across) || SplitVertex(o.b, -across))
        {
            split.insert(o.a);
            split.insert(o.b);
            torn = true;
        }
    }
    if (torn)
    {
        // The triangles now use other vertices, so the edge list, the links and their constants
        // are all out of date. BuildLinks comes first, because ApplyMaterialValues works on the
        // links it makes.
        m_EdgesStale = true;
        BuildLinks();
        ApplyMaterialValues();
    }
}

// --- the step and its results -----------------------------------------------

void BulletCloth::Step(float dt, const btVector3& gravity)
{
    // The positions before anything moves, against which the self collision tests for crossings.
    // They are taken ahead of HoldAttached, so that vertices carried by their shapes count as
    // having moved too.
    m_Start.resize(static_cast<size_t>(m_Body->m_nodes.size()));
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Start[static_cast<size_t>(i)] = m_Body->m_nodes[i].m_x;
    HoldAttached();
    // A sleeping or static cloth still follows the shapes it hangs on, which is why the
    // attachments are placed first.
    if (m_Sleeping || (m_Flags & kClothStatic))
        return;
    m_Info.m_gravity = (m_Flags & kClothGravity) ? gravity : btVector3(0, 0, 0);
    const btVector3 push = ToBt(m_Acceleration) * dt;
    float freeMass = 0.0f;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        freeMass += m_Body->m_nodes[i].m_im > 0.0f ? m_Mass[static_cast<size_t>(i)] : 0.0f;
    // What the free vertices would have if nothing held them; the difference after the solve goes
    // to PullTwoWayBodies. A cloth of mass 0.5 at rest, with gravity -10 and dt 0.01, should gain
    // -0.05. If it is still at rest afterwards, that -0.05 pulls on its holders.
    const btVector3 momentumBefore = FreeMomentum() + (m_Info.m_gravity * dt + push) * freeMass;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        if (m_Body->m_nodes[i].m_im > 0)
            m_Body->m_nodes[i].m_v += push;
    }
    // Pressure acts on the enclosed volume: an open or flat cloth encloses
    // none, and the library would divide by it.
    const bool pressure = (m_Flags & kClothPressure) && m_Pressure > 0.0f;
    m_Body->m_cfg.kPR = pressure && std::fabs(m_Body->getVolume()) > 1e-6f ? m_Pressure : 0.0f;
    // The state to return to if the step fails. It is taken after HoldAttached, so attached
    // vertices are kept at their shapes' new place.
    std::vector<btVector3> before(static_cast<size_t>(m_Body->m_nodes.size()));
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        before[static_cast<size_t>(i)] = m_Body->m_nodes[i].m_x;
    m_Body->predictMotion(dt);
    m_Body->solveConstraints();
    m_Body->integrateMotion();
    // Checked before the momentum is used, so that a failed solve does not reach the bodies as an
    // impulse.
    if (StopIfNotFinite(before))
        return;
    const btVector3 momentum = FreeMomentum();
    PullTwoWayBodies(momentumBefore - momentum, m_Info.m_gravity * dt + push,
                     freeMass > 0.0f ? momentum / freeMass : btVector3(0, 0, 0), dt);
    if (!(m_Flags & kClothDisableCollision))
        CollideWithScene(dt);
    HoldAttached();
    // After the collision, so the distance limit wins over the push of a shape.
    HoldConstrained();
    // The shapes carry the vertices they push with them: a body thrown out
    // of the finite must not take the cloth along, nor reach the self
    // collision's grid.
    if (StopIfNotFinite(before))
        return;
    // Last, as a layer carried through another cannot be taken back by a
    // later step: what the shapes or the holds moved is checked too, and a
    // layer pushed into a shape comes out at the next step.
    if (m_Flags & kClothSelfCollision)
        CollideWithItself(dt);
    // Both judge the lengths the step ends with. Tearing is last because it adds vertices, after
    // which m_Start no longer fits the body until the next step fills it again.
    ReleaseOverstretchedAttachments();
    Tear();
}

// Returns true when a position or velocity was not finite and the cloth has been put back to
// "before", and the step must then end. "before" needs an entry per vertex, which holds because
// vertices are only added by Tear at the end.
bool BulletCloth::StopIfNotFinite(const std::vector<btVector3>& before)
{
    bool finite = true;
    // The squared length covers three components in one test. It also trips on finite values so
    // large that their square overflows.
    for (int i = 0; i < m_Body->m_nodes.size() && finite; ++i)
        finite = std::isfinite(m_Body->m_nodes[i].m_x.length2()) && std::isfinite(m_Body->m_nodes[i].m_v.length2());
    if (finite)
        return false;
    // Nothing non-finite stays in the scene: the step is undone.
    KitError("Physics: a cloth's step gave values that are not finite; the cloth is stopped where it was");
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        m_Body->m_nodes[i].m_x = m_Body->m_nodes[i].m_q = before[static_cast<size_t>(i)];
        m_Body->m_nodes[i].m_v.setZero();
        // Forces gathered during the failed step are cleared too, or the next one would start with
        // them.
        m_Body->m_nodes[i].m_f.setZero();
    }
    return true;
}

// Copies the cloth into the caller's buffers, never past their sizes. createCloth has checked the
// ones that are required; normals and parents are written only when given.
void BulletCloth::WriteResults()
{
    const int nodes = m_Body->m_nodes.size();
    const uint32_t vertices = std::min(static_cast<uint32_t>(nodes), m_Data.maxVertices);
    std::vector<btVector3> normals(static_cast<size_t>(nodes), btVector3(0, 0, 0));
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        // The cross product is left at its own length, twice the triangle's area, so large
        // triangles count for more in a vertex's normal.
        const btVector3 n = (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x);
        for (int k = 0; k < 3; ++k)
            normals[static_cast<size_t>(NodeIndex(face.m_n[k]))] += n;
    }
    for (uint32_t i = 0; i < vertices; ++i)
    {
        m_Data.verticesPos[i] = FromBt(m_Body->m_nodes[static_cast<int>(i)].m_x);
        if (m_Data.verticesNormal)
        {
            const btVector3& n = normals[i];
            // A vertex whose normals cancel out, or that has no triangle, gets the default vector
            // instead of a division by zero.
            m_Data.verticesNormal[i] = n.length2() > 1e-24f ? FromBt(n.normalized()) : Vec3{};
        }
    }
    *m_Data.numVertices = vertices;
    uint32_t indices = 0;
    // Only whole triangles are written: room for 8 indices takes two triangles, so 6.
    for (int f = 0; f < m_Body->m_faces.size() && indices + 3 <= m_Data.maxIndices; ++f)
    {
        for (int k = 0; k < 3; ++k)
            m_Data.indices[indices++] = static_cast<uint16_t>(NodeIndex(m_Body->m_faces[f].m_n[k]));
    }
    *m_Data.numIndices = indices;
    if (m_Data.parentIndices && m_Data.numParentIndices)
    {
        const uint32_t original = static_cast<uint32_t>(m_Mesh->points.size());
        const uint32_t parents = std::min(vertices, m_Data.maxParentIndices);
        // A vertex of the cooked mesh is its own parent, and later ones look theirs up. With 100
        // mesh vertices, vertex 102 reads m_Parents[2], the third split.
        for (uint32_t i = 0; i < parents; ++i)
            m_Data.parentIndices[i] = i < original ? static_cast<uint16_t>(i) : m_Parents[i - original];
        *m_Data.numParentIndices = parents;
    }
}

// --- the scene's cloths -----------------------------------------------------

Cloth* BulletScene::createCloth(const ClothDesc& desc)
{
    // The description is checked in full before anything is built, and each refusal gives a
    // message and a null result. The constructor then needs no checks of its own for null buffers
    // or values that are not finite.
    if (!desc.clothMesh || desc.clothMesh->points.empty() || desc.clothMesh->triangles.empty())
    {
        KitError("Physics: a cloth needs a cloth mesh; the cloth is refused");
        return nullptr;
    }
    // Tested ahead of the ranges, since comparisons with NaN are false and several of the range
    // tests below would let one through.
    const float values[] = {desc.thickness,
                            desc.selfCollisionThickness,
                            desc.density,
                            desc.bendingStiffness,
                            desc.stretchingStiffness,
                            desc.dampingCoefficient,
                            desc.friction,
                            desc.pressure,
                            desc.tearFactor,
                            desc.collisionResponseCoefficient,
                            desc.attachmentResponseCoefficient,
                            desc.attachmentTearFactor,
                            desc.wakeUpCounter};
    for (float v : values)
    {
        if (!std::isfinite(v))
        {
            KitError("Physics: a cloth description holds a value that is not finite; the cloth is refused");
            return nullptr;
        }
    }
    // These values are refused when out of range. Thickness, friction and the response
    // coefficients are not tested here, as the constructor brings them into their bounds and
    // reports it; so too for a density above the largest.
    if (!KitFinite(desc.externalAcceleration) || !(desc.density > 0.0f) || !(desc.stretchingStiffness > 0.0f) ||
        desc.stretchingStiffness > 1.0f || desc.bendingStiffness < 0.0f || desc.bendingStiffness > 1.0f ||
        desc.dampingCoefficient < 0.0f || desc.dampingCoefficient > 1.0f || desc.pressure < 0.0f ||
        desc.tearFactor <= 1.0f || desc.attachmentTearFactor <= 1.0f)
    {
        KitError("Physics: a cloth description holds a value out of range; the cloth is refused");
        return nullptr;
    }
    const ClothMeshData& data = desc.meshData;
    // The buffers must at least hold the untorn mesh. Room beyond that is what tearing can use.
    if (!data.verticesPos || !data.numVertices || !data.indices || !data.numIndices ||
        data.maxVertices < desc.clothMesh->points.size() || data.maxIndices < desc.clothMesh->triangles.size())
    {
        KitError("Physics: a cloth's result buffers are missing or too small for its mesh; the cloth is refused");
        return nullptr;
    }
    auto cloth = std::make_unique<BulletCloth>(*this, desc);
    // The constructor cannot return a failure, so a mesh without area shows up only here; the
    // unique_ptr then destroys the half-built cloth.
    if (!cloth->Usable())
        return nullptr;
    m_Cloths.push_back(std::move(cloth));
    // The scene owns the cloth. The pointer stays valid while others are added, because the list
    // holds pointers and not the cloths themselves.
    return m_Cloths.back().get();
}

// Destroys the cloth, after which the caller's reference must not be used. A cloth that this scene
// does not hold is left alone.
void BulletScene::releaseCloth(Cloth& cloth)
{
    auto it = std::find_if(m_Cloths.begin(), m_Cloths.end(), [&](const auto& p) { return p.get() == &cloth; });
    if (it != m_Cloths.end())
        m_Cloths.erase(it);
}
}  // namespace PhysicsKit::Backend
