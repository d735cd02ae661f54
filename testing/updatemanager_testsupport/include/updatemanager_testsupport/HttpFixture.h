#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "updatemanager_servers/TestCertificates.h"
#include "updatemanager/HttpClient.h"

namespace Brivant::UpdateManager::Testing
{
/** Trusts the test CA and shortens the client time-out for the length of a test (its request deadline and low-speed floor are restored too). */
class TrustTestCa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedCaFile = HttpClient::GetCaFile();
        mSavedTimeout = HttpClient::GetTimeout();
        mSavedDeadline = HttpClient::GetRequestDeadline();
        mSavedLowSpeed = HttpClient::GetLowSpeedBytesPerSecond();
        mSavedLowSpeedPeriod = HttpClient::GetLowSpeedPeriod();
        HttpClient::SetCaFile(TestCertificates::Get().mCaFile);
        HttpClient::SetTimeout(std::chrono::milliseconds(3000));
    }

    void TearDown() override
    {
        HttpClient::SetCaFile(mSavedCaFile);
        HttpClient::SetTimeout(mSavedTimeout);
        HttpClient::SetRequestDeadline(mSavedDeadline);
        HttpClient::SetLowSpeedLimit(mSavedLowSpeed, mSavedLowSpeedPeriod);
    }

private:
    std::string mSavedCaFile;
    std::chrono::milliseconds mSavedTimeout{10000};
    std::chrono::milliseconds mSavedDeadline{30000};
    int64_t mSavedLowSpeed = 0;
    std::chrono::milliseconds mSavedLowSpeedPeriod{0};
};
} // namespace Brivant::UpdateManager::Testing
