// The layout caches and the layout passes.
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"

#include <typeinfo>
#include <utility>
#include <vector>

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"
#include "ScriptAPI/VexelEngine/Mathf.h"

namespace VexelEngine
{
namespace
{
struct LayoutStatics
{
    std::map<int32_t, vx::Ref<GUILayoutUtility::LayoutCache>> storedLayouts;
    std::map<int32_t, vx::Ref<GUILayoutUtility::LayoutCache>> storedWindows;
    vx::Ref<GUILayoutUtility::LayoutCache> current = vx::New<GUILayoutUtility::LayoutCache>();
    vx::Ref<GUIStyle> spaceStyle;
    // Entries and groups of finished trees that nothing else held, taken
    // again by the next Layout event instead of making new objects.
    std::vector<vx::Ref<GUILayoutEntry>> spareEntries;
    // Plain groups, held as the entries they were in their trees: moving a
    // handle between the two types would move the group's count up and down.
    std::vector<vx::Ref<GUILayoutEntry>> spareGroups;
    // Word-wrap sizers (every wrapped label of every layout event), with
    // the copies of the contents they were given.
    std::vector<vx::Ref<GUILayoutEntry>> spareSizers;
    // A spare keeps the style it had in its tree until it is taken again
    // (most requests name the style the object had at its place in the
    // last tree: keeping it spares the style's count two changes) or until
    // the layout event ends, when the spares left let go of theirs. Spares
    // below these indices hold no style.
    size_t entriesWithoutStyle = 0;
    size_t groupsWithoutStyle = 0;
    size_t sizersWithoutStyle = 0;
    // The innermost groups that opening a group took from the current
    // cache's topLevel, innermost last. The group's end gives its parent
    // back to topLevel from here: the reference topLevel had moves aside
    // and back instead of the parent's count going down and up again (two
    // locked count changes per group per event). Every switch of the
    // current cache's tree lets go of them, so outside an open group they
    // hold nothing and every count is what it was without them.
    std::vector<vx::Ref<GUILayoutGroup>> parkedTopLevels;
};
// Reached several times per control of every event: after the first use a
// test of one pointer, in line (a function's own static took a call and its
// guard's test every time).
LayoutStatics* sLayoutStatics = nullptr;
__attribute__((noinline)) LayoutStatics& MakeLayoutStatics()
{
    static LayoutStatics statics;
    sLayoutStatics = &statics;
    return statics;
}
inline LayoutStatics& GetLayoutStatics()
{
    return sLayoutStatics != nullptr ? *sLayoutStatics : MakeLayoutStatics();
}

float ScreenWidth() { return float(VX_ICALL("VexelEngine.Screen::get_width()", int32_t (*)())()); }
float ScreenHeight() { return float(VX_ICALL("VexelEngine.Screen::get_height()", int32_t (*)())()); }

// A few screens' worth; a larger tree once seen gives the rest back.
constexpr size_t kMostSpareEntries = 4096;
constexpr size_t kMostSpareGroups = 1024;

// Of the class itself, not of one derived from it (whose own state a
// reuse as the plain class would lose). The type records are compared by
// address: the classes' records are made once, with their first virtual
// function, and equality of two records at other addresses compares their
// names (a string comparison per entry per event). A second record of the
// class somewhere would only make its objects go instead of being reused.
template <class T>
bool IsExactly(const GUILayoutEntry& entry)
{
    return &typeid(entry) == &typeid(T);
}

// Takes the entries of a finished group that only the group holds, and
// their own entries, as spares. Anything a script still holds keeps its
// state and its subtree untouched (it is only let go by the group), and
// classes other than the plain entry and group go as before. The last
// entry goes first: spares are taken from the back, so a next tree that
// makes the same requests gets each object back at its old place.
void TakeSpares(GUILayoutGroup& group, LayoutStatics& statics)
{
    // Each entry's count is read where the entry lies, apart from the
    // others and seldom still in the cache a frame later: the entry a few
    // on is asked for while this one is looked at.
    constexpr ptrdiff_t kAhead = 4;
    const auto rend = group.entries.rend();
    for (auto it = group.entries.rbegin(); it != rend; ++it)
    {
        if (rend - it > kAhead)
            if (const GUILayoutEntry* ahead = it[kAhead].Get())
                __builtin_prefetch(ahead);
        vx::Ref<GUILayoutEntry>& entry = *it;
        if (entry->GetRefCount() != 1)
            continue;
        if (IsExactly<GUILayoutGroup>(*entry))
        {
            TakeSpares(static_cast<GUILayoutGroup&>(*entry), statics);
            if (statics.spareGroups.size() < kMostSpareGroups)
                statics.spareGroups.push_back(std::move(entry));
        }
        else if (IsExactly<GUILayoutEntry>(*entry) && statics.spareEntries.size() < kMostSpareEntries)
            statics.spareEntries.push_back(std::move(entry));
        else if (IsExactly<GUIWordWrapSizer>(*entry) && statics.spareSizers.size() < kMostSpareEntries)
            statics.spareSizers.push_back(std::move(entry));
    }
    group.entries.clear();
}

// The object as a group, or null, in line for the plain group (every
// group opened in a later event and every group's end ask for one): the
// type records compared by address, as IsExactly does; anything else goes
// through the general cast, which answers the same for every object.
inline GUILayoutGroup* GroupOrNull(vx::ScriptObject* object)
{
    if (object != nullptr && &typeid(*object) == &typeid(GUILayoutGroup))
        return static_cast<GUILayoutGroup*>(object);
    return vx::CastSelf<GUILayoutGroup>(object);
}

// The spares left over let go of the styles of the trees they came from:
// a spare must not keep a style alive past the layout event.
void DropSpareStyles()
{
    LayoutStatics& statics = GetLayoutStatics();
    for (size_t i = statics.entriesWithoutStyle; i < statics.spareEntries.size(); ++i)
    {
        statics.spareEntries[i]->m_Style = nullptr;
        statics.spareEntries[i]->ForgetSize();
    }
    for (size_t i = statics.groupsWithoutStyle; i < statics.spareGroups.size(); ++i)
        statics.spareGroups[i]->m_Style = nullptr;
    // A left-over sizer lets go of its content copy too (a script may hold
    // that copy: it is never emptied in place).
    for (size_t i = statics.sizersWithoutStyle; i < statics.spareSizers.size(); ++i)
    {
        GUIWordWrapSizer& sizer = static_cast<GUIWordWrapSizer&>(*statics.spareSizers[i]);
        sizer.m_Style = nullptr;
        sizer.content = nullptr;
        sizer.ForgetMeasure();
    }
    statics.entriesWithoutStyle = statics.spareEntries.size();
    statics.groupsWithoutStyle = statics.spareGroups.size();
    statics.sizersWithoutStyle = statics.spareSizers.size();
}

// The spare at the back, taken out. The next request mostly takes the one
// now at the back, which lies apart from this one: it is asked for now,
// every line the reuse writes, so that it has come from memory by then.
template <class T>
vx::Ref<T> TakeSpare(std::vector<vx::Ref<T>>& spares, size_t& withoutStyle)
{
    vx::Ref<T> spare = std::move(spares.back());
    spares.pop_back();
    if (!spares.empty())
        if (const T* next = spares.back().Get())
        {
            const char* bytes = reinterpret_cast<const char*>(next);
            __builtin_prefetch(bytes);
            for (size_t line = 64; line < sizeof(T); line += 64)
                __builtin_prefetch(bytes + line, 1);
            __builtin_prefetch(bytes + sizeof(T) - 1, 1);
        }
    if (withoutStyle > spares.size())
        withoutStyle = spares.size();
    return spare;
}

// A finished tree's root: its objects become spares when nothing but the
// caller's handle holds it.
void Retire(vx::Ref<GUILayoutGroup> root)
{
    if (root.IsNull() || root->GetRefCount() != 1 || !IsExactly<GUILayoutGroup>(*root))
        return;
    LayoutStatics& statics = GetLayoutStatics();
    TakeSpares(*root, statics);
    if (statics.spareGroups.size() < kMostSpareGroups)
        statics.spareGroups.push_back(std::move(root));
}

// A plain group as a new one given the style would be, held as an entry
// (as its parent holds it).
vx::Ref<GUILayoutEntry> NewGroupEntry(const vx::Ref<GUIStyle>& style)
{
    LayoutStatics& statics = GetLayoutStatics();
    if (statics.spareGroups.empty())
    {
        vx::Ref<GUILayoutGroup> group = vx::New<GUILayoutGroup>();
        if (style.Get() != GUIStyle::none().Get())
            group->set_style(style);
        return group;
    }
    vx::Ref<GUILayoutEntry> group = TakeSpare(statics.spareGroups, statics.groupsWithoutStyle);
    static_cast<GUILayoutGroup&>(*group).Reuse(style);
    return group;
}

vx::Ref<GUILayoutGroup> NewGroup(const vx::Ref<GUIStyle>& style)
{
    return vx::Ref<GUILayoutGroup>(static_cast<GUILayoutGroup*>(NewGroupEntry(style).Get()));
}

vx::Ref<GUILayoutEntry> NewEntry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                 const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    LayoutStatics& statics = GetLayoutStatics();
    if (statics.spareEntries.empty())
        return vx::New<GUILayoutEntry>(minWidth, maxWidth, minHeight, maxHeight, style, options);
    vx::Ref<GUILayoutEntry> entry = TakeSpare(statics.spareEntries, statics.entriesWithoutStyle);
    entry->Reuse(minWidth, maxWidth, minHeight, maxHeight, style, options);
    return entry;
}

// What a control's source (a content, or a bare text for the text
// temporary) is as a content, for a new object's measure or copy.
const vx::Ref<GUIContent>& AsContent(const vx::Ref<GUIContent>& content) { return content; }
const vx::Ref<GUIContent>& AsContent(const vx::String& text) { return GUIContent::Temp(text); }

// An entry for a control measured by its style's CalcSize, taken from the
// spares when there is one (mostly the entry of the same control in the
// last tree, whose kept measure then holds). A bare text refills the text
// temporary only where a measure is made or a new entry made.
template <class Source>
vx::Ref<GUILayoutEntry> NewMeasuredEntry(const vx::Ref<GUIStyle>& style, const Source& source,
                                         const GUILayoutOptions& options)
{
    LayoutStatics& statics = GetLayoutStatics();
    if (statics.spareEntries.empty())
    {
        const Vector2 size = style->CalcSize(AsContent(source));
        return vx::New<GUILayoutEntry>(size.x, size.x, size.y, size.y, style, options);
    }
    vx::Ref<GUILayoutEntry> entry = TakeSpare(statics.spareEntries, statics.entriesWithoutStyle);
    const Vector2 size = entry->MeasuredSize(*style, source);
    entry->Reuse(size.x, size.x, size.y, size.y, style, options);
    return entry;
}

// A sizer is reused whole: its content copy and kept measures lie past the
// plain entry's lines TakeSpare asks for. The one after next is asked for
// whole now, and the next one's content copy, whose handle came with it
// then.
void PrefetchNextSizers(const std::vector<vx::Ref<GUILayoutEntry>>& spares)
{
    const size_t count = spares.size();
    if (count >= 2)
    {
        const char* later = reinterpret_cast<const char*>(spares[count - 2].Get());
        for (size_t line = 0; line < sizeof(GUIWordWrapSizer); line += 64)
            __builtin_prefetch(later + line, 1);
    }
    if (count >= 1)
        if (const GUILayoutEntry* next = spares[count - 1].Get())
            if (const GUIContent* content = static_cast<const GUIWordWrapSizer*>(next)->content.Get())
                __builtin_prefetch(content, 1);
}

template <class Source>
vx::Ref<GUILayoutEntry> NewSizer(const vx::Ref<GUIStyle>& style, const Source& source, const GUILayoutOptions& options)
{
    LayoutStatics& statics = GetLayoutStatics();
    if (statics.spareSizers.empty())
        return vx::New<GUIWordWrapSizer>(style, AsContent(source), options);
    vx::Ref<GUILayoutEntry> sizer = TakeSpare(statics.spareSizers, statics.sizersWithoutStyle);
    PrefetchNextSizers(statics.spareSizers);
    static_cast<GUIWordWrapSizer&>(*sizer).Reuse(style, source, options);
    return sizer;
}

// topLevel is set to another tree: the groups parked for the open groups
// of the tree it leaves go back to being counted as they were.
void DropParkedTopLevels()
{
    std::vector<vx::Ref<GUILayoutGroup>>& parked = GetLayoutStatics().parkedTopLevels;
    if (!parked.empty())
        parked.clear();
}

// Starts a new tree in the cache: a new root on a cleared stack and a new
// free-group container. The cache's previous tree is finished.
void StartTree(GUILayoutUtility::LayoutCache& cache, const vx::Ref<GUILayoutGroup>& root)
{
    DropParkedTopLevels();
    GUILayoutUtility::LayoutCache& current = *GUILayoutUtility::current();
    vx::Ref<GUILayoutGroup> oldRoot = std::move(cache.topLevel);
    vx::Ref<GUILayoutGroup> oldWindows = std::move(cache.windows);
    cache.topLevel = current.topLevel = root;
    current.layoutGroups->Clear();
    current.layoutGroups->Push(root);
    cache.windows = current.windows = NewGroup(GUIStyle::none());
    Retire(std::move(oldRoot));
    Retire(std::move(oldWindows));
}

// A handle that already holds the object is left as it is: every event
// selects its cache more than once, and an assignment of the same object
// would only move its count up and down.
template <class T>
void Hold(vx::Ref<T>& handle, const vx::Ref<T>& object)
{
    if (handle.Get() != object.Get())
        handle = object;
}

void UseStoredTree(const GUILayoutUtility::LayoutCache& cache)
{
    DropParkedTopLevels();
    GUILayoutUtility::LayoutCache& current = *GUILayoutUtility::current();
    Hold(current.topLevel, cache.topLevel);
    Hold(current.layoutGroups, cache.layoutGroups);
    Hold(current.windows, cache.windows);
}

// The object as a group, or null. Nearly every group is a plain
// GUILayoutGroup, which takes a type comparison instead of a dynamic_cast.
vx::Ref<GUILayoutGroup> AsGroup(vx::ScriptObject* object)
{
    return vx::Ref<GUILayoutGroup>(vx::CastSelf<GUILayoutGroup>(object));
}
}

GUILayoutUtility::LayoutCache::LayoutCache()
    : topLevel(vx::New<GUILayoutGroup>()), layoutGroups(vx::New<GenericStack>()), windows(vx::New<GUILayoutGroup>())
{
    layoutGroups->Push(topLevel);
}

const vx::Ref<GUILayoutUtility::LayoutCache>& GUILayoutUtility::current() { return GetLayoutStatics().current; }

vx::Ref<GUILayoutUtility::LayoutCache> GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    LayoutStatics& statics = GetLayoutStatics();
    auto& stored = isWindow ? statics.storedWindows : statics.storedLayouts;
    vx::Ref<LayoutCache>& cache = stored[instanceID];
    if (cache.IsNull())
        cache = vx::New<LayoutCache>();
    UseStoredTree(*cache);
    return cache;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    // A layout event that threw ended without its Layout call.
    DropSpareStyles();
    vx::Ref<LayoutCache> cache = SelectIDList(instanceID, false);
    if (Event::CurrentType() == EventType_Layout)
        StartTree(*cache, NewGroup(GUIStyle::none()));
    else
        UseStoredTree(*cache);
}

void GUILayoutUtility::BeginWindow(int32_t windowID, const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    vx::Ref<LayoutCache> cache = SelectIDList(windowID, true);
    if (Event::CurrentType() == EventType_Layout)
    {
        vx::Ref<GUILayoutGroup> root = NewGroup(style);
        root->windowID = windowID;
        if (!options.IsNull())
            root->ApplyOptions(options);
        StartTree(*cache, root);
    }
    else
        UseStoredTree(*cache);
}

void GUILayoutUtility::Layout()
{
    const GUILayoutEntry::LayoutPass pass;
    const vx::Ref<GUILayoutGroup> root = current()->topLevel;
    if (root->windowID == -1)
    {
        root->CalcWidth();
        root->SetHorizontal(0.0f, Mathf::Min(ScreenWidth(), root->maxWidth));
        root->CalcHeight();
        root->SetVertical(0.0f, Mathf::Min(ScreenHeight(), root->maxHeight));
    }
    else
        LayoutSingleGroup(root);
    LayoutFreeGroup(current()->windows);
    DropSpareStyles();
}

void GUILayoutUtility::LayoutFromEditorWindow()
{
    const GUILayoutEntry::LayoutPass pass;
    const vx::Ref<GUILayoutGroup> root = current()->topLevel;
    root->CalcWidth();
    root->SetHorizontal(0.0f, ScreenWidth());
    root->CalcHeight();
    root->SetVertical(0.0f, ScreenHeight());
    LayoutFreeGroup(current()->windows);
    DropSpareStyles();
}

void GUILayoutUtility::LayoutFreeGroup(const vx::Ref<GUILayoutGroup>& toplevel)
{
    const GUILayoutEntry::LayoutPass pass;
    for (const vx::Ref<GUILayoutEntry>& entry : toplevel->entries)
        LayoutSingleGroup(AsGroup(entry.Get()));
    toplevel->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(const vx::Ref<GUILayoutGroup>& i)
{
    const GUILayoutEntry::LayoutPass pass;
    if (!i->isWindow)
    {
        const float minW = i->minWidth;
        const float maxW = i->maxWidth;
        i->CalcWidth();
        i->SetHorizontal(i->rect.x(), Mathf::Clamp(i->maxWidth, minW, maxW));
        const float minH = i->minHeight;
        const float maxH = i->maxHeight;
        i->CalcHeight();
        i->SetVertical(i->rect.y(), Mathf::Clamp(i->maxHeight, minH, maxH));
        return;
    }
    i->CalcWidth();
    const Rect window = Internal_GetWindowRect(i->windowID);
    i->SetHorizontal(window.x(), Mathf::Clamp(window.width(), i->minWidth, i->maxWidth));
    i->CalcHeight();
    i->SetVertical(window.y(), Mathf::Clamp(window.height(), i->minHeight, i->maxHeight));
    Internal_MoveWindow(i->windowID, i->rect);
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    return VX_ICALL("VexelEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)", Rect (*)(int32_t))(windowID);
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
{
    VX_ICALL("VexelEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,VexelEngine.Rect&)",
             void (*)(int32_t, Rect&))(windowID, r);
}

vx::Ref<GUILayoutGroup> GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(LayoutType layoutType)
{
    switch (layoutType)
    {
    case kGroup:
        return NewGroup(GUIStyle::none());
    case kScrollGroup:
        return vx::New<GUIScrollGroup>();
    }
    throw vx::ArgumentException(vx::String("LayoutType needs to be of type GUILayoutGroup"));
}

namespace
{
// The opened group, held by the cache's stack and as its innermost group
// (which is what the returned reference lives by): the group is counted
// by its parent, the stack and topLevel, and by nothing on the way.
GUILayoutGroup& OpenGroup(GUILayoutGroup& parent, const vx::Ref<GUIStyle>& style, const GUILayoutOptions* options,
                          GUILayoutUtility::LayoutType layoutType)
{
    const EventType type = Event::CurrentType();
    // Held by the parent from here on (which its caller holds).
    GUILayoutGroup* group = nullptr;
    if (type == EventType_Layout || type == EventType_Used)
    {
        if (layoutType == GUILayoutUtility::kGroup)
        {
            vx::Ref<GUILayoutEntry> made = NewGroupEntry(style);
            group = static_cast<GUILayoutGroup*>(made.Get());
            if (options != nullptr && !options->IsNull())
                group->ApplyOptions(*options);
            parent.Add(std::move(made));
        }
        else
        {
            vx::Ref<GUILayoutGroup> made = GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(layoutType);
            made->set_style(style);
            if (options != nullptr && !options->IsNull())
                made->ApplyOptions(*options);
            group = made.Get();
            parent.Add(made);
        }
    }
    else
    {
        group = GroupOrNull(parent.GetNext().Get());
        if (group == nullptr)
            throw vx::ArgumentException(vx::String("GUILayout: Mismatched LayoutGroup.") +
                                        EventTypeName(Event::current()->type()));
        group->ResetCursor();
    }
    LayoutStatics& statics = GetLayoutStatics();
    GUILayoutUtility::LayoutCache& current = *statics.current;
    // The group gains two references at once, the stack's and topLevel's:
    // counted in one change, each then held by its own handle (which lets
    // go of it if the push throws).
    group->AddRefs(2);
    vx::Ref<vx::ScriptObject> forStack = vx::Ref<vx::ScriptObject>::Adopt(group);
    vx::Ref<GUILayoutGroup> forTopLevel = vx::Ref<GUILayoutGroup>::Adopt(group);
    current.layoutGroups->Push(std::move(forStack));
    // The parent may be the group topLevel held so far: it is not used
    // again here. What topLevel held is parked, still counted, for the
    // group's end (a failed park lets go of it, as the assignment did).
    // The handles exchange what they hold: an exchange through a third
    // handle made and dropped two more at every group of every event.
    forTopLevel.Swap(current.topLevel);
    statics.parkedTopLevels.push_back(std::move(forTopLevel));
    return *group;
}
}

vx::Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutGroup(const vx::Ref<GUIStyle>& style,
                                                           const GUILayoutOptions& options, LayoutType layoutType)
{
    return vx::Ref<GUILayoutGroup>(&OpenLayoutGroup(style, options, layoutType));
}

GUILayoutGroup& GUILayoutUtility::OpenLayoutGroup(const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options,
                                                  LayoutType layoutType)
{
    return OpenGroup(*current()->topLevel, style, &options, layoutType);
}

vx::Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutArea(const vx::Ref<GUIStyle>& style, LayoutType layoutType)
{
    return vx::Ref<GUILayoutGroup>(&OpenGroup(*current()->windows, style, nullptr, layoutType));
}

void GUILayoutUtility::EndLayoutGroup()
{
    LayoutStatics& statics = GetLayoutStatics();
    LayoutCache& cache = *statics.current;
    vx::Stack& stack = *cache.layoutGroups;
    vx::Ref<vx::ScriptObject> ended = stack.Pop();
    // Every group opens and closes in every event: the new innermost group
    // is looked at where the stack holds it, and counted once, by topLevel.
    GUILayoutGroup* parent = GroupOrNull(stack.PeekObject());
    if (parent == cache.topLevel.Get())
        return;
    // The group's opening parked the reference topLevel had to its parent:
    // it goes back to topLevel as it is. Anything else (nothing parked, or
    // a stack or topLevel a script changed) counts the parent anew and
    // leaves the parked reference to its own end or the tree's switch.
    std::vector<vx::Ref<GUILayoutGroup>>& parked = statics.parkedTopLevels;
    // The handles exchange what they hold, without handles made between.
    vx::Ref<GUILayoutGroup> leftTopLevel;
    if (!parked.empty() && parked.back().Get() == parent)
    {
        leftTopLevel.Swap(parked.back());
        parked.pop_back();
    }
    else
        leftTopLevel = vx::Ref<GUILayoutGroup>(parent);
    // topLevel now holds the parent, leftTopLevel what topLevel held.
    leftTopLevel.Swap(cache.topLevel);
    // Mostly topLevel held the group the stack gave up: its two references
    // go in one change. Anything else (a stack or topLevel a script
    // changed) lets go of each on its own.
    vx::ScriptObject* const left = leftTopLevel.Get();
    if (left != nullptr && left == ended.Get())
    {
        (void)ended.Detach();
        leftTopLevel.Detach()->ReleaseRefs(2);
    }
}

Rect GUILayoutUtility::DoGetRect(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                                 const GUILayoutOptions& options)
{
    GUIUtility::CheckOnGUI();
    return DoGetRectInsideOnGUI(content, style, options);
}

namespace
{
// A control's rectangle for its content or bare text: in a Layout event
// its entry is added (a sizer when its style wraps), later the entry's place.
template <class Source>
Rect RectFor(const Source& source, const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    const EventType type = Event::CurrentType();
    if (type == EventType_Layout)
    {
        if (style->isHeightDependantOnWidth())
            GUILayoutUtility::current()->topLevel->Add(NewSizer(style, source, options));
        else
            GUILayoutUtility::current()->topLevel->Add(NewMeasuredEntry(style, source, options));
        return GUILayoutUtility::kDummyRect;
    }
    if (type == EventType_Used)
        return GUILayoutUtility::kDummyRect;
    return GUILayoutUtility::current()->topLevel->GetNext()->rect;
}
}

Rect GUILayoutUtility::DoGetRectInsideOnGUI(const vx::Ref<GUIContent>& content, const vx::Ref<GUIStyle>& style,
                                            const GUILayoutOptions& options)
{
    return RectFor(content, style, options);
}

Rect GUILayoutUtility::DoGetRectForText(const vx::String& text, const vx::Ref<GUIStyle>& style,
                                        const GUILayoutOptions& options)
{
    return RectFor(text, style, options);
}

Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                 const vx::Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    const EventType type = Event::CurrentType();
    if (type == EventType_Layout)
    {
        current()->topLevel->Add(NewEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return kDummyRect;
    }
    if (type == EventType_Used)
        return kDummyRect;
    return current()->topLevel->GetNext()->rect;
}

namespace
{
// The space style's address, for the groups, which ask for every entry of
// every pass whether it is a space: a plain comparison, without reaching
// the statics. Only compared, never followed.
const GUIStyle* sSpaceStyleAddress = nullptr;
}

const vx::Ref<GUIStyle>& GUILayoutUtility::spaceStyle()
{
    vx::Ref<GUIStyle>& style = GetLayoutStatics().spaceStyle;
    if (style.IsNull())
    {
        style = vx::New<GUIStyle>();
        sSpaceStyleAddress = style.Get();
    }
    style->set_stretchWidth(false);
    return style;
}

bool GUILayoutUtility::IsSpaceStyle(const GUIStyle* style)
{
    return style != nullptr && style == sSpaceStyleAddress;
}

VX_REGISTER_CLASS(GUILayoutUtility, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Layout);
    VX_METHOD(EndLayoutGroup);
}
}
