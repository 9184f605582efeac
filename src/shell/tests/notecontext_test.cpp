// The page controller over a real editor item in a real window, a real
// database, settings object, snapshot ring and page history watcher: when it
// checks and saves, what a page switch stores and announces, and that no
// edit is lost on any road that replaces the editor's page, also with the
// page open in a standalone window.
#include <gtest/gtest.h>

#include <functional>

#include "backup.h"
#include "bridge.h"
#include "editor/basetextedit.h"
#include "languagetable.h"
#include "logcapture.h"
#include "notecontext.h"
#include "optiontestfixture.h"
#include "qmlmarkdown.h"
#include "qmltypes.h"
#include "screentest.h"
#include "sectiondiffclient.h"
#include "snapinfo.h"
#include "course/resupdate.h"
#include "standalonewindowmanager.h"
#include "store/diffwatcher.h"
#include "sync/syncapplier.h"
#include "textcache.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QtTest/QTest>

namespace pennaro {

namespace {

const QByteArray kMainWindow = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0
Window {
    width: 520; height: 360; visible: true
    Item {
        objectName: "main_window_view"; anchors.fill: parent
        Item {
            objectName: "markdown_root_object"; anchors.fill: parent
            MarkdownTextEdit {
                objectName: "edit_markdown"; anchors.fill: parent
                property bool modified: false
                focus: true; wrapMode: TextEdit.Wrap; font.pixelSize: 14
                Rectangle { objectName: "popup_code"; property bool vis: false
                    property int frame_position: 0
                    Rectangle { objectName: "combo_code"; visible: false } }
            }
        }
    }
}
)";

// Records the page history's requests; every chain asked for is empty.
struct RecordingDiffClient : SectionDiffClient
{
    QList<qint64> asked;
    // The text each uploaded patch turns the empty chain into, by page.
    QMap<qint64, QString> uploaded;
    void GetSectionDiffs(qint64 sectionId) override { asked << sectionId; }
    void AddSectionDiff(qint64 sectionId, const QString &, const QString &,
        const QString &diffBase64) override
    {
        uploaded[sectionId] = QString::fromUtf8(QByteArray::fromBase64(diffBase64.toLatin1()));
    }
};

} // namespace

class NoteContextTest : public OptionTest
{
protected:
    void SetUp() override
    {
        OptionTest::SetUp();
        LoadWith(R"({"storage.noActionAutoSaveInterval":"1","storage.switchNoteAutoSave":"true"})");
        RegisterQmlTypes();
        course = manager.AddCourse("notebook");
        ASSERT_TRUE(course);
        chapter = course->AddChapter("section");
        ASSERT_TRUE(chapter);
        first = chapter->AddSection("first");
        second = chapter->AddSection("second");
        ASSERT_TRUE(first && second);
        first->SetContent("first page");
        second->SetContent("second page");
        ASSERT_TRUE(first->Save(true) && second->Save(true));

        NoteContextServices services;
        services.diffWatcher = [this] { return &watcher; };
        services.backup = [] { return test::StoreTestSession::Get().backup(); };
        services.textCache = [this] { return &texts; };
        services.saveOpenState = [this](qint64 c, qint64 ch, qint64 s) {
            open_states << QStringLiteral("%1,%2,%3").arg(c).arg(ch).arg(s);
        };
        context = std::make_unique<NoteContext>(&option, std::move(services));
        screen = std::make_unique<test::ScreenWindow>(&engine, kMainWindow);
        ASSERT_TRUE(screen->ok()) << screen->errors().toStdString();
        context->bindMainWindow(screen->find<QObject>("main_window_view"));
        ASSERT_TRUE(context->editor());
        db.sent.clear();
    }
    void TearDown() override
    {
        context.reset();
        screen.reset();
        OptionTest::TearDown();
    }

    BaseTextEdit *Edit() const { return context->editor()->editor(); }
    bool Modified() const { return Edit()->property("modified").toBool(); }
    QString EditorText() const
    {
        QString text;
        return context->editor()->toPlainText(&text) == 0 ? text : QString("<loading>");
    }
    // Waits until the editor's current load has ended.
    bool Loaded() const
    {
        return QTest::qWaitFor([this] { return EditorText() != "<loading>"; }, 30000);
    }
    void Open(Section *page)
    {
        context->changeSection(course->GetId(), chapter->GetId(), static_cast<int>(page->GetId()));
        ASSERT_TRUE(Loaded());
    }
    void TypeAtEnd(const QString &text)
    {
        QTextCursor cursor(Edit()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    // The page as it is in the database file.
    QString Stored(Section *page)
    {
        test::DrainIoWorker();
        return QString::fromUtf8(QByteArray::fromBase64(
            db.Scalar(QString("select content from section where id=%1").arg(page->GetId()))
                .toString()
                .toLatin1()));
    }
    size_t SentFor(Section *page) const { return db.SentFor("section", page->GetId()).size(); }
    QString Ids(Section *page) const
    {
        return QStringLiteral("%1,%2,%3").arg(course->GetId()).arg(chapter->GetId()).arg(page->GetId());
    }

    QQmlEngine engine;
    RecordingDiffClient diffs;
    DiffWatcher watcher { &diffs };
    TextCache texts { PathHelper::GetWritePath("text.cache") };
    Course *course = nullptr;
    Chapter *chapter = nullptr;
    Section *first = nullptr;
    Section *second = nullptr;
    QStringList open_states;
    std::unique_ptr<test::ScreenWindow> screen;
    std::unique_ptr<NoteContext> context;
};

TEST_F(NoteContextTest, ChangesBurstIntoOneCheckAndOneIdleSave)
{
    // A pause long enough that a loaded machine cannot reach the idle save
    // before the check has been seen.
    option.setNoActionAutoSaveInterval(5);
    Open(first);
    QTest::qWait(200);
    test::ScriptEventCapture events;
    for (const char *letter : { "a", "b", "c" }) {
        TypeAtEnd(letter);
        QTest::qWait(50);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.events.isEmpty(); }, 10000));
    // The check ran once, after the last change; the idle save has not.
    QTest::qWait(150);
    EXPECT_EQ(events.events, QStringList { "document.text.changed=" + QString::number(first->GetId()) });
    EXPECT_TRUE(Modified());
    EXPECT_EQ(SentFor(first), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SentFor(first) > 0; }, 30000));
    QTest::qWait(1200);
    EXPECT_EQ(SentFor(first), 1u);
    EXPECT_EQ(Stored(first), "first pageabc\n\n");
    EXPECT_FALSE(Modified());
}

TEST_F(NoteContextTest, NoIdleSaveWhenTheIntervalIsZeroAndPushUpdateDelaysOnlyTheSave)
{
    option.setNoActionAutoSaveInterval(0);
    Open(first);
    TypeAtEnd("x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Modified(); }, 10000));
    QTest::qWait(1500);
    EXPECT_EQ(SentFor(first), 0u);
    EXPECT_EQ(first->GetContent(), "first page");

    option.setNoActionAutoSaveInterval(1);
    context->saveSectionContent();
    db.sent.clear();
    test::ScriptEventCapture events;
    TypeAtEnd("y");
    QTest::qWait(600);
    context->pushUpdate();
    // The dirty check is not postponed; the save is, to 1 s after the push.
    EXPECT_TRUE(Modified());
    EXPECT_EQ(events.events.size(), 1);
    QTest::qWait(600);
    EXPECT_EQ(SentFor(first), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SentFor(first) == 1u; }, 10000));
    EXPECT_EQ(Stored(first), "first pagexy\n\n");
}

TEST_F(NoteContextTest, SaveTable)
{
    Open(first);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString stored;
        size_t sent;
        bool modified;
        const char *log;
    };
    // Three UTF-8 bytes each: just over the stored limit once encoded.
    const QString huge = QString(Section::kMaxEncodedContent / 4 + 8, QChar(0x6587));
    const Case cases[] = {
        // The editor gives the page back as "first page\n\n": no edit.
        { "unchanged", [] {}, "first page", 0, false, nullptr },
        { "conversion fails",
            [&] { context->editor()->setPlainText("first page and a load", first->GetId()); },
            "first page", 0, false, "[NoteContext] save content result: -1" },
        { "id mismatch",
            [&] {
                context->editor()->setPlainText("another page's text", second->GetId());
                ASSERT_TRUE(Loaded());
            },
            "first page", 0, false, "save content error:" },
        { "oversized",
            [&] {
                context->editor()->setPlainText("first page", first->GetId());
                ASSERT_TRUE(Loaded());
                TypeAtEnd(huge);
                ASSERT_TRUE(QTest::qWaitFor([&] { return Modified(); }, 30000));
            },
            "first page", 0, true, "exceed the limit" },
        { "normal",
            [&] {
                context->editor()->setPlainText("first page", first->GetId());
                ASSERT_TRUE(Loaded());
                TypeAtEnd(QStringLiteral(" 改"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return Modified(); }, 30000));
            },
            QStringLiteral("first page 改\n\n"), 1, false, nullptr },
    };
    option.setNoActionAutoSaveInterval(0);
    for (const Case &c : cases) {
        c.arrange();
        db.sent.clear();
        test::LogCapture log;
        context->saveSectionContent();
        EXPECT_EQ(Stored(first), c.stored) << c.name;
        EXPECT_EQ(first->GetContent(), c.stored) << c.name;
        EXPECT_EQ(SentFor(first), c.sent) << c.name;
        EXPECT_EQ(Modified(), c.modified) << c.name;
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << c.name << log.lines().join("\n").toStdString();
        }
    }
}

TEST_F(NoteContextTest, SwitchSavesThenClosesThenOpens)
{
    Open(first);
    watcher.onGetSectionDiffsReply(first->GetId(), {});
    TypeAtEnd(" last edit");
    test::ScriptEventCapture events;
    Open(second);
    EXPECT_EQ(events.events,
        (QStringList { "note.section.close=" + Ids(first), "note.section.open=" + Ids(second) }));
    EXPECT_EQ(Stored(first), "first page last edit\n\n");
    EXPECT_EQ(SentFor(first), 1u);
    // The close ran the history's check after the save: it has the last edit.
    EXPECT_EQ(diffs.uploaded.value(first->GetId()).contains("last edit"), true)
        << diffs.uploaded.value(first->GetId()).toStdString();
    EXPECT_EQ(EditorText(), "second page\n\n");
    EXPECT_EQ(context->sectionName(), "second");
    EXPECT_EQ(context->getCurrentSectionId(), second->GetId());

    // The open page again: only the notebook and section ids change.
    events.events.clear();
    context->changeSection(7, 8, static_cast<int>(second->GetId()));
    EXPECT_TRUE(events.events.isEmpty());
    EXPECT_EQ(context->getCurrentCourseId(), 7);
    EXPECT_EQ(context->getCurrentChapterId(), 8);
    EXPECT_EQ(EditorText(), "second page\n\n");
}

TEST_F(NoteContextTest, SwitchWithoutSavingKeepsTheEditAsNewestSnapshot)
{
    option.setIsSwitchNoteAutoSave(false);
    Open(first);
    TypeAtEnd(" unsaved");
    test::LogCapture log;
    Open(second);
    EXPECT_EQ(Stored(first), "first page");
    EXPECT_EQ(SentFor(first), 0u);
    QList<SnapInfo *> snapshots = test::StoreTestSession::Get().backup()->getSnapshots(first->GetId());
    ASSERT_FALSE(snapshots.isEmpty());
    EXPECT_EQ(snapshots.first()->text(), "first page unsaved\n\n");
    qDeleteAll(snapshots);
    EXPECT_TRUE(log.contains(QStringLiteral("page %1 (20 characters) kept").arg(first->GetId())))
        << log.lines().join("\n").toStdString();
}

TEST_F(NoteContextTest, ARemoteVersionNeverReplacesUnsavedEdits)
{
    Open(first);
    // Without edits the other device's text is shown.
    first->SetContent("from elsewhere");
    context->onSectionSync(first);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(EditorText(), "from elsewhere\n\n");

    TypeAtEnd(" and mine");
    first->SetContent("from elsewhere, newer");
    db.sent.clear();
    context->onSectionSync(first);
    EXPECT_EQ(EditorText(), "from elsewhere and mine\n\n");
    EXPECT_EQ(first->GetContent(), "from elsewhere and mine\n\n");
    EXPECT_EQ(Stored(first), "from elsewhere and mine\n\n");
    EXPECT_EQ(SentFor(first), 1u);
    QList<SnapInfo *> snapshots = test::StoreTestSession::Get().backup()->getSnapshots(first->GetId());
    ASSERT_FALSE(snapshots.isEmpty());
    EXPECT_EQ(snapshots.first()->text(), "from elsewhere, newer");
    qDeleteAll(snapshots);

    // Another page's version is not the open page's business.
    second->SetContent("second, remote");
    context->onSectionSync(second);
    EXPECT_EQ(EditorText(), "from elsewhere and mine\n\n");
}

TEST_F(NoteContextTest, CloseSavesAndStoresNoOpenPage)
{
    Open(first);
    TypeAtEnd("!");
    test::ScriptEventCapture events;
    open_states.clear();
    context->onSectionClose();
    EXPECT_EQ(Stored(first), "first page!\n\n");
    EXPECT_EQ(context->editor(), nullptr);
    EXPECT_EQ(events.events, QStringList { "note.section.close=" + Ids(first) });
    EXPECT_EQ(open_states, QStringList { QStringLiteral("%1,%2,0").arg(course->GetId()).arg(chapter->GetId()) });
    // Unbound: page choices do nothing.
    context->changeSection(course->GetId(), chapter->GetId(), static_cast<int>(second->GetId()));
    EXPECT_EQ(context->getCurrentSectionId(), 0);
}

TEST_F(NoteContextTest, AQuickPageWithNothingOpenGoesToTheFirstSection)
{
    int used = -1;
    Section *page = context->addQuickSection(&used);
    ASSERT_TRUE(page);
    EXPECT_EQ(used, manager.GetFirstCourse()->GetId());
    EXPECT_TRUE(manager.GetFirstCourse()->GetChapters(false).front()->FindSection(page->GetId()));
    EXPECT_EQ(page->GetName(), silk::LanguageGet("new_section_name"));
    EXPECT_EQ(context->getCurrentSectionId(), 0);

    // A first notebook without sections gets nothing.
    Course *empty = manager.AddCourse("empty", 1);
    ASSERT_EQ(manager.GetFirstCourse(), empty);
    EXPECT_EQ(context->addQuickSection(&used), nullptr);
    EXPECT_EQ(used, 1);
}

// The main window reports every mouse move; the editor's block context then
// places the code block's language popup under the pointer.
TEST_F(NoteContextTest, AGlobalMouseMoveReachesTheEditorsBlockContext)
{
    first->SetContent("text\n\n```js\nf(x);\n```\n");
    ASSERT_TRUE(first->Save(true));
    Open(first);
    QObject *popup = Edit()->findChild<QObject *>("popup_code");
    ASSERT_TRUE(popup);
    QTextBlock code = Edit()->document()->begin();
    while (code.isValid() && !code.text().contains("f(x)"))
        code = code.next();
    ASSERT_TRUE(code.isValid());
    const QRectF rect = Edit()->document()->documentLayout()->blockBoundingRect(code);
    QCursor::setPos(Edit()->mapToGlobal(rect.center()).toPoint());
    context->onGlobalMouseMove();
    EXPECT_TRUE(popup->property("vis").toBool());
}

// Other devices' versions of the open page arrive through the sync client's
// applier, wired as the application wires it: the open page's unsaved text
// is saved first and never replaced, the other text kept as a snapshot.
TEST_F(NoteContextTest, OtherDevicesVersionsReloadTheOpenPageOnlyWithoutUnsavedEdits)
{
    Chapter *other = course->AddChapter("other section");
    ASSERT_TRUE(other);
    for (const ResUpdate &change : manager.GetLocalChanges())
        unacked::Clear(change.kind, change.id);
    silk::SyncApplier applier;
    applier.SetBeforePageHandler([this](qint64 page_id) {
        if (context->getCurrentSectionId() == page_id)
            context->saveSectionContent();
    });
    applier.SetPageSyncedHandler([this](Section *page) { context->onSectionSync(page); });
    const auto notice = [&](qint64 chapter_id, const QString &text) {
        net::SectionNotice n;
        n.origin = "remote";
        n.res_id = 77;
        n.section = { first->GetId(), chapter_id, "first", text.toUtf8().toBase64(), 1, 10, 20, 0, 0 };
        return applier.ApplyNotice(n, 30);
    };
    Open(first);

    // Another text, no unsaved edits: reloaded.
    ASSERT_TRUE(notice(chapter->GetId(), "from elsewhere"));
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(EditorText(), "from elsewhere\n\n");

    // The same text: left alone.
    test::LogCapture log;
    ASSERT_TRUE(notice(chapter->GetId(), EditorText()));
    EXPECT_TRUE(log.contains("[NoteContext] onSectionSync same content"));

    // Unsaved edits: saved, sent and kept; the other text is the newest snapshot.
    TypeAtEnd(" and mine");
    db.sent.clear();
    ASSERT_TRUE(notice(chapter->GetId(), "theirs"));
    EXPECT_EQ(EditorText(), "from elsewhere and mine\n\n");
    EXPECT_EQ(first->GetContent(), "from elsewhere and mine\n\n");
    EXPECT_EQ(Stored(first), "from elsewhere and mine\n\n");
    EXPECT_EQ(SentFor(first), 1u);
    EXPECT_TRUE(unacked::Find("section", first->GetId())) << "unacknowledged until the server answers";
    QList<SnapInfo *> snapshots = test::StoreTestSession::Get().backup()->getSnapshots(first->GetId());
    ASSERT_FALSE(snapshots.isEmpty());
    EXPECT_EQ(snapshots.first()->text(), "theirs");
    qDeleteAll(snapshots);

    // The same id named in another section: moved there, the editor not reloaded.
    unacked::Clear("section", first->GetId());
    ASSERT_TRUE(notice(other->GetId(), "moved elsewhere"));
    EXPECT_EQ(EditorText(), "from elsewhere and mine\n\n");
    EXPECT_EQ(manager.FindSectionInChapter(other->GetId(), first->GetId()), first);
}

// ---- Pages in windows of their own -------------------------------------------

namespace {

// The standalone page screen as far as the manager needs it: the title item
// and the editor, by their object names.
const QByteArray kStandaloneWindow = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0
Window {
    width: 420; height: 300; visible: true
    Text { objectName: "standalone_title"; text: ""; height: 24 }
    MarkdownTextEdit {
        objectName: "standalone_edit_markdown"; y: 24; width: 420; height: 276
        property bool modified: false
        wrapMode: TextEdit.Wrap; font.pixelSize: 14
        Rectangle { objectName: "popup_code"; property bool vis: false
            property int frame_position: 0
            Rectangle { objectName: "combo_code"; visible: false } }
    }
}
)";

} // namespace

class StandaloneWindowTest : public NoteContextTest
{
protected:
    // A standalone window of the page, filled by the manager; released by
    // the test's end at the latest.
    QQuickWindow *OpenAlone(qint64 section_id)
    {
        QQmlComponent component(&engine);
        component.setData(kStandaloneWindow, QUrl());
        auto *window = qobject_cast<QQuickWindow *>(component.create());
        EXPECT_TRUE(window) << component.errorString().toStdString();
        if (!window)
            return nullptr;
        windows << window;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        silk::StandaloneWindowManager::instance()->open(section_id, window, context.get());
        return window;
    }
    static BaseTextEdit *AloneEdit(QQuickWindow *window)
    {
        return window->findChild<BaseTextEdit *>("standalone_edit_markdown");
    }
    static QString AloneTitle(QQuickWindow *window)
    {
        return window->findChild<QObject *>("standalone_title")->property("text").toString();
    }
    static bool AloneLoaded(QQuickWindow *window)
    {
        return QTest::qWaitFor([window] { return !AloneEdit(window)->isReadOnly(); }, 10000);
    }
    static void TypeAtEndOf(BaseTextEdit *edit, const QString &text)
    {
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    // Closes the window as its screen does (the facade's deleteObject).
    void CloseAlone(QQuickWindow *window)
    {
        QPointer<QQuickWindow> gone(window);
        window->deleteLater();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    }
    QString NewestSnapshot(Section *page)
    {
        QList<SnapInfo *> snapshots = test::StoreTestSession::Get().backup()->getSnapshots(page->GetId());
        const QString text = snapshots.isEmpty() ? QString("<none>") : snapshots.first()->text();
        qDeleteAll(snapshots);
        return text;
    }
    void TearDown() override
    {
        qDeleteAll(windows);
        NoteContextTest::TearDown();
    }

    // The windows still open (null once closed).
    QList<QPointer<QQuickWindow>> windows;
};

TEST_F(StandaloneWindowTest, ThePageTwiceGivesTwoWindowsWithItsPathAndText)
{
    const int before = silk::StandaloneWindowManager::instance()->count();
    QQuickWindow *a = OpenAlone(first->GetId());
    QQuickWindow *b = OpenAlone(first->GetId());
    EXPECT_EQ(AloneTitle(a), "notebook/section/first");
    EXPECT_EQ(AloneTitle(b), "notebook/section/first");
    ASSERT_TRUE(AloneLoaded(a) && AloneLoaded(b));
    EXPECT_EQ(AloneEdit(a)->document()->toPlainText(), "first page");
    EXPECT_EQ(AloneEdit(b)->document()->toPlainText(), "first page");
    EXPECT_EQ(silk::StandaloneWindowManager::instance()->count(), before + 2);
    // A destroyed window releases its editor and entry.
    delete windows.takeLast();
    EXPECT_EQ(silk::StandaloneWindowManager::instance()->count(), before + 1);
}

TEST_F(StandaloneWindowTest, AMissingPageLeavesTheWindowEmpty)
{
    QQuickWindow *window = OpenAlone(987654);
    EXPECT_EQ(AloneTitle(window), "");
    EXPECT_TRUE(AloneEdit(window)->document()->isEmpty());
}

// A page whose section or notebook has gone (a sync removed it meanwhile)
// opens as an empty window, as a missing page does: no half title, no text
// that a save could write under the wrong path.
TEST_F(StandaloneWindowTest, APageWithoutItsSectionOrNotebookLeavesTheWindowEmpty)
{
    const int section_id = static_cast<int>(first->GetChapterId());
    const qint64 notebook_id = chapter->GetCourseId();
    const std::function<void(bool)> cases[] = {
        [&](bool gone) { first->SetChapterId(gone ? 987654 : section_id); },
        [&](bool gone) { chapter->SetCourseId(gone ? 987654 : notebook_id); },
    };
    for (const auto &missing : cases) {
        missing(true);
        QQuickWindow *window = OpenAlone(first->GetId());
        EXPECT_EQ(AloneTitle(window), "");
        EXPECT_TRUE(AloneEdit(window)->document()->isEmpty());
        missing(false);
    }
}

TEST_F(StandaloneWindowTest, TypingIsSavedWhenIdleAndOnClose)
{
    QQuickWindow *window = OpenAlone(first->GetId());
    ASSERT_TRUE(AloneLoaded(window));
    TypeAtEndOf(AloneEdit(window), " typed");
    // Saved once the user has been idle (a second here).
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->GetContent() == "first page typed\n\n"; }, 5000));
    EXPECT_EQ(Stored(first), "first page typed\n\n");
    EXPECT_FALSE(AloneEdit(window)->property("modified").toBool());

    // Closed (by Escape or the close button) before the idle save.
    TypeAtEndOf(AloneEdit(window), " and closed");
    CloseAlone(window);
    EXPECT_EQ(Stored(first), "first page typed and closed\n\n");
}

TEST_F(StandaloneWindowTest, TheDesktopsCloseSaves)
{
    QQuickWindow *window = OpenAlone(second->GetId());
    ASSERT_TRUE(AloneLoaded(window));
    TypeAtEndOf(AloneEdit(window), "!");
    window->close();
    EXPECT_EQ(Stored(second), "second page!\n\n");
}

// Typed in both editors before either saved: the later save merges its edit
// into the page the first one stored, and both editors show that page.
TEST_F(StandaloneWindowTest, MainEditorFirstThenTheWindowLosesNeitherText)
{
    Open(first);
    QQuickWindow *window = OpenAlone(first->GetId());
    ASSERT_TRUE(AloneLoaded(window));
    TypeAtEnd(" main");
    TypeAtEndOf(AloneEdit(window), " alone");
    Edit()->setCursorPosition(3);
    CloseAlone(window);
    const QString stored = Stored(first);
    EXPECT_TRUE(stored.contains(" main") && stored.contains(" alone")) << stored.toStdString();
    EXPECT_TRUE(stored.startsWith("first page ")) << stored.toStdString();
    // The main editor shows the page as saved, its caret where it was.
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(EditorText(), stored);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit()->cursorPosition() == 3; }, 2000))
        << Edit()->cursorPosition();
    context->saveSectionContent();
    EXPECT_EQ(Stored(first), stored);
}

TEST_F(StandaloneWindowTest, TheWindowFirstThenTheMainEditorLosesNeitherText)
{
    Open(first);
    QQuickWindow *window = OpenAlone(first->GetId());
    ASSERT_TRUE(AloneLoaded(window));
    TypeAtEndOf(AloneEdit(window), " alone");
    TypeAtEnd(" main");
    context->saveSectionContent();
    const QString stored = Stored(first);
    EXPECT_TRUE(stored.contains(" main") && stored.contains(" alone")) << stored.toStdString();
    // Both editors show the page as saved; closing the window stores
    // nothing over it.
    ASSERT_TRUE(AloneLoaded(window) && Loaded());
    EXPECT_EQ(AloneEdit(window)->document()->toPlainText() + "\n\n", stored);
    EXPECT_EQ(EditorText(), stored);
    CloseAlone(window);
    EXPECT_EQ(Stored(first), stored);
}

// A window opened on a page the main editor holds edits of shows them: they
// are stored first. Each later save reaches the other editor.
TEST_F(StandaloneWindowTest, BothEditorsShowOneTextFromOpeningOn)
{
    // Nothing is saved by idleness here.
    option.setNoActionAutoSaveInterval(0);
    Open(first);
    TypeAtEnd(" main");
    QQuickWindow *window = OpenAlone(first->GetId());
    ASSERT_TRUE(AloneLoaded(window));
    EXPECT_EQ(AloneEdit(window)->document()->toPlainText(), "first page main");
    EXPECT_EQ(Stored(first), "first page main\n\n");

    TypeAtEndOf(AloneEdit(window), " alone");
    CloseAlone(window);
    EXPECT_EQ(Stored(first), "first page main alone\n\n");
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(EditorText(), "first page main alone\n\n");
}

// Three editors of one page: two windows hold edits when the main editor
// opens it. Both are stored, the second merged onto the first; the second
// then shows the merge, so that its own later save keeps the first's edit.
TEST_F(StandaloneWindowTest, ThreeEditorsOfOnePageLoseNoEdit)
{
    option.setNoActionAutoSaveInterval(0);
    QQuickWindow *one = OpenAlone(first->GetId());
    QQuickWindow *two = OpenAlone(first->GetId());
    ASSERT_TRUE(AloneLoaded(one) && AloneLoaded(two));
    TypeAtEndOf(AloneEdit(one), " one");
    QTextCursor(AloneEdit(two)->document()).insertText("two ");
    Open(first);
    EXPECT_EQ(Stored(first), "two first page one\n\n");
    ASSERT_TRUE(AloneLoaded(one) && AloneLoaded(two));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return AloneEdit(two)->document()->toPlainText() == "two first page one";
    }, 5000)) << AloneEdit(two)->document()->toPlainText().toStdString();
    TypeAtEndOf(AloneEdit(two), "!");
    CloseAlone(two);
    EXPECT_EQ(Stored(first), "two first page one!\n\n");
    CloseAlone(one);
    EXPECT_EQ(Stored(first), "two first page one!\n\n");
    EXPECT_EQ(EditorText(), "two first page one!\n\n");
}

// Two edits of one spot cannot both go in: the window's edit, stored first,
// holds the page; the main editor's, which does not merge, is the newest
// snapshot.
TEST_F(StandaloneWindowTest, AnEditThatDoesNotMergeIsKeptAsTheNewestSnapshot)
{
    Open(first);
    QQuickWindow *window = OpenAlone(first->GetId());
    ASSERT_TRUE(AloneLoaded(window));
    Edit()->document()->setPlainText("replaced entirely by the main editor");
    AloneEdit(window)->document()->setPlainText("rewritten in the window instead");
    context->saveSectionContent();
    EXPECT_EQ(NewestSnapshot(first), "replaced entirely by the main editor\n\n");
    const QString stored = Stored(first);
    EXPECT_EQ(stored, "rewritten in the window instead\n\n");
    ASSERT_TRUE(AloneLoaded(window) && Loaded());
    EXPECT_EQ(EditorText(), stored);
    EXPECT_EQ(AloneEdit(window)->document()->toPlainText() + "\n\n", stored);
}

TEST_F(StandaloneWindowTest, AMissingScreenFileIsLogged)
{
    QQmlApplicationEngine app_engine;
    // No main window: nothing is opened, nothing logged.
    BridgeActions actions;
    actions.app.engine = [&app_engine] { return &app_engine; };
    Bridge bridge(std::move(actions));
    test::LogCapture log;
    const int before = silk::StandaloneWindowManager::instance()->count();
    bridge.openStandaloneMarkdownWindow(static_cast<int>(first->GetId()));
    EXPECT_FALSE(log.contains("create standalone window failed:"));
    app_engine.loadData("import QtQuick.Window 2.15\nWindow { objectName: \"main_window\" }");
    ASSERT_EQ(app_engine.rootObjects().size(), 1);
    // A screen file that is not there: nothing made, the reason logged.
    EXPECT_EQ(CreateQmlWindow(&app_engine, QUrl(QStringLiteral("qrc:/qml/app/NoSuchWindow.qml"))), nullptr);
    EXPECT_TRUE(log.contains("create standalone window failed:")) << log.lines().join("\n").toStdString();
    EXPECT_EQ(silk::StandaloneWindowManager::instance()->count(), before);
}

} // namespace pennaro
