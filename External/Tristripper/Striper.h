// Striper: turns an indexed triangle list into one triangle strip whose
// triangles keep the winding (and so the facing) of the input.
//
// Greedy over the edge adjacency: faces are visited in order of increasing
// neighbour count; from each face not yet in a strip the longest of three
// candidate strips (one per edge, grown forwards then backwards) is taken,
// its parity fixed so that the seed face keeps its winding, and finally all
// strips are joined into one with repeated indices. A strip only grows into
// a neighbour whose winding agrees.
#pragma once

#include "External/Tristripper/VexelAdjacency.h"
#include "External/Tristripper/VexelCustomArray.h"

#include <cstdint>
#include <memory>
#include <vector>

struct STRIPERCREATE
{
    uint32_t numFaces = 0;
    const uint32_t* faces32 = nullptr;  // 3 indices per face
    const uint16_t* faces16 = nullptr;  // used instead when set
};

// Points into memory owned by the Striper; valid until it is destroyed or
// initialised again.
struct STRIPERRESULT
{
    uint32_t numStrips = 0;
    uint32_t* stripLengths = nullptr;  // one per strip
    uint32_t* stripIndices = nullptr;  // all strips, one after the other
};

// Scratch space for the three candidate strips of a seed face, reused for
// every seed face of one run.
struct BestStripCache
{
    explicit BestStripCache(uint32_t numFaces);

    std::vector<uint32_t> indices[3];  // numFaces + 5 each
    std::vector<uint32_t> faces[3];    // numFaces + 2 each
    std::vector<uint8_t> flags[3];     // a copy of the builder's per-face flags
};

class Striper
{
public:
    Striper();
    ~Striper();
    Striper(const Striper&) = delete;
    Striper& operator=(const Striper&) = delete;

    // Frees the previous run and builds the adjacency; false when it cannot
    // be built (no faces given, or an edge shared by three or more faces).
    bool Init(const STRIPERCREATE& create);
    // Builds the single joined strip; false when Init has not succeeded.
    bool Compute(STRIPERRESULT& result);

private:
    void FreeUsedRam();
    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* indices, uint32_t* faces,
                        uint8_t* flags, bool parity) const;
    void ConnectAllStrips(STRIPERRESULT& result);

    std::unique_ptr<Vexel::Adjacencies> m_Adj;
    std::vector<uint8_t> m_Tags;  // the face is in a strip already
    uint32_t m_NbStrips = 0;
    std::unique_ptr<CustomArray> m_StripLengths;
    std::unique_ptr<CustomArray> m_StripRuns;
    uint32_t m_TotalLength = 0;
    std::unique_ptr<CustomArray> m_SingleStrip;
};
