#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "capturedframes.h"
#include "fakesyncserver.h"

namespace pennaro::test {

// A started fake sync server with a client connected to it; what the code
// under test sends is captured from the TCP thread and delivered by Deliver.
class FakeServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start()) << server_.error().toStdString();
        ASSERT_TRUE(client_.Connect(server_.port()));
        ASSERT_TRUE(server_.WaitClient());
    }

    // Runs `send`, then writes the frame it produced to the server. Empty on
    // success, else what went wrong.
    QString Deliver(const std::function<void()> &send)
    {
        send();
        const QByteArray frame = frames_.Take();
        if (frame.isEmpty())
            return "nothing sent";
        return client_.Write(frame) ? QString() : QString("write failed");
    }

    CapturedFrames frames_;
    FakeSyncServer server_;
    TestSyncClient client_;
};

} // namespace pennaro::test
