#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "TestCertificates.h"
#include "updatemanager/HttpClient.h"

namespace Brivant::UpdateManager::Testing
{
/** Trusts the test CA and shortens the client time-out for the length of a test. */
class TrustTestCa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedCaFile = HttpClient::GetCaFile();
        mSavedTimeout = HttpClient::GetTimeout();
        HttpClient::SetCaFile(TestCertificates::Get().mCaFile);
        HttpClient::SetTimeout(std::chrono::milliseconds(3000));
    }

    void TearDown() override
    {
        HttpClient::SetCaFile(mSavedCaFile);
        HttpClient::SetTimeout(mSavedTimeout);
    }

private:
    std::string mSavedCaFile;
    std::chrono::milliseconds mSavedTimeout{10000};
};
} // namespace Brivant::UpdateManager::Testing
