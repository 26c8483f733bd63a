// Image filters on both OpenGL ES devices: registration in component order,
// chains drawn as pixels (two filters in order, the after-opaque stage
// before transparent geometry), callbacks that remove filters of the chain
// being walked, bad blit passes, the switch to low dynamic range and the
// refusal without non-power-of-two render textures.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

using Vexel::Material;

namespace
{
// Filter shaders over the source in _MainTex: invert, scale by
// (1, 0.5, 0.25) and add 0.2. Any two of them give different results in
// either order.
const char* const kInvertShader =
    "Shader \"Test/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { ZTest Always "
    "Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture, texture } } } }";
// The three channels are scaled differently so that swapping this filter with another shows up in
// the colour.
const char* const kScaleShader =
    "Shader \"Test/Scale\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { ZTest Always "
    "Cull Off ZWrite Off SetTexture [_MainTex] { constantColor (1, 0.5, 0.25, 1) combine texture * constant } } } }";
// The constant's alpha is 0, so adding it leaves the source's alpha unchanged.
const char* const kAddShader =
    "Shader \"Test/Add\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { ZTest Always Cull "
    "Off ZWrite Off SetTexture [_MainTex] { constantColor (0.2, 0.2, 0.2, 0) combine texture + constant } } } }";

// What a filter callback does: the material it blits with, the pass, and
// filters it removes from the camera's lists while it runs.
struct FilterBehaviour
{
    // A component without an entry gets these defaults, because RunFilter looks it up with
    // operator[].
    Material* material = nullptr;
    // Blit accepts -1 as well as the index of an existing pass.
    int pass = -1;
    std::vector<ImageFilter> removes;
};

// One record per callback run, in call order. The tests read these textures after the frame has
// ended, which relies on the pool keeping returned textures alive.
struct FilterCall
{
    Vexel::Component* component;
    RenderTexture* source;
    RenderTexture* destination;
};

// A filter callback is a plain function that receives a component and two textures, so the state
// it needs beyond those has to be global. SetUp points gFilters at the fixture's filters before a
// callback can run.
ImageFilters* gFilters = nullptr;
std::map<Vexel::Component*, FilterBehaviour> gBehaviours;
std::vector<FilterCall> gCalls;

// The call is recorded first and the removals come before the blit. A filter that removes itself
// therefore still writes its destination, and the chain changes while its caller is in the middle
// of walking it.
void RunFilter(Vexel::Component* component, RenderTexture* source, RenderTexture* destination)
{
    gCalls.push_back({component, source, destination});
    FilterBehaviour& behaviour = gBehaviours[component];
    for (const ImageFilter& filter : behaviour.removes)
        gFilters->RemoveImageFilter(filter);
    ImageFilters::Blit(source, destination, behaviour.material, behaviour.pass, true);
}

// It draws nothing. It serves as a second callback for the same component, and as a filler where a
// test looks at targets and not at pixels.
void OtherFunc(Vexel::Component*, RenderTexture*, RenderTexture*) {}

class ImageFiltersTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Copying an image without a filter material needs this shader, as in the end-of-frame
        // copies below.
        RegisterDataShader("Internal-BlitCopy.shader");
        gFilters = &m_Filters;
        gBehaviours.clear();
        gCalls.clear();
        m_Object = &m_Objects.MakeNode("camera");
    }
    void TearDown() override
    {
        // The globals hold plain pointers into this fixture, so they are emptied before the base
        // class tears it down.
        gFilters = nullptr;
        gBehaviours.clear();
        gCalls.clear();
        RenderLoopDeviceTest::TearDown();
    }

    // A component on the camera object whose filter blits with material.
    ImageFilter AddFilter(Material* material, bool afterOpaque = false, bool toLDR = false)
    {
        // The component has to be on the object before its filter is added, since the filter's
        // place comes from the component's index there. A loose component has index -1 and would
        // go to the front.
        RecordingComponent* component = m_Objects.Make<RecordingComponent>();
        m_Object->AddComponentInternal(component);
        gBehaviours[component].material = material;
        const ImageFilter filter(component, &RunFilter, toLDR, afterOpaque);
        m_Filters.AddImageFilter(filter);
        return filter;
    }
    // The camera's opaque image: its target before opaque filled with
    // (0.2, 0.4, 0.6).
    void RenderOpaque()
    {
        // Prepare must have taken a target first. ASSERT_NE leaves this helper alone, so the
        // calling test carries on after a failure.
        ASSERT_NE(m_Filters.GetTargetBeforeOpaque(), nullptr);
        Fill(m_Filters.GetTargetBeforeOpaque(), 0.2f, 0.4f, 0.6f);
    }
    // The back buffer after the end-of-frame stage.
    PixelRGBA RenderFinalToScreen(bool needs = false, bool hdr = false)
    {
        // The third argument picks the stage: true runs the after-opaque filters, false the final
        // ones. The null target is the back buffer.
        m_Filters.DoRender(nullptr, needs, false, false, hdr);
        return ReadTarget(nullptr, 10, 10);
    }

    ImageFilters m_Filters;
    Vexel::GameObject* m_Object = nullptr;
};

TEST_P(ImageFiltersTest, FiltersRunInTheOrderOfTheirComponents)
{
    Material* invert = MaterialFor(kInvertShader);
    Material* scale = MaterialFor(kScaleShader);
    // Scale's component comes later on the object, but is added first.
    RecordingComponent* first = m_Objects.Make<RecordingComponent>();
    m_Object->AddComponentInternal(first);
    const ImageFilter scaleFilter = AddFilter(scale);
    // RunFilter looks the material up when it is called, so it can be set at any time before the
    // frame is rendered.
    gBehaviours[first].material = invert;
    m_Filters.AddImageFilter(ImageFilter(first, &RunFilter, false, false));
    ASSERT_EQ(m_Filters.GetFinalFilters().size(), 2u);
    EXPECT_EQ(m_Filters.GetFinalFilters()[0].component, first);

    m_Filters.Prepare(false, false, 1);
    RenderOpaque();
    // Inverted (0.8, 0.6, 0.4), then scaled.
    const PixelRGBA pixel = RenderFinalToScreen();
    // (0.8, 0.6, 0.4) scaled by (1, 0.5, 0.25) is (0.8, 0.3, 0.1), or about (204, 77, 26). Scaling
    // first would give (0.8, 0.8, 0.85), so the pixel proves the order.
    EXPECT_TRUE(pixel.Near(Pixel(204, 77, 26, 255), 2)) << pixel;
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].component, first);
    // The last filter of the chain gets the final target itself, here the back buffer, and needs
    // no extra copy.
    EXPECT_EQ(gCalls[1].destination, nullptr);
    // The frame's targets went back to the pool.
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(CheckNoGLErrors());
    (void)scaleFilter;
}

TEST_P(ImageFiltersTest, RegistrationOrderAndRemoval)
{
    RecordingComponent* components[3];
    for (RecordingComponent*& component : components)
    {
        component = m_Objects.Make<RecordingComponent>();
        m_Object->AddComponentInternal(component);
    }
    // The first index depends on what the object already carries, so the others are checked
    // relative to it. A component without an object, or a null one, has index -1.
    const int base = GetImageFilterSortIndex(components[0]);
    EXPECT_GE(base, 0);
    EXPECT_EQ(GetImageFilterSortIndex(components[2]), base + 2);
    RecordingComponent* loose = m_Objects.Make<RecordingComponent>();
    EXPECT_EQ(GetImageFilterSortIndex(loose), -1);
    EXPECT_EQ(GetImageFilterSortIndex(nullptr), -1);

    // The filters are added out of order, so each one has to be inserted at its component's place.
    m_Filters.AddImageFilter(ImageFilter(components[1], &RunFilter, false, false));
    m_Filters.AddImageFilter(ImageFilter(components[2], &RunFilter, false, false));
    m_Filters.AddImageFilter(ImageFilter(components[0], &RunFilter, false, false));
    // Equal index: after the existing one.
    m_Filters.AddImageFilter(ImageFilter(components[1], &OtherFunc, false, false));
    // No game object: the front.
    m_Filters.AddImageFilter(ImageFilter(loose, &RunFilter, false, false));
    // This one goes to the after-opaque list, which is why the final list ends with five entries
    // and not six.
    m_Filters.AddImageFilter(ImageFilter(components[0], &RunFilter, false, true));
    // A reference to the live list, so the checks after the removals see the changed contents.
    const std::vector<ImageFilter>& list = m_Filters.GetFinalFilters();
    ASSERT_EQ(list.size(), 5u);
    const Vexel::Component* order[] = {loose, components[0], components[1], components[1], components[2]};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].component, order[i]) << i;
    EXPECT_EQ(list[2].renderFunc, &RunFilter);
    EXPECT_EQ(list[3].renderFunc, &OtherFunc);
    EXPECT_EQ(m_Filters.GetAfterOpaqueFilters().size(), 1u);

    // Removal matches component and callback, in both lists.
    m_Filters.RemoveImageFilter(ImageFilter(components[1], &RunFilter, false, false));
    // This filter is built with the after-opaque flag off, yet it also clears the entry registered
    // with the flag on. What remains is the loose component, OtherFunc of component 1, and
    // component 2.
    m_Filters.RemoveImageFilter(ImageFilter(components[0], &RunFilter, false, false));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].renderFunc, &OtherFunc);
    EXPECT_TRUE(m_Filters.GetAfterOpaqueFilters().empty());
}

TEST_P(ImageFiltersTest, AfterOpaqueFiltersRunBeforeTransparentGeometry)
{
    AddFilter(MaterialFor(kInvertShader), true);
    const bool needs = true;
    m_Filters.Prepare(needs, false, 1);
    RenderOpaque();
    // This stage reads the opaque image and leaves the inverted one in a second target, where
    // drawing goes on.
    m_Filters.DoRender(nullptr, needs, true, false, false);
    // The transparent phase draws into the filtered image: its left half.
    RenderTexture* transparentTarget = m_Filters.GetTargetAfterOpaque(needs, false);
    ASSERT_NE(transparentTarget, m_Filters.GetTargetBeforeOpaque());
    EXPECT_EQ(m_Filters.GetTargetFinal(), transparentTarget);
    RenderTexture::SetActive(transparentTarget);
    SetUp2D();
    RenderTexture::SetActive(transparentTarget);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // The quad covers x from 0 to half the width, so pixel 10 must turn green while pixel 50 keeps
    // the inverted image.
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, green);
    // The end of the frame copies it to the screen.
    Fill(nullptr, 0.0f, 0.0f, 0.0f);
    // No final filter is registered, so this stage is a plain copy, and the callback count below
    // stays at 1.
    m_Filters.DoRender(nullptr, needs, false, false, false);
    EXPECT_EQ(ReadTarget(nullptr, 10, 10), Pixel(0, 255, 0, 255));
    EXPECT_TRUE(ReadTarget(nullptr, 50, 10).Near(Pixel(204, 153, 102, 255), 2)) << ReadTarget(nullptr, 50, 10);
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(CheckNoGLErrors());
}

// The numbers are indexes into the case's three filters. A remover of -1 means no callback removes
// anything; called lists the filters expected to run, in order.
struct RemovalCase
{
    const char* name;
    int remover;
    std::vector<int> removed;
    std::vector<int> called;
    PixelRGBA expected;
};

// Filters are removed from the list while it is being walked. One not yet reached must be skipped,
// one already run must not shift the walk, and the output of the last callback to run must still
// reach the screen.
TEST_P(ImageFiltersTest, ACallbackRemovingFiltersOfTheChainIsSafe)
{
    // Filters 0 invert, 1 scale, 2 add; the source is (0.2, 0.4, 0.6).
    const RemovalCase cases[] = {
        {"none", -1, {}, {0, 1, 2}, Pixel(255, 128, 77, 255)},
        {"the next", 0, {1}, {0, 2}, Pixel(255, 204, 153, 255)},
        {"the last", 1, {2}, {0, 1}, Pixel(204, 77, 26, 255)},
        {"itself and the rest", 0, {0, 1, 2}, {0}, Pixel(204, 153, 102, 255)},
        {"an earlier one", 2, {0}, {0, 1, 2}, Pixel(255, 128, 77, 255)},
    };
    // The full chain gives (0.8, 0.6, 0.4), then (0.8, 0.3, 0.1), then (1, 0.5, 0.3), or about
    // (255, 128, 77). Without the scale step, adding 0.2 to the inverted image gives (1, 0.8,
    // 0.6), or (255, 204, 153).
    for (const RemovalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // A braced list is evaluated from left to right, so the components join the object in
        // filter order. They are new in each case, so no removal list carries over from the case
        // before.
        ImageFilter filters[3] = {AddFilter(MaterialFor(kInvertShader)), AddFilter(MaterialFor(kScaleShader)),
                                  AddFilter(MaterialFor(kAddShader))};
        if (c.remover >= 0)
            for (int index : c.removed)
                gBehaviours[filters[c.remover].component].removes.push_back(filters[index]);
        m_Filters.Prepare(false, false, 1);
        RenderOpaque();
        const PixelRGBA pixel = RenderFinalToScreen();
        EXPECT_TRUE(pixel.Near(c.expected, 2)) << pixel;
        ASSERT_EQ(gCalls.size(), c.called.size());
        for (size_t i = 0; i < c.called.size(); ++i)
            EXPECT_EQ(gCalls[i].component, filters[c.called[i]].component);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        // Filters that a callback has already removed are removed once more here, which must
        // change nothing.
        for (const ImageFilter& filter : filters)
            m_Filters.RemoveImageFilter(filter);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ImageFiltersTest, ADestroyedFilterComponentIsNotCalled)
{
    const ImageFilter first = AddFilter(MaterialFor(kInvertShader));
    const ImageFilter second = AddFilter(MaterialFor(kScaleShader));
    // The first filter's callback disables and destroys the second's
    // component (whose disabling removes its filter).
    gBehaviours[first.component].removes.push_back(second);
    // The first callback takes the second filter off the list before its turn comes.
    m_Filters.Prepare(false, false, 1);
    RenderOpaque();
    gCalls.clear();
    m_Filters.DoRender(nullptr, false, false, false, false);
    // By now no filter list refers to the component. The single call and the unscaled inverted
    // colour show that it was dropped during the frame.
    DestroySingleObject(second.component);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_TRUE(ReadTarget(nullptr, 5, 5).Near(Pixel(204, 153, 102, 255), 2));
    EXPECT_EQ(m_Filters.GetFinalFilters().size(), 1u);
}

TEST_P(ImageFiltersTest, ABadBlitPassIsReportedAndDrawsNothing)
{
    struct PassCase
    {
        int pass;
        bool draws;
    };
    // The shader has a single pass, so 0 is the one valid index; 1 and 5 lie past the end and -2
    // lies below the accepted -1.
    const PassCase cases[] = {{-1, true}, {0, true}, {1, false}, {5, false}, {-2, false}};
    Material* invert = MaterialFor(kInvertShader);
    RenderTexture* source = NewRenderTexture(kBackBufferSize, kBackBufferSize);
    Fill(source, 0.2f, 0.4f, 0.6f);
    for (const PassCase& c : cases)
    {
        SCOPED_TRACE(c.pass);
        // Blue differs from the inverted source, so a blit that draws nothing can be told from one
        // that does.
        Fill(nullptr, 0.0f, 0.0f, 1.0f);
        // The capture lives for one turn of the loop, so each count starts from zero.
        ScopedLogCapture log;
        ImageFilters::Blit(source, nullptr, invert, c.pass, true);
        EXPECT_EQ(log.Count("Invalid pass number for Graphics.Blit"), c.draws ? 0 : 1);
        const PixelRGBA pixel = ReadTarget(nullptr, 3, 3);
        if (c.draws)
            EXPECT_TRUE(pixel.Near(Pixel(204, 153, 102, 255), 2)) << pixel;
        else
            EXPECT_EQ(pixel, Pixel(0, 0, 255, 255));
    }
    // A filter whose blit fails leaves the screen as it was.
    const ImageFilter filter = AddFilter(invert);
    // The pass is read when the callback runs, so changing it after registration still takes
    // effect.
    gBehaviours[filter.component].pass = 3;
    m_Filters.Prepare(false, false, 1);
    RenderOpaque();
    // The back buffer is filled after the opaque image is made and before the final stage, so blue
    // can survive only if that stage writes nothing.
    Fill(nullptr, 0.0f, 0.0f, 1.0f);
    ScopedLogCapture log;
    EXPECT_EQ(RenderFinalToScreen(), Pixel(0, 0, 255, 255));
    EXPECT_EQ(log.Count("Invalid pass number for Graphics.Blit"), 1);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ImageFiltersTest, AFilterTurningTheImageToLowDynamicRangeReleasesTheHighRangeSource)
{
    const RenderTextureFormat hdrFormat = Device().GetDefaultHDRRTFormat();
    if (!gGraphicsCaps.supportsRenderTextureFormat[hdrFormat])
        GTEST_SKIP() << "no high dynamic range render textures";
    AddFilter(MaterialFor(kInvertShader));
    // The middle filter alone asks for low range, which puts the switch between the first and
    // second outputs.
    AddFilter(MaterialFor(kScaleShader), false, true);
    AddFilter(MaterialFor(kAddShader));
    m_Filters.Prepare(false, true, 1);
    RenderOpaque();
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque()->GetColorFormat(), hdrFormat);
    const PixelRGBA pixel = RenderFinalToScreen(false, true);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].destination->GetColorFormat(), hdrFormat);
    // The second filter reads the high-range output of the first and writes a default-format
    // texture, which the third then reads. The formats change exactly once along the chain.
    RenderTexture* hdrSource = gCalls[1].source;
    EXPECT_EQ(hdrSource, gCalls[0].destination);
    EXPECT_EQ(gCalls[1].destination->GetColorFormat(), Device().GetDefaultRTFormat());
    EXPECT_EQ(gCalls[2].destination, nullptr);
    EXPECT_EQ(gCalls[2].source, gCalls[1].destination);
    // No step goes above 1, so the result matches the chain drawn entirely in low range.
    EXPECT_TRUE(pixel.Near(Pixel(255, 128, 77, 255), 2)) << pixel;
    // The high-range buffer went back as soon as the switch was made.
    EXPECT_GE(GetRenderBufferManager().GetFreeCount(), 3u);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ImageFiltersTest, WithoutNonPowerOfTwoRenderTexturesFiltersAreSkipped)
{
    AddFilter(MaterialFor(kInvertShader));
    gGraphicsCaps.npotRenderTextureSupport = 0;
    ScopedLogCapture log;
    m_Filters.Prepare(false, false, 1);
    // The second call checks that one set of filters reports the problem once and not on each
    // frame.
    m_Filters.Prepare(false, false, 1);
    EXPECT_EQ(log.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque(), nullptr);
    // Prepare took no targets, so rendering has to pass over the registered filter without running
    // its callback.
    m_Filters.DoRender(nullptr, false, false, false, false);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_P(ImageFiltersTest, NothingIsTakenWithoutFiltersOrNeed)
{
    m_Filters.Prepare(false, false, 1);
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    // Needing a render texture takes both; without after-opaque filters
    // the transparent phase keeps drawing into the first.
    m_Filters.Prepare(true, false, 1);
    ASSERT_NE(m_Filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque()->GetDepthFormat(), kDepthFormat24);
    EXPECT_EQ(m_Filters.GetTargetAfterOpaque(true, false), m_Filters.GetTargetBeforeOpaque());
    RenderOpaque();
    // The screen is cleared to black so that the colours read below can have come only from the
    // final copy.
    Fill(nullptr, 0.0f, 0.0f, 0.0f);
    // The end of the frame copies the image.
    EXPECT_TRUE(RenderFinalToScreen(true).Near(Pixel(51, 102, 153, 255), 1));
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

// The transparent phase draws into the after-opaque target only where the
// after-opaque filters' result is read later: by final filters, or as the
// image the camera needs, and not while the screen composites without
// that need.
TEST_P(ImageFiltersTest, TheTransparentPhaseTargetFollowsWhoReadsTheAfterOpaqueResult)
{
    const struct
    {
        bool afterOpaque, final, needs, usesScreen;
        bool afterTarget;
    } cases[] = {
        {false, true, true, false, false}, {true, false, false, false, false}, {true, false, true, false, true},
        {true, true, false, false, true},  {true, true, false, true, false},   {true, true, true, true, true},
    };
    // The target changes only with an after-opaque filter present, and then if the camera needs
    // the image, or if there are final filters and the screen isn't used. The fifth case has final
    // filters but uses the screen without the need, so it keeps the first target; the sixth adds
    // the need and switches.
    for (const auto& c : cases)
    {
        ImageFilters filters;
        // The transform serves as a component that is already on the object, since the callback
        // never looks at it.
        if (c.afterOpaque)
            filters.AddImageFilter(ImageFilter(m_Object->QueryComponent<Transform>(), &OtherFunc, false, true));
        if (c.final)
            filters.AddImageFilter(ImageFilter(m_Object->QueryComponent<Transform>(), &OtherFunc, false, false));
        filters.Prepare(true, false, 1);
        ASSERT_NE(filters.GetTargetBeforeOpaque(), nullptr);
        // Asking with the need set and no screen use returns the second target whenever an
        // after-opaque filter exists, which gives the cases a reference. The inequality below
        // makes sure it isn't the first target again.
        RenderTexture* expected =
            c.afterTarget ? filters.GetTargetAfterOpaque(true, false) : filters.GetTargetBeforeOpaque();
        EXPECT_EQ(filters.GetTargetAfterOpaque(c.needs, c.usesScreen), expected)
            << c.afterOpaque << c.final << c.needs << c.usesScreen;
        if (c.afterTarget)
        {
            EXPECT_NE(expected, filters.GetTargetBeforeOpaque());
        }
        // The end-of-frame stage gives this case's targets back. Without it the local filters
        // would go away with textures still taken, and the count after the loop would not be 0.
        filters.DoRender(nullptr, false, false, true, false);
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, ImageFiltersTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
