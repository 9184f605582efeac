// qt.createQmlWindow from a real extension: the file is looked for in the
// extension's own "qmls" directory, whatever the script did to its globals,
// and the window is marked as made by an extension.
#include "qmlobject.h"
#include "scriptfixture.h"
#include "scripthost.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace silk::test {
namespace {

class QmlWindow : public ScriptFixture
{
protected:
    void TearDown() override
    {
        ScriptFixture::TearDown();
        SetScriptHost({});
    }
};

TEST_F(QmlWindow, ComesFromTheExtensionsOwnDirectoryAndIsMarked)
{
    const QString dir = WriteExtension(Base("a"), "win", R"(
        function activate()
          EXTENTION_PATH = '/tmp/elsewhere'
          coroutine.wrap(function()
            local window = qt.createQmlWindow('win.qml')
            t.report('type', window and window:GetTypeName())
            t.report('missing', tostring((qt.createQmlWindow('missing.qml'))))
          end)()
        end
    )");
    ASSERT_TRUE(QDir().mkpath(dir + "/qmls"));
    QFile qml(dir + "/qmls/win.qml");
    ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
    qml.write("import QtQml 2.15\nQtObject { objectName: 'extension_window' }\n");
    qml.close();

    QQmlEngine engine;
    QStringList paths;
    std::vector<std::unique_ptr<QObject>> windows;
    ScriptHost host;
    host.createWindow = [&](const QString &path) -> QObject * {
        paths << path;
        QQmlComponent component(&engine, QUrl::fromLocalFile(path));
        windows.emplace_back(component.create());
        return windows.back().get();
    };
    SetScriptHost(std::move(host));
    Start({ Base("a") });
    ASSERT_TRUE(WaitForReports("missing", 1));
    EXPECT_EQ(paths, (QStringList { dir + "/qmls/win.qml", dir + "/qmls/missing.qml" }));
    ASSERT_TRUE(windows.front());
    EXPECT_TRUE(IsMadeByExtension(windows.front().get()));
    // The window's dynamic class, as the platform names it.
    const QStringList types = ScriptRecorder::Get().values("type");
    ASSERT_EQ(types.size(), 1);
    EXPECT_TRUE(types.front().contains("QObject")) << types.front().toStdString();
    EXPECT_EQ(ScriptRecorder::Get().values("missing"), QStringList { "nil" });
}

} // namespace
} // namespace silk::test
