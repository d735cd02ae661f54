#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DeclarativeUI/BasicUIBuilder.h"
#include "DeclarativeUI/SmartComponent.h"
#include "testing/LogCapture.h"
#include "support/ParameterFixture.h"
#include "testing/TempFolder.h"

namespace Brivant::Testing
{
/**
    Writes descriptions into a temporary folder and builds them into a fresh root with a
    BasicUIBuilder (or a derived builder given by the test). The parameter registry is fresh too.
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

    /** Builds content (written as main.xml) with the builder, creating a BasicUIBuilder when none is set. */
    bool Build(const std::string& content)
    {
        if (!mBuilder)
            mBuilder = std::make_unique<JuceBrivantLib::DeclarativeUI::BasicUIBuilder>(mRoot.get());
        return mBuilder->BuildUI(Write("main.xml", content), "");
    }

    SmartComponent* Find(const std::string& name) const { return mBuilder->FindComponent(name); }

    TempFolder mFolder;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<UIBuilder> mBuilder;
};
} // namespace Brivant::Testing
