/*
 * Validates each device-login notice and keeps it in a bounded list with one entry per device key.
 * Rejection checks in a fixed order and reports only the first failing reason. OnDeviceLogin logs
 * just the sizes of a dropped notice, then either moves a repeated key to the end or evicts the
 * front entry when the list is full.
 */
#include "multideviceswatcher.h"

#include <QDebug>

#include <algorithm>

namespace {

// Characters that would let a peer forge or break log lines and screens.
bool HasControlCharacters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    });
}

// Why the notice must not be kept; empty when it may.
const char *Rejection(const QString &key, const QString &text)
{
    if (key.isEmpty())
        return "empty key";
    // Lengths are counted in UTF-16 units, as QString::size does: a key of 65 characters outside
    // the Basic Multilingual Plane is 130 units and is rejected.
    if (key.size() > MultiDevicesWatcher::kMaxKeyLength)
        return "key too long";
    if (text.size() > MultiDevicesWatcher::kMaxTextLength)
        return "text too long";
    if (HasControlCharacters(key) || HasControlCharacters(text))
        return "control characters";
    return nullptr;
}

} // namespace

void MultiDevicesWatcher::OnDeviceLogin(const QString &key, const QString &text)
{
    if (const char *reason = Rejection(key, text)) {
        qWarning() << "[MultiDevicesWatcher] device notice dropped:" << reason
                   << "key size:" << key.size() << "text size:" << text.size();
        return;
    }
    qDebug() << "[MultiDevicesWatcher] on device login:" << key << " " << text;
    const auto same = std::find_if(devices_.begin(), devices_.end(),
        [&key](const DeviceRecord &record) { return record.key == key; });
    // A repeated key is erased and re-appended rather than updated in place, which keeps the list
    // ordered by latest notice. Eviction runs only for a new key, so a full list of 64 takes a
    // repeat without losing a record.
    if (same != devices_.end())
        devices_.erase(same);
    else if (int(devices_.size()) >= kMaxDevices)
        devices_.erase(devices_.begin());
    devices_.push_back({ key, text });
}
