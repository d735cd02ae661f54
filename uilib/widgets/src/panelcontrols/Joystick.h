#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "basictools/math/mapping/Mapping.h"

namespace Brivant::JuceBrivantLib
{
class IMidiAssignmentManager;

namespace DeclarativeUI
{
struct BuildContext;
}

/** The settings of a "joystick" element. */
struct JoystickAttributes
{
    std::string mImagePath;
    int mImageCount = 0;
    MappingTools::Mapping mMappingX{"linear", -1, 0.0f, 1.0f};
    MappingTools::Mapping mMappingY{"linear", -1, 0.0f, 1.0f};
    int mPrecision = -1;
    bool mHasMapping = false;
    bool mRotate = false;
};

/**
    A two-axis control over an x and a y parameter, drawn from a film strip whose frames form a
    square grid of stick positions (optionally turned by 45 degrees into a diamond). Drags move
    both parameters relative to their values at the press, coarse or fine; a double-click resets.
*/
class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kTag = "joystick";
    static constexpr const char* kImageKey = "image";
    /** Pixels of drag for the full range, coarse and fine. */
    static constexpr float kCoarseSensitivity = 250.0f;
    static constexpr float kFineSensitivity = 4000.0f;

    static Joystick* Create(const xml_tools::XmlNode* node, const std::string& name, IMidiAssignmentManager* midiManager,
                            DeclarativeUI::BuildContext& context);
    static JoystickAttributes ReadAttributes(const xml_tools::XmlNode* node, DeclarativeUI::BuildContext& context);

    /** The x parameter is the first id, the y parameter the second. */
    Joystick(const std::string& name, const JoystickAttributes& attributes,
             DeclarativeUI::IParameterControllerGenerator* generator, std::vector<unsigned int> paramIds);
    ~Joystick() override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    // SmartComponent
    void DrawComponent(juce::Graphics& g) override;
    void SetSizeFromImage(const std::string& key) override;

    /** Turns a drag offset into parameter space: y grows upwards, and the diamond is turned back. */
    virtual void TransformPosition(float& x, float& y);
    /** Shows the frame of the current values. */
    virtual void OnParameterChanged(uint32_t paramId) override;
    /** The mapped value of an axis (0 x, 1 y) as text. */
    virtual std::string GetValueText(int axis);
    /** The value text of a bound parameter: that of its axis. */
    std::string GetParamValueText(uint32_t paramId) override;

    /** Sets both parameters, with notification. */
    void SetXYValues(float x, float y);
    /** The height of one frame of the strip. */
    int GetFrameHeight();
    /** The 1-based frame of the grid cell of (x, y). */
    int ComputeFrame(float x, float y) const;

    int GetCurrentFrame() const { return mCurrentFrame; }
    bool IsRotated() const { return mRotate; }
    const MappingTools::Mapping& GetMappingX() const { return mMappingX; }
    const MappingTools::Mapping& GetMappingY() const { return mMappingY; }
    uint32_t GetXParamId() const { return mParamIds.front(); }
    /** The y parameter; the x parameter's when only one is bound. */
    uint32_t GetYParamId() const { return mParamIds.size() > 1 ? mParamIds[1] : mParamIds.front(); }

private:
    bool IsMidiLearnActive();

    int mImageCount = 0;
    float mStartX = 0.5f;
    float mStartY = 0.5f;
    int mCurrentFrame = 1;
    std::vector<unsigned int> mParamIds;
    MappingTools::Mapping mMappingX{"linear", -1, 0.0f, 1.0f};
    MappingTools::Mapping mMappingY{"linear", -1, 0.0f, 1.0f};
    bool mRotate = false;
};
} // namespace Brivant::JuceBrivantLib
