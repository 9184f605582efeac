#pragma once

#include <QString>

#include <vector>

// Keeps the server's notices that the account signed in on another device:
// one record per device key, the latest notice winning. The notices are peer
// data: a key or text that is empty where it must not be, too long, or holds
// control characters is logged by its sizes and dropped, and at most
// kMaxDevices records are kept (the oldest goes first). Main thread only.
class MultiDevicesWatcher
{
public:
    static constexpr int kMaxDevices = 64;
    static constexpr int kMaxKeyLength = 128;
    static constexpr int kMaxTextLength = 1024;

    struct DeviceRecord
    {
        QString key;
        QString text;
    };

    // Records the notice under `key`, replacing an earlier record with the
    // same key, and logs it.
    void OnDeviceLogin(const QString &key, const QString &text);

    // Oldest notice first.
    const std::vector<DeviceRecord> &GetDevices() const { return devices_; }

private:
    std::vector<DeviceRecord> devices_;
};
