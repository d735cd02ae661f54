// The conversion of one user of an installation, in a program of its own, for the tests of programs
// side by side:
//   patchmigrator_conversion_child <resources folder> <step>...
// The engine is the program's, over the legacy products and presets of the data folder that the
// environment names (XDG_DATA_HOME); the resources folder holds the installation's conversion
// record. The steps run in order:
//   scan           scans, then prints "selected <count>"
//   convert        converts what is selected, then prints "converted <count> failed <count>" and,
//                  when the record could not be written, "record not written: <reason>"
//   wait <fifo>    opens the fifo for reading and waits for the test's byte on it
// Log lines of warnings and errors are printed as well.
#include <iostream>
#include <string>
#include <vector>

#include "PMComponent.h"
#include "conversion/ConversionEngine.h"
#include "foundation/LogEngine.h"
#include "foundation/Resources.h"
#include "barrier/Barrier.h"

namespace
{
constexpr int kUsage = 64;
constexpr int kNoBarrier = 65;

int Run(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return kUsage;
    CSingleton<Brivant::Resources>::getInstance()->SetResourcesFolder(arguments[0]);
    Brivant::ConversionEngine engine(Brivant::PMComponent::LegacyRoot(), Brivant::PMComponent::PresetsRoot());
    for (std::size_t step = 1; step < arguments.size(); ++step)
    {
        if (arguments[step] == "scan")
        {
            engine.Scan();
            std::cout << "selected " << engine.GetNbSelectedPresets() << std::endl;
        }
        else if (arguments[step] == "convert")
        {
            engine.ResetConversionStates();
            engine.Convert();
            std::cout << "converted " << engine.GetNbConvertedPresets() + engine.GetNbModifiedPresets() << " failed "
                      << engine.GetNbFailedPresets() << std::endl;
            if (engine.RecordWriteFailed())
                std::cout << "record not written: " << engine.GetRecordWriteError() << std::endl;
        }
        else if (arguments[step] == "wait" && step + 1 < arguments.size())
        {
            if (!Brivant::Testing::WaitAtBarrier(arguments[++step]))
                return kNoBarrier;
        }
        else
        {
            return kUsage;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const int result = Run(std::vector<std::string>(argv + 1, argv + argc));
    if (result == kUsage)
        std::cerr << "usage: patchmigrator_conversion_child <resources folder> (scan | convert | wait <fifo>)..."
                  << std::endl;
    CSingleton<CLog>::getInstance()->StopWorkingThread();
    CSingleton<CLog>::ReleaseInstance();
    return result;
}
