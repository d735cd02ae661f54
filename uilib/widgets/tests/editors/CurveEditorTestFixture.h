#pragma once

#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "panelcontrols/XYParameterPin.h"

namespace Brivant::Testing
{
/**
    Pins for the curve editors: pin i is bound to parameters 400 + 2i (x) and 401 + 2i (y). In an
    editor of 210 x 110 a 10 x 10 pin's left edge is 200 x and its top 100 - 100 y.
*/
class CurvePinFixture : public BuilderFixture
{
protected:
    using Pin = JuceBrivantLib::XYParameterPin;

    void SetUp() override
    {
        BuilderFixture::SetUp();
        for (uint32_t i = 0; i < 8; ++i)
        {
            Register(400 + 2 * i, "X" + std::to_string(i), 0.0f);
            Register(401 + 2 * i, "Y" + std::to_string(i), 0.0f);
        }
    }

    /** Adds pins at the given values (x, y) to editor, as the builder would, and loads it. */
    std::vector<Pin*> AddPins(JuceBrivantLib::DeclarativeUI::SmartComponent& editor,
                              const std::vector<std::pair<float, float>>& values, int pinSize = 10)
    {
        std::vector<Pin*> pins;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto id = static_cast<uint32_t>(400 + 2 * i);
            Descriptors::getInstance()->SetParameterValue(id, values[i].first, false);
            Descriptors::getInstance()->SetParameterValue(id + 1, values[i].second, false);
            auto* pin = new Pin("pin" + std::to_string(i), {id, id + 1}, &mGenerator);
            editor.addAndMakeVisible(pin);
            pin->setSize(pinSize, pinSize);
            editor.AddChildSmartComponent(pin);
            pins.push_back(pin);
        }
        editor.UpdateAfterChildrenLoading();
        for (Pin* pin : pins)
            pin->OnParameterChanged(pin->GetXParamId());
        return pins;
    }

    /** Drags pin by dx, dy from where it is. */
    static void DragPin(Pin& pin, float dx, float dy)
    {
        pin.mouseDown(MakeMouseEvent(&pin, 5.0f, 5.0f));
        pin.mouseDrag(MakeDragEvent(&pin, 5.0f, 5.0f, dx, dy));
        pin.mouseUp(MakeDragEvent(&pin, 5.0f, 5.0f, dx, dy));
    }
};
} // namespace Brivant::Testing
