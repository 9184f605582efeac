// Started by the whole-program test: the program's start sequence with the
// stand-in screen named on the command line, and a "driver" object through
// which that screen reports to the test on standard output.
//   shelldriver <screen.qml> <screenshot.png>
#include "appmanager.h"
#include "browsermainloop.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "logging.h"
#include "notecontext.h"
#include "qmlmarkdown.h"
#include "sandbox.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

class Driver : public QObject
{
    Q_OBJECT
public:
    explicit Driver(QString screenshot)
        : screenshot_(std::move(screenshot))
    {
    }

    Q_INVOKABLE void report(const QString &line)
    {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }

    // Notebook, section and the first two pages of the help notebook.
    Q_INVOKABLE QVariantList helpPages() const
    {
        pennaro::CourseManager *model = pennaro::AppManager::GetInstance()->GetCourseManager();
        if (!model || model->GetCourses().empty())
            return {};
        pennaro::Course *course = model->GetCourses().front();
        pennaro::Chapter *chapter = course->GetChapters(true).at(0);
        const std::vector<pennaro::Section *> pages = chapter->GetSections(true);
        return { course->GetId(), chapter->GetId(), pages.at(0)->GetId(), pages.at(1)->GetId() };
    }

    // Reports `name`, the open page's id and its markdown (Base64) once the
    // page is in the editor.
    Q_INVOKABLE void waitForPage(const QString &name)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, name] {
            NoteContext *context = pennaro::AppManager::GetInstance()->GetNoteContext();
            QString markdown;
            if (!context || !context->editor() || context->editor()->toPlainText(&markdown) != 0)
                return;
            poll->deleteLater();
            report(QStringLiteral("%1 %2 %3")
                       .arg(name)
                       .arg(context->getCurrentSectionId())
                       .arg(QString::fromLatin1(markdown.toUtf8().toBase64())));
        });
        poll->start(50);
    }

    Q_INVOKABLE void screenshot()
    {
        QQmlApplicationEngine *engine = pennaro::AppManager::GetInstance()->GetEngine();
        auto *window = engine && !engine->rootObjects().isEmpty()
            ? qobject_cast<QQuickWindow *>(engine->rootObjects().first())
            : nullptr;
        report(window && window->grabWindow().save(screenshot_) ? "screenshot" : "no screenshot");
    }

private:
    QString screenshot_;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    InstallLogMessageHandler();
    int app_argc = 1;
    char *app_argv[] = { argv[0], nullptr };
    Core::Sandbox sandbox(app_argc, app_argv);
    sandbox.SetMainUrlForTesting(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    Driver driver(QString::fromLocal8Bit(argv[2]));
    // Once the loop runs the engine exists; the screen uses the driver only
    // in its handlers.
    QTimer::singleShot(0, &driver, [&driver] {
        if (QQmlApplicationEngine *engine = pennaro::AppManager::GetInstance()->GetEngine())
            engine->rootContext()->setContextProperty(QStringLiteral("driver"), &driver);
        driver.report("started");
    });
    const int code = sandbox.start();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    std::printf("loop returned %d\n", code);
    return code;
}

#include "shelldriver.moc"
