// The QML facade as the screens use it: every call made from QML in a real
// QQmlApplicationEngine with "bridge" set, over a real user database, model,
// settings object, page controller and main editor; what reaches the model,
// the database rows and the server's queue (`sent`) is checked afterwards.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest/QTest>

#include <optional>

#include "bridge.h"
#include "core/languagetable.h"
#include "core/notifier.h"
#include "core/shortcutpagehook.h"
#include "store/configpage.h"
#include "editor/basetextedit.h"
#include "editor/formatcode.h"
#include "logcapture.h"
#include "notecontext.h"
#include "optiontestfixture.h"
#include "qmlmarkdown.h"
#include "qmltypes.h"
#include "sectiondiffclient.h"
#include "signinretry.h"
#include "store/diffwatcher.h"
#include "textcache.h"
#include "user.h"
#include "userext.h"

namespace pennaro {

namespace {

// A minimal main window carrying the object names the bridge relies on: main_window_view is handed
// to onMainWindowCompleted, and edit_markdown is the MarkdownTextEdit that becomes the
// controller's editor.
const QByteArray kMainWindow = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0
Window {
    objectName: "main_window"
    width: 520; height: 360; visible: true
    Item {
        id: main_window_view; objectName: "main_window_view"; anchors.fill: parent
        Item {
            objectName: "markdown_root_object"; anchors.fill: parent
            MarkdownTextEdit {
                id: edit_markdown; objectName: "edit_markdown"; anchors.fill: parent
                property bool modified: false
                focus: true; wrapMode: TextEdit.Wrap; font.pixelSize: 14
            }
        }
    }
}
)";

// A diff client that does nothing, so the DiffWatcher never reaches a server; history only arrives
// when a test calls onGetSectionDiffsReply itself.
struct NoDiffClient : SectionDiffClient
{
    void GetSectionDiffs(qint64) override { }
    void AddSectionDiff(qint64, const QString &, const QString &, const QString &) override { }
};

// Records the boxes and questions instead of showing them; questions are
// answered at once with `reply` (none: cancelled).
struct RecordingDialogs
{
    RecordingDialogs()
    {
        SetNoticePresenter([this](const Notice &notice, std::function<void()> closed) {
            boxes.push_back(notice);
            // Closed at once, so that equal boxes are counted, not merged.
            closed();
        });
        // Each question is answered synchronously with the current reply; a nullopt reply is
        // passed on as a cancel.
        SetTextAsker([this](const TextQuestion &question, TextAnswer answer) {
            questions.push_back(question);
            answer(reply);
        });
    }
    // Clears the global hooks so later code never calls into a destroyed recorder.
    ~RecordingDialogs()
    {
        SetNoticePresenter(nullptr);
        SetTextAsker(nullptr);
    }

    std::vector<Notice> boxes;
    std::vector<TextQuestion> questions;
    std::optional<QString> reply;
};

// Translated text for a key of the language table loaded in SetUp, so expectations follow the
// table rather than fixed strings.
QString Tr(const char *key)
{
    return silk::LanguageGet(QString::fromLatin1(key));
}

} // namespace

class BridgeTest : public OptionTest
{
protected:
    void SetUp() override
    {
        OptionTest::SetUp();
        silk::LanguageInit(":/assets/language.txt");
        LoadWith(R"({"storage.switchNoteAutoSave":"true"})");
        // Registers MarkdownTextEdit and the other imported types; repeated SetUps reach the
        // registration's no-op later calls.
        RegisterQmlTypes();
        // The editor's key bindings live in the hidden notebook's page.
        SetShortcutPageHook(ShortcutPageHookOverModel());
        // Fixture data: course Alpha with chapter Work holding the pages first and second, each
        // saved to the database.
        course = manager.AddCourse("Alpha");
        ASSERT_TRUE(course);
        chapter = course->AddChapter("Work");
        ASSERT_TRUE(chapter);
        first = AddPage(chapter, "first", "first page");
        second = AddPage(chapter, "second", "second page");

        NoteContextServices services;
        services.diffWatcher = [this] { return &watcher; };
        services.backup = [] { return test::StoreTestSession::Get().backup(); };
        services.textCache = [this] { return &texts; };
        // The controller reaches the diff watcher, the backup and the text cache only through
        // these getters.
        context = std::make_unique<NoteContext>(&option, std::move(services));
        bridge = std::make_unique<Bridge>(Actions());
        // A short wait unit lets sign-in retries finish within milliseconds.
        bridge->signInRetry()->setWaitUnitMs(kWaitUnitMs);

        engine = std::make_unique<QQmlApplicationEngine>();
        engine->rootContext()->setContextProperty("bridge", bridge.get());
        engine->loadData(kMainWindow);
        ASSERT_EQ(engine->rootObjects().size(), 1);
        root = engine->rootObjects().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWindow *>(root)));
        // Hands the view to the bridge, which binds the controller's editor; the next line checks
        // that it did.
        Js("bridge.onMainWindowCompleted(main_window_view)");
        ASSERT_TRUE(context->editor());
        // Clears what fixture setup queued for the server, so each test sees only its own sends.
        db.sent.clear();
    }
    void TearDown() override
    {
        // The controller's editor wrapper goes before the editor item.
        context.reset();
        // The engine goes before the bridge, because the root context still holds the bridge as a
        // property until the engine is destroyed.
        engine.reset();
        bridge.reset();
        SetShortcutPageHook({});
        OptionTest::TearDown();
    }

    static constexpr int kWaitUnitMs = 5;

    BridgeActions Actions()
    {
        BridgeActions actions;
        // The bridge reaches everything through these callbacks. sync.state returns the test's
        // state field: the sign-in tests use 2 for an immediate send and 0 for a retry.
        actions.noteContext = [this] { return context.get(); };
        actions.sync.state = [this] { return state; };
        // Sign-ins and profile sends are recorded as text, so tests compare them as string lists.
        actions.sync.login = [this](const QString &token, int, const QString &, const QString &) {
            logins << token;
        };
        actions.sync.sendUpdateUserNickname = [this](const QString &nickname) {
            sends << "nickname " + nickname;
        };
        actions.sync.sendUpdateUserExt = [this](const QString &real_name, const QString &sig,
                                             int sex, const QString &head, const QString &phone,
                                             int age) {
            sends << QString("ext %1,%2,%3,%4,%5,%6").arg(real_name, sig).arg(sex).arg(head, phone).arg(age);
        };
        actions.app.user = [this] { return &user; };
        actions.app.userExt = [this] { return &ext; };
        actions.app.engine = [this] { return engine.get(); };
        actions.app.findQmlObject = [this](const QString &name) -> QObject * {
            // Returns the root itself when its name matches, otherwise a descendant with that
            // object name, or null before the window has loaded.
            return root && root->objectName() == name ? root : root ? root->findChild<QObject *>(name) : nullptr;
        };
        return actions;
    }

    Section *AddPage(Chapter *in, const QString &name, const QString &text)
    {
        // Adds a page with content and saves it; failed expectations are reported without stopping
        // the test.
        Section *page = in->AddSection(name);
        EXPECT_TRUE(page);
        page->SetContent(text);
        EXPECT_TRUE(page->Save(true));
        return page;
    }

    // Evaluates JavaScript in the main window's QML context.
    QVariant Js(const QString &code)
    {
        // Evaluated with root as the scope object, so ids such as main_window_view and
        // edit_markdown resolve. Any error fails the test with the code and the message.
        QQmlExpression expression(qmlContext(root), root, code);
        const QVariant value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << code.toStdString() << ": "
                                            << expression.error().toString().toStdString();
        return value;
    }
    QString JsText(const QString &code) { return Js(code).toString(); }

    BaseTextEdit *Edit() const { return context->editor()->editor(); }
    QString EditorText() const
    {
        QString text;
        // A non-zero result is reported as "<loading>", the state that Open waits out.
        return context->editor()->toPlainText(&text) == 0 ? text : QString("<loading>");
    }
    void Open(Section *page)
    {
        // Opens a page as the screens do, by course, chapter and page id, then waits up to 10 s
        // for the editor to finish loading.
        Js(QString("bridge.onSectionChange(%1, %2, %3)")
                .arg(course->GetId())
                .arg(page->GetChapterId())
                .arg(page->GetId()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return EditorText() != "<loading>"; }, 10000));
    }
    void TypeAtEnd(const QString &text)
    {
        // Edits the document directly, giving the controller an unsaved change it must later
        // write.
        QTextCursor cursor(Edit()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    QVariant Row(const char *table, qint64 id, const char *column) const
    {
        // The IO worker is drained first, so rows written in the background are visible to the
        // query.
        test::DrainIoWorker();
        return db.Scalar(QString("select %1 from %2 where id=%3").arg(column, table).arg(id));
    }
    QString StoredText(qint64 page_id) const
    {
        // Page content is stored as base64 of UTF-8, so it is decoded before the comparison.
        return QString::fromUtf8(QByteArray::fromBase64(Row("section", page_id, "content").toString().toLatin1()));
    }
    // Kind and id of every record sent, in order.
    QStringList Sent() const
    {
        QStringList list;
        for (const ResUpdate &r : db.sent)
            list << QString("%1 %2").arg(QString::fromLatin1(r.kind)).arg(r.id);
        return list;
    }

    // Declared first, so the dialog hooks are built before and outlive every other member.
    RecordingDialogs dialogs;
    NoDiffClient diffs;
    // Declared after diffs, so the watcher's client already exists when the watcher is built.
    DiffWatcher watcher { &diffs };
    TextCache texts { PathHelper::GetWritePath("text.cache") };
    // User id 7 with nickname "seven", read by the account tests.
    User user { 7, "seven" };
    UserExt ext;
    Course *course = nullptr;
    Chapter *chapter = nullptr;
    Section *first = nullptr;
    Section *second = nullptr;
    std::unique_ptr<NoteContext> context;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QObject *root = nullptr;
    // Connection state returned to the bridge; the sign-in tests set it to 0 or 2.
    int state = 0;
    QStringList logins;
    QStringList sends;
};

// ---- Lists, add, search ---------------------------------------------------------

TEST_F(BridgeTest, ListsNotebooksSectionsAndPagesAsTheScreensShowThem)
{
    // A second chapter and a second course, so both the counts and the order are checked.
    Chapter *later = course->AddChapter("Later");
    ASSERT_TRUE(later);
    Course *other = manager.AddCourse("Beta");
    ASSERT_TRUE(other);
    // Ascending ids, the hidden notebook left out.
    EXPECT_EQ(JsText("bridge.getCourses().map(c => c.id + ':' + c.name + ':' + c.chapter_count).join(',')"),
        QString("%1:Alpha:2,%2:Beta:0").arg(course->GetId()).arg(other->GetId()));
    // Descending sort ids: the newest section and page on top.
    EXPECT_EQ(JsText(QString("bridge.getChapters(%1).map(c => c.name + ':' + c.section_count).join(',')")
                         .arg(course->GetId())),
        "Later:0,Work:2");
    // Each page carries its own ids and its parents' ids, plus a positive date.
    EXPECT_EQ(JsText(QString("bridge.getSections(%1, %2).map(s => [s.name, s.desc, s.course_id, "
                             "s.chapter_id, s.date > 0].join(':')).join(',')")
                         .arg(course->GetId())
                         .arg(chapter->GetId())),
        QString("second:second page:%1:%2:true,first:first page:%1:%2:true").arg(course->GetId()).arg(chapter->GetId()));
    EXPECT_EQ(JsText(QString("bridge.getCourseName(%1)").arg(course->GetId())), "Alpha");
    EXPECT_EQ(JsText(QString("bridge.getChapterName(%1)").arg(later->GetId())), "Later");
    EXPECT_EQ(JsText(QString("bridge.getSectionName(%1, %2)").arg(chapter->GetId()).arg(first->GetId())), "first");
    EXPECT_EQ(JsText(QString("bridge.getSectionDesc(%1, %2)").arg(chapter->GetId()).arg(second->GetId())),
        "second page");
    // Unknown ids: empty lists and texts, nothing shown.
    EXPECT_EQ(Js("bridge.getChapters(999).length").toInt(), 0);
    EXPECT_EQ(Js(QString("bridge.getSections(%1, 999).length").arg(course->GetId())).toInt(), 0);
    // first is not in Later, so looking it up by that chapter gives empty text.
    EXPECT_EQ(JsText(QString("bridge.getSectionName(%1, %2)").arg(later->GetId()).arg(first->GetId())), "");
    EXPECT_EQ(JsText("bridge.getCourseName(999)"), "");
    // Unknown ids produce no message box.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(BridgeTest, AddsRecordsInTheOpenNotebookAndSection)
{
    EXPECT_TRUE(Js("bridge.addChapter() === null").toBool()) << "no notebook is open yet";
    // A new course gets the translated default name.
    const int new_course = Js("bridge.addCourse().id").toInt();
    EXPECT_EQ(Row("course", new_course, "name").toString(), Tr("new_course_name"));
    Open(first);
    // With first open, the new chapter goes into first's course.
    const int new_chapter = Js("bridge.addChapter().id").toInt();
    EXPECT_EQ(chapter->GetCourseId(), course->GetId());
    EXPECT_EQ(Row("chapter", new_chapter, "course_id").toInt(), course->GetId());
    EXPECT_EQ(Row("chapter", new_chapter, "name").toString(), Tr("new_chapter_name"));

    // An empty title leaves the new page empty, whatever the content.
    EXPECT_EQ(JsText("var s = bridge.addSection('', 'ignored'); [s.name, s.desc, s.chapter_id].join(':')"),
        QString("%1::%2").arg(Tr("new_section_name")).arg(chapter->GetId()));
    // Cleared so that only the next page's sends are checked.
    db.sent.clear();
    // The fields are joined by ':' and split back into id, name, content and course id.
    const QString made = JsText("var s = bridge.addSection('Plan', '# Plan\\nsteps'); "
                                "[s.id, s.name, s.desc, s.course_id].join(':')");
    const QStringList fields = made.split(':');
    ASSERT_EQ(fields.size(), 4);
    const qint64 page_id = fields[0].toLongLong();
    EXPECT_EQ(fields.mid(1), (QStringList { "Plan", "# Plan\nsteps", QString::number(course->GetId()) }));
    EXPECT_EQ(Row("section", page_id, "name").toString(), "Plan");
    EXPECT_EQ(StoredText(page_id), "# Plan\nsteps");
    // The new page is queued for the server under its name.
    ASSERT_FALSE(db.SentFor("section", page_id).empty());
    EXPECT_EQ(db.SentFor("section", page_id).back().name, "Plan");
    // The model holds the same content as the database row.
    EXPECT_EQ(chapter->FindSection(page_id)->GetContent(), "# Plan\nsteps");
}

TEST_F(BridgeTest, SearchFindsAPageByItsText)
{
    // The search matches words inside the content; the first hit has type 4, the page title and
    // its id.
    AddPage(chapter, "zoo", "a striped zebra walks by");
    const QString hits = JsText("bridge.getSearchs('zebra').map(h => h.type + ':' + h.title + ':' + "
                                "h.section_id).join(',')");
    EXPECT_TRUE(hits.startsWith("4:zoo:")) << hits.toStdString();
}

// ---- Rename -----------------------------------------------------------------------

TEST_F(BridgeTest, RenameAsksAndStoresOnlyAConfirmedName)
{
    Open(first);
    // Each reply is tried on a course, a chapter and a page; an empty result means the record must
    // stay unchanged.
    struct Case
    {
        const char *name;
        std::optional<QString> reply;
        QString result;
    };
    const Case cases[] = {
        { "confirmed", QString("Renamed"), "Renamed" },
        { "cancelled", std::nullopt, "" },
        { "empty", QString(""), "" },
    };
    for (const Case &c : cases) {
        for (const char *kind : { "course", "chapter", "section" }) {
            const QString k = kind;
            // The fixture's record of this kind.
            const qint64 id = k == "course" ? course->GetId() : k == "chapter" ? chapter->GetId() : first->GetId();
            const char *label = k == "course" ? "modify_course_title"
                : k == "chapter"              ? "modify_chapter_title"
                                              : "modify_section_title";
            // Name and modify time before the call, used to show that a refused rename leaves both
            // alone.
            const QString before = Row(kind, id, "name").toString();
            const qint64 modified = Row(kind, id, "modify_time").toLongLong();
            db.sent.clear();
            dialogs.questions.clear();
            dialogs.reply = c.reply;
            // A 2 ms wait gives a stored rename a strictly later modify time.
            QTest::qWait(2);
            // Builds renameCourse, renameChapter or renameSection from the kind.
            const QString call = QString("bridge.rename%1%2(%3)").arg(k.left(1).toUpper(), k.mid(1)).arg(id);
            EXPECT_EQ(JsText(call), c.result) << c.name << " " << kind;
            // Every call asks exactly once, whatever the answer.
            ASSERT_EQ(dialogs.questions.size(), 1u) << c.name << " " << kind;
            EXPECT_EQ(dialogs.questions[0].title, Tr("modify_title"));
            EXPECT_EQ(dialogs.questions[0].label, Tr(label));
            // The question starts from the record's current name.
            EXPECT_EQ(dialogs.questions[0].text, before);
            if (c.result.isEmpty()) {
                EXPECT_EQ(Row(kind, id, "name").toString(), before) << c.name << " " << kind;
                EXPECT_EQ(Row(kind, id, "modify_time").toLongLong(), modified) << c.name << " " << kind;
                EXPECT_TRUE(db.sent.empty()) << c.name << " " << kind;
            } else {
                EXPECT_EQ(Row(kind, id, "name").toString(), c.result) << kind;
                EXPECT_GT(Row(kind, id, "modify_time").toLongLong(), modified) << kind;
                // A confirmed rename sends exactly one record for it.
                EXPECT_EQ(db.SentFor(kind, id).size(), 1u) << kind;
            }
        }
    }
    // The open page's new name is the main window's title.
    EXPECT_EQ(context->sectionName(), "Renamed");
    // An unknown id gives empty text.
    EXPECT_EQ(JsText("bridge.renameCourse(999)"), "");
}

// ---- Delete -----------------------------------------------------------------------

TEST_F(BridgeTest, DeletesOnlyEmptyNotebooksAndSections)
{
    Course *empty = manager.AddCourse("Empty");
    ASSERT_TRUE(empty);
    db.sent.clear();
    // An empty course is deleted: it leaves the model, its row gets status 1, and exactly one
    // record is sent.
    EXPECT_TRUE(Js(QString("bridge.deleteCourse(%1)").arg(empty->GetId())).toBool());
    EXPECT_EQ(manager.FindCourse(empty->GetId()), nullptr);
    EXPECT_EQ(Row("course", empty->GetId(), "status").toInt(), 1);
    EXPECT_EQ(Sent(), QStringList { QString("course %1").arg(empty->GetId()) });

    db.sent.clear();
    // A course that has chapters is refused with one box, and it stays in the model.
    EXPECT_FALSE(Js(QString("bridge.deleteCourse(%1)").arg(course->GetId())).toBool());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, Tr("title"));
    EXPECT_EQ(dialogs.boxes[0].text, Tr("course_not_empty"));
    EXPECT_TRUE(manager.FindCourse(course->GetId()));

    // Sections are looked up in the open notebook.
    Chapter *spare = course->AddChapter("Spare");
    ASSERT_TRUE(spare);
    EXPECT_FALSE(Js(QString("bridge.deleteChapter(%1)").arg(spare->GetId())).toBool()) << "no notebook open";
    Open(first);
    db.sent.clear();
    // Work holds pages, so deleting it is refused with a second box and nothing is sent.
    EXPECT_FALSE(Js(QString("bridge.deleteChapter(%1)").arg(chapter->GetId())).toBool());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, Tr("chapter_not_empty"));
    EXPECT_TRUE(db.sent.empty());
    // A section whose pages were all deleted is empty.
    Section *gone = AddPage(spare, "gone", "x");
    spare->DeleteSection(gone->GetId());
    db.sent.clear();
    // Once its only page is deleted, the chapter deletes without a further box; the box count
    // stays 2.
    EXPECT_TRUE(Js(QString("bridge.deleteChapter(%1)").arg(spare->GetId())).toBool());
    EXPECT_EQ(Row("chapter", spare->GetId(), "status").toInt(), 1);
    EXPECT_EQ(Sent(), QStringList { QString("chapter %1").arg(spare->GetId()) });
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(BridgeTest, AskConfirmAnswersTheScreenLaterWithTheUsersAnswer)
{
    // asked collects the questions; pending holds the answers the test gives later.
    std::vector<Confirmation> asked;
    std::vector<ConfirmAnswer> pending;
    SetConfirmAsker([&](const Confirmation &question, ConfirmAnswer answer) {
        asked.push_back(question);
        // The application's box answers later; one that answers at once
        // must still reach the screen only after the call returned.
        if (question.text == "now?")
            answer(true);
        else
            pending.push_back(std::move(answer));
    });
    QObject answers;
    // The QML callback appends T or F to this object's name, so the order of the answers becomes
    // visible from C++.
    engine->rootContext()->setContextProperty("confirm_answers", &answers);
    const QString ask = "bridge.askConfirm('%1', '%2', function(ok) { confirm_answers.objectName += ok ? 'T' : 'F' })";

    Js(ask.arg(QString::fromUtf8("删除页面"), "now?"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QString::fromUtf8("删除页面"));
    EXPECT_EQ(answers.objectName(), "") << "answered before the call returned";
    // The answer given inside the asker reaches the screen only once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.objectName() == "T"; }, 2000));

    Js(ask.arg("t", "later?"));
    Js(ask.arg("t", "later too?"));
    ASSERT_EQ(pending.size(), 2u);
    // Answered in reverse order: the second question's false arrives before the first's true, so
    // together with the earlier T the name reads "TFT".
    pending[1](false);
    pending[0](true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.objectName() == "TFT"; }, 2000));
    // Removes the asker so that later tests see none.
    SetConfirmAsker(nullptr);
}

TEST_F(BridgeTest, DeletingTheOpenPageClosesIt)
{
    Open(first);
    TypeAtEnd(" typed before the delete");
    db.sent.clear();
    // An unknown page id deletes nothing.
    EXPECT_FALSE(Js("bridge.deleteSection(999)").toBool());
    EXPECT_TRUE(Js(QString("bridge.deleteSection(%1)").arg(first->GetId())).toBool());
    EXPECT_EQ(chapter->FindSection(first->GetId()), nullptr);
    EXPECT_EQ(Row("section", first->GetId(), "status").toInt(), 1);
    // The edit reached the row before it was deleted; nothing is open now.
    EXPECT_EQ(StoredText(first->GetId()).trimmed(), "first page typed before the delete");
    // The last record sent for the page carries status 1.
    EXPECT_EQ(db.SentFor("section", first->GetId()).back().status, 1);
    // Nothing is open now: the page id is 0 and the name is empty.
    EXPECT_EQ(context->getCurrentSectionId(), 0);
    EXPECT_EQ(context->sectionName(), "");
    ASSERT_TRUE(QTest::qWaitFor([this] { return EditorText() == ""; }, 5000));
    EXPECT_TRUE(context->editor()) << "the editor stays bound";
    // Typing now goes nowhere near the deleted page.
    TypeAtEnd("later");
    // Saving now must not write into the deleted page's row.
    Js("bridge.saveDocument()");
    EXPECT_EQ(StoredText(first->GetId()).trimmed(), "first page typed before the delete");
    // The other page can still be deleted from the open section.
    EXPECT_TRUE(Js(QString("bridge.deleteSection(%1)").arg(second->GetId())).toBool());
}

// ---- Reorder ----------------------------------------------------------------------

namespace {

// Rows of one container top to bottom: name and sort id.
using Order = std::vector<std::pair<QString, int>>;

// The oracle: S taken out and put between U and D; the sort ids stay where
// they were, so the names move over them.
Order Expected(const Order &rows, QString s, QString u, QString d)
{
    // Finds a name among the rows, top to bottom.
    auto row = [&](const QString &name) {
        return std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.first == name; });
    };
    // Neighbours given the wrong way round count as the right way round.
    if (!u.isEmpty() && !d.isEmpty() && row(u) > row(d))
        std::swap(u, d);
    // The names without S, in their original order.
    std::vector<QString> names;
    for (const auto &row : rows)
        if (row.first != s)
            names.push_back(row.first);
    // The insertion point is after U, else before D, else at the top.
    auto at = names.end();
    if (!u.isEmpty())
        at = std::find(names.begin(), names.end(), u) + 1;
    else if (!d.isEmpty())
        at = std::find(names.begin(), names.end(), d);
    else
        at = names.begin();
    names.insert(at, s);
    Order result;
    // The names are laid back over the original sort ids. Start S,X,U,D on 10,9,8,7 with S moved
    // between U and D gives X,U,S,D on the same ids.
    for (size_t i = 0; i < rows.size(); ++i)
        result.push_back({ names[i], rows[i].second });
    return result;
}

} // namespace

TEST_F(BridgeTest, ReorderSwapsSortIdsWithEveryRecordPassed)
{
    struct Case
    {
        const char *name;
        QString s, u, d; // "" = no neighbour
        QStringList sent; // in order
    };
    // S is on top with the highest sort id; the lists run from top to bottom.
    const Order start = { { "S", 10 }, { "X", 9 }, { "U", 8 }, { "D", 7 } };
    // sent lists the pages whose sort id changed, in send order. "one up" puts U between S and X,
    // so only X and U change.
    const Case cases[] = {
        { "between U and D", "S", "U", "D", { "X", "U", "S" } },
        { "top to bottom", "S", "D", "", { "X", "U", "D", "S" } },
        { "bottom to top", "D", "", "S", { "U", "X", "S", "D" } },
        { "one up", "U", "S", "X", { "X", "U" } },
        { "neighbours given upside down", "S", "D", "U", { "X", "U", "S" } },
    };
    for (const Case &c : cases) {
        // A fresh chapter per case keeps the cases apart.
        Chapter *box = course->AddChapter(c.name);
        ASSERT_TRUE(box);
        std::map<QString, Section *> pages;
        for (const auto &row : start) {
            pages[row.first] = AddPage(box, row.first, row.first);
            // The sort ids are set to match start before each case.
            pages[row.first]->SetSortId(row.second);
            pages[row.first]->Save(false);
        }
        // An empty name maps to id 0, which the bridge reads as no neighbour.
        auto id = [&](const QString &name) { return name.isEmpty() ? 0 : pages[name]->GetId(); };
        db.sent.clear();
        Js(QString("bridge.moveSection(%1, %2, %3)").arg(id(c.s)).arg(id(c.u)).arg(id(c.d)));
        Order got;
        // Read back from the model from top to bottom, as Expected orders its result.
        for (Section *page : box->GetSections(false))
            got.push_back({ page->GetName(), page->GetSortId() });
        EXPECT_EQ(got, Expected(start, c.s, c.u, c.d)) << c.name;
        QStringList sent;
        for (const ResUpdate &r : db.sent)
            sent << r.name;
        EXPECT_EQ(sent, c.sent) << c.name;
        // Each row's stored sort id matches the model.
        for (Section *page : box->GetSections(false))
            EXPECT_EQ(Row("section", page->GetId(), "sort_id").toInt(), page->GetSortId()) << c.name;
    }
}

TEST_F(BridgeTest, ReorderIgnoresAMoveOntoItselfOrOutOfItsContainer)
{
    test::LogCapture log;
    Chapter *a = course->AddChapter("A");
    Chapter *b = course->AddChapter("B");
    Course *other = manager.AddCourse("Other");
    Chapter *foreign = other->AddChapter("Foreign");
    ASSERT_TRUE(a && b && foreign);
    // Recorded to show that the refused moves change nothing.
    const int a_sort = a->GetSortId();
    db.sent.clear();
    // Three moves that must all be refused: a chapter whose neighbour is itself, a page whose
    // neighbour is itself, and a chapter next to one in another course.
    Js(QString("bridge.moveChapter(%1, %1, %2)").arg(a->GetId()).arg(b->GetId()));
    Js(QString("bridge.moveSection(%1, 0, %1)").arg(first->GetId()));
    Js(QString("bridge.moveChapter(%1, %2, 0)").arg(a->GetId()).arg(foreign->GetId()));
    EXPECT_TRUE(db.sent.empty());
    EXPECT_EQ(a->GetSortId(), a_sort);
    // The move into another course is logged.
    EXPECT_TRUE(log.contains("is in another container"));
    // A page of another section is no neighbour either.
    Section *elsewhere = AddPage(a, "elsewhere", "x");
    db.sent.clear();
    // elsewhere lives in chapter A, not in first's chapter Work.
    Js(QString("bridge.moveSection(%1, %2, 0)").arg(first->GetId()).arg(elsewhere->GetId()));
    EXPECT_TRUE(db.sent.empty());
    // Sections move like pages: B (top) dropped between A and Work.
    Js(QString("bridge.moveChapter(%1, %2, %3)").arg(b->GetId()).arg(a->GetId()).arg(chapter->GetId()));
    // After B is dropped between A and Work, A is on top and B second.
    std::vector<Chapter *> order = course->GetChapters(false);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], a);
    EXPECT_EQ(order[1], b);
    // Only A and B swapped sort ids, so exactly two records go out, A first.
    EXPECT_EQ(Sent(), (QStringList { QString("chapter %1").arg(a->GetId()), QString("chapter %1").arg(b->GetId()) }));
}

// ---- Sign-in ----------------------------------------------------------------------

TEST_F(BridgeTest, SignInRetriesWithGrowingWaitsThenShowsOneBox)
{
    test::LogCapture log;
    // state stays 0, so every attempt finds no connection and schedules another.
    Js("bridge.sendLogin('secret-token', 0, '555', 'nick')");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.boxes.empty(); }, 10000));
    // Waits a little longer, so that any extra retry or second box would show.
    QTest::qWait(20 * kWaitUnitMs);
    QStringList waits;
    for (const QString &line : log.lines())
        if (line.contains("not connected, next in"))
            waits << line.section(' ', -2, -2);
    // Attempt k waits k/2 units with integer division: 0, 5, 5, 10, 10, up to 25 ms for a 5 ms
    // unit.
    QStringList expected;
    for (int k = 1; k <= 10; ++k)
        expected << QString::number(k / 2 * kWaitUnitMs);
    EXPECT_EQ(waits, expected);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, Tr("title"));
    EXPECT_EQ(dialogs.boxes[0].text, "Network is not stable, can't connect to server.");
    EXPECT_TRUE(logins.isEmpty());
    // The token never appears in the log.
    EXPECT_FALSE(log.contains("secret-token"));
}

TEST_F(BridgeTest, SignInWhileConnectedSendsAtOnceAndLogoutCancelsARetry)
{
    // With state 2 the sign-in goes out at once and nothing is left pending.
    state = 2;
    Js("bridge.sendLogin('now', 0, '', '')");
    EXPECT_EQ(logins, QStringList { "now" });
    EXPECT_FALSE(bridge->signInRetry()->pending());

    // Connection down: a retry is pending; logout ends it for good.
    state = 0;
    Js("bridge.sendLogin('later', 0, '', '')");
    QTest::qWait(3 * kWaitUnitMs);
    EXPECT_TRUE(bridge->signInRetry()->pending());
    // Logout cancels the pending retry, so later reconnecting sends nothing.
    Js("bridge.logout()");
    state = 2;
    QTest::qWait(30 * kWaitUnitMs);
    EXPECT_EQ(logins, QStringList { "now" });

    // A newer sign-in replaces the pending one.
    state = 0;
    Js("bridge.sendLogin('old', 0, '', '')");
    QTest::qWait(3 * kWaitUnitMs);
    // Replaces "old": once connected, only "new" goes out.
    Js("bridge.sendLogin('new', 0, '', '')");
    state = 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return logins.size() == 2; }, 2000));
    QTest::qWait(30 * kWaitUnitMs);
    EXPECT_EQ(logins, (QStringList { "now", "new" }));
}

// ---- Account ----------------------------------------------------------------------

TEST_F(BridgeTest, ProfileChangesAreStoredAndSentOnlyWhenTheyDiffer)
{
    ext.setRealName("Ann");
    ext.setSex(1);
    ext.setSig("hi");
    ext.setAge(30);
    ext.setHeadImage("https://h/1.png");
    ext.setPhone("555");
    EXPECT_EQ(JsText("bridge.getUser().nickname"), "seven");
    // An empty nickname, the current nickname and unchanged profile fields send nothing.
    Js("bridge.updateUser('')");
    Js("bridge.updateUser('seven')");
    Js("bridge.updateUserExt('Ann', 1, 'hi', 30)");
    EXPECT_TRUE(sends.isEmpty());
    Js("bridge.updateUser('eight')");
    Js("bridge.updateUserExt('Ann', 1, 'hi', 31)");
    // Each changed part is sent once; the profile send also carries the stored head image and
    // phone.
    EXPECT_EQ(sends, (QStringList { "nickname eight", "ext Ann,hi,1,https://h/1.png,555,31" }));
    EXPECT_EQ(user.nickname(), "eight");
    EXPECT_EQ(ext.age(), 31);
    // Handed to QML, both stay the application's.
    EXPECT_EQ(QQmlEngine::objectOwnership(&user), QQmlEngine::CppOwnership);
    EXPECT_EQ(QQmlEngine::objectOwnership(&ext), QQmlEngine::CppOwnership);
}

TEST_F(BridgeTest, AnAvatarAboveTheLimitIsOnlyLogged)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("big head.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 600000 bytes, over the upload limit; the space in the name is percent-encoded in the file
    // URL.
    file.write(QByteArray(600000, 'x'));
    file.close();
    test::LogCapture log;
    const QString url = QUrl::fromLocalFile(file.fileName()).toString();
    EXPECT_EQ(JsText(QString("bridge.uploadHeadImage('%1')").arg(url)), "");
    // Refused with an empty result, and the size appears in the log.
    EXPECT_TRUE(log.contains("size limit: 600000"));
}

TEST_F(BridgeTest, OnlyObjectsMadeByQmlAreDeleted)
{
    test::LogCapture log;
    // The bridge was not made by QML, so the call is only logged; the unknown window name deletes
    // nothing either.
    Js("bridge.deleteObject(bridge)");
    Js("bridge.closeWindow('no such window')");
    // Runs the deferred deletes now, so a wrong deletion would show before the next checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(log.contains("not an object made by QML"));
    // The bridge still answers, so it was not deleted.
    EXPECT_EQ(JsText("bridge.getDeviceType()"), "linux");
    EXPECT_GT(Js("bridge.getQmlNodeCount()").toInt(), 2);
    QPointer<QObject> view = root->findChild<QObject *>("main_window_view");
    // An item made from the QML file is deleted, and the guarded pointer becomes null.
    Js("bridge.deleteObject(main_window_view)");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

// ---- History ----------------------------------------------------------------------

namespace {

// Patch texts made by Debian's python3-diff-match-patch, one per version.
QStringList PythonChain(const QStringList &versions)
{
    // Runs python3 on the script PENNARO_HISTORY_CHAIN, writes the versions to it as a JSON array
    // on stdin, and reads back a JSON array of patch strings.
    QProcess python;
    python.start("/usr/bin/python3", { PENNARO_HISTORY_CHAIN });
    python.write(QJsonDocument(QJsonArray::fromStringList(versions)).toJson());
    python.closeWriteChannel();
    // Allows up to 60 s; a non-zero exit fails the test with the script's stderr.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QStringList patches;
    for (const QJsonValue &v : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        patches << v.toString();
    return patches;
}

// One history entry as compact JSON: the time, an md5 field made from the time, and the patch as
// base64 of its UTF-8.
QString Entry(qint64 time, const QString &patch)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "time", double(time) },
                                                { "md5", QString("md5-%1").arg(time) },
                                                { "diff", QString::fromLatin1(patch.toUtf8().toBase64()) } })
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

TEST_F(BridgeTest, HistoryRebuildsEachVersionNewestFirst)
{
    // Each version grows the previous one, and the emoji lies outside the BMP, so it is a
    // surrogate pair in a QString.
    const QStringList versions = { "# Title\n", "# Title\n\nfirst 😀 line\n", "# Title\n\nfirst 😀 line, edited\nsecond\n" };
    const QStringList patches = PythonChain(versions);
    ASSERT_EQ(patches.size(), 3);
    EXPECT_EQ(Js("bridge.getSectionDiffs().length").toInt(), 0) << "no page open";
    Open(first);
    EXPECT_EQ(Js("bridge.getSectionDiffs().length").toInt(), 0) << "history not arrived";
    // The patches are applied in time order to rebuild each version; the bridge lists the versions
    // newest first.
    watcher.onGetSectionDiffsReply(first->GetId(),
        { Entry(1000, patches[0]), Entry(2000, patches[1]), Entry(3000, patches[2]) });
    EXPECT_EQ(JsText("bridge.getSectionDiffs().map(v => v.time + '=' + v.content).join('|')"),
        QString("3000=%1|2000=%2|1000=%3").arg(versions[2], versions[1], versions[0]));
    EXPECT_EQ(JsText("bridge.getSectionDiffs()[0].md5"), "md5-3000");

    // A broken middle link drops it and every newer one.
    test::LogCapture log;
    // The second patch no longer fits, so the chain keeps only the first version.
    watcher.onGetSectionDiffsReply(first->GetId(),
        { Entry(1000, patches[0]), Entry(2000, "@@ -1,5 +1,5 @@\n-zzzzz\n+yyyyy\n"), Entry(3000, patches[2]) });
    EXPECT_EQ(JsText("bridge.getSectionDiffs().map(v => v.time + '=' + v.content).join('|')"),
        QString("1000=%1").arg(versions[0]));
    // The log names the page and the link's position but not the patch text.
    EXPECT_TRUE(log.contains(QString("history of page %1: link 2 of 3").arg(first->GetId())));
    EXPECT_FALSE(log.contains("zzzzz"));
}

TEST_F(BridgeTest, RestoreGoesIntoTheOpenPageOnly)
{
    Open(first);
    db.sent.clear();
    test::LogCapture log;
    // Restoring into a page that is not open, or into id 0, is refused and logged.
    Js(QString("bridge.restoreSectionContent(%1, 'restored text')").arg(second->GetId()));
    Js("bridge.restoreSectionContent(0, 'nothing')");
    EXPECT_TRUE(log.contains("restoreSectionContent refused"));
    Js(QString("bridge.restoreSectionContent(%1, 'restored text')").arg(first->GetId()));
    // The open page's editor shows the restored text; saving then writes it to that row only.
    ASSERT_TRUE(QTest::qWaitFor([this] { return EditorText().trimmed() == "restored text"; }, 5000));
    Js("bridge.saveDocument()");
    EXPECT_EQ(StoredText(first->GetId()).trimmed(), "restored text");
    EXPECT_EQ(StoredText(second->GetId()), "second page");
    // Only the open page was sent.
    EXPECT_EQ(Sent(), QStringList { QString("section %1").arg(first->GetId()) });
}

// ---- Editing aids -------------------------------------------------------------------

TEST_F(BridgeTest, EditingAidsTable)
{
    // Code fences and the break tag are removed and the newline becomes a space.
    EXPECT_EQ(JsText("bridge.markdownToPlainText('a```b<br/>c\\nd')"), "abc d");

    // A break in a table cell is saved as a line-break tag.
    first->SetContent(QString("| head |\n| --- |\n| one<br/>two |\n\nwide\u3000space\n"));
    first->Save(true);
    Open(first);
    // Copying turns the cell's break into a Markdown hard break (two spaces and a newline) and the
    // ideographic space into &emsp;.
    EXPECT_TRUE(Js("bridge.copyMarkdown()").toBool());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("one  \ntwo")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("wide&emsp;space")) << copied.toStdString();
    EXPECT_FALSE(copied.contains("<br/>"));

    EXPECT_EQ(JsText("bridge.getShortcut('shortcut.italic')"), "control+i");
    // Both strings are refused and the old binding stays.
    for (const char *refused : { "Control+", "a" }) {
        EXPECT_FALSE(Js(QString("bridge.updateShortcut('shortcut.italic', '%1')").arg(refused)).toBool());
        EXPECT_EQ(JsText("bridge.getShortcut('shortcut.italic')"), "control+i") << refused;
    }
    // The new binding is stored in lower case.
    EXPECT_TRUE(Js("bridge.updateShortcut('shortcut.italic', 'Control+B')").toBool());
    EXPECT_EQ(JsText("bridge.getShortcut('shortcut.italic')"), "control+b");
    EXPECT_TRUE(Js("bridge.isShortcutExist('control+b')").toBool());
    // The old binding is free once it has been replaced.
    EXPECT_FALSE(Js("bridge.isShortcutExist('control+i')").toBool());
    // Any object with modifiers and key properties is named: Control with Shift and A gives
    // "Control+Shift+A".
    EXPECT_EQ(JsText(QString("bridge.getKeysName(Qt.createQmlObject('import QtQml 2.15; QtObject { "
                             "property int modifiers: %1; property int key: %2 }', main_window_view))")
                         .arg(int(Qt::ControlModifier | Qt::ShiftModifier))
                         .arg(int(Qt::Key_A))),
        "Control+Shift+A");
    // A null argument gives empty text.
    EXPECT_EQ(JsText("bridge.getKeysName(null)"), "");
}

TEST_F(BridgeTest, CopiesAndFormatsACodeBlockAndKeepsCodeThatCannotBeFormatted)
{
    first->SetContent("intro\n\n```cpp\nint main(){return 0;}\n```\n");
    first->Save(true);
    Open(first);
    QTextDocument *document = Edit()->document();
    // A position inside the code block's text.
    const int code = document->find("int main").position();
    ASSERT_GT(code, 0);
    Js(QString("bridge.copyFrameText(edit_markdown, %1)").arg(code));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "int main(){return 0;}");
    // A position past the end copies nothing, so the clipboard keeps the code.
    Js(QString("bridge.copyFrameText(edit_markdown, %1)").arg(100000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "int main(){return 0;}");

    // Formats the block in place.
    Js(QString("bridge.formatCodeText(edit_markdown, %1)").arg(code));
    const QString formatted = document->toPlainText();
    EXPECT_TRUE(formatted.contains("int main()\n{\n    return 0;\n}")) << formatted.toStdString();
    // One undo step brings the code back.
    document->undo();
    EXPECT_TRUE(document->toPlainText().contains("int main(){return 0;}"));

    // What the formatter refuses stays as it was.
    SetFormatCodeAllocatorForTesting([](unsigned long) -> char * { return nullptr; });
    // With an allocator that returns null the formatter yields nothing, and the code stays as it
    // was.
    Js(QString("bridge.formatCodeText(edit_markdown, %1)").arg(code));
    // Restores the default allocator for later tests.
    SetFormatCodeAllocatorForTesting(nullptr);
    EXPECT_TRUE(document->toPlainText().contains("int main(){return 0;}"));
    // A null editor is accepted; Js would fail the test on a thrown error.
    Js("bridge.formatCodeText(null, 0)");
}

// Outside a code block the frame at a position is the page itself, a quote
// or a table: neither copied nor formatted as code, and the log says so.
TEST_F(BridgeTest, CopiesAndFormatsNothingOutsideACodeBlock)
{
    first->SetContent("intro text\n\n> quoted text\n\n| a |\n| --- |\n| cell text |\n\n"
                      "```cpp\nint main(){return 0;}\n```\n");
    first->Save(true);
    Open(first);
    QTextDocument *document = Edit()->document();
    // The whole text, used to show that formatting leaves it unchanged.
    const QString page = document->toPlainText();
    for (const char *where : { "intro text", "quoted text", "cell text" }) {
        const int position = document->find(where).position();
        ASSERT_GE(position, 0) << where;
        test::LogCapture log;
        // A marker on the clipboard that a refused copy must leave in place.
        QGuiApplication::clipboard()->setText("before");
        Js(QString("bridge.copyFrameText(edit_markdown, %1)").arg(position));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << where;
        Js(QString("bridge.formatCodeText(edit_markdown, %1)").arg(position));
        EXPECT_EQ(document->toPlainText(), page) << where;
        for (const char *call : { "copyFrameText:", "formatCodeText:" }) {
            // Both calls log the same line, naming the position.
            EXPECT_TRUE(log.contains(QString("[Bridge] %1 position %2 is in no code block; nothing done")
                                         .arg(call)
                                         .arg(position)))
                << where << " " << call;
        }
    }
}

TEST_F(BridgeTest, FindsInTheOpenPage)
{
    first->SetContent("cat dog cat bird cat");
    first->Save(true);
    Open(first);
    Js("bridge.onFindTextChanged('cat')");
    // Three matches, with the first one selected.
    EXPECT_EQ(Js("bridge.getFinderMaxIndex()").toInt(), 3);
    EXPECT_EQ(Js("bridge.getFinderSelectIndex()").toInt(), 0);
    Js("bridge.onFindMoveDown(); bridge.onFindMoveDown()");
    EXPECT_EQ(Js("bridge.getFinderSelectIndex()").toInt(), 2);
    // Moving down past the last match wraps to 0, and moving up from 0 wraps back to the last.
    Js("bridge.onFindMoveDown()");
    EXPECT_EQ(Js("bridge.getFinderSelectIndex()").toInt(), 0);
    Js("bridge.onFindMoveUp()");
    EXPECT_EQ(Js("bridge.getFinderSelectIndex()").toInt(), 2);
    Js("bridge.onFinderClose()");
}

TEST_F(BridgeTest, DownloadVersionFetchesAndStartsNothing)
{
    test::LogCapture log;
    QObject progress;
    progress.setProperty("text", "before");
    const QString link = "http://127.0.0.1:1/note.exe";
    // Even with a link and a 32-character hash, the progress text stays as it was and no installer
    // file appears.
    bridge->downloadVersion(&progress, link, "0123456789abcdef0123456789abcdef", 10);
    QTest::qWait(50);
    EXPECT_EQ(progress.property("text").toString(), "before");
    EXPECT_FALSE(QFile::exists(PathHelper::GetWritePath("note_0123456789abcdef0123456789abcdef.exe")));
    // Logged exactly once for the call.
    EXPECT_EQ(log.count("installers are not downloaded"), 1);
}

} // namespace pennaro
