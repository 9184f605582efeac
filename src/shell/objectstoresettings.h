#pragma once

#include <QString>

#include <optional>

// Where pasted pictures are uploaded and with which key. Read from a file of
// the user's configuration directory ("pennaro/objectstore.conf" below
// $XDG_CONFIG_HOME), one "name = value" per line, "#" starting a comment:
//
//   endpoint          = https://store.example.net   (a bare host means https)
//   bucket            = corvane                     (the default)
//   public_host       = pictures.example.net        (default: <bucket>.<endpoint host>)
//   access_key_id     = ...
//   access_key_secret = ...
//
// The file holds a secret, so it is used only when it is a regular file
// owned by the user with no group or other permission bits (0600 or 0400).
// Nothing here is compiled in. Any thread.
struct ObjectStoreSettings
{
    static constexpr const char *kDefaultBucket = "corvane";

    QString endpoint;
    QString bucket = QString::fromLatin1(kDefaultBucket);
    QString publicHost;
    QString keyId;
    QString secret;

    static QString DefaultPath();
    // The settings of the file, or nothing with the reason in `why` (which
    // never holds a value of the file).
    static std::optional<ObjectStoreSettings> Load(const QString &path, QString *why);
    // Parses the text of a settings file; nothing (reason in `why`) when a
    // line is malformed or endpoint, key id or secret is missing.
    static std::optional<ObjectStoreSettings> Parse(const QByteArray &text, QString *why);
};
