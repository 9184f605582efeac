/*
 * Checks how PathHelper resolves locations: the writable data directory, paths under it, one-level
 * directory creation, resource lookup and URL extensions. Each lookup case makes files with unique
 * names, checks the result, then removes them. Resource lookup is tested against three places: the
 * program's directory, the data directory and the working directory, which is never searched.
 */
#include <gtest/gtest.h>

#include "logcapture.h"
#include "pathhelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

namespace {

// A fresh UUID gives each case names that no earlier run or other case has left behind.
QString UniqueName()
{
    return "res-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A file that exists for the lifetime of the object.
class ScopedFile
{
public:
    // Creates an empty file and reports a failure without stopping the case.
    explicit ScopedFile(const QString &path)
        : path_(path)
    {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    ~ScopedFile() { QFile::remove(path_); }

private:
    QString path_;
};

} // namespace

TEST(PathHelper, AppDataLocationIsNamedAfterTheProgram)
{
    EXPECT_EQ(PathHelper::GetAppDataLocation(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/paths_test");
}

TEST(PathHelper, WritePathCreatesOnlyTheDataDirectory)
{
    const QString dir = PathHelper::GetAppDataLocation();
    // The data directory must not exist yet when this case starts, so the case only holds in a
    // fresh data location.
    ASSERT_FALSE(QDir(dir).exists());
    // The doubled slash is collapsed, and getting the path creates only the data directory itself,
    // not "data".
    EXPECT_EQ(PathHelper::GetWritePath("data//db_1.sqlite"), dir + "/data/db_1.sqlite");
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_FALSE(QDir(dir + "/data").exists());
}

TEST(PathHelper, CreateWriteDirectoryMakesOneLevel)
{
    pennaro::test::LogCapture capture;
    EXPECT_TRUE(PathHelper::CreateWriteDirectory("cache_image"));
    EXPECT_TRUE(QDir(PathHelper::GetAppDataLocation() + "/cache_image").exists());
    // A directory that already exists still counts as success.
    EXPECT_TRUE(PathHelper::CreateWriteDirectory("cache_image"));
    EXPECT_TRUE(capture.contains("[PathHelper] create write directory:"));

    // The parent "missing" does not exist and only one level is created, so this fails and is
    // logged.
    EXPECT_FALSE(PathHelper::CreateWriteDirectory("missing/child"));
    EXPECT_TRUE(capture.contains("[PathHelper] create directory failed:"));
}

TEST(PathHelper, ResourcePathNeverComesFromTheWorkingDirectory)
{
    const QString name = UniqueName();
    const QString cwd = QDir::tempPath() + "/" + name + "-cwd";
    ASSERT_TRUE(QDir().mkpath(cwd));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    {
        ScopedFile inCwd(cwd + "/" + name);
        // A file of that name in the working directory is not found; a null string means not
        // found.
        EXPECT_TRUE(PathHelper::GetResourcePath(name).isNull());
    }
    // The old working directory is restored before the temporary one is removed.
    QDir::setCurrent(previous);
    QDir(cwd).removeRecursively();
}

TEST(PathHelper, ResourcePathPrefersTheProgramDirectoryOverAppData)
{
    const QString name = UniqueName();
    const QString appData = PathHelper::GetWritePath(name);
    const QString beside = QCoreApplication::applicationDirPath() + "/" + name;
    {
        ScopedFile data(appData);
        EXPECT_EQ(PathHelper::GetResourcePath(name), appData);
        ScopedFile program(beside);
        // Once a file sits beside the program, it wins over the one in the data directory.
        EXPECT_EQ(PathHelper::GetResourcePath(name), beside);
    }
    // Both files are gone at the end of the scope, so nothing is found.
    EXPECT_TRUE(PathHelper::GetResourcePath(name).isNull());
}

TEST(PathHelper, ResourcePathFindsDirectories)
{
    const QString name = UniqueName();
    ASSERT_TRUE(QDir().mkpath(PathHelper::GetWritePath(name + "/clatex_res")));
    // A trailing slash in the name is dropped from the returned directory path.
    EXPECT_EQ(PathHelper::GetResourcePath(name + "/clatex_res/"),
        PathHelper::GetAppDataLocation() + "/" + name + "/clatex_res");
}

TEST(PathHelper, UrlExtension)
{
    const struct
    {
        const char *url;
        const char *extension;
    } cases[] = {
        { "https://host/a/picture.png", "png" },
        { "https://host/a/archive.tar.gz?x=1.2#frag.3", "gz" },
        { "file:///tmp/%E5%9B%BE.JPEG", "JPEG" },
        { "https://host/dir.d/noext", "" },
        { "https://host/", "" },
        { "https://host/trailing.", "" },
        { "name%2Epdf", "pdf" },
    };
    // These cases show that query and fragment are ignored, dots in directory names are ignored,
    // case is kept, a trailing dot gives no extension and percent escapes are decoded before the
    // extension is taken.
    for (const auto &c : cases)
        EXPECT_EQ(PathHelper::GetUrlExtension(c.url), QString(c.extension)) << c.url;
}
