#include "updatemanager_servers/TestCertificates.h"

#include <fstream>

#include "updatemanager_servers/Process.h"

namespace Brivant::UpdateManager::Testing
{
namespace
{
const std::string kOpenssl = "/usr/bin/openssl";

bool MakeCa(const std::string& folder, const std::string& name, const std::string& log)
{
    return RunProgram({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem", "-days", "2",
                       "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"},
                      log) == 0;
}

bool MakeLeaf(const std::string& folder, const std::string& name, const std::string& commonName,
              const std::string& altNames, const std::string& log)
{
    const std::string base = folder + "/" + name;
    {
        std::ofstream extensions(base + ".ext");
        extensions << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                   << "keyUsage=digitalSignature,keyEncipherment\n";
    }
    return RunProgram({kOpenssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + commonName},
                      log) == 0 &&
           RunProgram({kOpenssl, "x509", "-req", "-in", base + ".csr", "-CA", folder + "/ca.pem", "-CAkey",
                       folder + "/ca.key", "-CAcreateserial", "-out", base + ".pem", "-days", "2", "-extfile",
                       base + ".ext"},
                      log) == 0;
}
} // namespace

bool TestCertificates::MakeIn(const std::string& folder, TestCertificates& certificates)
{
    const std::string log = folder + "/openssl.log";
    const bool made = MakeCa(folder, "ca", log) && MakeCa(folder, "otherca", log) &&
                      MakeLeaf(folder, "server", "127.0.0.1", "IP:127.0.0.1,DNS:localhost", log) &&
                      MakeLeaf(folder, "wronghost", "wrong-host.invalid", "DNS:wrong-host.invalid", log);
    certificates.mCaFile = folder + "/ca.pem";
    certificates.mOtherCaFile = folder + "/otherca.pem";
    certificates.mServerCert = folder + "/server.pem";
    certificates.mServerKey = folder + "/server.key";
    certificates.mWrongHostCert = folder + "/wronghost.pem";
    certificates.mWrongHostKey = folder + "/wronghost.key";
    return made;
}
} // namespace Brivant::UpdateManager::Testing
