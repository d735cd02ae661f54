#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine/ISmartComponentListener.h"
#include "uiengine/SmartComponent.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "uiengine_testsupport/TestUIBuilder.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"

namespace Brivant::Testing
{
/**
    Writes descriptions into a temporary folder and builds them into a fresh root with a
    TestUIBuilder (or another builder that the test sets or makes). The parameter registry is fresh too.
*/
class BuilderFixture : public ParameterFixture
{
protected:
    using SmartComponent = JuceBrivantLib::DeclarativeUI::SmartComponent;
    using UIBuilder = JuceBrivantLib::DeclarativeUI::UIBuilder;

    void SetUp() override
    {
        ParameterFixture::SetUp();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    }
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        ParameterFixture::TearDown();
    }

    /** Writes file (relative to the temporary folder) and returns its path. */
    std::string Write(const std::string& file, const std::string& content) { return mFolder.WriteFile(file, content).string(); }

    /** Builds content (written as main.xml) with the builder, making one when none is set. */
    bool Build(const std::string& content)
    {
        if (!mBuilder)
            mBuilder = MakeBuilder();
        return mBuilder->BuildUI(Write("main.xml", content), "");
    }
    /** The builder that Build makes: a TestUIBuilder without a preset store. */
    virtual std::unique_ptr<UIBuilder> MakeBuilder() { return std::make_unique<TestUIBuilder>(mRoot.get()); }

    SmartComponent* Find(const std::string& name) const { return mBuilder->FindComponent(name); }
    /** The action object built under name, when it is a T. */
    template <typename T>
    T* Action(const std::string& name) const
    {
        return dynamic_cast<T*>(mBuilder->FindComponentListener(name));
    }

    TempFolder mFolder;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<UIBuilder> mBuilder;
};
} // namespace Brivant::Testing
