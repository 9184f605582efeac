#pragma once

#include "logcapture.h"
#include "scriptsystem.h"
#include "scripttestlib.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace silk::test {

// A script system over extension directories in a temporary directory, with
// the test library "t", and every log line going through the program's own
// handler (file, in-app list, "lua.log") into a LogCapture as well.
class ScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A base directory below the temporary directory, made if missing.
    QString Base(const QString &name) const;
    // Writes base/extensions/<name>/ with "package.lua" (unless told not to)
    // and "src/extension.lua" holding `source`; returns the directory.
    QString WriteExtension(const QString &base, const QString &name, const QByteArray &source,
        bool withPackage = true) const;
    // Copies the fixture extension directory tests/data/extensions/<fixture>
    // to base/extensions/<name> (the fixture's name by default).
    QString CopyFixture(
        const QString &fixture, const QString &base, const QString &name = QString()) const;

    // Makes and initialises the system over these bases.
    void Start(const QStringList &bases, std::size_t memoryLimit = ScriptSystem::kDefaultMemoryLimit);
    // The id of the one extension whose directory has that name; 0 if none.
    qint64 IdOf(const QString &name) const;
    // Waits until the key was reported `count` times (by `extension`, or by
    // anyone when 0).
    bool WaitForReports(const QString &key, int count, qint64 extension = 0) const;
    // Waits for the reload to finish: the system is running a new run again.
    bool WaitForReload() const;

    QTemporaryDir tmp_;
    std::unique_ptr<ScriptSystem> system_;
    std::optional<pennaro::test::LogCapture> log_;

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace silk::test
