/*
 * Keeps the waves of one page in memory and draws them as a surface in the OpenGL pass. Create
 * expands the element's ids and builds the object from them; OnParameterChanged then turns camera,
 * page and highlight values into members. ReloadWaves copies the page's wave blobs into mWaves and
 * records the last usable row in mLastWaveIndex, which bounds what RenderOpenGL draws.
 * OnParameterChanged copies no heights for a wave parameter: they are read after loading, on a
 * page change and through the Update slot.
 */
#include "displays/ThreeDWaveDisplay.h"

#include <algorithm>
#include <cstring>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "skin/images/BrivantImageManager.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Counted in floats, not bytes: a wave blob of 448 bytes holds 112 floats, and the 24 heights are
// floats 16 to 39.
constexpr int kHeightsOffset = 16;

/** Float index of a blob, read without assuming alignment. */
float FloatAt(const DeclarativeUI::ParameterDataBlock& blob, int index)
{
    // No bounds check happens here, so callers test the blob's pointer and size first.
    float value = 0.0f;
    std::memcpy(&value, static_cast<const unsigned char*>(blob.data) + static_cast<size_t>(index) * sizeof(float),
                sizeof(float));
    return value;
}
} // namespace

ThreeDWaveDisplay::ThreeDWaveDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& paramIds, const std::string& backgroundImagePath)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mWaves(kWaveCount, std::array<float, kHeightCount>{}), mGL(FixedFunctionGL::CreateDefault())
{
    if (static_cast<int>(mParamIds.size()) <= kFirstWavePosition)
        throw CException("[3dwavedisplay] nine parameters required for component " + name, "ThreeDWaveDisplay",
                         __LINE__);
    RegisterSlot("Update", DeclarativeUI::kSignalVoid, std::function<void()>([this] { ReloadWaves(); }));
    if (!backgroundImagePath.empty())
        SetImage(kBackgroundImageKey, backgroundImagePath);
}

// With nine described ids ending in 500, the ninth is dropped and 500 to 1111 are appended, so 500
// lands at position 8 as the base for ReloadWaves. A list of eight or fewer comes back unchanged,
// for the constructor to reject.
std::vector<uint32_t> ThreeDWaveDisplay::ExpandParameterIds(const std::vector<uint32_t>& described)
{
    std::vector<uint32_t> ids = described;
    if (ids.size() <= static_cast<size_t>(kFirstWavePosition))
        return ids;
    const uint32_t last = ids.back();
    ids.erase(ids.begin() + kFirstWavePosition);
    for (uint32_t k = 0; k < kWaveCount * kPageCount; ++k)
        ids.push_back(last + k);
    return ids;
}

void ThreeDWaveDisplay::OnParameterChanged(uint32_t paramId)
{
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (it == mParamIds.end())
        return;
    const int p = static_cast<int>(it - mParamIds.begin());
    DeclarativeUI::IParameterController& controller = GetParameterController(paramId);
    if (p <= 5)
        mCamera[static_cast<size_t>(p)] = 2.0f * controller.GetValue() - 1.0f;
    else if (p == kPagePosition)
    {
        // The value index counts pages from 1, so index 1 is page 0 and index 0 gives -1, which
        // IsPageValid refuses.
        mPage = controller.GetValueIndex() - 1;
        ReloadWaves();
    }
    else if (p == kHighlightPosition)
    {
        const DeclarativeUI::ParameterDataBlock blob = controller.GetData();
        // The 288 bytes are 72 floats, six for each of 12 pages; on page 11 the two read below are
        // floats 70 and 71, the last ones. An invalid page would read outside the blob.
        if (blob.data == nullptr || blob.size != kHighlightBlobSize || !IsPageValid())
            return;
        // A stored 0.5 gives 25.5, cut to strip 25; a stored 1.0 would give 51, so it is held at
        // 50.
        mHighlightIndex = std::min(static_cast<int>(FloatAt(blob, 6 * mPage + 4) * 51.0f), 50);
        mHighlightAmount = FloatAt(blob, 6 * mPage + 5);
        if (isShowing())
            repaint();
    }
}

void ThreeDWaveDisplay::ReloadWaves()
{
    // Reset first, so an invalid page or an unusable first blob leaves no surface to draw.
    mLastWaveIndex = -1;
    if (!IsPageValid())
        return;
    const uint32_t base = mParamIds[kFirstWavePosition];
    for (int i = 0; i < kWaveCount; ++i)
    {
        // Ids are computed, not looked up in mParamIds: page 2, wave 3 is base + 105.
        const uint32_t id = base + static_cast<uint32_t>(kWaveCount * mPage + i);
        const DeclarativeUI::ParameterDataBlock blob = GetParameterController(id).GetData();
        // Float 0 must be exactly 1 for a wave in use. The first blob that fails ends the page:
        // later rows keep their old heights, but mLastWaveIndex stops the renderer short of them.
        if (blob.data == nullptr || blob.size != kWaveBlobSize || FloatAt(blob, 0) != 1.0f)
            break;
        ++mLastWaveIndex;
        for (int j = 0; j < kHeightCount; ++j)
            mWaves[static_cast<size_t>(i)][static_cast<size_t>(j)] = FloatAt(blob, kHeightsOffset + j);
    }
}

void ThreeDWaveDisplay::UpdateAfterChildrenLoading()
{
    const std::vector<uint32_t> ids = mParamIds;
    // Going through the list in order reads the page before the highlight, whose floats are picked
    // by page.
    for (const uint32_t id : ids)
        OnParameterChanged(id);
    for (auto& wave : mWaves)
        wave.fill(0.0f);
    ReloadWaves();
}

void ThreeDWaveDisplay::RenderOpenGL()
{
    if (mGL == nullptr)
        return;
    FixedFunctionGL& gl = *mGL;
    gl.BeginFrame();

    if (mOpenGLContext != nullptr && mOpenGLContext->target != nullptr && gl.HasContext())
    {
        const juce::Image* image = GetImage(kBackgroundImageKey);
        const juce::Component* root = mOpenGLContext->target;
        if (image != nullptr && image->isValid())
            gl.DrawImage(*image,
                         {getScreenX() - root->getScreenX(), getScreenY() - root->getScreenY(), getWidth(), getHeight()},
                         root->getWidth(), root->getHeight());
    }

    gl.SetProjection(FixedFunctionGL::LookAt({mCamera[0], mCamera[1], mCamera[2]}, {mCamera[3], mCamera[4], mCamera[5]},
                                             {0.0f, 1.0f, 0.0f}));
    gl.SetLightPosition(1.0f, 1.0f, 1.0f, 1.0f);

    gl.SetLineWidth(2.0f);
    gl.SetMaterial(FixedFunctionGL::kAmbient, 1.0f, 1.0f, 1.0f, 1.0f);
    gl.Line(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    gl.Line(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    gl.Line(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);

    gl.SetLineWidth(0.5f);
    constexpr float kLastHeight = static_cast<float>(kHeightCount - 1);
    for (int j = 0; j < kHeightCount; ++j)
        gl.Line(static_cast<float>(j) / kLastHeight, 0.0f, 0.0f, static_cast<float>(j) / kLastHeight, 0.0f, -0.02f);

    // The index of the last row equals the number of strips between rows: rows 0 to 3 give three
    // strips. With one row or none there is no strip to draw, and returning also avoids a division
    // by zero below.
    const int n = mLastWaveIndex;
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i)
    {
        // A highlight amount of 0.4 lowers the green to 0.7, and 0 lowers it to 0.5. Strip 0 with
        // amount 0, the members' initial state, keeps 1.
        float tint = 1.0f;
        if (i == mHighlightIndex && !(i == 0 && mHighlightAmount == 0.0f))
            tint = 0.5f + mHighlightAmount / 2.0f;
        gl.SetMaterial(FixedFunctionGL::kAmbient, 0.0f, tint, 0.0f, 0.5f);
        gl.SetMaterial(FixedFunctionGL::kDiffuse, 0.0f, 0.0f, 0.9f, 1.0f);
        gl.SetMaterial(FixedFunctionGL::kSpecular, 0.0f, 0.0f, 0.5f, 0.5f);
        gl.SetShininess(120.0f);
        gl.BeginQuadStrip();
        const auto& next = mWaves[static_cast<size_t>(i + 1)];
        const auto& wave = mWaves[static_cast<size_t>(i)];
        for (int j = 0; j < kHeightCount; ++j)
        {
            const float x = static_cast<float>(j) / kLastHeight;
            gl.Vertex(x, next[static_cast<size_t>(j)], static_cast<float>(i + 1) / static_cast<float>(n));
            gl.Vertex(x, wave[static_cast<size_t>(j)], static_cast<float>(i) / static_cast<float>(n));
        }
        gl.End();
    }
}

ThreeDWaveDisplay* ThreeDWaveDisplay::Create(const xml_tools::XmlNode* node, const std::string& name,
                                             DeclarativeUI::BuildContext& context)
{
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    std::string path;
    if (const xml_tools::XmlAttribute* image = node->first_attribute(kBackgroundImageKey))
        path = DeclarativeUI::ReplaceAll(std::string(image->value()), context.mMacros);
    std::string resolved;
    // A missing image stops the build, while an absent attribute leaves path empty and skips the
    // lookup.
    if (!path.empty() && !BrivantImageManager::GetInstance()->FindImage(path, resolved, false))
        throw CException("Can't find image " + path + " for 3dwavedisplay " + name, "Create", 252);
    if (parameters.ids.size() <= static_cast<size_t>(kFirstWavePosition))
        throw CException("[3dwavedisplay] nine parameters required for component " + name, "Create", __LINE__);
    return new ThreeDWaveDisplay(name, context.mGenerator, ExpandParameterIds(parameters.ids), path);
}

BRIVANT_UI_REGISTRATION(widgets_three_d_wave_display)
{
    DeclarativeUI::ElementRegistry::RegisterComponent(
        ThreeDWaveDisplay::kTag, [](const xml_tools::XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return ThreeDWaveDisplay::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
