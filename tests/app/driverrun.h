#pragma once

// One run of the test driver (shelldriver.cpp: the program's own start
// sequence and screens) on a private display, asked line by line, and the
// real X input (xdotool) that the tests send to its window. The test target
// defines PENNARO_SHELL_DRIVER, the driver's path (tests/app/CMakeLists.txt).
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include "privatedisplay.h"

namespace pennaro::test {

class DriverRun
{
public:
    DriverRun(const PrivateDisplay &display, const QString &screenshot)
        : display_(display)
    {
        StartOnDisplay(process_, display, QStringLiteral(PENNARO_SHELL_DRIVER), { screenshot },
            QProcess::ForwardedErrorChannel);
    }
    ~DriverRun() { Stop(process_); }

    bool started()
    {
        if (!process_.waitForStarted(10000) || WaitFor("started").isNull())
            return false;
        // The login window comes 30 ms after the root screen.
        return QTest::qWaitFor(
            [&] {
                window_ = Ask("window");
                return !window_.isEmpty() && window_ != "0";
            },
            20000);
    }

    // Waits for a line that starts with `prefix`; the rest of the line, null
    // when none came.
    QString WaitFor(const QString &prefix, int timeoutMs = 30000)
    {
        QString rest;
        bool found = false;
        (void)QTest::qWaitFor(
            [&] {
                while (process_.canReadLine()) {
                    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                    if (line.startsWith(prefix)) {
                        rest = line.mid(prefix.size()).trimmed();
                        found = true;
                        return true;
                    }
                }
                process_.waitForReadyRead(50);
                return false;
            },
            timeoutMs);
        if (!found)
            return QString();
        return rest.isNull() ? QString::fromLatin1("") : rest;
    }
    // The driver's answer to `question`, without the question's first word.
    QString Ask(const QString &question)
    {
        process_.write(question.toUtf8() + '\n');
        process_.waitForBytesWritten(5000);
        return WaitFor(question.section(' ', 0, 0) + ' ');
    }

    // The item's centre ("x y") once it is shown and has kept still (windows
    // grow and panels slide); null when it never was.
    QString Where(const QString &name)
    {
        const QString answer = StillAt("find " + name);
        return answer.isNull() ? answer : answer.section(' ', 2);
    }
    // As Where, in the named top-level window or else in any shown window of
    // the program: "<X window id> <x> <y>".
    QString WhereAny(const QString &name, const QString &window = {})
    {
        const QString answer = StillAt(QStringLiteral("locate %1 %2").arg(name, window).trimmed());
        return answer.isNull() ? answer : answer.section(' ', 2, 2) + ' ' + answer.section(' ', 4);
    }
    bool Click(const QString &name)
    {
        const QString at = Where(name);
        return !at.isNull() && ClickAt(window_ + ' ' + at);
    }
    // Clicks the item in whichever window shows it.
    bool ClickAnywhere(const QString &name)
    {
        const QString at = WhereAny(name);
        return !at.isNull() && ClickAt(at);
    }
    void Type(const QString &text, int delayMs = 40)
    {
        Xdotool({ "type", "--delay", QString::number(delayMs), "--", text });
    }
    // Presses the keys of one xdotool key name ("Return", "ctrl+b") `times`
    // times.
    void Key(const QString &name, int times = 1)
    {
        Xdotool({ "key", "--repeat", QString::number(times), "--delay", "40", name });
    }

    // Clicks the item of a top-level window (by object names), raising the
    // window and giving it the keyboard first.
    bool ClickIn(const QString &window, const QString &name)
    {
        const QString at = WhereAny(name, window);
        if (at.isNull())
            return false;
        // As a window manager does on a click: on top, with the keyboard.
        const QString id = at.section(' ', 0, 0);
        Xdotool({ "windowraise", id, "windowfocus", "--sync", id });
        return ClickAt(at);
    }
    // A property of the first item of that name, as text: in the named
    // top-level window, or else in any window.
    QString Property(const QString &item, const QString &property, const QString &window = {})
    {
        return Ask(QStringLiteral("property %1 %2 %3").arg(item, property, window).trimmed()).section(' ', 2);
    }
    bool Shown(const QString &name) { return Ask("locate " + name).startsWith(name + " in "); }
    // The "text" of the first shown item of that name in any window.
    QString TextOf(const QString &name)
    {
        return QString::fromUtf8(QByteArray::fromBase64(Ask("text " + name).section(' ', 1, 1).toLatin1()));
    }
    QString OpenPage() { return Ask("page").section(' ', 0, 0); }

    // The numbers of the rows named `prefix`<n>.
    QSet<QString> Rows(const QString &prefix)
    {
        const QStringList words = Ask("items " + prefix).split(' ', Qt::SkipEmptyParts);
        // The first word is the prefix itself.
        return QSet<QString>(words.begin() + qMin(1, words.size()), words.end());
    }
    // Clicks `bar` and answers the one row named `prefix`<n> it added
    // (empty when none or several came).
    QString Add(const QString &bar, const QString &prefix)
    {
        const QSet<QString> before = Rows(prefix);
        if (!Click(bar))
            return QString();
        QSet<QString> added;
        (void)QTest::qWaitFor([&] { return !(added = Rows(prefix) - before).isEmpty(); }, 10000);
        return added.size() == 1 ? *added.begin() : QString();
    }
    // Opens the page's row; true once the editor holds it, its markdown then
    // in `markdown`.
    bool Open(const QString &page, QString *markdown = nullptr)
    {
        if (!Click("section_row" + page))
            return false;
        return QTest::qWaitFor(
            [&] {
                const QString open = Ask("page");
                if (markdown)
                    *markdown = QString::fromUtf8(QByteArray::fromBase64(open.section(' ', 1, 1).toLatin1()));
                return open.section(' ', 0, 0) == page;
            },
            10000);
    }
    // From the login window to the main view, as a guest.
    bool SignInAsGuest()
    {
        return started() && Click("login_guest_button") && !Where("main_window_view").isNull();
    }
    // The section panel shown and the notebook list open.
    bool OpenNotebookList()
    {
        return Click("button_show_side") && Click("chapter_title_bar") && !Where("add_course_bar").isNull();
    }

    // Through the settings window's "登出" and the dialog's confirmation back
    // to a new login window, and in again as a guest.
    bool SignOutAndInAgain()
    {
        const QString old_window = window_;
        if (!Click("base_window_options") || !ClickAnywhere("setting_item_logout") || !ClickAnywhere("logout_confirm"))
            return false;
        const bool new_window = QTest::qWaitFor(
            [&] {
                window_ = Ask("window");
                return !window_.isEmpty() && window_ != "0" && window_ != old_window;
            },
            20000);
        return new_window && Click("login_guest_button") && !Where("main_window_view").isNull();
    }

    // A new page in a new section of a new notebook, open in the editor.
    QString OpenNewPage()
    {
        if (!OpenNotebookList())
            return QString();
        const QString notebook = Add("add_course_bar", "course_item");
        if (notebook.isEmpty() || !Click("course_item" + notebook))
            return QString();
        const QString section = Add("add_chapter_bar", "chapter_item");
        if (section.isEmpty() || !Click("chapter_item" + section))
            return QString();
        const QString page = Add("add_section_bar", "section_row");
        return !page.isEmpty() && Open(page) ? page : QString();
    }
    // The end of the program as the desktop session asks for it.
    void Terminate() { process_.terminate(); }

    // The program may already have ended while the last click waited:
    // waitForFinished answers false for a process that is no longer running.
    bool Finished()
    {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(30000))
            return false;
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    bool Running() const { return process_.state() == QProcess::Running; }

    // The top-level window's geometry; null when it does not exist.
    QRect Geometry(const QString &window)
    {
        const QStringList n = Ask("geometry " + window).split(' ');
        if (n.size() != 5)
            return QRect();
        return QRect(n[1].toInt(), n[2].toInt(), n[3].toInt(), n[4].toInt());
    }
    // The geometry once it has kept still (the main window grows in).
    QRect SteadyGeometry(const QString &window)
    {
        QRect last;
        QRect now;
        (void)QTest::qWaitFor(
            [&] {
                last = now;
                QTest::qWait(300);
                now = Geometry(window);
                return now.isValid() && now == last;
            },
            10000);
        return now;
    }
    QString WinId(const QString &window) { return Ask("winid " + window).section(' ', 1, 1); }
    void X(const QStringList &args) { Xdotool(args); }
    QString LoginWindowId() const { return window_; }

private:
    // Clicks at "<X window id> <x> <y>".
    bool ClickAt(const QString &at)
    {
        Xdotool({ "mousemove", "--window", at.section(' ', 0, 0), at.section(' ', 1, 1), at.section(' ', 2, 2),
            "click", "1" });
        QTest::qWait(300);
        return true;
    }

    // The answer to `question` once the item is shown and the answer has kept
    // still; null when the item was never shown.
    QString StillAt(const QString &question)
    {
        QString last;
        bool still = false;
        (void)QTest::qWaitFor(
            [&] {
                const QString answer = Ask(question);
                const QString at = answer.contains(" at ") ? answer : QString();
                still = !at.isEmpty() && at == last;
                last = at;
                if (!still)
                    QTest::qWait(150);
                return still;
            },
            20000);
        return still ? last : QString();
    }

    QString Xdotool(const QStringList &args)
    {
        QProcess tool;
        tool.setProcessEnvironment(display_.environment());
        tool.start("xdotool", args);
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    const PrivateDisplay &display_;
    QProcess process_;
    QString window_;
};

} // namespace pennaro::test
