// The occlusion kit's data: its layout, the loader that checks it and the
// builder that writes it (see OcclusionKit.h).
//
// Layout, little-endian, every value 4 bytes:
//   "VXOC", layout version, cell count, gate count, object count;
//   per cell: min xyz, max xyz;
//   per gate: user id, the two cells, four corners xyz;
//   per object: user id, min xyz, max xyz.
#include "Platform/OcclusionKit/OcclusionKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/OcclusionKit/OcclusionKitBoxes.h"

namespace OcclusionKit
{
namespace
{
// The builder writes these four bytes first and the loader compares them before it reads anything
// else. The size constants below serve both directions: build() sizes its buffer with them and
// loadFromBuffer() works out the expected length from the counts. A field added to a record must
// therefore be added to the reader, the writer and the constant together. A header takes 20 bytes,
// a cell 24, a gate 60 and an object 28.
constexpr uint8_t kMagic[4] = {'V', 'X', 'O', 'C'};
constexpr size_t kHeaderBytes = 5 * 4;
constexpr size_t kCellBytes = 6 * 4;
constexpr size_t kGateBytes = 3 * 4 + 12 * 4;
constexpr size_t kObjectBytes = 4 + 6 * 4;

// A cursor over bytes it does not copy, so the buffer must outlive it. It checks no bounds:
// loadFromBuffer() compares the counts with Left() before it reads a record.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    uint32_t U32()
    {
        // Copied rather than read through a cast pointer, since the caller's bytes need not be
        // aligned for a 4-byte value.
        uint32_t value;
        std::memcpy(&value, m_Bytes + m_At, 4);
        m_At += 4;
        return value;
    }
    float F32()
    {
        float value;
        std::memcpy(&value, m_Bytes + m_At, 4);
        m_At += 4;
        return value;
    }
    Vector3 Vec()
    {
        Vector3 v;
        v.x = F32();
        v.y = F32();
        v.z = F32();
        return v;
    }
    size_t Left() const { return m_Size - m_At; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
};

// Fills a buffer sized beforehand.
class Writer
{
public:
    explicit Writer(uint8_t* bytes) : m_At(bytes) {}
    void Bytes(const void* data, size_t size)
    {
        std::memcpy(m_At, data, size);
        m_At += size;
    }
    void U32(uint32_t value) { Bytes(&value, 4); }
    void Vec(const Vector3& v)
    {
        for (float value : {v.x, v.y, v.z})
            Bytes(&value, 4);
    }

private:
    uint8_t* m_At;
};

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A flat box, with min equal to max on an axis, passes. A NaN is stopped by the finite test.
bool IsSoundBox(const AABB& box)
{
    return IsFinite(box.min) && IsFinite(box.max) && box.min.x <= box.max.x && box.min.y <= box.max.y &&
           box.min.z <= box.max.z;
}

// The loader passes the file's cell count and the builder the cells added so far, so a builder's
// cells must be added before the gates that name them. Refusing a gate from a cell to itself also
// keeps it from being listed twice under that cell.
bool IsSoundGate(const Tome::Gate& gate, size_t cellCount)
{
    for (int cell : gate.cells)
        if (cell < 0 || static_cast<size_t>(cell) >= cellCount)
            return false;
    for (const Vector3& corner : gate.corners)
        if (!IsFinite(corner))
            return false;
    return gate.cells[0] != gate.cells[1];
}

// Each gate is driven by the one portal its user id names: two gates of
// one id cannot both be driven.
bool UserIDsAreDistinct(const std::vector<Tome::Gate>& gates)
{
    std::vector<uint32_t> ids;
    ids.reserve(gates.size());
    for (const Tome::Gate& gate : gates)
        ids.push_back(gate.userID);
    // Sorting a copy of the ids puts equal ones side by side, so one pass finds a repeat and the
    // gates keep their order.
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

void Grow(AABB& box, const AABB& other)
{
    box.min.x = std::fmin(box.min.x, other.min.x);
    box.min.y = std::fmin(box.min.y, other.min.y);
    box.min.z = std::fmin(box.min.z, other.min.z);
    box.max.x = std::fmax(box.max.x, other.max.x);
    box.max.y = std::fmax(box.max.y, other.max.y);
    box.max.z = std::fmax(box.max.z, other.max.z);
}
} // namespace

// Reads one row of an offset table: entry c is where the cell's gate indices start and entry c + 1
// where they end. A cell without gates, or one past the last, gives a count of 0 and null. The
// pointer leads into the tome's own storage and lasts no longer than the tome.
const int* Tome::getCellGates(int cell, int& count) const
{
    const size_t c = static_cast<size_t>(cell);
    count = c + 1 < m_CellGateFirst.size() ? m_CellGateFirst[c + 1] - m_CellGateFirst[c] : 0;
    return count > 0 ? m_CellGates.data() + m_CellGateFirst[c] : nullptr;
}

// Works as getCellGates() does, over the objects' table. Null is a normal answer for an object
// that reaches out of the cells' bounds.
const int* Tome::getObjectCells(int object, int& count) const
{
    const size_t o = static_cast<size_t>(object);
    count = o + 1 < m_ObjectCellFirst.size() ? m_ObjectCellFirst[o + 1] - m_ObjectCellFirst[o] : 0;
    return count > 0 ? m_ObjectCells.data() + m_ObjectCellFirst[o] : nullptr;
}

// A full list is left unchanged, and false tells the caller that an index was dropped.
bool IndexList::pushBack(int index)
{
    if (m_Size >= m_Capacity)
        return false;
    m_Indices[m_Size++] = index;
    return true;
}

// Gives a new tome that the caller returns through freeTome(), or null for data that is damaged or
// over a limit. A version other than kVersion is reported differently: the tome is returned with a
// status and without cells, gates or objects.
const Tome* TomeLoader::loadFromBuffer(const uint8_t* bytes, size_t size, void*)
{
    if (bytes == nullptr || size < kHeaderBytes || std::memcmp(bytes, kMagic, 4) != 0)
        return nullptr;
    Reader reader(bytes + 4, size - 4);
    const uint32_t version = reader.U32();
    Tome* tome = new Tome();
    // The input is copied before the version is looked at, so a tome of an unsupported version
    // still carries its bytes.
    tome->m_Bytes.assign(bytes, bytes + size);
    if (version != kVersion)
    {
        tome->m_Status = Tome::STATUS_UNSUPPORTED_VERSION;
        return tome;
    }
    const uint32_t cells = reader.U32();
    const uint32_t gates = reader.U32();
    const uint32_t objects = reader.U32();
    // Counts are checked against the bytes present before anything is
    // reserved for them.
    const uint64_t needed = uint64_t(cells) * kCellBytes + uint64_t(gates) * kGateBytes +
                            uint64_t(objects) * kObjectBytes;
    // The length must match exactly, so trailing bytes are refused as well as missing ones. Two
    // cells, one gate and one object need 2 * 24 + 60 + 28 = 136 bytes after the 20 of the header.
    // The products are taken in 64 bits, where counts of 32 bits cannot overflow them.
    if (needed != reader.Left() || cells == 0 || cells > Tome::kMaxCells || gates > Tome::kMaxGates ||
        objects > Tome::kMaxObjects)
    {
        delete tome;
        return nullptr;
    }
    tome->m_Cells.resize(cells);
    for (AABB& cell : tome->m_Cells)
    {
        cell.min = reader.Vec();
        cell.max = reader.Vec();
        if (!IsSoundBox(cell))
        {
            delete tome;
            return nullptr;
        }
    }
    // Starting from a real cell keeps the origin out of bounds that do not reach it. The count
    // check above ensures that there is a first cell.
    tome->m_Bounds = tome->m_Cells[0];
    for (const AABB& cell : tome->m_Cells)
        Grow(tome->m_Bounds, cell);
    tome->m_Gates.resize(gates);
    for (Tome::Gate& gate : tome->m_Gates)
    {
        gate.userID = reader.U32();
        // A stored value too large for an int turns negative here and is then refused by
        // IsSoundGate().
        gate.cells[0] = static_cast<int>(reader.U32());
        gate.cells[1] = static_cast<int>(reader.U32());
        for (Vector3& corner : gate.corners)
            corner = reader.Vec();
        if (!IsSoundGate(gate, cells))
        {
            delete tome;
            return nullptr;
        }
    }
    if (!UserIDsAreDistinct(tome->m_Gates))
    {
        delete tome;
        return nullptr;
    }
    // Each cell's gates, so that a query looks only at the gates of the
    // cells it reaches.
    tome->m_CellGateFirst.assign(cells + 1, 0);
    // Counts go one slot late so that the running sum turns them into start offsets. With three
    // cells and gates 0-1 and 1-2 the table is 0, 1, 2, 1 after counting and 0, 1, 3, 4 after
    // summing: cell 1 owns entries 1 and 2.
    for (const Tome::Gate& gate : tome->m_Gates)
        for (int cell : gate.cells)
            ++tome->m_CellGateFirst[size_t(cell) + 1];
    for (size_t c = 0; c < cells; ++c)
        tome->m_CellGateFirst[c + 1] += tome->m_CellGateFirst[c];
    tome->m_CellGates.resize(size_t(gates) * 2);
    {
        // A copy of the start offsets moves forward as entries are placed, which leaves the table
        // itself intact. Gates are walked in order, so a cell lists its gates by ascending index.
        std::vector<int> at(tome->m_CellGateFirst.begin(), tome->m_CellGateFirst.end() - 1);
        for (size_t g = 0; g < gates; ++g)
            for (int cell : tome->m_Gates[g].cells)
                tome->m_CellGates[size_t(at[size_t(cell)]++)] = int(g);
    }
    tome->m_Objects.resize(objects);
    for (Tome::Object& object : tome->m_Objects)
    {
        object.userID = reader.U32();
        object.bounds.min = reader.Vec();
        object.bounds.max = reader.Vec();
        if (!IsSoundBox(object.bounds))
        {
            delete tome;
            return nullptr;
        }
    }
    // The cells each object touches. An object reaching out of the cells'
    // bounds is answered by the frustum alone, so it touches none here.
    tome->m_ObjectCellFirst.assign(size_t(objects) + 1, 0);
    for (size_t o = 0; o < objects; ++o)
    {
        const AABB& bounds = tome->m_Objects[o].bounds;
        if (boxes::Contains(tome->m_Bounds, bounds))
            for (size_t c = 0; c < cells; ++c)
            {
                AABB part;
                if (!boxes::Clip(bounds, tome->m_Cells[c], part))
                    continue;
                // Tested before the append, so a tome may hold exactly the limit.
                if (tome->m_ObjectCells.size() >= Tome::kMaxObjectCells)
                {
                    delete tome;
                    return nullptr;
                }
                tome->m_ObjectCells.push_back(int(c));
            }
        // Written for an object without cells too: its row is then empty and the next object's row
        // starts at the right place.
        tome->m_ObjectCellFirst[o + 1] = int(tome->m_ObjectCells.size());
    }
    return tome;
}

void TomeLoader::freeTome(const Tome* tome)
{
    delete tome;
}

// The returned index is what addGate() takes. An unsound box still gets one, so later indices stay
// in step, but build() will then give nothing.
int TomeBuilder::addCell(const AABB& cell)
{
    if (!IsSoundBox(cell))
        m_Failed = true;
    m_Cells.push_back(cell);
    return static_cast<int>(m_Cells.size()) - 1;
}

// A refused gate is left out without spoiling the rest: unlike an unsound cell or object, it does
// not set m_Failed.
bool TomeBuilder::addGate(uint32_t userID, int cellA, int cellB, const Vector3 corners[4])
{
    Tome::Gate gate;
    gate.userID = userID;
    gate.cells[0] = cellA;
    gate.cells[1] = cellB;
    for (int i = 0; i < 4; ++i)
        gate.corners[i] = corners[i];
    if (!IsSoundGate(gate, m_Cells.size()) || m_Gates.size() >= Tome::kMaxGates)
        return false;
    for (const Tome::Gate& other : m_Gates)
        if (other.userID == userID)
            return false;
    m_Gates.push_back(gate);
    return true;
}

void TomeBuilder::addObject(uint32_t userID, const AABB& bounds)
{
    if (!IsSoundBox(bounds))
        m_Failed = true;
    m_Objects.push_back({userID, bounds});
}

// Gives an empty vector on failure. The buffer is sized exactly first, because Writer does not
// check its end, and the writes must follow the order in which loadFromBuffer() reads.
std::vector<uint8_t> TomeBuilder::build() const
{
    std::vector<uint8_t> out;
    if (m_Failed || m_Cells.empty())
        return out;
    out.resize(kHeaderBytes + m_Cells.size() * kCellBytes + m_Gates.size() * kGateBytes +
               m_Objects.size() * kObjectBytes);
    Writer writer(out.data());
    writer.Bytes(kMagic, 4);
    writer.U32(TomeLoader::kVersion);
    writer.U32(static_cast<uint32_t>(m_Cells.size()));
    writer.U32(static_cast<uint32_t>(m_Gates.size()));
    writer.U32(static_cast<uint32_t>(m_Objects.size()));
    for (const AABB& cell : m_Cells)
    {
        writer.Vec(cell.min);
        writer.Vec(cell.max);
    }
    for (const Tome::Gate& gate : m_Gates)
    {
        writer.U32(gate.userID);
        writer.U32(static_cast<uint32_t>(gate.cells[0]));
        writer.U32(static_cast<uint32_t>(gate.cells[1]));
        for (const Vector3& corner : gate.corners)
            writer.Vec(corner);
    }
    for (const Tome::Object& object : m_Objects)
    {
        writer.U32(object.userID);
        writer.Vec(object.bounds.min);
        writer.Vec(object.bounds.max);
    }
    // Past a limit (too many of a kind, objects touching too many cells)
    // the data would not load: none is given.
    const Tome* check = TomeLoader::loadFromBuffer(out.data(), out.size());
    if (check == nullptr)
        out.clear();
    TomeLoader::freeTome(check);
    return out;
}
} // namespace OcclusionKit
