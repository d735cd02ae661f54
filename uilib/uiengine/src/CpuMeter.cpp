/*
 * Rounds the parameter to a level and repaints only when that level changes, so small movements
 * cost no drawing.
 */
#include "CpuMeter.h"

namespace Brivant::JuceBrivantLib
{
CpuMeter::CpuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

void CpuMeter::OnParameterChanged(uint32_t /*paramId*/)
{
    const int level = static_cast<int>(GetParameterController(0).GetValue() * 10.0f + 0.5f);
    if (level == mLevel)
        return;
    mLevel = level;
    repaint();
}

void CpuMeter::DrawComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = (w - 3) / 30;
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, w, h);
    g.setColour(mForegroundColour);
    // Level 0 still draws one bar. A width of 63 gives c = 2, so bars start at x = 3, 7, 11.
    for (int i = 0; i <= mLevel && mLevel >= 0; ++i)
        g.fillRect(c + 1 + 2 * c * i, c + 1, c, h - 2 - 2 * c);
}
} // namespace Brivant::JuceBrivantLib
