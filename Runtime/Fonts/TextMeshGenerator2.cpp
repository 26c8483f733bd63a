// The text mesh cache (see TextMeshGenerator2.h), the mesh output of the
// text generator and the source the 3D text meshes draw from.
#include "Runtime/Fonts/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/NativeTextGenerator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

// Where the look-up by text buffer remembered an entry, so that an entry
// that goes clears its own slots, not a walk of them all: a collection
// takes hundreds of entries when a screen changes.
struct TextMeshRecentSlots
{
    static constexpr int kNoted = 2;
    static void Note(TextMeshGenerator2& entry, int32_t slot)
    {
        TextMeshGenerator2::RecentSlots& noted = entry.m_RecentSlots;
        if (noted.count > kNoted)
            return;
        for (int i = 0; i < noted.count; ++i)
            if (noted.slots[i] == slot)
                return;
        if (noted.count < kNoted)
            noted.slots[noted.count++] = slot;
        else
            noted.count = kNoted + 1;  // too many: every slot is looked at
    }
    // The noted slots into slots, their count, or -1 when there were too
    // many; the entry notes none after it.
    static int Take(TextMeshGenerator2& entry, int32_t* slots)
    {
        TextMeshGenerator2::RecentSlots& noted = entry.m_RecentSlots;
        const int count = noted.count > kNoted ? -1 : noted.count;
        for (int i = 0; i < count; ++i)
            slots[i] = noted.slots[i];
        noted.count = 0;
        return count;
    }
};

namespace
{
std::vector<TextMeshGenerator2*> s_Generators;
int s_BuiltinFontInstanceID = 0;

// The entries by font and text, so that a look-up compares the few entries
// of its text instead of every entry of the cache. Each carries the order
// it was made in: of several entries that answer a request (a request that
// takes any anchor), the oldest is the one found, as in s_Generators.
// Open addressing over a power-of-two table: the GUI asks for every
// control's text twice an event pair, and a node-based map divided by a
// prime for every node it walked and chased a pointer per node.
class GeneratorIndex
{
public:
    struct Slot
    {
        uint64_t key = 0;
        uint64_t sequence = 0;
        TextMeshGenerator2* entry = nullptr;  // null: an empty slot
    };

    // Calls visit(slot) for every slot of the key, in no particular order.
    template <class Visit>
    void ForEach(uint64_t key, Visit&& visit) const
    {
        if (m_Slots.empty())
            return;
        for (size_t i = Home(key);; i = (i + 1) & Mask())
        {
            const Slot& slot = m_Slots[i];
            if (slot.entry == nullptr)
                return;
            if (slot.key == key)
                visit(slot);
        }
    }

    void Insert(uint64_t key, uint64_t sequence, TextMeshGenerator2* entry)
    {
        // At most half full, so that a probe ends soon on an empty slot.
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        Place(Slot{key, sequence, entry});
        ++m_Count;
    }

    void Remove(uint64_t key, const TextMeshGenerator2* entry)
    {
        if (m_Slots.empty())
            return;
        size_t hole = Home(key);
        for (;; hole = (hole + 1) & Mask())
        {
            if (m_Slots[hole].entry == nullptr)
                return;  // not indexed
            if (m_Slots[hole].entry == entry)
                break;
        }
        // Slots after the hole that probed past it move back into it, so
        // that no probe of theirs meets an empty slot before reaching them.
        for (size_t next = (hole + 1) & Mask(); m_Slots[next].entry != nullptr; next = (next + 1) & Mask())
        {
            const size_t home = Home(m_Slots[next].key);
            // Whether home lies cyclically in (hole, next]: then the slot
            // stays, its probe never passes the hole.
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (stays)
                continue;
            m_Slots[hole] = m_Slots[next];
            hole = next;
        }
        m_Slots[hole] = Slot();
        --m_Count;
    }

    // Empties every slot; the table keeps its size for the entries made
    // after a flush.
    void Clear()
    {
        std::fill(m_Slots.begin(), m_Slots.end(), Slot());
        m_Count = 0;
    }

private:
    size_t Mask() const { return m_Slots.size() - 1; }
    // The key's high bits after a multiplication: the font's part of a key
    // is spread over them too.
    size_t Home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_Shift) & Mask(); }

    void Place(const Slot& slot)
    {
        size_t i = Home(slot.key);
        while (m_Slots[i].entry != nullptr)
            i = (i + 1) & Mask();
        m_Slots[i] = slot;
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(m_Slots);
        const size_t size = old.empty() ? 64 : old.size() * 2;
        m_Slots.assign(size, Slot());
        m_Shift = 64;
        for (size_t bits = size; bits > 1; bits >>= 1)
            --m_Shift;
        for (const Slot& slot : old)
            if (slot.entry != nullptr)
                Place(slot);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    int m_Shift = 64;
};
GeneratorIndex s_Index;
uint64_t s_NextSequence = 0;

// A GUI text is a few words: mixed four units at a time in line, it costs
// a fraction of the library's byte hash, which is called out of line and
// walks the text a byte at a time at its end. Only this process's index
// keeps the values.
uint64_t HashUnits(const uint16_t* units, size_t count)
{
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t hash = (uint64_t(count) + 1) * kMultiplier;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        uint64_t word;
        std::memcpy(&word, units + i, sizeof(word));
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    // The last one to three units a unit at a time: a copy of their
    // length called the library every time.
    uint64_t tail = 0;
    for (unsigned shift = 0; i < count; ++i, shift += 16)
        tail |= uint64_t(units[i]) << shift;
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 32);
}

uint64_t KeyOf(int fontSerial, const UTF16String& text)
{
    const size_t count = size_t(text.length > 0 ? text.length : 0);
    return HashUnits(text.text, count) ^ (uint64_t(uint32_t(fontSerial)) * 0x9E3779B97F4A7C15ull);
}

// The entry last found for a text buffer. The GUI asks for a control's
// text in the layout and again in the repaint, from the same script
// string, and so again every frame: the buffer's address finds the entry
// without hashing the text or probing the index. A hit is checked on every
// input and on the text itself as a look-up through the index is, so a
// buffer freed and reused for another text finds nothing here; an entry
// that goes leaves its slot.
class RecentByBuffer
{
public:
    TextMeshGenerator2* Find(const UTF16String& text) const
    {
        const Slot& slot = m_Slots[SlotOf(text)];
        return slot.text == text.text && slot.length == text.length && slot.generation == m_Generation ? slot.entry
                                                                                                        : nullptr;
    }
    void Remember(const UTF16String& text, TextMeshGenerator2* entry)
    {
        if (text.text == nullptr)
            return;
        const size_t index = SlotOf(text);
        m_Slots[index] = Slot{text.text, text.length, m_Generation, entry};
        TextMeshRecentSlots::Note(*entry, int32_t(index));
    }
    // The slots the entry noted, when it could note them all (a slot
    // taken since by another entry is left to it); else every slot.
    void Forget(TextMeshGenerator2* entry)
    {
        int32_t noted[TextMeshRecentSlots::kNoted];
        const int count = TextMeshRecentSlots::Take(*entry, noted);
        if (count < 0)
        {
            for (Slot& slot : m_Slots)
                if (slot.entry == entry)
                    slot = Slot();
            return;
        }
        for (int i = 0; i < count; ++i)
            if (m_Slots[noted[i]].entry == entry)
                m_Slots[noted[i]] = Slot();
    }
    // Every slot of an earlier generation is empty: a flush empties the
    // table without writing its 24 KB (which pushed the layouts' own
    // arrays out of the nearest cache every frame).
    void Clear()
    {
        if (++m_Generation != 0)
            return;
        for (Slot& slot : m_Slots)
            slot = Slot();
        m_Generation = 1;
    }

private:
    struct Slot
    {
        const uint16_t* text = nullptr;
        int32_t length = 0;
        uint32_t generation = 0;  // never the table's: an empty slot
        TextMeshGenerator2* entry = nullptr;
    };
    // A screen shows a few hundred texts: with 256 slots about a third of
    // the 200 texts of a 100-control screen lost their slot to another text
    // every frame and went through the index; 1024 keep nearly all.
    static constexpr int kSlotBits = 10;
    static size_t SlotOf(const UTF16String& text)
    {
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(text.text));
        const uint64_t mixed = (address ^ (uint64_t(uint32_t(text.length)) << 48)) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> (64 - kSlotBits));
    }
    Slot m_Slots[size_t(1) << kSlotBits];
    uint32_t m_Generation = 1;
};
RecentByBuffer s_Recent;

// Entries the collection took, kept whole for a few frames, oldest first,
// and found by the same key as the live ones. A text measured once a frame
// (a wrapped label's width, asked for without a wrap width) is a new entry
// every frame, which the collection takes at the frame's end: made again
// from the kept one it is laid out once, not once a frame. What comes back
// is what a layout would make anew: an entry's layout depends on nothing
// but its inputs and its font, whose layout serial is in the key, and an
// atlas rebuild flushes these too.
// Kept entries are s_Retired from s_RetiredHead on; one made again leaves
// a null in its place, and the collection closes the gaps once a frame.
std::vector<TextMeshGenerator2*> s_Retired;
size_t s_RetiredHead = 0;
size_t s_RetiredCount = 0;
GeneratorIndex s_RetiredIndex;


// A layout float as key bits: -0 as 0, every NaN as one NaN.
uint32_t KeyBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    bits = (bits << 1) == 0 ? 0 : bits;
    return (bits & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : bits;
}

void RemoveFromIndex(TextMeshGenerator2* entry, uint64_t key)
{
    s_Index.Remove(key, entry);
    s_Recent.Forget(entry);
}

constexpr uint32_t kTextChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                   (1u << kShaderChannelTexCoord0);
constexpr unsigned kTextStride = 24;

int CurrentFrame()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetFrameCount() : 0;
}

Font* GetBuiltinFont()
{
    if (Font* font = dynamic_cast<Font*>(Object::IDToPointerNoThreadCheck(s_BuiltinFontInstanceID)))
        return font;
    BuiltinResourceManager* manager = GetBuiltinResourceManagerPtr();
    Font* font = manager != nullptr ? dynamic_cast<Font*>(manager->GetResource(Font::kClassID, "Arial.ttf")) : nullptr;
    s_BuiltinFontInstanceID = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

// The anchor's column, from a table: every GUI request asks for it, and a
// remainder by 3 is a multiply and a few shifts more.
int AlignmentFromAnchor(int anchor)
{
    static constexpr int8_t kColumn[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    return unsigned(anchor) <= 8u ? kColumn[anchor] : 0;
}

// Two colours' four bytes compared as one word.
bool SameColor(ColorRGBA32 a, ColorRGBA32 b)
{
    static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t), "a colour is four bytes");
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof(x));
    std::memcpy(&y, &b, sizeof(y));
    return x == y;
}

// Layout inputs as cache keys: NaN (from scripts or data) matches NaN, so
// the same request finds its entry instead of building one every call.
bool SameKey(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Whether two texts hold the same units. Every control asks for its text
// twice a frame and a hit compares the whole text: GUI texts are a few
// words, compared here eight bytes a step instead of through a library
// call.
bool SameUnits(const UTF16String& a, const UTF16String& b)
{
    if (a.length != b.length)
        return false;
    const size_t bytes = sizeof(uint16_t) * size_t(a.length > 0 ? a.length : 0);
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.text);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.text);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
    {
        uint64_t p, q;
        std::memcpy(&p, x + i, 8);
        std::memcpy(&q, y + i, 8);
        if (p != q)
            return false;
    }
    for (; i < bytes; i += 2)
    {
        uint16_t p, q;
        std::memcpy(&p, x + i, 2);
        std::memcpy(&q, y + i, 2);
        if (p != q)
            return false;
    }
    return true;
}

// The meshes of entries gone, for the entries made next (see Flush). Each
// is a one-frame user of its own mesh while kept, so that a mesh destroyed
// from outside (every object destroyed) leaves the list as it goes. Never
// destroyed itself: a mesh may go after static destruction began.
std::vector<Mesh*>& SpareMeshes()
{
    static std::vector<Mesh*>* spares = new std::vector<Mesh*>();
    return *spares;
}

void ForgetSpareMesh(void* user, int kind)
{
    if (kind != 0)
        return;
    std::vector<Mesh*>& spares = SpareMeshes();
    spares.erase(std::remove(spares.begin(), spares.end(), static_cast<Mesh*>(user)), spares.end());
}

void KeepOrDestroyMesh(Mesh* mesh)
{
    if (mesh == nullptr)
        return;
    std::vector<Mesh*>& spares = SpareMeshes();
    if (mesh->HasUsers() || spares.size() >= TextMeshGenerator2::kSpareMeshes)
    {
        DestroySingleObject(mesh);
        return;
    }
    mesh->AddTransientUser(mesh, &ForgetSpareMesh);
    spares.push_back(mesh);
}

// The mesh kept last, for a layout (see Generate); null when none is kept.
Mesh* TakeSpareMesh()
{
    std::vector<Mesh*>& spares = SpareMeshes();
    if (spares.empty())
        return nullptr;
    Mesh* mesh = spares.back();
    spares.pop_back();
    mesh->RemoveTransientUser(mesh);
    return mesh;
}
}

// The memory of entries gone, for the entries made next: an entry is
// over-aligned, and its aligned allocation took the allocator's slow path.
std::vector<void*>& SpareEntryMemory()
{
    static std::vector<void*>* spares = new std::vector<void*>();
    return *spares;
}

// The cursor arrays of entries gone, for the entries made next, which
// fill one each.
static std::vector<std::vector<Vector2f>>& SpareCursorArrays()
{
    static std::vector<std::vector<Vector2f>>* spares = new std::vector<std::vector<Vector2f>>();
    return *spares;
}

// The glyph rectangle arrays of gone entries, kept with their room for
// the entries made next (as the cursor arrays are).
static std::vector<std::vector<TextGlyphQuad>>& SpareGlyphQuadArrays()
{
    static std::vector<std::vector<TextGlyphQuad>>* spares = new std::vector<std::vector<TextGlyphQuad>>();
    return *spares;
}

void TextMeshGenerator2::Retire(TextMeshGenerator2* entry)
{
    Mesh* mesh = entry->m_Mesh;
    entry->m_Mesh = nullptr;
    std::vector<std::vector<TextGlyphQuad>>& quads = SpareGlyphQuadArrays();
    if (quads.size() < kSpareMeshes && entry->m_GlyphQuads.capacity() != 0)
    {
        // Held GUI draws may still read the rectangles: sent before the
        // array is handed on.
        FlushDeferredDraws();
        quads.push_back(std::move(entry->m_GlyphQuads));
    }
    std::vector<std::vector<Vector2f>>& cursors = SpareCursorArrays();
    if (cursors.size() < kSpareMeshes && entry->m_CursorPositions.capacity() != 0)
    {
        // Kept with its values: the entry that takes it hands it to the
        // layouts (see SetMeshData), which size it for a text and write
        // every value they leave in it.
        cursors.push_back(std::move(entry->m_CursorPositions));
    }
    std::vector<void*>& memory = SpareEntryMemory();
    if (memory.size() < kSpareMeshes)
    {
        entry->~TextMeshGenerator2();
        memory.push_back(entry);
    }
    else
        delete entry;
    KeepOrDestroyMesh(mesh);
}

TextMeshGenerator2* TextMeshGenerator2::MakeEntry()
{
    std::vector<void*>& memory = SpareEntryMemory();
    if (memory.empty())
    {
        // A screen makes its texts' entries one after the other, and every
        // later event asks for them in that order: asked for together, the
        // memory of a few entries mostly lies side by side, which the
        // cache's prefetching follows (made one at a time, each lay
        // kilobytes from the next, past its mesh's arrays). Each is its own
        // allocation, freed as any entry's is; the rest are kept for the
        // entries made next, handed out in the order they lie.
        // (The rest are only a help: the first the heap refuses ends them.)
        constexpr int kBatch = 16;
        constexpr std::align_val_t kAlignment{alignof(TextMeshGenerator2)};
        memory.reserve(kBatch - 1);
        void* first = ::operator new(sizeof(TextMeshGenerator2), kAlignment);
        void* rest[kBatch - 1];
        int count = 0;
        while (count < kBatch - 1 &&
               (rest[count] = ::operator new(sizeof(TextMeshGenerator2), kAlignment, std::nothrow)) != nullptr)
            ++count;
        // Taken from the back.
        for (int i = count; i-- > 0;)
            memory.push_back(rest[i]);
        return new (first) TextMeshGenerator2;
    }
    void* place = memory.back();
    memory.pop_back();
    // Made by its members' own initializers (every member has one): made
    // with (), the object was zeroed as a whole first, a string store of
    // its every byte that cost a tenth of the entry's look-up.
    return new (place) TextMeshGenerator2;
}

void TextMeshGenerator2::Release()
{
    Flush();
    // Taken out first, as in Flush.
    std::vector<Mesh*> spares;
    spares.swap(SpareMeshes());
    for (Mesh* mesh : spares)
    {
        mesh->RemoveTransientUser(mesh);
        DestroySingleObject(mesh);
    }
    std::vector<std::vector<Vector2f>>().swap(SpareCursorArrays());
    std::vector<std::vector<TextGlyphQuad>>().swap(SpareGlyphQuadArrays());
    std::vector<void*> memory;
    memory.swap(SpareEntryMemory());
    for (void* place : memory)
        ::operator delete(place, std::align_val_t(alignof(TextMeshGenerator2)));
}

size_t TextMeshGenerator2::GetSpareMeshCount()
{
    return SpareMeshes().size();
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    // Held GUI draws may still read this entry's corners.
    FlushDeferredDraws();
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

Font* TextMeshGenerator2::GetFont() const
{
    // Another font read in under the id is not the one laid out in.
    Font* font = dynamic_cast<Font*>(Object::IDToPointerNoThreadCheck(m_Font));
    return font != nullptr && font->GetLayoutSerial() == m_FontSerial ? font : nullptr;
}

inline void TextMeshGenerator2::FillKey(LookupKey& key, int font, int anchor, int alignment, float wrapWidth,
                                        float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                        ColorRGBA32 color, int fontSize, int fontStyle)
{
    key.font = font;
    key.anchor = anchor;
    key.alignment = alignment;
    key.wrapWidth = KeyBits(wrapWidth);
    key.tabSize = KeyBits(tabSize);
    key.lineSpacing = KeyBits(lineSpacing);
    key.fontSize = fontSize;
    key.fontStyle = fontStyle;
    std::memcpy(&key.color, &color, sizeof(key.color));
    key.richText = richText ? 1 : 0;
    key.pixelCorrect = pixelCorrect ? 1 : 0;
    key.unused[0] = 0;
    key.unused[1] = 0;
}

TextMeshGenerator2::LookupKey TextMeshGenerator2::MakeKey(int font, int anchor, int alignment, float wrapWidth,
                                                          float tabSize, float lineSpacing, bool richText,
                                                          bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                                          int fontStyle)
{
    LookupKey key;
    FillKey(key, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, fontSize,
            fontStyle);
    return key;
}

// The same answer as the index's test of every input (for a request of one
// anchor): the key block, then the text against the entry's own copy.
__attribute__((always_inline)) inline bool TextMeshGenerator2::Answers(const LookupKey& key,
                                                                       const UTF16String& text) const
{
    static_assert(sizeof(LookupKey) == 40, "the key is five words");
    if (std::memcmp(&m_Hot.key, &key, sizeof(LookupKey)) != 0)
        return false;
    if (m_Hot.length != text.length)
        return false;
    const size_t count = size_t(text.length > 0 ? text.length : 0);
    return SameUnitRuns(count <= size_t(kShortUnits) ? m_Hot.units : m_Text.text, text.text, count);
}

// The entry's own copy of the text: a short one in the hot units, which
// its text then borrows (a copy of its own was an allocation and a free for
// every entry made), copied a word at a time (the last word of a run that
// is not a whole number of words overlaps the one before), where a copy of
// the text's length called the library.
void TextMeshGenerator2::KeepHotCopy(const UTF16String& text)
{
    if (text.text != nullptr && text.length > 0 && text.length <= kShortUnits)
    {
        unsigned char* to = reinterpret_cast<unsigned char*>(m_Hot.units);
        const unsigned char* from = reinterpret_cast<const unsigned char*>(text.text);
        const size_t bytes = sizeof(uint16_t) * size_t(text.length);
        if (bytes >= 8)
        {
            for (size_t i = 0; i + 8 < bytes; i += 8)
                std::memcpy(to + i, from + i, 8);
            std::memcpy(to + bytes - 8, from + bytes - 8, 8);
        }
        else if (bytes >= 4)
        {
            std::memcpy(to, from, 4);
            std::memcpy(to + bytes - 4, from + bytes - 4, 4);
        }
        else
            std::memcpy(to, from, 2);
        m_Text.BorrowUnits(m_Hot.units, text.length);
    }
    else
        m_Text = text;
    m_Hot.length = m_Text.length;
}

TextMeshGenerator2* TextMeshGenerator2::Get(const UTF16String& text, Font* font, TextAnchor anchor,
                                            TextAlignment alignment, float wrapWidth, float tabSize,
                                            float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                            int fontSize, int fontStyle)
{
    // The follower of the last entry given first; the full look-up makes
    // the same requests of the inputs (the built-in font for none, no size
    // or style for a static font).
    if (font != nullptr)
    {
        const bool dynamic = font->IsDynamic();
        if (TextMeshGenerator2* follower =
                FollowerFor(text, font->GetLayoutSerial(), anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                            pixelCorrect, color, dynamic ? fontSize : 0, dynamic ? fontStyle : 0))
            return GiveFollower(follower);
    }
    return Find(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color,
                fontSize, fontStyle);
}

TextMeshGenerator2* TextMeshGenerator2::s_Previous = nullptr;

TextMeshGenerator2* TextMeshGenerator2::GiveFollower(TextMeshGenerator2* follower)
{
    s_Previous = follower;
    if (TextMeshGenerator2* next = follower->m_Hot.next)
    {
        // The next text asked for is most likely this one's follower: its
        // look-up block, and the fields its draw reads.
        __builtin_prefetch(next);
        __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
        __builtin_prefetch(&next->m_Anchor);
        __builtin_prefetch(&next->m_Bounds);
        __builtin_prefetch(&next->m_Mesh);
    }
    // The draw that follows reads where the mesh keeps its corners, unless
    // it draws the glyph rectangles made of them.
    if (const Mesh* mesh = follower->m_Mesh; mesh != nullptr && follower->m_GlyphQuadState != 1)
    {
        __builtin_prefetch(&mesh->GetVertexData());
        __builtin_prefetch(&mesh->GetIndexBuffer());
    }
    follower->m_Hot.lastUsedFrame = CurrentFrame();
    return follower;
}

TextMeshGenerator2* TextMeshGenerator2::Find(const UTF16String& text, Font* font, TextAnchor anchor,
                                             TextAlignment alignment, float wrapWidth, float tabSize,
                                             float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                             int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinFont();
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    const int fontSerial = font != nullptr ? font->GetLayoutSerial() : 0;
    bool overrideRefused = false;
    if (font == nullptr || !font->IsDynamic())
    {
        overrideRefused = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    if (alignment == 3)
        alignment = AlignmentFromAnchor(anchor);

    const int frame = CurrentFrame();
    const auto answers = [&](const TextMeshGenerator2* entry) __attribute__((always_inline)) {
        if (entry->m_FontSerial != fontSerial)
            return false;
        if (anchor != 9 && (entry->m_Anchor != anchor || entry->m_Alignment != alignment))
            return false;
        if (!SameKey(entry->m_WrapWidth, wrapWidth) || !SameKey(entry->m_TabSize, tabSize) ||
            !SameKey(entry->m_LineSpacing, lineSpacing))
            return false;
        if (!SameUnits(entry->m_Text, text))
            return false;
        if (entry->m_FontSize != fontSize || entry->m_FontStyle != fontStyle || entry->m_RichText != richText ||
            entry->m_PixelCorrect != pixelCorrect)
            return false;
        return SameColor(entry->m_Color, color);
    };
    // The entry given now becomes the one whose follower is tried next, and
    // the follower of the last one given (which was not this one).
    // A new entry keeps frame 0 until it is found again or drawn.
    const auto give = [&](TextMeshGenerator2* entry, bool found = true) __attribute__((always_inline)) {
        if (found)
            entry->m_Hot.lastUsedFrame = frame;
        if (s_Previous != nullptr && s_Previous->m_Hot.next != entry)
        {
            s_Previous->m_Hot.other = s_Previous->m_Hot.next;
            s_Previous->m_Hot.next = entry;
        }
        s_Previous = entry;
        if (TextMeshGenerator2* next = entry->m_Hot.next)
        {
            __builtin_prefetch(next);
            __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
        }
        return entry;
    };
    // A request of one anchor is answered by one entry at most (an entry is
    // made only when none answers); one that takes any anchor wants the
    // oldest, which only the index knows.
    LookupKey oneAnchorKey;
    if (anchor != 9)
    {
        FillKey(oneAnchorKey, fontSerial, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect,
                color, fontSize, fontStyle);
        TextMeshGenerator2* recent = s_Recent.Find(text);
        if (recent != nullptr && recent->Answers(oneAnchorKey, text))
            return give(recent);
    }
    const uint64_t key = KeyOf(fontSerial, text);
    TextMeshGenerator2* found = nullptr;
    uint64_t foundSequence = 0;
    s_Index.ForEach(key, [&](const GeneratorIndex::Slot& slot) {
        if (found != nullptr && slot.sequence > foundSequence)
            return;
        if (!answers(slot.entry))
            return;
        found = slot.entry;
        foundSequence = slot.sequence;
    });
    if (found != nullptr)
    {
        s_Recent.Remember(text, found);
        return give(found);
    }

    if (overrideRefused)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    const int entryAnchor = anchor == 9 ? 0 : anchor;
    // After a flush none is kept (see Revive).
    if (s_RetiredCount != 0)
    {
        const LookupKey entryKey = MakeKey(fontSerial, entryAnchor, alignment, wrapWidth, tabSize, lineSpacing,
                                           richText, pixelCorrect, color, fontSize, fontStyle);
        if (TextMeshGenerator2* revived = Revive(key, entryKey, text))
        {
            s_Generators.push_back(revived);
            s_Index.Insert(key, s_NextSequence++, revived);
            s_Recent.Remember(text, revived);
            return give(revived, false);
        }
    }
    TextMeshGenerator2* entry = MakeEntry();
    // The key of a request of one anchor is the one made above, long
    // stored; another's written in place (made on the stack just before
    // and copied, it was read back wider than it was written, which waited
    // for the stores).
    if (anchor != 9)
        entry->m_Hot.key = oneAnchorKey;
    else
        FillKey(entry->m_Hot.key, fontSerial, entryAnchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                pixelCorrect, color, fontSize, fontStyle);
    entry->m_WrapWidth = wrapWidth;
    entry->m_Anchor = entryAnchor;
    entry->m_Alignment = alignment;
    entry->m_LineSpacing = lineSpacing;
    entry->m_TabSize = tabSize;
    entry->m_RichText = richText;
    entry->m_Font = fontID;
    entry->m_FontSerial = fontSerial;
    entry->m_FontSize = fontSize;
    entry->m_FontStyle = fontStyle;
    entry->m_Color = color;
    entry->m_PixelCorrect = pixelCorrect;
    entry->KeepHotCopy(text);
    entry->Generate(font);
    s_Generators.push_back(entry);
    s_Index.Insert(key, s_NextSequence++, entry);
    s_Recent.Remember(text, entry);
    return give(entry, false);
}

namespace
{
// The arrays a layout works in, kept from entry to entry: a screen of new
// texts made each of them anew, and allocation was a third of a miss. A
// layout reached inside another (an atlas rebuilt re-applies the text
// meshes) finds them emptied, as the outer one holds their contents until
// it goes, and works in arrays of its own.
NativeTextGenerator::Buffers s_LayoutBuffers;

// The mesh's vertex channels as a layout's target.
inline __attribute__((always_inline)) TextVertexTarget TargetOf(Mesh& mesh)
{
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> position = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<ColorRGBA32> color = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    TextVertexTarget target;
    if (position.GetPointer() == nullptr || color.GetPointer() == nullptr || uv.GetPointer() == nullptr)
        return target;
    target.count = mesh.GetVertexCount();
    target.position = reinterpret_cast<uint8_t*>(position.GetPointer());
    target.positionStride = position.GetStride();
    target.color = reinterpret_cast<uint8_t*>(color.GetPointer());
    target.colorStride = color.GetStride();
    target.uv = reinterpret_cast<uint8_t*>(uv.GetPointer());
    target.uvStride = uv.GetStride();
    return target;
}

// Zeroes the target's vertices from first on: what a layout did not write
// of a mesh stays at zero.
void ZeroVertices(const TextVertexTarget& target, size_t first)
{
    for (size_t v = first; v < target.count; ++v)
    {
        std::memset(target.position + v * target.positionStride, 0, sizeof(Vector3f));
        std::memset(target.color + v * target.colorStride, 0, sizeof(ColorRGBA32));
        std::memset(target.uv + v * target.uvStride, 0, sizeof(Vector2f));
    }
}
}

namespace
{
// The font an id last reached, with the object table's epoch then: a
// screen of texts is laid out in one font, and its look-up by id was a
// few per cent of each miss. Believed only for the same id and font at the
// same epoch (an object destroyed moves it).
struct ReachedFont
{
    const Font* font = nullptr;
    int id = 0;
    uint64_t epoch = 0;
};
ReachedFont s_ReachedFont;

bool ReachesFont(int id, const Font* font)
{
    if (id == s_ReachedFont.id && font == s_ReachedFont.font && GetObjectTableEpoch() == s_ReachedFont.epoch)
        return true;
    if (Object::IDToPointerNoThreadCheck(id) != font)
        return false;
    s_ReachedFont = ReachedFont{font, id, GetObjectTableEpoch()};
    return true;
}
}

struct TextMeshGenerator2::LineWrite
{
    TextMeshGenerator2* entry;
    Font* font;
};

void TextMeshGenerator2::Generate(Font* font)
{
    ++s_LayoutCount;
    // Without a font nothing is laid out and the entry has no mesh. The
    // entry was made for this font and its serial just now: the object its
    // id reaches is it, or none.
    if (font == nullptr || !ReachesFont(m_Font, font))
        return;
    // The layout keeps 16-bit indices: the mesh is sized for at most the
    // units it can lay out, and laid out into in place.
    m_GlyphQuadState = 0;
    const int units = NativeTextGenerator::LaidOutUnits(m_Text);
    const uint32_t vertices = uint32_t(4) * uint32_t(units + 1);
    bool oneStep = s_OneStepLines && !(m_WrapWidth > 0.0f);
    Mesh* mesh = m_Mesh;
    if (mesh != nullptr)
    {
        // Held GUI draws may still read the corners rebuilt here.
        FlushDeferredDraws();
        mesh->Clear(true);
        mesh->ResizeVertices(vertices, kTextChannels);
    }
    else if ((mesh = TakeSpareMesh()) != nullptr)
    {
        // A line laid out in one step is written into the kept mesh as it
        // is refilled, and the mesh finished, in one call.
        m_Mesh = mesh;
        if (oneStep)
        {
            LineWrite write{this, font};
            if (mesh->RefillWithTriangleList16(vertices, kTextChannels, &WriteLine, &write))
            {
                ++s_OneStepLayoutCount;
                return;
            }
            oneStep = false;
        }
        else
            mesh->RefillKeepingRoom(vertices, kTextChannels);
    }
    else
    {
        mesh = CreateMeshFromCode();
        mesh->MarkDynamic();
        mesh->ResizeVertices(vertices, kTextChannels);
    }
    m_Mesh = mesh;
    const double tab = std::isfinite(m_TabSize) ? std::clamp<double>(m_TabSize, -1e6, 1e6) : 0.0;
    // Laid out into the mesh as it is, and what the layout did not write
    // zeroed after: nearly every layout writes every vertex.
    const TextVertexTarget target = TargetOf(*mesh);
    if (oneStep && GenerateLine(font, target))
    {
        ++s_OneStepLayoutCount;
        return;
    }
    // The layout fills the cursor array the entry keeps (see SetMeshData):
    // a gone entry's, lent now with its room, where the one the layout
    // held last was grown for every text longer than the one before.
    // Not while an outer layout holds the arrays.
    std::vector<std::vector<Vector2f>>& spareCursors = SpareCursorArrays();
    if (!s_LayoutBuffers.held && !spareCursors.empty())
        s_LayoutBuffers.cursorPositions.swap(spareCursors.back());
    NativeTextGenerator generator(m_Text, font, m_Color, m_FontSize, 1.0f, Vector2f(m_WrapWidth, 3.402823466e+38f),
                                  m_RichText, m_FontStyle, m_LineSpacing, m_Alignment, int(tab), m_PixelCorrect, 1.0f,
                                  false, target, &s_LayoutBuffers);
    generator.Setup();
    generator.GetIndicesForWriting(0).reserve(size_t(6) * size_t(std::max(0, generator.GetCharCount())));
    generator.ProcessString();
    ZeroVertices(target, size_t(std::max(0, generator.GetWrittenVertexCount())));
    m_Bounds = generator.GetBounds();
    generator.SetMeshData(*this);
}

namespace
{
// A text mesh's bounds: the origin's box grown by the block's two corners,
// as Encapsulate grows it (in line: the box written out of line and read
// back wider stalled).
inline __attribute__((always_inline)) AABB MeshBoundsOf(const Rectf& bounds)
{
    const float left = bounds.x, top = bounds.y, right = bounds.x + bounds.width, bottom = bounds.y + bounds.height;
    return AABB(
        MinMaxAABB(Vector3f(std::min(std::min(0.0f, left), right), std::min(std::min(0.0f, top), bottom), 0.0f),
                   Vector3f(std::max(std::max(0.0f, left), right), std::max(std::max(0.0f, top), bottom), 0.0f)));
}

// The index list a line laid out in one step writes (see GenerateLine):
// the mesh copies it before it tells anyone of the change.
TextIndices s_LineIndices;
}

bool TextMeshGenerator2::LayOutLineInto(Font* font, const TextVertexTarget& target, TriangleList16Fill& fill)
{
    const int units = NativeTextGenerator::LaidOutUnits(m_Text);
    // The cursor array the entry keeps is written in place: its own, or a
    // gone entry's with its room.
    std::vector<std::vector<Vector2f>>& spares = SpareCursorArrays();
    if (m_CursorPositions.capacity() == 0 && !spares.empty())
    {
        m_CursorPositions.swap(spares.back());
        spares.pop_back();
    }
    m_CursorPositions.resize(size_t(units) + 1);
    // Room for every unit's six; what it held is written over.
    if (s_LineIndices.size() < size_t(6) * size_t(units))
        s_LineIndices.resize(size_t(6) * size_t(units));
    NativeTextGenerator::Line line;
    line.text = &m_Text;
    line.font = font;
    line.color = m_Color;
    line.fontSize = m_FontSize;
    line.fontStyle = m_FontStyle;
    line.lineSpacing = m_LineSpacing;
    line.alignment = m_Alignment;
    line.richText = m_RichText;
    line.pixelCorrect = m_PixelCorrect;
    line.vertices = target;
    line.indices = s_LineIndices.data();
    line.cursorPositions = m_CursorPositions.data();
    line.bounds = &m_Bounds;
    if (!NativeTextGenerator::LayOutLine(line))
        return false;
    // What the mesh takes, as SetMeshData finds it for a plain line's; the
    // target holds every vertex of the mesh (the layout takes no other).
    const uint32_t count = uint32_t(target.count);
    m_CornerExtent = count != 0 && line.x0 <= line.x1 && line.y0 <= line.y1
                         ? Rectf(line.x0, line.y0, line.x1 - line.x0, line.y1 - line.y0)
                         : Rectf(NAN, NAN, NAN, NAN);
    const uint32_t first = line.firstDrawn >= 0 ? uint32_t(4 * line.firstDrawn) : 0;
    const uint32_t last = line.firstDrawn >= 0 ? uint32_t(4 * line.lastDrawn + 3) : 0;
    fill.list = line.indices;
    fill.count = line.indexCount;
    fill.firstVertex = first;
    fill.vertexCount = last - first + 1u;
    fill.box = MinMaxAABB(Vector3f(line.boxX0, line.boxY0, 0.0f), Vector3f(line.boxX1, line.boxY1, 0.0f));
    fill.bounds = MeshBoundsOf(m_Bounds);
    return true;
}

bool TextMeshGenerator2::WriteLine(void* context, Mesh& mesh, TriangleList16Fill& fill)
{
    const LineWrite& write = *static_cast<const LineWrite*>(context);
    return write.entry->LayOutLineInto(write.font, TargetOf(mesh), fill);
}

bool TextMeshGenerator2::GenerateLine(Font* font, const TextVertexTarget& target)
{
    TriangleList16Fill fill;
    if (!LayOutLineInto(font, target, fill))
        return false;
    // The mesh finished as SetMeshData finishes a plain line's.
    Mesh* mesh = m_Mesh;
    const uint32_t changed = mesh->GetAvailableChannels();
    if (!mesh->SetTriangleList16AndBounds(fill.list, fill.count, fill.firstVertex, fill.vertexCount, fill.box,
                                          fill.bounds, changed))
    {
        const uint16_t* lists[1] = {fill.list};
        const uint32_t counts[1] = {fill.count};
        mesh->SetTriangleLists16(lists, counts, 1);
        mesh->SetBounds(fill.bounds);
        mesh->SetChannelsDirty(changed, false);
    }
    return true;
}

void NativeTextGenerator::SetMeshData(TextMeshGenerator2& target)
{
    Mesh* mesh = target.m_Mesh;
    const uint32_t count = mesh->GetVertexCount();
    StrideIterator<Vector3f> position = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    // The rectangle the corners span, by which held GUI draws place the
    // text: none without corners, or with a corner that is not a number.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    const auto extend = [&](const Vector3f& p) __attribute__((always_inline)) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    // Set before the mesh tells its users of the change.
    const auto keepExtent = [&]() __attribute__((always_inline)) {
        target.m_CornerExtent = count != 0 && x0 <= x1 && y0 <= y1 ? Rectf(x0, y0, x1 - x0, y1 - y0)
                                                                    : Rectf(NAN, NAN, NAN, NAN);
    };
    // Set with the indices where the mesh takes them in one step.
    const AABB meshBounds = MeshBoundsOf(target.m_Bounds);
    const uint32_t changed = mesh->GetAvailableChannels();
    bool listSet = false;
    if (m_Plain && m_Corners.valid && position.GetPointer() != nullptr && int64_t(count) == GetWrittenVertexCount())
    {
        // The plain pass found the bounds as it wrote the corners; the
        // offsets applied after move them as they moved each corner.
        PlainCorners corners = m_Corners;
        for (int s = 0; s < corners.shiftCount; ++s)
        {
            const Vector2f offset = corners.shifts[s];
            corners.x0 += offset.x;
            corners.x1 += offset.x;
            corners.boxX0 += offset.x;
            corners.boxX1 += offset.x;
            corners.y0 += offset.y;
            corners.y1 += offset.y;
            corners.boxY0 += offset.y;
            corners.boxY1 += offset.y;
        }
        x0 = corners.x0;
        y0 = corners.y0;
        x1 = corners.x1;
        y1 = corners.y1;
        const TextIndices& list = m_Out.indices[0];
        const MinMaxAABB box(Vector3f(corners.boxX0, corners.boxY0, corners.z),
                             Vector3f(corners.boxX1, corners.boxY1, corners.z));
        const uint32_t first = corners.firstDrawn >= 0 ? uint32_t(4 * corners.firstDrawn) : 0;
        const uint32_t last = corners.firstDrawn >= 0 ? uint32_t(4 * corners.lastDrawn + 3) : 0;
        keepExtent();
        listSet = mesh->SetTriangleList16AndBounds(list.data(), uint32_t(list.size()), first, last - first + 1u, box,
                                                   meshBounds, changed);
    }
    else if (m_Plain && position.GetPointer() != nullptr && count % 4 == 0 && m_Out.indices[0].size() % 6 == 0)
    {
        // The plain pass's one list holds the drawn quads in order, each
        // as 4k+1, 4k+2, 4k, 4k+2, 4k+3, 4k: its range and the box of its
        // corners (met in the order the list first names them, which
        // decides between 0 and -0) come from the same walk over the
        // corners as the rectangle.
        const TextIndices& list = m_Out.indices[0];
        const size_t indices = list.size();
        MinMaxAABB box;
        const auto grow = [&](const Vector3f& p) __attribute__((always_inline)) {
            box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
        };
        size_t next = 0;
        for (uint32_t q = 0; q < count; q += 4)
        {
            const Vector3f p0 = position[int(q)], p1 = position[int(q + 1)], p2 = position[int(q + 2)],
                           p3 = position[int(q + 3)];
            extend(p0);
            extend(p1);
            extend(p2);
            extend(p3);
            if (next < indices && list[next + 2] == q)
            {
                grow(p1);
                grow(p2);
                grow(p0);
                grow(p3);
                next += 6;
            }
        }
        const uint32_t first = indices != 0 ? list[2] : 0;
        const uint32_t last = indices != 0 ? uint32_t(list[indices - 4]) + 3u : 0;
        keepExtent();
        listSet = next == indices && mesh->SetTriangleList16AndBounds(list.data(), uint32_t(indices), first,
                                                                      last - first + 1u, box, meshBounds, changed);
    }
    else
        for (uint32_t i = 0; i < count; ++i)
            extend(position[int(i)]);
    if (!listSet)
    {
        const uint16_t* lists[kMaxMaterials] = {};
        uint32_t counts[kMaxMaterials] = {};
        for (int material = 0; material < m_MaterialCount; ++material)
        {
            lists[material] = m_Out.indices[material].data();
            counts[material] = uint32_t(m_Out.indices[material].size());
        }
        mesh->SetTriangleLists16(lists, counts, uint32_t(m_MaterialCount));
        keepExtent();
        mesh->SetBounds(meshBounds);
        mesh->SetChannelsDirty(changed, false);
    }
    // The layout's cursor positions become the entry's, and the entry's
    // array (or a spare one, with the room a gone entry's had) the one the
    // next layout fills: copied, they were a second pass over every unit.
    std::vector<std::vector<Vector2f>>& spares = SpareCursorArrays();
    if (target.m_CursorPositions.capacity() == 0 && !spares.empty())
    {
        target.m_CursorPositions.swap(spares.back());
        spares.pop_back();
    }
    target.m_CursorPositions.swap(m_Out.cursorPositions);
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    const float h = m_Bounds.height;
    const float middleY = (rect.y + (rect.y + rect.height) - h) / 2.0f;
    const float lowerY = rect.y + rect.height - h;
    Vector2f offset(0.0f, 0.0f);
    switch (m_Anchor)
    {
        case 0: offset = Vector2f(rect.x, rect.y); break;
        case 1: offset = Vector2f(rect.x + rect.width / 2.0f, rect.y); break;
        case 2: offset = Vector2f(rect.x + rect.width, rect.y); break;
        case 3: offset = Vector2f(rect.x, middleY); break;
        case 4: offset = Vector2f(rect.x + rect.width / 2.0f, middleY); break;
        case 5: offset = Vector2f(rect.x + rect.width, middleY); break;
        case 6: offset = Vector2f(rect.x, lowerY); break;
        case 7: offset = Vector2f((rect.x + (rect.x + rect.width)) / 2.0f, lowerY); break;
        case 8: offset = Vector2f(rect.x + rect.width, lowerY); break;
        default: break;
    }
    if (m_PixelCorrect)
        offset = Vector2f(std::floor(offset.x + 0.5f), std::floor(offset.y + 0.5f));
    return offset;
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    int i = index < 0 ? 0 : std::min(index, m_Text.length);
    if (4 * int64_t(i) + 4 > 65535)
        i = NativeTextGenerator::kMaxCharacters;
    if (m_CursorPositions.empty())
        return GetTextOffset(rect);
    i = std::min(i, int(m_CursorPositions.size()) - 1);
    return GetTextOffset(rect) + m_CursorPositions[size_t(i)];
}

void TextMeshGenerator2::RenderRaw(const ChannelAssigns& channels)
{
    if (m_Mesh != nullptr)
        RenderMeshWithDynamicChunk(*m_Mesh, channels, kTextChannels, kTextStride);
    m_Hot.lastUsedFrame = CurrentFrame();
}

bool TextMeshGenerator2::UseVertices(const void*& vertices, uint32_t& vertexCount, const uint16_t*& indices,
                                     uint32_t& indexCount, Rectf& extent)
{
    m_Hot.lastUsedFrame = CurrentFrame();
    if (m_Mesh == nullptr)
        return false;
    const VertexData& data = m_Mesh->GetVertexData();
    vertexCount = m_Mesh->GetVertexCount();
    indexCount = m_Mesh->GetTotalndexCount();
    if (vertexCount != 0 && (data.GetDataPtr() == nullptr || data.GetChannelMask() != kTextChannels))
        return false;
    vertices = data.GetDataPtr();
    indices = indexCount != 0 ? reinterpret_cast<const uint16_t*>(m_Mesh->GetIndexBuffer().data()) : nullptr;
    extent = m_CornerExtent;
    return true;
}

bool TextMeshGenerator2::UseGlyphQuads(TextGlyphQuads& quads, Rectf& extent)
{
    // Made once the entry had a mesh, which it keeps as long as it lives.
    if (m_GlyphQuadState == 0)
    {
        if (m_Mesh == nullptr)
            return false;
        m_GlyphQuadState = MakeGlyphQuads() ? 1 : -1;
    }
    if (m_GlyphQuadState < 0)
        return false;
    m_Hot.lastUsedFrame = CurrentFrame();
    quads.quads = m_GlyphQuads.data();
    quads.count = uint32_t(m_GlyphQuads.size());
    quads.depthAndColor = m_GlyphDepthAndColor;
    extent = m_CornerExtent;
    return true;
}

bool TextMeshGenerator2::MakeGlyphQuads()
{
    const VertexData& data = m_Mesh->GetVertexData();
    const uint32_t vertexCount = m_Mesh->GetVertexCount();
    const uint32_t indexCount = m_Mesh->GetTotalndexCount();
    if (indexCount % 6 != 0 ||
        (vertexCount != 0 && (data.GetDataPtr() == nullptr || data.GetChannelMask() != kTextChannels)))
        return false;
    const uint8_t* vertices = static_cast<const uint8_t*>(data.GetDataPtr());
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_Mesh->GetIndexBuffer().data());
    if (m_GlyphQuads.capacity() == 0 && !SpareGlyphQuadArrays().empty())
    {
        m_GlyphQuads.swap(SpareGlyphQuadArrays().back());
        SpareGlyphQuadArrays().pop_back();
    }
    m_GlyphQuads.clear();
    m_GlyphQuads.reserve(indexCount / 6);
    // A corner's six words: x, y, z, colour, u, v. Compared by their bits,
    // so that the corners written from the rectangle are the mesh's own.
    uint32_t corner[4][6];
    uint32_t depth = 0, color = 0;
    for (uint32_t i = 0; i < indexCount; i += 6)
    {
        const uint16_t* t = indices + i;
        const uint32_t first = t[2];
        if (first % 4 != 0 || first + 3 >= vertexCount || t[0] != first + 1 || t[1] != first + 2 ||
            t[3] != first + 2 || t[4] != first + 3 || t[5] != first)
            return false;
        std::memcpy(corner, vertices + size_t(first) * kTextStride, sizeof(corner));
        if (i == 0)
        {
            depth = corner[0][2];
            color = corner[0][3];
        }
        for (const auto& c : corner)
            if (c[2] != depth || c[3] != color)
                return false;
        if (corner[0][0] != corner[3][0] || corner[1][0] != corner[2][0] || corner[0][1] != corner[1][1] ||
            corner[2][1] != corner[3][1])
            return false;
        // Corners 1 and 3 take their texture coordinates from 0 and 2, as
        // a glyph's quad lays them out upright or turned.
        const uint32_t u0 = corner[0][4], v0 = corner[0][5], u2 = corner[2][4], v2 = corner[2][5];
        if ((u0 & TextGlyphQuad::kTurnedBit) != 0)
            return false;
        const auto uvIs = [&](int c, uint32_t u, uint32_t v) {
            return corner[c][4] == u && corner[c][5] == v;
        };
        bool turned = false;
        if (!uvIs(1, u2, v0) || !uvIs(3, u0, v2))
        {
            if (!uvIs(1, u0, v2) || !uvIs(3, u2, v0))
                return false;
            turned = true;
        }
        const uint32_t markedU0 = turned ? u0 | TextGlyphQuad::kTurnedBit : u0;
        const uint32_t words[8] = {corner[0][0], corner[0][1], corner[1][0], corner[2][1], markedU0, v0, u2, v2};
        TextGlyphQuad& quad = m_GlyphQuads.emplace_back();
        std::memcpy(&quad, words, sizeof(quad));
    }
    static_assert(sizeof(TextGlyphQuad) == sizeof(uint32_t) * 8, "the rectangle's eight words");
    m_GlyphDepthAndColor = uint64_t(depth) | (uint64_t(color) << 32);
    return true;
}

void RenderMeshWithDynamicChunk(Mesh& mesh, const ChannelAssigns& channels, unsigned channelMask, unsigned stride)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const uint32_t vertexCount = mesh.GetVertexCount();
    const uint32_t indexCount = mesh.GetTotalndexCount();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(channelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
        return;
    if (mesh.GetVertexData().GetDataPtr() != nullptr)
        memcpy(vertices, mesh.GetVertexData().GetDataPtr(), size_t(stride) * vertexCount);
    if (indexCount != 0)
        memcpy(indices, mesh.GetIndexBuffer().data(), size_t(indexCount) * sizeof(uint16_t));
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
}

void TextMeshGenerator2::GarbageCollect()
{
    const int frame = CurrentFrame();
    DropRetired(frame);
    CompactRetired();
    if (s_Generators.empty())
        return;
    std::vector<TextMeshGenerator2*> doomed;
    for (TextMeshGenerator2* entry : s_Generators)
        if (frame - entry->m_Hot.lastUsedFrame > 5)
        {
            entry->m_Doomed = true;
            doomed.push_back(entry);
        }
    if (doomed.empty())
        return;
    // Every way to reach the doomed entries goes before any is destroyed:
    // destroying a mesh can reach code that asks the cache.
    std::vector<TextMeshGenerator2*> kept;
    kept.reserve(s_Generators.size() - doomed.size());
    for (TextMeshGenerator2* entry : s_Generators)
        if (!entry->m_Doomed)
        {
            if (entry->m_Hot.next != nullptr && entry->m_Hot.next->m_Doomed)
                entry->m_Hot.next = nullptr;
            if (entry->m_Hot.other != nullptr && entry->m_Hot.other->m_Doomed)
                entry->m_Hot.other = nullptr;
            kept.push_back(entry);
        }
    if (s_Previous != nullptr && s_Previous->m_Doomed)
        s_Previous = nullptr;
    s_Generators.swap(kept);
    for (TextMeshGenerator2* entry : doomed)
        RemoveFromIndex(entry, KeyOf(entry->m_FontSerial, entry->m_Text));
    // Kept whole to be made again, in the order they were made; one whose
    // mesh someone else uses is destroyed (last made first, as found).
    std::vector<TextMeshGenerator2*> destroyed;
    for (TextMeshGenerator2* entry : doomed)
    {
        entry->m_Doomed = false;
        if (entry->m_Mesh != nullptr && entry->m_Mesh->HasUsers())
        {
            destroyed.push_back(entry);
            continue;
        }
        entry->m_Hot.next = nullptr;
        entry->m_Hot.other = nullptr;
        entry->m_RetiredFrame = frame;
        // A mesh destroyed from outside while kept (every object destroyed)
        // is not the entry's any more.
        if (entry->m_Mesh != nullptr)
            entry->m_Mesh->AddTransientUser(entry, &ForgetRetiredMesh);
        entry->m_RetiredSlot = s_Retired.size();
        s_Retired.push_back(entry);
        ++s_RetiredCount;
        s_RetiredIndex.Insert(KeyOf(entry->m_FontSerial, entry->m_Text), 0, entry);
    }
    for (size_t i = destroyed.size(); i-- > 0;)
        Retire(destroyed[i]);
    DropRetired(frame);
}

void TextMeshGenerator2::DropRetired(int frame)
{
    // Each leaves the store before it is destroyed: destroying a mesh can
    // reach code that asks the cache.
    while (s_RetiredHead < s_Retired.size())
    {
        TextMeshGenerator2* entry = s_Retired[s_RetiredHead];
        if (entry != nullptr && frame - entry->m_RetiredFrame <= kRevivableFrames &&
            s_RetiredCount <= kSpareMeshes)
            break;
        s_Retired[s_RetiredHead++] = nullptr;
        if (entry == nullptr)
            continue;
        --s_RetiredCount;
        s_RetiredIndex.Remove(KeyOf(entry->m_FontSerial, entry->m_Text), entry);
        Retire(Unkept(entry));
    }
}

void TextMeshGenerator2::CompactRetired()
{
    size_t kept = 0;
    for (size_t i = s_RetiredHead; i < s_Retired.size(); ++i)
        if (TextMeshGenerator2* entry = s_Retired[i])
        {
            entry->m_RetiredSlot = kept;
            s_Retired[kept++] = entry;
        }
    s_Retired.resize(kept);
    s_RetiredHead = 0;
}

TextMeshGenerator2* TextMeshGenerator2::Unkept(TextMeshGenerator2* entry)
{
    if (entry->m_Mesh != nullptr)
        entry->m_Mesh->RemoveTransientUser(entry);
    return entry;
}

void TextMeshGenerator2::ForgetRetiredMesh(void* user, int kind)
{
    if (kind != 0)
        return;
    TextMeshGenerator2* entry = static_cast<TextMeshGenerator2*>(user);
    entry->m_Mesh = nullptr;
    entry->m_MeshLost = true;
    entry->m_GlyphQuadState = 0;
}

TextMeshGenerator2* TextMeshGenerator2::Revive(uint64_t hash, const LookupKey& key, const UTF16String& text)
{
    // After a flush none is kept, and the index's probe was a cache miss
    // of every entry made.
    if (s_RetiredCount == 0)
        return nullptr;
    TextMeshGenerator2* found = nullptr;
    s_RetiredIndex.ForEach(hash, [&](const GeneratorIndex::Slot& slot) {
        if (found == nullptr && !slot.entry->m_MeshLost && slot.entry->Answers(key, text))
            found = slot.entry;
    });
    if (found == nullptr)
        return nullptr;
    s_RetiredIndex.Remove(hash, found);
    s_Retired[found->m_RetiredSlot] = nullptr;
    --s_RetiredCount;
    Unkept(found);
    // A new entry: not used yet in this frame.
    found->m_Hot.lastUsedFrame = 0;
    return found;
}

void TextMeshGenerator2::Flush()
{
    // Taken out first: destroying a mesh can reach code that asks the cache.
    // The list and the index keep their room for the entries made next.
    static std::vector<TextMeshGenerator2*> s_Going;
    std::vector<TextMeshGenerator2*> entries;
    entries.swap(s_Going);
    entries.swap(s_Generators);
    s_Index.Clear();
    s_Recent.Clear();
    s_Previous = nullptr;
    std::vector<TextMeshGenerator2*> retired;
    retired.swap(s_Retired);
    retired.erase(retired.begin(), retired.begin() + std::ptrdiff_t(std::min(s_RetiredHead, retired.size())));
    s_RetiredHead = 0;
    s_RetiredCount = 0;
    s_RetiredIndex.Clear();
    for (size_t i = retired.size(); i-- > 0;)
        if (retired[i] != nullptr)
            Retire(Unkept(retired[i]));
    for (size_t i = entries.size(); i-- > 0;)
        Retire(entries[i]);
    entries.clear();
    // A flush from inside a destruction has left its own list here.
    if (entries.capacity() > s_Going.capacity())
        entries.swap(s_Going);
}

size_t TextMeshGenerator2::GetCacheSize()
{
    return s_Generators.size();
}

size_t TextMeshGenerator2::s_LayoutCount = 0;

size_t TextMeshGenerator2::GetLayoutCount()
{
    return s_LayoutCount;
}

size_t TextMeshGenerator2::s_OneStepLayoutCount = 0;
bool TextMeshGenerator2::s_OneStepLines = true;

size_t TextMeshGenerator2::GetOneStepLayoutCount()
{
    return s_OneStepLayoutCount;
}

// --- the text meshes' generator source ---

namespace
{
class CachedTextMeshGenerator : public TextMeshGenerator
{
public:
    TextMeshGenerator2* entry = nullptr;
    float GetTextWidth() const override { return entry->GetBounds().width; }
    float GetTextHeight() const override { return entry->GetBounds().height; }
    const Mesh& GetMesh() const override { return *entry->GetMesh(); }
    Vector2f GetTextOffset(float x, float y, float width, float height) const override
    {
        return entry->GetTextOffset(Rectf(x, y, width, height));
    }
};

class CacheSource : public TextMeshGeneratorSource
{
public:
    const TextMeshGenerator* Get(const TextMeshGeneratorRequest& request) override
    {
        Font* font = dynamic_cast<Font*>(request.font);
        if (font == nullptr)
            return nullptr;
        UTF16String text(request.text.c_str());
        TextMeshGenerator2* entry = TextMeshGenerator2::Get(
            text, font, request.anchor, request.alignment, request.wrapWidth, request.tabSize, request.lineSpacing,
            request.richText, request.pixelCorrect, request.color, request.fontSize, request.fontStyle);
        if (entry == nullptr || entry->GetMesh() == nullptr)
            return nullptr;
        m_Result.entry = entry;
        return &m_Result;
    }
    float GetPixelScale(Object& object) override
    {
        Font* font = dynamic_cast<Font*>(&object);
        return font != nullptr ? font->m_PixelScale : 1.0f;
    }

private:
    CachedTextMeshGenerator m_Result;
};

CacheSource s_Source;
}

void InstallTextMeshGeneratorHooks()
{
    SetTextMeshGeneratorSource(&s_Source);
    SetFontRebuildHooks(&TextMeshGenerator2::Flush, &ApplyToAllTextMeshes);
}
