#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "basictools/math/mapping/Mapping.h"
#include "editors/DraggablePoint.h"

namespace Brivant::JuceBrivantLib
{
/**
    A delay-attack-decay-sustain-release envelope drawn from up to nine parameters, each given its
    role by its title. In its active status the envelope's corners are dragged to set the time and
    level parameters, and a dot follows the phase of a playing envelope. The status, set through the
    slot "adsrenvelope_status", decides its stacking, its drawing and whether it takes the mouse.
*/
class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled,
                     public DraggablePoint::Owner
{
public:
    /** The roles of the bound parameters. */
    enum Role
    {
        kAttack = 0,
        kPeak,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kInitialPeak,
        kFeedbackCurrentPhase,
        kFeedbackPhasePosition,
        kRoleCount
    };

    // Description vocabulary.
    static constexpr const char* kTag = "adsrenvelope";
    static constexpr const char* kIndexAttribute = "index";
    static constexpr const char* kStatusSlot = "adsrenvelope_status";
    /** Role names, in role order; a title containing one gives that role. */
    static constexpr const char* kRoleNames[kRoleCount] = {"attack",  "peak",         "decay",
                                                           "sustain", "release",      "delay",
                                                           "initial_peak", "feedback_current_phase",
                                                           "feedback_phase_position"};
    static constexpr int kPointCount = 5;
    static constexpr int kInitialPointSize = 26;
    /** Point size at the reference height. */
    static constexpr int kReferencePointSize = 64;

    ADSREnvelope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, const std::vector<std::string>& titles);
    ~ADSREnvelope() override;

    bool hitTest(int x, int y) override;
    void UpdateAfterChildrenLoading() override;
    void DrawComponent(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void OnParameterChanged(uint32_t paramId) override;
    void PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre) override;

    /** Applies a display status: 0 back, 1 and 2 front, 3 front and editable. */
    void SetStatus(int status);
    int GetStatus() const { return mStatus; }
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    /** The parameter of a role, or kNoParameter. */
    uint32_t GetRoleParamId(int role) const { return mRoleParamIds[static_cast<size_t>(role)]; }
    float GetRoleValue(int role) const { return mRoleValues[static_cast<size_t>(role)]; }
    DraggablePoint* GetPoint(int index) const { return mPoints[static_cast<size_t>(index)].get(); }
    /** Where the phase dot is drawn, when it is. */
    std::optional<juce::Point<int>> GetPhaseDotCentre() const;

    /** The role a title gives, or -1. */
    static int RoleOfTitle(const std::string& title);

    /** Builds the envelope of an "adsrenvelope" element. */
    static ADSREnvelope* Create(const xml_tools::XmlNode* node, const std::string& name,
                                DeclarativeUI::BuildContext& context);

private:
    /** The time mapping's position-to-value, without the final clamp. */
    float PositionToTime(float position) const;
    /** The time mapping's value-to-position of a time. */
    float TimeToPosition(float time) const;
    void SetAndEmit(int role, float value);
    void MoveFromRole(int role);
    float Scale() const;

    int mStatus = 0;
    int mIndex = -1;
    int mReferenceHeight = 0;
    std::array<uint32_t, kRoleCount> mRoleParamIds;
    std::array<float, kRoleCount> mRoleValues{};
    std::array<std::unique_ptr<DraggablePoint>, kPointCount> mPoints;
    MappingTools::Mapping mTimeMapping{"linear", -1, 0.0f, 1.0f};
};
} // namespace Brivant::JuceBrivantLib
