// Feeds arbitrary files to the image manager as a picture of the skin: as a bitmap and as a
// drawable (GIF, PNG, JPEG and SVG alike) and to its header reader. Nothing may crash, hang, or
// read or write past what it holds, and a decoded picture has no more pixels than the bound.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzinput/FuzzInput.h"
#include "foundation/LogEngine.h"
#include "foundation/Resources.h"
#include "skin/images/BrivantImageManager.h"
#include "skin/images/PictureDecoding.h"
#include "skin/lookandfeel/BLookAndFeel.h"

using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::JuceBrivantLib::BrivantImageManager;

namespace
{
std::string gFolder;
const char* const kName = "picture.svg";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never destroyed: at exit JUCE's own statics may already be gone. What JUCE deletes at
    // shutdown is deleted before them instead.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    (void)gui;
    juce::Font warmUp(12.0f); // creates JUCE's list of objects deleted at shutdown before the handler below
    std::atexit([] { juce::DeletedAtShutdown::deleteAll(); });
    // Every refused picture is named in the log: millions of lines in a run.
    for (const char* category : {"gui", "description"})
        CSingleton<CLog>::getInstance()->SetCategoryLevel(category, kLogAssert);
    gFolder = Brivant::Fuzzing::NewFolder("fuzz_picture");
    if (!gFolder.empty())
        CSingleton<Brivant::Resources>::getInstance()->AddNewResourcesPath(gFolder + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = gFolder + "/" + kName;
    if (!Brivant::Fuzzing::WriteInput(path, data, size))
        return 0;
    {
        BrivantImageManager* images = BrivantImageManager::GetInstance();
        const juce::Image image = images->LoadImage(kName);
        if (image.isValid() && static_cast<std::size_t>(image.getWidth()) * static_cast<std::size_t>(image.getHeight()) >
                                   Brivant::JuceBrivantLib::kMaxPicturePixels)
            __builtin_trap();
        images->GetDrawable(kName);
        int width = 0;
        int height = 0;
        BrivantImageManager::GetImageSize(path, width, height);
    }
    // The next input is read afresh: no cache keeps this one's picture.
    BLookAndFeel::ReleaseSkinSingletons();
    juce::ImageCache::releaseUnusedImages();
    return 0;
}
