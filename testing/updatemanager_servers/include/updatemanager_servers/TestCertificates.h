#pragma once

#include <string>

namespace Brivant::UpdateManager::Testing
{
/**
    A test CA and certificates made with openssl once per test process: a server certificate for
    127.0.0.1 (and localhost), one for another host name, and an unrelated second CA.
*/
struct TestCertificates
{
    std::string mCaFile;          ///< the test CA (PEM)
    std::string mOtherCaFile;     ///< a CA that signed nothing used here
    std::string mServerCert;      ///< for 127.0.0.1, signed by the test CA
    std::string mServerKey;
    std::string mWrongHostCert;   ///< for wrong-host.invalid, signed by the test CA
    std::string mWrongHostKey;

    /** Makes a fresh set in folder with openssl; false when openssl failed (its output is in folder). */
    static bool MakeIn(const std::string& folder, TestCertificates& certificates);

    /** The test process's certificates, made on first use (fails the calling test when openssl fails). */
    static const TestCertificates& Get();
};
} // namespace Brivant::UpdateManager::Testing
