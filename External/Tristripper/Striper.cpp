// The strip builder: candidate strips, parity and joining.
#include "External/Tristripper/Striper.h"

#include "External/Tristripper/VexelRevisitedRadix.h"

#include <algorithm>

using Vexel::AdjTriangle;

// Builds strips from the face adjacency and joins them into one index run. Init must succeed
// first; Compute then visits the faces, lets ComputeBestStrip try three candidates per uncovered
// face through TrackStrip, and hands the stored strips to ConnectAllStrips. m_Tags holds the faces
// already covered, while each candidate marks its own copy in the cache. Each strip is stored with
// its seed face at an even position, and the joining step relies on that.
BestStripCache::BestStripCache(uint32_t numFaces)
{
    for (int j = 0; j < 3; ++j)
    {
        // A strip of n triangles has n + 2 indices and takes a face only once, so numFaces + 2
        // entries are the most a candidate fills.
        indices[j].resize(size_t(numFaces) + 5);
        faces[j].resize(size_t(numFaces) + 2);
        flags[j].resize(numFaces);
    }
}

Striper::Striper() = default;

Striper::~Striper()
{
    FreeUsedRam();
}

// Results handed out earlier point into these arrays and end here. With m_Adj gone, Compute
// refuses to run until the next successful Init.
void Striper::FreeUsedRam()
{
    m_SingleStrip.reset();
    m_StripRuns.reset();
    m_StripLengths.reset();
    m_Tags.clear();
    m_Tags.shrink_to_fit();
    m_Adj.reset();
    m_NbStrips = 0;
    m_TotalLength = 0;
}

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    auto adjacencies = std::make_unique<Vexel::Adjacencies>();
    if (!adjacencies->Init(create.faces16, create.faces32, create.numFaces))
        return false;
    // Taken over only after success, so a failed Init leaves no half-built adjacency behind.
    m_Adj = std::move(adjacencies);
    m_Tags.assign(m_Adj->numFaces, 0);
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (!m_Adj)
        return false;
    const uint32_t numFaces = m_Adj->numFaces;

    m_StripLengths = std::make_unique<CustomArray>();
    m_StripRuns = std::make_unique<CustomArray>();
    // Cleared on each run, so Compute can be repeated after a single Init.
    std::fill(m_Tags.begin(), m_Tags.end(), 0);
    m_NbStrips = 0;

    // Faces with fewer neighbours first: they are the hardest to reach later.
    std::vector<uint32_t> neighbourCounts(numFaces);
    for (uint32_t f = 0; f < numFaces; ++f)
    {
        const AdjTriangle& t = m_Adj->faces[f];
        // Counts the linked edges, giving 0 for a lone face up to 3 for one surrounded on all
        // sides.
        neighbourCounts[f] = (t.link[0] != Vexel::kBoundary) + (t.link[1] != Vexel::kBoundary) +
                             (t.link[2] != Vexel::kBoundary);
    }
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(neighbourCounts.data(), numFaces, true).GetRanks();

    BestStripCache cache(numFaces);
    uint32_t covered = 0;
    for (uint32_t i = 0; i < numFaces && covered < numFaces; ++i)
    {
        // An earlier strip has already taken this face.
        if (m_Tags[order[i]])
            continue;
        covered += ComputeBestStrip(order[i], cache);
        ++m_NbStrips;
    }

    // These fields serve as input to ConnectAllStrips, which replaces all three with the joined
    // strip.
    result.numStrips = m_NbStrips;
    result.stripLengths = static_cast<uint32_t*>(m_StripLengths->Collapse());
    result.stripIndices = static_cast<uint32_t*>(m_StripRuns->Collapse());
    ConnectAllStrips(result);
    return true;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const AdjTriangle& seed = m_Adj->faces[face];
    // The three directed edges (0,1), (2,0) and (1,2). Adding the opposite vertex gives a rotation
    // of the face's own order, so each start keeps its winding.
    const uint32_t starts[3][2] = {{seed.vertex[0], seed.vertex[1]},
                                   {seed.vertex[2], seed.vertex[0]},
                                   {seed.vertex[1], seed.vertex[2]}};
    uint32_t lengths[3], firstLengths[3];
    for (int j = 0; j < 3; ++j)
    {
        uint32_t* indices = cache.indices[j].data();
        uint32_t* faces = cache.faces[j].data();
        std::fill(cache.indices[j].begin(), cache.indices[j].end(), Vexel::kBoundary);
        std::fill(cache.faces[j].begin(), cache.faces[j].end(), Vexel::kBoundary);
        // A fresh copy per candidate, so faces tried by one do not block the others.
        cache.flags[j] = m_Tags;

        const uint32_t forward = TrackStrip(face, starts[j][0], starts[j][1], indices, faces,
                                            cache.flags[j].data(), false);
        firstLengths[j] = forward;
        // Turn the strip round so that it ends with the seed face, then grow
        // it on from there in the other direction.
        std::reverse(indices, indices + forward);
        std::reverse(faces, faces + forward - 2);
        // The seed is now the last of forward - 2 faces, at forward - 3. With forward 5 it is face
        // 2, and its three indices start at entry 2.
        const uint32_t at = forward - 3;
        const uint32_t backward = TrackStrip(faces[at], indices[at], indices[at + 1], indices + at, faces + at,
                                             cache.flags[j].data(), true);
        // Both passes contain the seed's three indices, so these count once: forward 5 and
        // backward 4 give 6 indices for 4 faces.
        lengths[j] = forward + backward - 3;
    }

    int best = 0;
    // On a tie the earlier candidate stays.
    for (int j = 1; j < 3; ++j)
        if (lengths[j] > lengths[best])
            best = j;
    const uint32_t length = lengths[best];
    const uint32_t firstLength = firstLengths[best];
    const uint32_t facesCovered = length - 2;
    // Only the winner's faces become covered; those of the losing candidates stay free for later
    // strips.
    for (uint32_t i = 0; i < facesCovered; ++i)
        m_Tags[cache.faces[best][i]] = 1;

    // The seed face sits at triangle firstLength - 3 of the strip, turned
    // round; when that position is even its winding must be restored.
    uint32_t* strip = cache.indices[best].data();
    uint32_t storedLength = length;
    // An odd firstLength means the even position firstLength - 3.
    if (firstLength & 1)
    {
        if (length == 3 || length == 4)
        {
            // For one or two triangles a swap of the middle entries is enough: n, m, o becomes n,
            // o, m, which turns the first triangle and keeps both faces without an extra index.
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip, strip + length);
            // Reversing moves the seed to triangle length - firstLength. With length 8 and
            // firstLength 5 that is 3, which is odd, so repeating the first index shifts it to 4.
            if ((length - firstLength) & 1)
            {
                m_StripRuns->StoreU32(strip[0]);
                // The repeat belongs to the stored length, because ConnectAllStrips steps by it,
                // but it adds no covered face.
                ++storedLength;
            }
        }
    }
    for (uint32_t i = 0; i < length; ++i)
        m_StripRuns->StoreU32(strip[i]);
    m_StripLengths->StoreU32(storedLength);
    return facesCovered;
}

// Follows neighbours from the given face and returns the number of indices written, always two
// more than the faces. The first face is taken without a look at its flag, which lets the backward
// pass start on the seed again.
uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* indices, uint32_t* faces,
                             uint8_t* flags, bool parity) const
{
    uint32_t length = 0, numFaces = 0;
    indices[length++] = oldest;
    indices[length++] = middle;
    for (;;)
    {
        const AdjTriangle& t = m_Adj->faces[face];
        const uint32_t newest = t.OppositeVertex(oldest, middle);
        indices[length++] = newest;
        faces[numFaces++] = face;
        // Marked before the neighbour is tested, so the strip cannot run back into itself.
        flags[face] = 1;

        const uint8_t edge = t.FindEdge(middle, newest);
        // Winding alternates along a strip, so the direction wanted of the shared edge flips with
        // every triangle.
        parity = !parity;
        // A degenerate face has no such edge: treat it as a boundary.
        if (edge == Vexel::kNoEdge || t.link[edge] == Vexel::kBoundary)
            break;
        // The link carries more than the face number, so it must be masked before it is used as an
        // index.
        const uint32_t next = t.link[edge] & Vexel::kLinkFaceMask;
        if (m_Adj->faces[next].FindEdgeDirectional(middle, newest, parity) == Vexel::kNoEdge || flags[next])
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

void Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    m_SingleStrip = std::make_unique<CustomArray>();
    m_TotalLength = 0;
    const uint32_t* run = result.stripIndices;
    uint32_t previousLast = 0;
    for (uint32_t s = 0; s < result.numStrips; ++s)
    {
        const uint32_t* strip = run;
        uint32_t length = result.stripLengths[s];
        run += length;
        if (s > 0)
        {
            // Bridge with degenerate triangles; keep the next strip's first
            // triangle on an even position so that it keeps its facing.
            m_SingleStrip->StoreU32(previousLast).StoreU32(strip[0]);
            m_TotalLength += 2;
            // After strips of 3 and 2 bridging indices the next would start at 5, so one more
            // repeat moves it to 6. After a strip of 4 it starts at 6 already.
            if (m_TotalLength & 1)
            {
                if (strip[0] != strip[1])
                {
                    m_SingleStrip->StoreU32(strip[0]);
                    ++m_TotalLength;
                }
                else
                {
                    // This strip opens with a repeated index that shifted its seed by one. At an
                    // odd start the shift is not needed, so dropping the repeat puts the seed on
                    // an even position.
                    ++strip;
                    --length;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            m_SingleStrip->StoreU32(strip[i]);
        m_TotalLength += length;
        previousLast = strip[length - 1];
    }
    result.numStrips = 1;
    // Points at the member itself, so the length changes with the next Compute or Init.
    result.stripLengths = &m_TotalLength;
    result.stripIndices = static_cast<uint32_t*>(m_SingleStrip->Collapse());
}
