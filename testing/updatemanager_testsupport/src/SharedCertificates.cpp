#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "updatemanager_servers/TestCertificates.h"
#include "testmain/TempFolder.h"

namespace Brivant::UpdateManager::Testing
{
const TestCertificates& TestCertificates::Get()
{
    static std::unique_ptr<Brivant::Testing::TempFolder> sFolder;
    static TestCertificates sCertificates;
    static std::mutex sMutex;
    std::lock_guard<std::mutex> lock(sMutex);
    if (!sFolder)
    {
        sFolder = std::make_unique<Brivant::Testing::TempFolder>();
        EXPECT_TRUE(MakeIn(sFolder->Path().string(), sCertificates))
            << "openssl could not make the test certificates (see " << sFolder->Path() << "/openssl.log)";
    }
    return sCertificates;
}
} // namespace Brivant::UpdateManager::Testing
