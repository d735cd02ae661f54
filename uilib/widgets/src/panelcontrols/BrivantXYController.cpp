/*
 * Paints a filled pad and takes in dots, handing each one the shared constrainer that limits its
 * drags.
 */
#include "panelcontrols/BrivantXYController.h"

namespace Brivant::JuceBrivantLib
{
BrivantXYController::BrivantXYController()
{
    // Five of a dot's ten pixels must stay inside, so its centre can reach the pad's edge.
    mConstrainer.setMinimumOnscreenAmounts(kOnscreenAmount, kOnscreenAmount, kOnscreenAmount, kOnscreenAmount);
}

BrivantXYController::~BrivantXYController()
{
    // The dots go before the constrainer they point to.
    mDots.clear();
}

void BrivantXYController::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff008b8bu));
}

void BrivantXYController::AddDot(BrivantDot* dot, int x, int y)
{
    mDots.add(dot);
    // A centre of (50, 30) gives a top left corner of (45, 25).
    dot->setBounds(static_cast<int>(x - 5.0), static_cast<int>(y - 5.0), 10, 10);
    dot->SetConstrainer(&mConstrainer);
    addAndMakeVisible(dot, -1);
}
} // namespace Brivant::JuceBrivantLib
