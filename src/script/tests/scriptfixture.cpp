/*
 * Gives each test a fresh temporary tree, a cleared recorder and a log capture fed through the
 * installed message handler. Tests lay out extension directories with Base, WriteExtension or
 * CopyFixture, then call Start to build and initialise a ScriptSystem over them. IdOf and the Wait
 * helpers then read the running system and the recorder. TearDown destroys the system before the
 * log capture and only then restores the previous handler, so lines logged while the system is
 * destroyed still reach the capture.
 */
#include "scriptfixture.h"

#include "logging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace silk::test {

void ScriptFixture::SetUp()
{
    // An ASSERT in SetUp ends SetUp at once, so nothing else is set up when the temporary
    // directory could not be made.
    ASSERT_TRUE(tmp_.isValid());
    // The handler in place before is kept so that TearDown can put it back.
    previous_ = qInstallMessageHandler(&LogMessageHandler);
    log_.emplace();
    // The recorder is one object for the whole process, so reports left by an earlier test would
    // otherwise count towards this test's waits.
    ScriptRecorder::Get().clear();
}

void ScriptFixture::TearDown()
{
    // The system goes first, while the capture and the handler still exist to take whatever it
    // logs on the way down.
    system_.reset();
    log_.reset();
    qInstallMessageHandler(previous_);
}

QString ScriptFixture::Base(const QString &name) const
{
    const QString path = tmp_.filePath(name);
    // mkpath also succeeds when the directory exists, so calling Base twice with one name gives
    // the same directory both times.
    QDir().mkpath(path);
    return path;
}

QString ScriptFixture::WriteExtension(
    const QString &base, const QString &name, const QByteArray &source, bool withPackage) const
{
    const QString dir = base + "/extensions/" + name;
    EXPECT_TRUE(QDir().mkpath(dir + "/src"));
    // The package file is opened for writing and closed when it leaves scope, so it exists with
    // zero bytes.
    if (withPackage) {
        QFile package(dir + "/package.lua");
        EXPECT_TRUE(package.open(QIODevice::WriteOnly));
    }
    QFile script(dir + "/src/extension.lua");
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(source);
    return dir;
}

QString ScriptFixture::CopyFixture(
    const QString &fixture, const QString &base, const QString &name) const
{
    // The macro is a string literal, so it joins the "/" by literal concatenation into the
    // fixtures root.
    const QString from = QStringLiteral(PENNARO_SCRIPT_FIXTURES "/") + fixture;
    const QString to = base + "/extensions/" + (name.isEmpty() ? fixture : name);
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The part after the fixture root keeps its leading slash: from ".../echo" and file
        // ".../echo/src/extension.lua" give to + "/src/extension.lua".
        const QString target = to + file.mid(from.size());
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        // QFile::copy fails when the target already exists, so copying one fixture twice under one
        // name fails this expectation.
        EXPECT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
    return to;
}

void ScriptFixture::Start(const QStringList &bases, std::size_t memoryLimit)
{
    system_ = std::make_unique<ScriptSystem>();
    system_->setBases(bases);
    system_->setMemoryLimit(memoryLimit);
    // The library is added before init, so "t" already exists when the extensions' scripts first
    // run.
    system_->addLibrary(TestLibrary());
    system_->init();
}

qint64 ScriptFixture::IdOf(const QString &name) const
{
    for (const ScriptExtention *extension : system_->extensions()) {
        if (extension->name() == name)
            return extension->id();
    }
    return 0;
}

// The count is a lower bound: more reports than asked for also end the wait.
bool ScriptFixture::WaitForReports(const QString &key, int count, qint64 extension) const
{
    return WaitUntil(
        [&] { return ScriptRecorder::Get().values(key, extension).size() >= count; });
}

bool ScriptFixture::WaitForReload() const
{
    // This returns at once when the state is already Running, so it only waits for a reload that
    // moved the state away from Running before it is called.
    return WaitUntil([&] { return system_->state() == ScriptSystem::Running; });
}

} // namespace silk::test
