#pragma once

#include <memory>

#include "widgets/core/Button.h"

namespace Brivant::JuceBrivantLib
{
/** A strip of four push buttons, "Rebuild", "Save", "Load" and "Reset", whose clicks go to one listener. */
class DebugToolbar : public DeclarativeUI::SmartComponent
{
public:
    /** listener (not owned) receives the buttons' clicks. */
    explicit DebugToolbar(DeclarativeUI::ISmartComponentListener* listener);
    ~DebugToolbar() override;

    Button* GetRebuildButton() const { return mRebuild.get(); }
    Button* GetSaveButton() const { return mSave.get(); }
    Button* GetLoadButton() const { return mLoad.get(); }
    Button* GetResetButton() const { return mReset.get(); }

private:
    std::unique_ptr<Button> mRebuild;
    std::unique_ptr<Button> mSave;
    std::unique_ptr<Button> mLoad;
    std::unique_ptr<Button> mReset;
};
} // namespace Brivant::JuceBrivantLib
