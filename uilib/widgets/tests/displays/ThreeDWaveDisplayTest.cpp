/*
 * Exercises a 3D display of stacked waves by replacing its OpenGL layer with a recorder that turns
 * calls into short texts. The fixture registers camera, page, highlight and wave parameters,
 * publishes binary blobs for waves and highlights, then compares the recorded texts after
 * RenderOpenGL. Wave data has to be published before the display is made, or be followed by its
 * Update slot, before the tests look at it. Further tests cover page changes, strip tints, the
 * background image, the view matrix and the XML description.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "uiengine_testsupport/SlotCall.h"
#include "displays/ThreeDWaveDisplay.h"

namespace
{
using Brivant::JuceBrivantLib::FixedFunctionGL;
using Brivant::JuceBrivantLib::ThreeDWaveDisplay;
using Brivant::JuceBrivantLib::DeclarativeUI::ParameterDescriptor;
using Brivant::Testing::ThrownMessage;

/** Records the calls as short texts. */
class RecordingGL : public FixedFunctionGL
{
public:
    // The recorder keeps a reference, so the vector has to outlive it. The fixture owns the
    // vector, and the displays that own the recorders are locals of the tests.
    explicit RecordingGL(std::vector<std::string>& calls) : mCalls(calls) {}
    bool HasContext() override { return mHasContext; }
    void BeginFrame() override { mCalls.push_back("begin"); }
    void DrawImage(const juce::Image& image, juce::Rectangle<int> area, int rootWidth, int rootHeight) override
    {
        // Of the image itself only the width is noted, enough to recognise the 7-pixel test
        // picture. The area follows as x, y, width and height.
        mCalls.push_back("image " + std::to_string(image.getWidth()) + " " + area.toString().toStdString() + " " +
                         std::to_string(rootWidth) + " " + std::to_string(rootHeight));
    }
    // Off by default. Waves and lines are still recorded in that state; the background image is
    // not.
    bool mHasContext = false;
    // The matrix is left out of the text, so these recordings cannot show a wrong projection.
    // LookAt has a test of its own.
    void SetProjection(const Matrix&) override { mCalls.push_back("projection"); }
    void SetLightPosition(float x, float y, float z, float w) override { Add("light", {x, y, z, w}); }
    void SetLineWidth(float width) override { Add("width", {width}); }
    void SetMaterial(Material m, float r, float g, float b, float a) override
    {
        Add(m == kAmbient ? "ambient" : m == kDiffuse ? "diffuse" : "specular", {r, g, b, a});
    }
    void SetShininess(float s) override { Add("shininess", {s}); }
    void Line(float x0, float y0, float z0, float x1, float y1, float z1) override
    {
        Add("line", {x0, y0, z0, x1, y1, z1});
    }
    void BeginQuadStrip() override { mCalls.push_back("strip"); }
    void Vertex(float x, float y, float z) override { Add("v", {x, y, z}); }
    void End() override { mCalls.push_back("end"); }

private:
    void Add(const std::string& name, std::initializer_list<float> values)
    {
        // Default stream formatting prints 1.0f as "1" and 0.25f as "0.25", and the expected
        // strings are written in that form.
        std::ostringstream text;
        text << name;
        for (float v : values)
            text << ' ' << v;
        mCalls.push_back(text.str());
    }
    std::vector<std::string>& mCalls;
};

// The six camera parameters use ids 500 to 505, and the waves run without gaps from 600.
constexpr uint32_t kCamera = 500, kPage = 506, kHighlight = 507, kUnused = 508, kWaves = 600;

class ThreeDWaveDisplays : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const char* camera[] = {"EX", "EY", "EZ", "CX", "CY", "CZ"};
        for (uint32_t i = 0; i < 6; ++i)
            Register(kCamera + i, camera[i], 0.5f);
        std::vector<std::string> pages;
        for (int i = 0; i < 13; ++i)
            pages.push_back(std::to_string(i));
        // Thirteen choices share the range 0 to 1, and (index + 0.5) / 13 hits the middle of one.
        // 1.5 / 13 is therefore index 1, which the display reports as page 0.
        Register(kPage, "PAGE", 1.5f / 13.0f, pages);
        Register(kHighlight, "HIGHLIGHT", 0.0f);
        Register(kUnused, "UNUSED", 0.0f);
        // 612 waves are twelve pages of 51.
        for (uint32_t j = 0; j < 612; ++j)
            Register(kWaves + j, "WAVE" + std::to_string(j), 0.0f);
    }

    std::unique_ptr<ThreeDWaveDisplay> Make()
    {
        // Ten ids go in, and the last one, the first wave, is expanded to the whole run of waves.
        auto display = std::make_unique<ThreeDWaveDisplay>(
            "waves", &mGenerator,
            ThreeDWaveDisplay::ExpandParameterIds(
                {kCamera, kCamera + 1, kCamera + 2, kCamera + 3, kCamera + 4, kCamera + 5, kPage, kHighlight, kUnused, kWaves}),
            "");
        // Ownership of the recorder passes to the display, while its texts stay readable in
        // mCalls.
        display->SetFixedFunctionGL(std::make_unique<RecordingGL>(mCalls));
        display->UpdateAfterChildrenLoading();
        return display;
    }

    /** A wave blob: in use or not, heights base + j / 100. */
    static void SetWave(uint32_t id, bool used, float base, uint32_t size = 448)
    {
        // 112 floats of 4 bytes make the expected 448 bytes. Float 0 is the in-use flag, and the
        // 24 heights start at float 16.
        std::vector<float> floats(112, 0.0f);
        floats[0] = used ? 1.0f : 0.0f;
        for (int j = 0; j < 24; ++j)
            floats[static_cast<size_t>(16 + j)] = base + static_cast<float>(j) / 100.0f;
        Descriptors::getInstance()->SetParameterData(kWaves + id, {floats.data(), size}, false);
    }
    /** Changes the highlight record of page (0 ... 11) and publishes the whole blob. */
    void SetHighlight(int page, float position, float amount)
    {
        // A page has six floats, with the position at offset 4 and the amount at offset 5; page 2
        // uses floats 16 and 17. Twelve pages make 72 floats, or 288 bytes. Records written
        // earlier stay in the blob.
        mHighlight[static_cast<size_t>(6 * page + 4)] = position;
        mHighlight[static_cast<size_t>(6 * page + 5)] = amount;
        Descriptors::getInstance()->SetParameterData(kHighlight, {mHighlight.data(), 288}, true);
    }
    size_t Count(const std::string& prefix) const
    {
        return static_cast<size_t>(std::count_if(mCalls.begin(), mCalls.end(), [&](const std::string& c) {
            // rfind with start 0 can match only at the beginning, so this is a prefix test.
            return c.rfind(prefix, 0) == 0;
        }));
    }

    std::vector<std::string> mCalls;
    std::vector<float> mHighlight = std::vector<float>(72, 0.0f);
};

TEST_F(ThreeDWaveDisplays, WavesEndAtTheFirstOneNotInUse)
{
    for (uint32_t i = 0; i < 5; ++i)
        SetWave(i, true, static_cast<float>(i));
    SetWave(5, false, 0.0f);
    SetWave(6, true, 6.0f);
    auto display = Make();
    // Waves 0 to 4 count. Wave 5 is not in use and ends the list, although wave 6 holds data.
    EXPECT_EQ(display->GetLastWaveIndex(), 4);
    EXPECT_FLOAT_EQ(display->GetWaveHeight(3, 2), 3.02f);
    EXPECT_FLOAT_EQ(display->GetWaveHeight(6, 0), 0.0f) << "waves after the gap are not read";

    display->RenderOpenGL();
    EXPECT_EQ(mCalls.front(), "begin");
    // The 24 are ticks, one for each height of a wave; the other three lines do not depend on the
    // waves either.
    EXPECT_EQ(Count("line"), 3u + 24u);
    // Five waves have four gaps, and a strip fills a gap with two vertices per height: 2 * 24 =
    // 48.
    EXPECT_EQ(Count("strip"), 4u);
    EXPECT_EQ(Count("v "), 4u * 48u);
    // The first strip joins wave 1 at z = 0.25 to wave 0 at z = 0.
    const auto strip = std::find(mCalls.begin(), mCalls.end(), "strip");
    ASSERT_NE(strip, mCalls.end());
    // Depth is the wave index divided by the last index, so wave 1 of 0 to 4 lies at 1 / 4 = 0.25.
    // The newer wave's vertex comes first in a pair.
    EXPECT_EQ(*(strip + 1), "v 0 1 0.25");
    EXPECT_EQ(*(strip + 2), "v 0 0 0");
    // Vertex 47 is the last point of wave 1: x = 1 and height 1 + 23 / 100.
    EXPECT_EQ(*(strip + 47), "v 1 1.23 0.25");
    EXPECT_NE(std::find(mCalls.begin(), mCalls.end(), "v 1 4.23 1"), mCalls.end()) << "the last wave at z = 1";
    EXPECT_NE(std::find(mCalls.begin(), mCalls.end(), "line 1 0 0 1 0 -0.02"), mCalls.end()) << "the last tick";

    // A malformed blob ends the list as well; one wave draws no surface.
    SetWave(1, true, 0.0f, 400);
    // With 400 instead of 448 bytes, wave 1 is turned down, so wave 0 is the last one left.
    ASSERT_TRUE(Brivant::Testing::CallVoidSlot(*display, "Update"));
    EXPECT_EQ(display->GetLastWaveIndex(), 0);
    mCalls.clear();
    display->RenderOpenGL();
    EXPECT_EQ(Count("strip"), 0u);
    EXPECT_EQ(Count("line"), 27u);
}

TEST_F(ThreeDWaveDisplays, PagesCameraAndHighlight)
{
    // Wave 102 is 2 * 51, the first wave of page 2. Page 0 therefore has none, and its last index
    // is -1.
    SetWave(102, true, 0.5f);
    SetWave(103, true, 0.5f);
    auto display = Make();
    EXPECT_EQ(display->GetPage(), 0);
    EXPECT_EQ(display->GetLastWaveIndex(), -1);
    EXPECT_EQ(display->GetCamera(), (std::array<float, 6>{0, 0, 0, 0, 0, 0})) << "0.5 maps to 0";

    Descriptors::getInstance()->SetParameterValue(kPage, 3.5f / 13.0f, true);
    EXPECT_EQ(display->GetPage(), 2);
    EXPECT_EQ(display->GetLastWaveIndex(), 1) << "page value index 3 reads B + 102 on";

    SetHighlight(2, 1.0f, 0.4f);
    // A page has 51 waves, so position 1.0 gives index 50 and 0.5 gives 25.
    EXPECT_EQ(display->GetHighlightIndex(), 50);
    EXPECT_FLOAT_EQ(display->GetHighlightAmount(), 0.4f);
    SetHighlight(2, 0.5f, 0.0f);
    EXPECT_EQ(display->GetHighlightIndex(), 25);
    SetHighlight(0, 0.9f, 0.9f);
    // The blob carries the records of twelve pages, but the display takes the one of its current
    // page, 2, which still holds 0.5.
    EXPECT_EQ(display->GetHighlightIndex(), 25) << "another page's record";
    Descriptors::getInstance()->SetParameterData(kHighlight, {nullptr, 0}, true);
    EXPECT_EQ(display->GetHighlightIndex(), 25) << "a blob of another size changes nothing";

    Descriptors::getInstance()->SetParameterValue(kCamera + 2, 1.0f, true);
    // Value 1 maps to 1 and 0.5 to 0, which fits 2 * value - 1.
    EXPECT_FLOAT_EQ(display->GetCamera()[2], 1.0f);
}

TEST_F(ThreeDWaveDisplays, HighlightedStripTint)
{
    for (uint32_t i = 0; i < 5; ++i)
        SetWave(i, true, 0.0f);
    auto display = Make();
    // The added 0.001 lifts the position clear of the step at 3 / 51, so float rounding cannot
    // move it to the strip before.
    const std::vector<std::pair<float, float>> cases = {{0.0f, 0.0f}, {3.0f / 51.0f + 0.001f, 0.0f},
                                                        {0.0f, 0.5f}};
    // Position 0 with amount 0 leaves the strips at full green. Otherwise the marked strip takes
    // 0.5 + amount / 2: amount 0 gives 0.5 on the fourth strip, and amount 0.5 gives 0.75 on the
    // first.
    const std::vector<std::vector<std::string>> expected = {
        {"ambient 0 1 0 0.5", "ambient 0 1 0 0.5", "ambient 0 1 0 0.5", "ambient 0 1 0 0.5"},
        {"ambient 0 1 0 0.5", "ambient 0 1 0 0.5", "ambient 0 1 0 0.5", "ambient 0 0.5 0 0.5"},
        {"ambient 0 0.75 0 0.5", "ambient 0 1 0 0.5", "ambient 0 1 0 0.5", "ambient 0 1 0 0.5"}};
    for (size_t c = 0; c < cases.size(); ++c)
    {
        SetHighlight(0, cases[c].first, cases[c].second);
        mCalls.clear();
        display->RenderOpenGL();
        std::vector<std::string> tints;
        // The ambient call is expected exactly four calls before its strip, so this also fixes the
        // order of the calls in between.
        for (auto it = mCalls.begin(); it != mCalls.end(); ++it)
            if (*it == "strip")
                tints.push_back(*(it - 4));
        EXPECT_EQ(tints, expected[c]) << c;
    }
}

TEST_F(ThreeDWaveDisplays, BackgroundOnlyWithAContextInTheTree)
{
    juce::Image picture(juce::Image::ARGB, 7, 5, true);
    const juce::File file(juce::String((mFolder.Path() / "bg.png").string()));
    {
        // The inner scope closes the stream, so the file is complete before the display is given
        // its path.
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(picture, stream);
    }
    const std::vector<uint32_t> ids = ThreeDWaveDisplay::ExpandParameterIds(
        {kCamera, kCamera + 1, kCamera + 2, kCamera + 3, kCamera + 4, kCamera + 5, kPage, kHighlight, kUnused, kWaves});
    auto display = std::make_unique<ThreeDWaveDisplay>("waves", &mGenerator, ids, file.getFullPathName().toStdString());
    auto gl = std::make_unique<RecordingGL>(mCalls);
    // The raw pointer is kept because the move below gives the recorder to the display; it is
    // valid as long as the display holds it.
    RecordingGL* recording = gl.get();
    display->SetFixedFunctionGL(std::move(gl));
    mRoot->setSize(300, 200);
    mRoot->addAndMakeVisible(display.get());
    display->setBounds(40, 30, 100, 50);

    // Three renders add one condition at a time: no link, then a link without a current context,
    // then both. The image is drawn in the third.
    display->RenderOpenGL();
    EXPECT_EQ(Count("image"), 0u) << "no context link";
    Brivant::JuceBrivantLib::DeclarativeUI::OpenGLContextLink link;
    link.target = mRoot.get();
    display->mOpenGLContext = &link;
    display->RenderOpenGL();
    EXPECT_EQ(Count("image"), 0u) << "no current context";
    recording->mHasContext = true;
    display->RenderOpenGL();
    // The text holds the picture's width, the display's bounds inside the root and the root's size
    // of 300 x 200.
    EXPECT_NE(std::find(mCalls.begin(), mCalls.end(), "image 7 40 30 100 50 300 200"), mCalls.end());
    // Adding a child does not hand over ownership, so the root lets go of the display before the
    // local pointer deletes it.
    mRoot->removeChildComponent(display.get());
}

TEST_F(ThreeDWaveDisplays, LookAtAndDescriptions)
{
    const FixedFunctionGL::Matrix view = FixedFunctionGL::LookAt({0, 0, 1}, {0, 0, 0}, {0, 1, 0});
    // The matrix is stored column by column, so the last four numbers are the translation: an eye
    // at z = 1 moves the scene by -1.
    const FixedFunctionGL::Matrix expected{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(view[i], expected[i], 1e-6f) << i;
    const FixedFunctionGL::Matrix side = FixedFunctionGL::LookAt({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(side[2], 1.0f, 1e-6f) << "x maps onto the view's depth";
    // Eye and target coincide, so there is no direction to normalise, and the identity is returned
    // instead of a division by zero.
    const FixedFunctionGL::Matrix same = FixedFunctionGL::LookAt({0.5f, 0, 0}, {0.5f, 0, 0}, {0, 1, 0});
    EXPECT_EQ(same[0], 1.0f) << "no direction: identity";

    std::string params;
    for (const char* name : {"EX", "EY", "EZ", "CX", "CY", "CZ", "PAGE", "HIGHLIGHT", "UNUSED", "WAVE0"})
        params += std::string("<multiple_params param=\"") + name + "\"/>";
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <3dwavedisplay title="waves" x="0" y="0" w="100" h="100">)" + params +
                      "</3dwavedisplay></components></rootnode>"));
    auto* built = dynamic_cast<ThreeDWaveDisplay*>(Find("waves"));
    ASSERT_NE(built, nullptr);
    // Ten XML parameters become 621: eight for camera, page and highlight, one unused, and 612
    // waves expanded from WAVE0.
    EXPECT_EQ(built->GetNbParams(), 8 + 1 + 612);

    Brivant::Testing::LogCapture log;
    // The capture is created before the build so that it sees the message. A missing background
    // picture makes the whole build fail.
    EXPECT_FALSE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100">
        <3dwavedisplay title="waves" x="0" y="0" w="100" h="100" opengl-bg-img="missing.png">)" + params +
                       "</3dwavedisplay></components></rootnode>"));
    EXPECT_TRUE(log.Contains("gui", "Can't find image missing.png for 3dwavedisplay waves(Create::Line 252)"));
    EXPECT_EQ(ThrownMessage([&] {
                  ThreeDWaveDisplay("w", &mGenerator, {kCamera, kPage}, "");
              }),
              "[3dwavedisplay] nine parameters required for component w");
}
} // namespace
