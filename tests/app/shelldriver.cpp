// Started by the whole-program test: the program's own start sequence and
// root screen, with a "driver" that answers the test's questions on
// standard input, one line each, on standard output:
//   window             -> "window <X window id of the login window>"
//   find <name>        -> "find <name> at <x> <y>" (the visible item's centre
//                         in window coordinates) or "find <name> none"
//   items <prefix>     -> "items <prefix> <n> ..." (the numbers after the
//                         prefix of every visible item named so)
//   page               -> "page <open page id> <its markdown in Base64>"
//   autosave off       -> "autosave off" ("storage.loseFocusAutoSave" off,
//                         the idle save ten minutes away)
//   screenshot         -> "screenshot saved" or "screenshot failed"
//   text <name>        -> "text <name> <Base64>": the "text" of the first
//                         shown item so named in any window ("text <name>"
//                         when there is none)
//   windows <name>     -> "windows <name> <n>": the top-level windows so
//                         named that exist, shown or not
//   clipboard <base64> -> "clipboard set" (the text, Base64 of UTF-8, put on
//                         the clipboard: a test's set-up before a paste)
//   shape              -> "shape <revision> <loading> <words>": the open
//                         editor document's revision, its loading counter and
//                         what it shows (shownshape.h); "shape none" without
//                         an editor
//   geometry <window>  -> "geometry <window> <x> <y> <width> <height>" of the
//                         top-level window of that object name, or
//                         "geometry <window> none"
//   winid <window>     -> "winid <window> <X window id>" (0 when none)
//   locate <name> [<window>]
//                      -> "locate <name> in <X window id> at <x> <y>": as
//                         find, in the top-level window of that object name
//                         or, without one, in any shown window of the
//                         program (the login window first); "locate <name>
//                         none"
//   property <name> <p> [<window>]
//                      -> "property <name> <p> <value as text>" of the first
//                         item of that name (shown or not) in the top-level
//                         window of that object name or, without one, in any
//                         window; the value is empty when there is none
//   codeframes         -> "codeframes <editor width> <n>" and, per code
//                         block of the main editor, " <x> <y> <width>
//                         <height> <first line empty 0|1>" in window
//                         coordinates
//   shelldriver <screenshot.png>
#include "appmanager.h"
#include "basetextedit.h"
#include "textformat/mtextformatproperty.h"
#include "browsermainloop.h"
#include "logging.h"
#include "notecontext.h"
#include "option.h"
#include "qmlmarkdown.h"
#include "sandbox.h"
#include "shownshape.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr QLatin1String kLoginWindow("login_window");

// The top-level window of that object name; the shown one when a logout has
// left another login window behind for a moment.
QQuickWindow *WindowNamed(const QString &name)
{
    QQuickWindow *found = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() != name)
            continue;
        if (!found || window->isVisible())
            found = qobject_cast<QQuickWindow *>(window);
    }
    return found;
}

// The shown windows, the login window first.
QList<QQuickWindow *> ShownWindows()
{
    QQuickWindow *login = WindowNamed(kLoginWindow);
    QList<QQuickWindow *> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible())
            windows.insert(quick == login ? 0 : windows.size(), quick);
    }
    return windows;
}

// Visible items below `item` whose name passes `match`, depth first.
template <typename Match> void CollectVisible(QQuickItem *item, const Match &match, QList<QQuickItem *> *found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (match(child->objectName()))
            found->append(child);
        CollectVisible(child, match, found);
    }
}

// The first shown item of that name in the window, depth first.
QQuickItem *FirstShown(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> found;
    if (window)
        CollectVisible(window->contentItem(), [&](const QString &n) { return n == name; }, &found);
    return found.value(0);
}

// The first shown item of that name in any shown window, and its window.
QQuickItem *FirstShownAnywhere(const QString &name, QQuickWindow **in)
{
    for (QQuickWindow *window : ShownWindows()) {
        if (QQuickItem *item = FirstShown(window, name)) {
            *in = window;
            return item;
        }
    }
    return nullptr;
}

// The item's centre in window coordinates.
QPoint Centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The first item of that name below `item`, shown or not, depth first.
QQuickItem *ItemNamed(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = ItemNamed(child, name))
            return found;
    }
    return nullptr;
}

// The first item of that name in the window, shown or not.
QQuickItem *ItemIn(QQuickWindow *window, const QString &name)
{
    return window ? ItemNamed(window->contentItem(), name) : nullptr;
}

// The first item of that name in any top-level window, shown or not.
QQuickItem *AnyItem(const QString &name)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (QQuickItem *item = ItemIn(qobject_cast<QQuickWindow *>(window), name))
            return item;
    }
    return nullptr;
}

class Driver : public QObject
{
    Q_OBJECT
public:
    explicit Driver(QString screenshot)
        : screenshot_(std::move(screenshot))
        , input_(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&input_, &QSocketNotifier::activated, this, &Driver::readInput);
    }

    void report(const QString &line)
    {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }

private:
    void readInput()
    {
        char chunk[512];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input_.setEnabled(false);
            return;
        }
        pending_.append(chunk, static_cast<int>(got));
        int end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            answer(line.section(' ', 0, 0), line.section(' ', 1));
        }
    }

    void answer(const QString &command, const QString &argument)
    {
        QQuickWindow *window = WindowNamed(kLoginWindow);
        if (command == "window")
            report(QStringLiteral("window %1").arg(window ? window->winId() : 0));
        else if (command == "find")
            report(where(window, argument));
        else if (command == "items")
            report(QStringLiteral("items %1%2").arg(argument, numbers(window, argument)));
        else if (command == "page")
            report(openPage());
        else if (command == "text")
            report(textInAny(argument));
        else if (command == "windows")
            report(QStringLiteral("windows %1 %2").arg(argument).arg(countWindows(argument)));
        else if (command == "autosave") {
            // Off: no save when the editor loses the focus, and the idle
            // save ten minutes away, so that only quitting can save.
            if (Option *option = pennaro::AppManager::GetInstance()->GetOption()) {
                option->setIsLoseFocusAutoSave(argument != "off");
                option->setNoActionAutoSaveInterval(argument != "off" ? 2 : 600);
            }
            report(QStringLiteral("autosave %1").arg(argument));
        } else if (command == "clipboard") {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(QByteArray::fromBase64(argument.toLatin1())));
            report("clipboard set");
        } else if (command == "shape")
            report(shape());
        else if (command == "geometry")
            report(geometry(argument));
        else if (command == "winid") {
            QQuickWindow *named = WindowNamed(argument);
            report(QStringLiteral("winid %1 %2").arg(argument).arg(named ? named->winId() : 0));
        } else if (command == "locate")
            report(locate(argument.section(' ', 0, 0), argument.section(' ', 1, 1)));
        else if (command == "property")
            report(property(
                argument.section(' ', 0, 0), argument.section(' ', 1, 1), argument.section(' ', 2, 2)));
        else if (command == "codeframes")
            report(codeFrames());
        else if (command == "screenshot")
            report(window && window->grabWindow().save(screenshot_) ? "screenshot saved" : "screenshot failed");
        else
            report(QStringLiteral("unknown %1").arg(command));
    }

    static QString where(QQuickWindow *window, const QString &name)
    {
        QQuickItem *item = FirstShown(window, name);
        if (!item)
            return QStringLiteral("find %1 none").arg(name);
        const QPoint centre = Centre(item);
        return QStringLiteral("find %1 at %2 %3").arg(name).arg(centre.x()).arg(centre.y());
    }

    static QString textInAny(const QString &name)
    {
        QQuickWindow *window = nullptr;
        QQuickItem *item = FirstShownAnywhere(name, &window);
        const QString text = item ? item->property("text").toString() : QString();
        return QStringLiteral("text %1 %2").arg(name, QString::fromLatin1(text.toUtf8().toBase64()));
    }

    static int countWindows(const QString &name)
    {
        int count = 0;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            count += window->objectName() == name ? 1 : 0;
        return count;
    }

    static QString numbers(QQuickWindow *window, const QString &prefix)
    {
        QList<QQuickItem *> found;
        const auto numbered = [&](const QString &n) {
            bool ok = false;
            return n.startsWith(prefix) && (n.mid(prefix.size()).toLongLong(&ok), ok);
        };
        if (window)
            CollectVisible(window->contentItem(), numbered, &found);
        QString line;
        for (QQuickItem *item : found)
            line += ' ' + item->objectName().mid(prefix.size());
        return line;
    }

    static QString geometry(const QString &name)
    {
        QQuickWindow *window = WindowNamed(name);
        if (!window)
            return QStringLiteral("geometry %1 none").arg(name);
        const QRect g = window->geometry();
        return QStringLiteral("geometry %1 %2 %3 %4 %5").arg(name).arg(g.x()).arg(g.y()).arg(g.width()).arg(
            g.height());
    }

    static QString locate(const QString &name, const QString &window_name)
    {
        QQuickWindow *window = nullptr;
        QQuickItem *item = nullptr;
        if (window_name.isEmpty())
            item = FirstShownAnywhere(name, &window);
        else
            item = FirstShown(window = WindowNamed(window_name), name);
        if (!item)
            return QStringLiteral("locate %1 none").arg(name);
        const QPoint centre = Centre(item);
        return QStringLiteral("locate %1 in %2 at %3 %4").arg(name).arg(window->winId()).arg(centre.x()).arg(
            centre.y());
    }

    static QString property(const QString &name, const QString &property, const QString &window_name)
    {
        QQuickItem *item = window_name.isEmpty() ? AnyItem(name) : ItemIn(WindowNamed(window_name), name);
        const QVariant value = item ? item->property(property.toUtf8().constData()) : QVariant();
        return QStringLiteral("property %1 %2 %3").arg(name, property, value.toString());
    }

    static QString codeFrames()
    {
        auto *edit = qobject_cast<BaseTextEdit *>(AnyItem(QStringLiteral("edit_markdown")));
        if (!edit)
            return QStringLiteral("codeframes none");
        QTextDocument *document = edit->document();
        QString line;
        int count = 0;
        for (QTextFrame *frame : document->rootFrame()->childFrames()) {
            if (frame->frameFormat().property(silk::FrameTypeProperty).toString() != QLatin1String("blockcode"))
                continue;
            const QRectF box = document->documentLayout()->frameBoundingRect(frame);
            // The document is drawn inside the item's padding.
            const QPointF origin(edit->property("leftPadding").toReal(), edit->property("topPadding").toReal());
            const QPointF at = edit->mapToScene(box.topLeft() + origin);
            const bool emptyFirst = document->findBlock(frame->firstPosition()).text().isEmpty();
            line += QStringLiteral(" %1 %2 %3 %4 %5")
                        .arg(qRound(at.x()))
                        .arg(qRound(at.y()))
                        .arg(qRound(box.width()))
                        .arg(qRound(box.height()))
                        .arg(emptyFirst ? 1 : 0);
            ++count;
        }
        return QStringLiteral("codeframes %1 %2%3").arg(qRound(edit->width())).arg(count).arg(line);
    }

    static QString openPage()
    {
        NoteContext *context = pennaro::AppManager::GetInstance()->GetNoteContext();
        QString markdown;
        if (!context || !context->editor() || context->editor()->toPlainText(&markdown) != 0)
            return QStringLiteral("page 0");
        return QStringLiteral("page %1 %2")
            .arg(context->getCurrentSectionId())
            .arg(QString::fromLatin1(markdown.toUtf8().toBase64()));
    }

    static QString shape()
    {
        NoteContext *context = pennaro::AppManager::GetInstance()->GetNoteContext();
        BaseTextEdit *edit = context && context->editor() ? context->editor()->editor() : nullptr;
        if (!edit)
            return QStringLiteral("shape none");
        return QStringLiteral("shape %1 %2 %3")
            .arg(edit->document()->revision())
            .arg(edit->getLoadingObject())
            .arg(pennaro::test::ShownShape(edit->document(), edit->cursorPosition()));
    }

    QString screenshot_;
    QSocketNotifier input_;
    QByteArray pending_;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    InstallLogMessageHandler();
    int app_argc = 1;
    char *app_argv[] = { argv[0], nullptr };
    Core::Sandbox sandbox(app_argc, app_argv);
    Driver driver(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(0, &driver, [&driver] { driver.report("started"); });
    const int code = sandbox.start();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    std::printf("loop returned %d\n", code);
    return code;
}

#include "shelldriver.moc"
