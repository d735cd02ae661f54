#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "displays/FixedFunctionGL.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/**
    The waves of the slices of one page drawn as a lit three-dimensional surface in the OpenGL
    pass: each wave is a row of 24 heights from a data parameter, consecutive waves are joined by
    quad strips, one strip can be tinted, and a camera of six parameters looks at the unit cube.
*/
class ThreeDWaveDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "3dwavedisplay";
    static constexpr const char* kBackgroundImageKey = "opengl-bg-img";
    static constexpr int kWaveCount = 51;
    static constexpr int kHeightCount = 24;
    static constexpr int kPageCount = 12;
    static constexpr int kWaveBlobSize = 448;
    static constexpr int kHighlightBlobSize = 288;
    /** Positions in the id list. */
    static constexpr int kPagePosition = 6;
    static constexpr int kHighlightPosition = 7;
    static constexpr int kFirstWavePosition = 8;

    ThreeDWaveDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& paramIds, const std::string& backgroundImagePath);
    ~ThreeDWaveDisplay() override = default;

    void OnParameterChanged(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void RenderOpenGL() override;

    /** Re-reads the waves of the current page up to the first one not in use. */
    void ReloadWaves();

    /** Replaces the OpenGL calls (the default issues them on the current context). */
    void SetFixedFunctionGL(std::unique_ptr<FixedFunctionGL> gl) { mGL = std::move(gl); }

    float GetWaveHeight(int wave, int j) const { return mWaves[static_cast<size_t>(wave)][static_cast<size_t>(j)]; }
    const std::array<float, 6>& GetCamera() const { return mCamera; }
    int GetPage() const { return mPage; }
    int GetLastWaveIndex() const { return mLastWaveIndex; }
    int GetHighlightIndex() const { return mHighlightIndex; }
    float GetHighlightAmount() const { return mHighlightAmount; }

    /** Builds the display of a "3dwavedisplay" element. */
    static ThreeDWaveDisplay* Create(const xml_tools::XmlNode* node, const std::string& name,
                                     DeclarativeUI::BuildContext& context);
    /** The bound ids from the described ones: the ninth removed, then 612 wave ids from the last one. */
    static std::vector<uint32_t> ExpandParameterIds(const std::vector<uint32_t>& described);

private:
    bool IsPageValid() const { return mPage >= 0 && mPage < kPageCount; }

    std::vector<uint32_t> mParamIds;
    std::vector<std::array<float, kHeightCount>> mWaves;
    std::array<float, 6> mCamera{};
    int mPage = 0;
    int mLastWaveIndex = -1;
    int mHighlightIndex = 0;
    float mHighlightAmount = 0.0f;
    std::unique_ptr<FixedFunctionGL> mGL;
};
} // namespace Brivant::JuceBrivantLib
