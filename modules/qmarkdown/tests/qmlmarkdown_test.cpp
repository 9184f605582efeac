// The page loader and saver of an editor item, in a real window with the
// named workers running: pages rendered on the render worker reach the
// editor whole and alone whatever the order of loads, the editor stays
// read-only until the current page has ended, a page saves only once it is
// complete, and a wrapper closed mid-load leaves nothing behind.
#include "qmlmarkdown.h"

#include "browsermainloop.h"
#include "fakecachedelegate.h"
#include "logcapture.h"
#include "loopbackhttpserver.h"
#include "markdowneditorhelpers.h"
#include "markdownfinder.h"
#include "markdownhighlighter.h"
#include "meventcontext.h"
#include "mmathrenderer.h"
#include "notethread.h"
#include "render/debugobjectregistry.h"
#include "renderhelpers.h"
#include "roundtrip.h"
#include "roundtriphost.h"
#include "theme/mtheme.h"
#include "theme/mtheme_p.h"

#include "mtextformatproperty.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <algorithm>

#include <condition_variable>
#include <mutex>

using pennaro::test::FakeCacheDelegate;
using pennaro::test::LogCapture;
using pennaro::test::LoopbackHttpServer;
using pennaro::test::WaitUntil;
using silk::NoteThread;
using silk::QmlMarkdown;

namespace {

// How long a step may take before the case fails: a bound for a step that
// never ends, not a speed check. The sanitizer builds on a loaded machine
// take seconds to render and paint a page.
constexpr int kStepMs = 60000;

bool Eventually(const std::function<bool()> &done)
{
    return WaitUntil(done, kStepMs);
}

QByteArray PngBytes(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds a worker on a task until released. The state belongs to the task as
// well: the worker may still be waking up when the latch has gone.
class WorkerLatch
{
public:
    explicit WorkerLatch(NoteThread::ID thread)
        : state_(std::make_shared<State>())
    {
        EXPECT_TRUE(NoteThread::PostTask(thread, FROM_HERE, [state = state_] {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->held = true;
            state->cv.notify_all();
            state->cv.wait(lock, [&] { return state->open; });
        }));
        std::unique_lock<std::mutex> lock(state_->mutex);
        state_->cv.wait(lock, [this] { return state_->held; });
    }
    ~WorkerLatch() { release(); }
    void release()
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->open = true;
        state_->cv.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool held = false;
        bool open = false;
    };
    const std::shared_ptr<State> state_;
};

// Blocks the calling (UI) thread, without running its events, until the
// worker has run everything posted to it so far.
void DrainWorker(NoteThread::ID thread)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    ASSERT_TRUE(NoteThread::PostTask(thread, FROM_HERE, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    }));
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
}

// Runs `step` on the UI thread right after the page rendered so far has been
// inserted, before any of its picture and formula tasks: the worker posts it
// behind its own result, and the insert posts the tasks behind it. The UI
// thread waits, without running events, until the worker has posted it: else
// a busy machine lets the UI thread insert the page and queue its tasks
// before the step.
void AfterNextInsert(std::function<void()> step)
{
    ASSERT_TRUE(NoteThread::PostTask(NoteThread::FILE_USER_BLOCKING, FROM_HERE,
        [step] { NoteThread::PostTask(NoteThread::UI, FROM_HERE, step); }));
    DrainWorker(NoteThread::FILE_USER_BLOCKING);
}

int TreeCount()
{
    return DebugObjectRegistry::count(QStringLiteral("silk::MRendererTree"));
}

// A page of every kind of block, long enough to go into the editor in many
// slices, starting with a plain paragraph.
QString LargePage(int blocks)
{
    QString page = QStringLiteral("Intro paragraph.\n\n");
    for (int i = 0; i < blocks; ++i) {
        page += QStringLiteral("Paragraph %1 with *emphasis*, `code` and a [link](https://example.invalid/%1).\n\n").arg(i);
        if (i % 5 == 0)
            page += QStringLiteral("## Heading %1\n\n").arg(i);
        if (i % 7 == 0)
            page += QStringLiteral("- item %1\n- item b\n  - nested\n\n").arg(i);
        if (i % 11 == 0)
            page += QStringLiteral("```cpp\nint f%1() { return %1; }\n```\n\n").arg(i);
        if (i % 13 == 0)
            page += QStringLiteral("| a | b |\n|---|---|\n| %1 | x |\n\n").arg(i);
        if (i % 17 == 0)
            page += QStringLiteral("> quote %1\n\n").arg(i);
    }
    return page;
}

// The page as it saves once loaded whole in one piece.
QString SavedWhole(const QString &markdown)
{
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown(markdown, &host);
    return pennaro::roundtrip::saveMarkdown(host.document());
}

class QmlMarkdownTest : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override
    {
        DebugObjectRegistry::track();
        MThemePrivate::setScale(1);
        silk::MMathRenderer::init(QString());
        BrowserMainLoop::GetInstance()->CreateThreads();
        edit_ = open();
        ASSERT_TRUE(edit_);
        cache_ = new FakeCacheDelegate;
        edit_->setCacheDelegate(cache_);
        wrapper_ = std::make_unique<QmlMarkdown>(edit_, false);
    }

    void TearDown() override
    {
        wrapper_.reset();
        // Whatever a case left running ends before the workers stop.
        Eventually([] { return TreeCount() == 0; });
        BrowserMainLoop::GetInstance()->ShutdownThreads();
        EXPECT_EQ(TreeCount(), 0);
    }

    // Waits until the current page has ended and returns its markdown.
    QString loadedText()
    {
        QString text;
        EXPECT_TRUE(Eventually([&] { return wrapper_->toPlainText(&text) == 0; }));
        return text;
    }

    // The page as it saves when loaded with nothing else going on.
    QString savedAlone(const QString &markdown)
    {
        wrapper_->setPlainText(markdown, 1);
        return loadedText();
    }

    QString cachedPicture(const QString &name, QColor colour = Qt::red)
    {
        const QString url = QStringLiteral("https://img.example.invalid/") + name;
        cache_->images.insert(url, PngBytes(20, 10, colour));
        return url;
    }

    // Runs `step` once, queued right after the first slice of the page being
    // loaded goes in: between two slices, as a click or a key would come.
    void afterFirstSlice(std::function<void()> step)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(edit_, &QuickTextEdit::textChanged, edit_, [connection, step] {
            QObject::disconnect(*connection);
            QMetaObject::invokeMethod(QCoreApplication::instance(), step, Qt::QueuedConnection);
        });
    }

    editortest::RecordingTextEdit *edit_ = nullptr;
    FakeCacheDelegate *cache_ = nullptr;
    std::unique_ptr<QmlMarkdown> wrapper_;
};

TEST_F(QmlMarkdownTest, APageLoadsOnTheWorkerAndSavesBack)
{
    LogCapture log;
    const QString markdown = QStringLiteral("# Title\n\nSome *text* and `code`.\n\n- a\n- b\n");
    wrapper_->setPlainText(markdown, 42);
    EXPECT_TRUE(edit_->isReadOnly());
    EXPECT_EQ(edit_->property("text_id").toLongLong(), 1);
    EXPECT_EQ(wrapper_->textId(), 1);
    EXPECT_EQ(wrapper_->sectionId(), 42);
    EXPECT_EQ(loadedText(), markdown + "\n"); // a page ends with a blank line
    EXPECT_FALSE(edit_->isReadOnly());
    EXPECT_EQ(edit_->cursorPosition(), 0);
    EXPECT_FALSE(edit_->document()->isUndoAvailable());
    EXPECT_EQ(log.count("[QmlMarkdown] document loaded."), 1);
    EXPECT_EQ(wrapper_->highlighter()->document(), edit_->document());
}

TEST_F(QmlMarkdownTest, TheFinderIsMadeOnceAndSearchesTheLoadedPage)
{
    wrapper_->setPlainText(QStringLiteral("one fish\n\ntwo fish\n"), 1);
    loadedText();
    MarkdownFinder *finder = wrapper_->getFinder();
    ASSERT_TRUE(finder);
    EXPECT_EQ(wrapper_->getFinder(), finder);
    EXPECT_EQ(finder->parent(), wrapper_.get());
    finder->setFindText(QStringLiteral("fish"));
    EXPECT_EQ(finder->maxIndex(), 2);
}

TEST_F(QmlMarkdownTest, TheSecondOfTwoLoadsWhileTheWorkerIsHeldIsTheOnlyPage)
{
    const QString a = QStringLiteral("Page A\n");
    const QString b = QStringLiteral("Page B\n");
    LogCapture log;
    {
        WorkerLatch latch(NoteThread::FILE_USER_BLOCKING);
        wrapper_->setPlainText(a, 1);
        wrapper_->setPlainText(b, 2);
    }
    EXPECT_EQ(loadedText(), b + "\n");
    EXPECT_FALSE(edit_->isReadOnly());
    EXPECT_EQ(log.count("main insert frag"), 1);
    EXPECT_EQ(log.count("[QmlMarkdown] threadSetPlainText text id changed"), 1);
    EXPECT_EQ(log.count("[QmlMarkdown] document loaded."), 1);
    EXPECT_EQ(wrapper_->textId(), 2);
}

TEST_F(QmlMarkdownTest, ARenderedPageWaitingForTheUiThreadIsDroppedWhenAnotherLoadStarts)
{
    const QString a = QStringLiteral("Page A\n");
    const QString b = QStringLiteral("Page B\n");
    LogCapture log;
    wrapper_->setPlainText(a, 1);
    // A's result now waits in the UI queue.
    DrainWorker(NoteThread::FILE_USER_BLOCKING);
    wrapper_->setPlainText(b, 2);
    EXPECT_EQ(loadedText(), b + "\n");
    EXPECT_FALSE(edit_->isReadOnly());
    EXPECT_EQ(log.count("main insert frag"), 1);
    EXPECT_EQ(log.count("[QmlMarkdown] onTextThreadFinishLoadDocument text id changed")
            + log.count("[QmlMarkdown] threadSetPlainText text id changed"),
        1);
}

// The page replaced after its insert still runs its tasks; their end must
// neither unlock the editor nor let the new page save before it is whole.
TEST_F(QmlMarkdownTest, AReplacedPagesTasksLeaveTheEditorToTheNewPage)
{
    const QString a = QStringLiteral("![one](%1) and ![two](%2)\n")
                          .arg(cachedPicture("a1.png"), cachedPicture("a2.png"));
    const QString b = QStringLiteral("B ![three](%1)\n").arg(cachedPicture("b.png", Qt::blue));
    const QString expected = savedAlone(b);
    ASSERT_FALSE(expected.isEmpty());

    QList<int> savedWhenWritable;
    QObject::connect(edit_, &QuickTextEdit::readOnlyChanged, edit_, [&](bool readOnly) {
        QString text;
        if (!readOnly)
            savedWhenWritable.append(wrapper_->toPlainText(&text));
    });
    bool replaced = false;
    wrapper_->setPlainText(a, 1);
    AfterNextInsert([&] {
        wrapper_->setPlainText(b, 2);
        replaced = true;
        EXPECT_TRUE(edit_->isReadOnly());
    });
    ASSERT_TRUE(Eventually([&] { return replaced; }));
    EXPECT_EQ(loadedText(), expected);
    EXPECT_EQ(savedWhenWritable, QList<int> { 0 });
}

TEST_F(QmlMarkdownTest, NoSaveUntilTheCurrentPageHasEnded)
{
    const QString page = QStringLiteral("A picture ![p](%1)\n").arg(cachedPicture("p.png"));
    {
        LogCapture log;
        WorkerLatch latch(NoteThread::FILE_USER_BLOCKING);
        wrapper_->setPlainText(page, 1);
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(wrapper_->toPlainText(&out), -1);
        EXPECT_EQ(out, QStringLiteral("untouched"));
        EXPECT_EQ(log.count("[QmlMarkdown] toPlainText error state 1"), 1);
        wrapper_->reload();
        EXPECT_EQ(wrapper_->textId(), 1);
    }
    // Right after the insert, before the picture's task has run, the
    // placeholder would save as an empty picture.
    bool checked = false;
    AfterNextInsert([&] {
        LogCapture log;
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(wrapper_->toPlainText(&out), -1);
        EXPECT_EQ(out, QStringLiteral("untouched"));
        EXPECT_EQ(log.count("toPlainText error state"), 0);
        wrapper_->reload();
        EXPECT_EQ(wrapper_->textId(), 1);
        checked = true;
    });
    ASSERT_TRUE(Eventually([&] { return checked; }));
    const QString saved = loadedText();
    EXPECT_FALSE(saved.contains(QStringLiteral("![]()")));
    EXPECT_TRUE(saved.contains(cachedPicture("p.png")));
    wrapper_->reload();
    EXPECT_EQ(wrapper_->textId(), 2);
    EXPECT_EQ(loadedText(), saved);
}

TEST_F(QmlMarkdownTest, AnEmptyPageIsWritableFocusedAndWithoutHistory)
{
    wrapper_->setPlainText(QStringLiteral("Something\n"), 1);
    loadedText();
    // An empty page replacing one still rendering is writable too.
    WorkerLatch latch(NoteThread::FILE_USER_BLOCKING);
    wrapper_->setPlainText(QStringLiteral("Other\n"), 2);
    ASSERT_TRUE(edit_->isReadOnly());
    wrapper_->setPlainText(QString(), 3);
    EXPECT_EQ(wrapper_->textId(), 3);
    EXPECT_EQ(edit_->property("text_id").toLongLong(), 3);
    EXPECT_EQ(wrapper_->sectionId(), 3);
    EXPECT_FALSE(edit_->isReadOnly());
    EXPECT_TRUE(edit_->property("focus").toBool());
    QTextDocument *document = edit_->document();
    EXPECT_EQ(document->blockCount(), 1);
    EXPECT_TRUE(document->toPlainText().isEmpty());
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_FALSE(document->isRedoAvailable());
    // The focused block may already be shown as its source, which states
    // level and indent 0 outright: it is still a plain paragraph in the
    // page's line height.
    const QTextBlockFormat blockFormat = document->begin().blockFormat();
    const QTextBlockFormat plain = MTheme::markdownBlockFormat();
    EXPECT_EQ(blockFormat.headingLevel(), 0);
    EXPECT_EQ(blockFormat.indent(), 0);
    EXPECT_EQ(blockFormat.lineHeight(), plain.lineHeight());
    EXPECT_EQ(blockFormat.lineHeightType(), plain.lineHeightType());
    EXPECT_EQ(document->begin().charFormat(), MTheme::markdownCharFormat());
    QString out;
    EXPECT_EQ(wrapper_->toPlainText(&out), 0);
    EXPECT_TRUE(out.trimmed().isEmpty());
}

TEST_F(QmlMarkdownTest, LinesStartingWithAHashSaveUnchanged)
{
    // A saved page ends with a blank line; a table row ends with "| ".
    const struct {
        const char *page;
        const char *saved;
    } cases[] = {
        { "```\n# a comment\n## another\n```\n", "```\n# a comment\n## another\n```\n\n" },
        { "- \\# item\n- ## heading item\n", "- \\# item\n- ## heading item\n\n" },
        { "| a | b |\n| --- | --- |\n| \\# cell | x |\n",
            "| a | b | \n| --- | --- |\n| \\# cell | x | \n\n" },
        { "> \\# quoted\n", "> \\# quoted\n\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        wrapper_->setPlainText(QString::fromUtf8(c.page), 1);
        EXPECT_EQ(loadedText(), QString::fromUtf8(c.saved));
    }
}

// Each formula picture in the document, by kind.
QMap<QString, QImage> FormulaPictures(QTextDocument *document)
{
    QMap<QString, QImage> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat() || !format.hasProperty(silk::MathTypeProperty))
                continue;
            pictures.insert(format.stringProperty(silk::MathTypeProperty),
                document->resource(QTextDocument::ImageResource, format.toImageFormat().name())
                    .value<QImage>());
        }
    }
    return pictures;
}

TEST_F(QmlMarkdownTest, SpanAndBlockFormulasTypesetInTheirOwnStyleAtTheDisplayScale)
{
    MThemePrivate::setScale(1.5);
    const QString latex = QStringLiteral("\\sum_{i=0}^{n} \\frac{a}{b}");
    const QString page = QStringLiteral("Within $%1$ text.\n\n$$%1$$\n").arg(latex);
    wrapper_->setPlainText(page, 1);
    loadedText();
    const QMap<QString, QImage> pictures = FormulaPictures(edit_->document());
    ASSERT_EQ(pictures.size(), 2);
    const int size = QFontInfo(edit_->font()).pixelSize();
    QString error;
    EXPECT_EQ(pictures.value("span"),
        silk::MMathRenderer::renderLatexImage(latex, size, 1.5, "span", &error));
    EXPECT_EQ(pictures.value("block"),
        silk::MMathRenderer::renderLatexImage(latex, size, 1.5, "block", &error));
    EXPECT_LT(pictures.value("span").height(), pictures.value("block").height());
    MThemePrivate::setScale(1);
}

int FormulaPictureCount(QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && format.hasProperty(silk::MathTypeProperty))
                count += it.fragment().length();
        }
    }
    return count;
}

// The formulas of a page start typesetting a share at a time, the window
// painting and answering between two shares; the page still ends whole.
TEST_F(QmlMarkdownTest, APageOfManyFormulasLeavesTheWindowTurnsWhileTheyTypeset)
{
    const int formulas = 5000;
    QString page;
    for (int i = 0; i < formulas; ++i)
        page += QStringLiteral("$x^{%1}$").arg(i) + (i % 10 == 9 ? "\n\n" : " ");
    // Each slice going in queues a step, which queues a probe behind what
    // the slice's turn queued: after the last slice, behind the first of
    // the tasks. The first probe that finds tasks started counts them.
    int startedAtTheNextTurn = 0;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(edit_, &QuickTextEdit::textChanged, edit_, [&, connection] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&, connection] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&, connection] {
                if (startedAtTheNextTurn > 0)
                    return;
                startedAtTheNextTurn = edit_->getLoadingObject() + FormulaPictureCount(edit_->document());
                if (startedAtTheNextTurn > 0)
                    QObject::disconnect(*connection);
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
    wrapper_->setPlainText(page, 1);
    EXPECT_EQ(loadedText(), SavedWhole(page));
    QObject::disconnect(*connection);
    EXPECT_EQ(FormulaPictureCount(edit_->document()), formulas);
    EXPECT_GT(startedAtTheNextTurn, 0);
    EXPECT_LT(startedAtTheNextTurn, formulas / 2);
}

TEST_F(QmlMarkdownTest, AWrapperDestroyedWhileItsPicturesDownloadIsNeverCalledAgain)
{
    LoopbackHttpServer server;
    const QByteArray picture = PngBytes(30, 20, Qt::green);
    for (const char *path : { "/one.png", "/two.png" }) {
        server.respond(path, { "200 OK", picture });
        server.hold(path);
    }
    const QString page = QStringLiteral("![one](%1)\n\n![two](%2)\n")
                             .arg(server.url("/one.png"), server.url("/two.png"));
    wrapper_->setPlainText(page, 1);
    ASSERT_TRUE(Eventually([&] { return server.requests.size() == 2; }));
    EXPECT_EQ(TreeCount(), 1);
    wrapper_.reset();
    // The tree stays for the downloads it started.
    EXPECT_EQ(TreeCount(), 1);
    server.release("/one.png");
    server.release("/two.png");
    EXPECT_TRUE(Eventually([] { return TreeCount() == 0; }));
    // And with the editor gone as well, mid-render.
    wrapper_ = std::make_unique<QmlMarkdown>(edit_, false);
    {
        WorkerLatch latch(NoteThread::FILE_USER_BLOCKING);
        wrapper_->setPlainText(page, 2);
        wrapper_.reset();
        window_.reset();
    }
    // The render has made its tree; its completion frees it.
    DrainWorker(NoteThread::FILE_USER_BLOCKING);
    EXPECT_TRUE(Eventually([] { return TreeCount() == 0; }));
}

TEST_F(QmlMarkdownTest, RapidSwitchesBetweenPagesEndWithThePageAsItLoadsAlone)
{
    LoopbackHttpServer server;
    server.respond("/slow.png", { "200 OK", PngBytes(40, 30, Qt::magenta) });
    server.respond("/fast.png", { "200 OK", PngBytes(10, 10, Qt::cyan) });
    const QStringList pages = {
        QStringLiteral("# One\n\n![c](%1) and $x^2$\n").arg(cachedPicture("one.png")),
        QStringLiteral("Two ![s](%1)\n\n$$\\frac{a}{b}$$\n").arg(server.url("/slow.png")),
        QStringLiteral("Three ![f](%1) ![c](%2)\n")
            .arg(server.url("/fast.png"), cachedPicture("three.png", Qt::yellow)),
        QStringLiteral("```\nfour\n```\n\n$y$ and $z$\n"),
        QString(),
    };
    QStringList alone;
    for (const QString &page : pages)
        alone.append(page.isEmpty() ? QString() : savedAlone(page));

    QRandomGenerator random(25);
    int last = 0;
    for (int i = 0; i < 200; ++i) {
        last = random.bounded(pages.size());
        wrapper_->setPlainText(pages.at(last), i);
        switch (random.bounded(4)) {
        case 0:
            break;
        case 1:
            QCoreApplication::processEvents();
            break;
        case 2:
            DrainWorker(NoteThread::FILE_USER_BLOCKING);
            break;
        default:
            WaitUntil([] { return false; }, random.bounded(15));
        }
    }
    const QString saved = loadedText();
    if (pages.at(last).isEmpty())
        EXPECT_TRUE(saved.trimmed().isEmpty());
    else
        EXPECT_EQ(saved, alone.at(last));
    EXPECT_FALSE(edit_->isReadOnly());
    EXPECT_TRUE(Eventually([] { return TreeCount() == 0; }));
}

TEST_F(QmlMarkdownTest, ALargePageGoesInSliceBySliceReadOnlyAndUnsavedUntilTheLast)
{
    const QString page = LargePage(2000);
    const QString whole = SavedWhole(page);
    LogCapture log;
    bool checked = false;
    wrapper_->setPlainText(page, 1);
    afterFirstSlice([&] {
        EXPECT_TRUE(edit_->isReadOnly());
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(wrapper_->toPlainText(&out), -1);
        EXPECT_EQ(out, QStringLiteral("untouched"));
        EXPECT_EQ(log.count("[QmlMarkdown] document loaded."), 0);
        // The top of the page is there, not yet its end.
        const QString shown = edit_->document()->toPlainText();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Intro paragraph.")));
        EXPECT_FALSE(shown.contains(QStringLiteral("Paragraph 1999 ")));
        checked = true;
    });
    EXPECT_EQ(loadedText(), whole);
    EXPECT_TRUE(checked);
    EXPECT_GT(log.count("main insert frag"), 5);
    EXPECT_EQ(log.count("[QmlMarkdown] document loaded."), 1);
    EXPECT_FALSE(edit_->isReadOnly());
    EXPECT_EQ(edit_->cursorPosition(), 0);
    EXPECT_FALSE(edit_->document()->isUndoAvailable());
}

TEST_F(QmlMarkdownTest, AnotherPageOpenedBetweenSlicesStopsThemAndLeavesNothingOfTheFirst)
{
    const QString first = LargePage(600);
    const QString second = QStringLiteral("The second page\n");
    LogCapture log;
    wrapper_->setPlainText(first, 1);
    afterFirstSlice([&] { wrapper_->setPlainText(second, 2); });
    EXPECT_TRUE(Eventually([&] { return wrapper_->textId() == 2; }));
    EXPECT_EQ(loadedText(), second + "\n");
    EXPECT_EQ(log.count("[QmlMarkdown] page replaced after"), 1);
    EXPECT_EQ(log.count("[QmlMarkdown] document loaded."), 1);
    // No slice of the first page comes after.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(edit_->document()->toPlainText(), QStringLiteral("The second page"));
    EXPECT_EQ(TreeCount(), 0);
}

TEST_F(QmlMarkdownTest, AWrapperDestroyedBetweenSlicesLeavesTheEditorAlone)
{
    LogCapture log;
    bool destroyed = false;
    wrapper_->setPlainText(LargePage(600), 1);
    afterFirstSlice([&] {
        wrapper_.reset();
        destroyed = true;
    });
    ASSERT_TRUE(Eventually([&] { return destroyed; }));
    const int characters = edit_->document()->characterCount();
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(edit_->document()->characterCount(), characters);
    EXPECT_EQ(log.count("main insert frag"), 1);
    EXPECT_EQ(log.count("[QmlMarkdown] document loaded."), 0);
    EXPECT_TRUE(Eventually([] { return TreeCount() == 0; }));
}

// The caret stays at the top of the page while the slices go in after it: a
// caret carried along to the end would take the view to the page's bottom.
TEST_F(QmlMarkdownTest, TheCaretStaysAtTheTopWhileThePageGoesIn)
{
    std::vector<int> carets;
    QObject context;
    QObject::connect(edit_, &QuickTextEdit::textChanged, &context,
        [&] { carets.push_back(edit_->cursorPosition()); });
    wrapper_->setPlainText(LargePage(600), 1);
    QString saved;
    ASSERT_TRUE(Eventually([&] { return wrapper_->toPlainText(&saved) == 0; }));
    EXPECT_GT(carets.size(), 5u);
    EXPECT_EQ(*std::max_element(carets.begin(), carets.end()), 0);
    EXPECT_EQ(edit_->cursorPosition(), 0);
}

// Keys typed into the window while the page goes in wait until it is whole,
// then go in at the caret: nothing lost, nothing in the middle of the page.
TEST_F(QmlMarkdownTest, KeysTypedIntoTheWindowDuringAnOpenAreAppliedOnceThePageIsWhole)
{
    const QString page = LargePage(600);
    QQuickWindow *window = edit_->window();
    // The keyboard elsewhere, as on the page list the page was opened from:
    // the open gives it to the editor.
    window->contentItem()->forceActiveFocus();
    ASSERT_FALSE(edit_->hasActiveFocus());
    const QString whole = SavedWhole(page);
    bool typed = false;
    wrapper_->setPlainText(page, 1);
    afterFirstSlice([&] {
        for (char key : std::string("Typed "))
            QTest::keyClick(window, key);
        typed = true;
    });
    QString saved;
    EXPECT_TRUE(Eventually([&] {
        return wrapper_->toPlainText(&saved) == 0 && saved.size() > whole.size();
    })) << saved.left(80).toStdString();
    EXPECT_TRUE(typed);
    EXPECT_EQ(saved.toStdString(), ("Typed " + whole).toStdString());
}

} // namespace

