// Every host built by these tests asks stand-in update servers on 127.0.0.1
// where nothing listens, never the network.

#include "UpdateStubServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct NoNetwork : ::testing::Environment
{
    void SetUp() override
    {
        const auto dead = quadrel::test::UpdateStubServer::deadAddress();
        setenv ("NORVIK_UPDATE_SERVERS", (dead + "," + dead).toRawUTF8(), 1);
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new NoNetwork());
} // namespace
