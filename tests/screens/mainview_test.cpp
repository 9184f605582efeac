// The main view on the program's own engine with a signed-in guest: which
// page opens, the F4 panel cycle, reordering by mouse drags, adding,
// renaming and deleting rows of the three lists (questions answered through
// the notifier's recorders), and the search box. Results are read from the
// model the facade keeps and from what the screen shows.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "appmanager.h"
#include "appscreen.h"
#include "bridge.h"
#include "core/languagetable.h"
#include "core/notifier.h"
#include "language.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "logcapture.h"
#include "noticebox.h"
#include "notecontext.h"

namespace pennaro::test {
namespace {

// A top-level window by its object name (none: null).
QQuickWindow *WindowNamed(const QString &name)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name)
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

CourseManager *Model()
{
    return AppManager::GetInstance()->GetCourseManager();
}

// The questions of the delete boxes and the rename dialog, answered when a
// test says so.
struct QuestionRecorder
{
    std::deque<std::pair<Confirmation, ConfirmAnswer>> confirmations;
    QList<TextQuestion> renames;
    // The rename dialog's answer, given at once; none is a cancel.
    std::optional<QString> rename_answer;
    // The refusals shown, each closed at once.
    QList<Notice> notices;

    QuestionRecorder()
    {
        SetNoticePresenter([this](const Notice &notice, std::function<void()> closed) {
            notices << notice;
            if (closed)
                closed();
        });
        SetConfirmAsker([this](const Confirmation &question, ConfirmAnswer answer) {
            confirmations.emplace_back(question, std::move(answer));
        });
        SetTextAsker([this](const TextQuestion &question, TextAnswer answer) {
            renames << question;
            answer(rename_answer);
        });
    }
    ~QuestionRecorder()
    {
        SetNoticePresenter(nullptr);
        SetConfirmAsker(nullptr);
        SetTextAsker(nullptr);
    }
    // Answers the oldest question and lets the screen hear it.
    void answer(bool ok)
    {
        ASSERT_FALSE(confirmations.empty());
        ConfirmAnswer answer = std::move(confirmations.front().second);
        confirmations.pop_front();
        answer(ok);
        QTest::qWait(50);
    }
};

// A guest with the main view shown; `prepare` shapes the notebooks first.
class MainView
{
public:
    template <typename Prepare> bool start(Prepare prepare)
    {
        // The texts compared are the Chinese ones, whatever the machine's locale.
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
        if (!app.guestLogin())
            return false;
        prepare();
        screen = app.loadInTestWindow("MainWindow { anchors.fill: parent }");
        if (!screen)
            return false;
        view = screen->find("main_window_view");
        // Rows keep still only once the window has grown to its size.
        return view && active()
            && QTest::qWaitFor(
                [this] { return app.events().contains("main_window.load.completed="); }, 10000);
    }
    // Keys reach the focused item and drags the grabbing item only while
    // the window is the active one; a loaded machine may take a while.
    bool active()
    {
        QQuickWindow *window = screen->window();
        if (!window->isActive())
            window->requestActivate();
        return QTest::qWaitForWindowActive(window, 30000);
    }
    // F4 from the start: the pages hidden, shown, then the sections shown;
    // true once the section panel is laid out.
    bool showSectionPanel()
    {
        if (!active())
            return false;
        for (int i = 0; i < 3; ++i)
            screen->keyClick(Qt::Key_F4);
        return QTest::qWaitFor([this] { return item("chapter_panel")->width() > 0; }, 5000);
    }
    bool start()
    {
        return start([] {});
    }

    QQuickItem *item(const QString &name) const { return screen->find(name); }
    int intOf(const QString &item_name, const char *property) const
    {
        QQuickItem *found = item(item_name);
        return found ? found->property(property).toInt() : -999;
    }
    void call(const char *method, QVariant a, QVariant b = {}, QVariant c = {})
    {
        if (!c.isNull())
            QMetaObject::invokeMethod(view, method, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
        else if (!b.isNull())
            QMetaObject::invokeMethod(view, method, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
        else
            QMetaObject::invokeMethod(view, method, Q_ARG(QVariant, a));
    }
    bool rightClick(const QString &name)
    {
        QPoint centre;
        if (!screen->centreOf(name, &centre))
            return false;
        QTest::mouseClick(screen->window(), Qt::RightButton, Qt::NoModifier, centre);
        return true;
    }
    // Right-clicks the row and picks a menu item once it shows.
    bool menu(const QString &row, const QString &menu_item)
    {
        if (!rightClick(row))
            return false;
        if (!QTest::qWaitFor([&] { return item(menu_item) && item(menu_item)->isVisible(); }, 5000))
            return false;
        QTest::qWait(300);
        return screen->click(menu_item);
    }
    // The notebook list shown (a press on the title bar opens it).
    bool openNotebookList()
    {
        if (!item("course_list")->isVisible() && !screen->click("chapter_title_bar"))
            return false;
        return QTest::qWaitFor([this] { return item("course_list")->isVisible(); }, 2000);
    }
    // Presses, holds until the row is picked up, and drags it to `to`.
    void drag(const QString &row, QPoint to)
    {
        QPoint from;
        ASSERT_TRUE(screen->centreOf(row, &from));
        ASSERT_TRUE(active());
        QQuickWindow *window = screen->window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::qWait(1200);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(window, from + (to - from) * i / steps);
            QTest::qWait(30);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
        QTest::qWait(100);
    }
    // The ids of a list's rows as the screen shows them, top to bottom.
    QList<int> shownIds(const QString &prefix, const QList<int> &ids) const
    {
        QList<int> shown = ids;
        std::sort(shown.begin(), shown.end(), [&](int a, int b) {
            return item(prefix + QString::number(a))->mapToScene({ 0, 0 }).y()
                < item(prefix + QString::number(b))->mapToScene({ 0, 0 }).y();
        });
        return shown;
    }

    AppScreen app;
    ScreenWindow *screen = nullptr;
    QQuickItem *view = nullptr;
};

QList<int> IdsOf(const QList<QObject *> &records)
{
    QList<int> ids;
    for (QObject *record : records)
        ids << record->property("id").toInt();
    return ids;
}

Course *AddCourse(const QString &name, int chapters, int pages_each)
{
    Course *course = Model()->AddCourse(name);
    for (int c = 0; c < chapters; ++c) {
        Chapter *chapter = course->AddChapter(name + "-c" + QString::number(c));
        for (int p = 0; p < pages_each; ++p)
            chapter->AddSection(name + "-p" + QString::number(p));
    }
    return course;
}

TEST(MainView, WithoutNotebooksNothingOpens)
{
    MainView main;
    ASSERT_TRUE(main.start([] {
        for (Course *course : Model()->GetCourses())
            Model()->DeleteCourse(course->GetId());
    })) << main.app.errorText().toStdString();
    EXPECT_EQ(main.view->property("current_section_id").toInt(), 0);
    EXPECT_EQ(main.view->property("current_course_id").toInt(), 0);
    EXPECT_EQ(AppManager::GetInstance()->GetNoteContext()->getCurrentSectionId(), 0);
    EXPECT_EQ(main.intOf("section_list", "count"), 0);
    EXPECT_EQ(main.intOf("chapter_list", "count"), 0);
}

TEST(MainView, OpensTheFirstPageOfTheFirstSectionOrNoneWhenItIsEmpty)
{
    MainView main;
    Course *empty_first = nullptr;
    ASSERT_TRUE(main.start([&] { empty_first = AddCourse("empty-first", 1, 0); }));
    main.call("openCourse", empty_first->GetId());
    Chapter *chapter = empty_first->GetChapters(true).at(0);
    EXPECT_EQ(main.view->property("current_course_id").toInt(), empty_first->GetId());
    EXPECT_EQ(main.view->property("current_chapter_id").toInt(), chapter->GetId());
    EXPECT_EQ(main.view->property("current_section_id").toInt(), 0);
    EXPECT_EQ(main.intOf("section_list", "count"), 0);
    EXPECT_EQ(AppManager::GetInstance()->GetNoteContext()->getCurrentSectionId(), 0);
}

TEST(MainView, APageInTheThirdBatchBecomesCurrentWhenItArrives)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("long", 1, 15); }));
    Chapter *chapter = course->GetChapters(true).at(0);
    const QList<int> pages
        = IdsOf(AppManager::GetInstance()->GetBridge()->getSections(course->GetId(), chapter->GetId()));
    ASSERT_EQ(pages.size(), 15);
    main.call("openSection", course->GetId(), chapter->GetId(), pages.at(12));
    // Five rows at once; the rest follow on the loading timer.
    EXPECT_EQ(main.intOf("section_list", "count"), 5);
    EXPECT_EQ(main.intOf("section_list", "currentIndex"), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.intOf("section_list", "count") == 15; }, 5000));
    EXPECT_EQ(main.intOf("section_list", "currentIndex"), 12);
    EXPECT_EQ(main.view->property("current_section_id").toInt(), pages.at(12));
    EXPECT_EQ(AppManager::GetInstance()->GetNoteContext()->getCurrentSectionId(), pages.at(12));
}

TEST(MainView, ClickingTheShownNotebookKeepsTheSectionSelection)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("shown", 3, 1); }));
    main.call("openCourse", course->GetId());
    const QList<int> chapters = IdsOf(AppManager::GetInstance()->GetBridge()->getChapters(course->GetId()));
    ASSERT_TRUE(main.showSectionPanel());
    ASSERT_TRUE(main.screen->click("chapter_item" + QString::number(chapters.at(2))));
    EXPECT_EQ(main.intOf("chapter_list", "currentIndex"), 2);
    EXPECT_EQ(main.view->property("current_chapter_id").toInt(), chapters.at(2));

    ASSERT_TRUE(main.screen->click("chapter_title_bar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.item("course_list")->isVisible(); }, 2000));
    main.screen->screenshot("mainview_course_list");
    ASSERT_TRUE(main.screen->click("course_item" + QString::number(course->GetId())));
    // Opening the notebook shown again reads its first section's first page
    // but leaves the list as it is.
    EXPECT_FALSE(main.item("course_list")->isVisible());
    EXPECT_EQ(main.intOf("chapter_list", "currentIndex"), 2);
}

TEST(MainView, F4HidesAndShowsThePanelsInTurnAndKeepsTheirWidths)
{
    MainView main;
    ASSERT_TRUE(main.start());
    QQuickItem *chapters = main.item("chapter_panel");
    QQuickItem *pages = main.item("section_panel");
    const qreal page_width = pages->width();
    struct Step
    {
        bool chapters_visible;
        bool pages_visible;
    };
    const Step steps[] = { { false, false }, { false, true }, { true, true }, { false, true } };
    EXPECT_FALSE(chapters->isVisible());
    EXPECT_TRUE(pages->isVisible());
    qreal chapter_width = 0;
    for (const Step &step : steps) {
        main.screen->keyClick(Qt::Key_F4);
        EXPECT_EQ(chapters->isVisible(), step.chapters_visible);
        EXPECT_EQ(pages->isVisible(), step.pages_visible);
        if (chapters->isVisible()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return chapters->width() > 0; }, 5000));
            chapter_width = chapters->width();
        }
    }
    // The pages hidden, shown, then the sections shown back: both at their
    // widths.
    for (int i = 0; i < 3; ++i)
        main.screen->keyClick(Qt::Key_F4);
    EXPECT_TRUE(chapters->isVisible());
    EXPECT_TRUE(pages->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return chapters->width() == chapter_width; }, 5000))
        << chapters->width() << " " << chapter_width;
    EXPECT_EQ(pages->width(), page_width);
    main.screen->screenshot("mainview");
}

// The editor's left strip hides the section panel before the page panel
// and shows them back the other way round, each at the width it had.
TEST(MainView, TheLeftStripHidesSectionsThenPagesAndShowsThemBackAtTheirWidths)
{
    MainView main;
    ASSERT_TRUE(main.start());
    QQuickItem *chapters = main.item("chapter_panel");
    QQuickItem *pages = main.item("section_panel");
    ASSERT_TRUE(main.showSectionPanel());
    // A width of the user's own for the section panel.
    QQmlExpression widen(qmlContext(chapters), chapters, "SplitView.preferredWidth = 230");
    widen.evaluate();
    ASSERT_FALSE(widen.hasError()) << widen.error().toString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(chapters->width() - 230) < 1; }, 5000)) << chapters->width();
    const qreal page_width = pages->width();
    struct Step
    {
        const char *button;
        bool chapters_visible;
        bool pages_visible;
    };
    const Step steps[] = {
        { "button_hide_side", false, true },
        { "button_hide_side", false, false },
        { "button_hide_side", false, false },
        { "button_show_side", false, true },
        { "button_show_side", true, true },
        { "button_show_side", true, true },
    };
    for (const Step &step : steps) {
        ASSERT_TRUE(main.screen->click(step.button));
        // The slide takes 200 ms.
        QTest::qWait(500);
        EXPECT_EQ(chapters->isVisible(), step.chapters_visible) << step.button;
        EXPECT_EQ(pages->isVisible(), step.pages_visible) << step.button;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(chapters->width() - 230) < 1; }, 5000)) << chapters->width();
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(pages->width() - page_width) < 1; }, 5000))
        << pages->width() << " " << page_width;
}

// Typing in the editor rewrites the open page's description in its row.
TEST(MainView, TheCurrentRowsDescriptionFollowsTyping)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("typed", 1, 2); }));
    main.call("openCourse", course->GetId());
    const std::vector<Section *> pages = course->GetChapters(true).at(0)->GetSections(true);
    const int open_id = AppManager::GetInstance()->GetNoteContext()->getCurrentSectionId();
    Section *page = pages.at(0)->GetId() == open_id ? pages.at(0) : pages.at(1);
    Section *other = page == pages.at(0) ? pages.at(1) : pages.at(0);
    ASSERT_EQ(page->GetId(), open_id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.item("section_item" + QString::number(page->GetId())); }, 5000));
    QQuickItem *desc = nullptr;
    for (QQuickItem *child : main.item("section_item" + QString::number(page->GetId()))->childItems()) {
        if (child->objectName() == "desc")
            desc = child;
    }
    ASSERT_TRUE(desc);
    EXPECT_FALSE(desc->property("text").toString().contains("wombats"));
    ASSERT_TRUE(main.active());
    ASSERT_TRUE(main.screen->type("edit_markdown", "wombats"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desc->property("text").toString().contains("wombats"); }, 5000))
        << desc->property("text").toString().toStdString();
    // The other row keeps its own.
    for (QQuickItem *child : main.item("section_item" + QString::number(other->GetId()))->childItems()) {
        if (child->objectName() == "desc") {
            EXPECT_FALSE(child->property("text").toString().contains("wombats"));
        }
    }
}

TEST(MainView, DraggingSectionsReportsTheNeighboursShownAndTheStoredOrderFollows)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("drag", 4, 0); }));
    main.call("openCourse", course->GetId());
    ASSERT_TRUE(main.showSectionPanel());
    Bridge *bridge = AppManager::GetInstance()->GetBridge();
    auto stored = [&] { return IdsOf(bridge->getChapters(course->GetId())); };
    auto shown = [&] { return main.shownIds("chapter_item", stored()); };
    auto centre = [&](int id) {
        QPoint point;
        main.screen->centreOf("chapter_item" + QString::number(id), &point);
        return point;
    };
    const QList<int> start = stored();
    ASSERT_EQ(start.size(), 4);
    ASSERT_EQ(shown(), start);
    LogCapture log;

    // Its own place: nothing moves, nothing is called.
    main.drag("chapter_item" + QString::number(start.at(1)), centre(start.at(1)) + QPoint(0, 5));
    EXPECT_EQ(log.count("[ChapterList] move:"), 0);
    EXPECT_EQ(stored(), start);

    // The last row to the top: no upper neighbour.
    main.drag("chapter_item" + QString::number(start.at(3)), centre(start.at(0)) - QPoint(0, 10));
    EXPECT_TRUE(log.contains(QString("[ChapterList] move: %1 0 %2").arg(start.at(3)).arg(start.at(0))))
        << log.lines().join("\n").toStdString();
    const QList<int> after_first = { start.at(3), start.at(0), start.at(1), start.at(2) };
    EXPECT_EQ(stored(), after_first);
    EXPECT_EQ(shown(), after_first);

    // Then the top row to the bottom: no lower neighbour.
    main.drag("chapter_item" + QString::number(after_first.at(0)), centre(after_first.at(3)) + QPoint(0, 10));
    EXPECT_TRUE(log.contains(QString("[ChapterList] move: %1 %2 0").arg(start.at(3)).arg(start.at(2))))
        << log.lines().join("\n").toStdString();
    EXPECT_EQ(stored(), start);
    EXPECT_EQ(shown(), start);
}

TEST(MainView, DraggingAPageCallsTheMoveWithItsNeighboursShown)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("pages", 1, 3); }));
    main.call("openCourse", course->GetId());
    Chapter *chapter = course->GetChapters(true).at(0);
    Bridge *bridge = AppManager::GetInstance()->GetBridge();
    auto stored = [&] { return IdsOf(bridge->getSections(course->GetId(), chapter->GetId())); };
    const QList<int> start = stored();
    ASSERT_EQ(start.size(), 3);
    QPoint top;
    ASSERT_TRUE(main.screen->centreOf("section_row" + QString::number(start.at(0)), &top));
    LogCapture log;
    main.drag("section_row" + QString::number(start.at(2)), top - QPoint(0, 10));
    EXPECT_TRUE(log.contains(QString("[SectionList] move: %1 0 %2").arg(start.at(2)).arg(start.at(0))));
    const QList<int> moved = { start.at(2), start.at(0), start.at(1) };
    EXPECT_EQ(stored(), moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.intOf("section_list", "count") == 3; }, 5000));
    EXPECT_EQ(main.shownIds("section_item", stored()), moved);
}

// The program's box open on the screen; null when none came.
QMessageBox *OpenMessageBox()
{
    QMessageBox *found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                found = box;
        }
        return found != nullptr;
    }, 5000);
    return found;
}

int CountRedPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
        }
    }
    return red;
}

// Page names that look like markup, synced from another device: a red
// picture, a link, bold and coloured text.
class MarkupNamedPages
{
public:
    MarkupNamedPages()
    {
        QImage red(48, 48, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(dir_.filePath("red.png"));
        names_ = QStringList {
            QString("<img src=\"file://%1\" width=48 height=48>").arg(dir_.filePath("red.png")),
            "<a href=\"https://example.com/\">link</a>",
            "<b>bold</b> &amp; <font color=red>more</font>",
        };
    }
    // Starts the main view with one section of those pages, shown.
    bool start(MainView &main)
    {
        Course *course = nullptr;
        const bool started = main.start([&] {
            course = Model()->AddCourse("names");
            Chapter *chapter = course->AddChapter("names");
            for (const QString &name : names_)
                chapter->AddSection(name);
        });
        if (!started)
            return false;
        main.call("openCourse", course->GetId());
        if (!main.showSectionPanel())
            return false;
        const int chapter_id = main.view->property("current_chapter_id").toInt();
        pages_ = IdsOf(AppManager::GetInstance()->GetBridge()->getSections(course->GetId(), chapter_id));
        return pages_.size() == names_.size();
    }
    const QList<int> &pages() const { return pages_; }

private:
    QTemporaryDir dir_;
    QStringList names_;
    QList<int> pages_;
};

// In the real delete box a name that looks like markup is the text it is:
// no picture drawn, no link, no bold.
TEST(MainView, TheDeleteBoxShowsAPagesNameAsPlainText)
{
    MainView main;
    MarkupNamedPages named;
    ASSERT_TRUE(named.start(main));
    SetConfirmAsker(&AskConfirmInBox);
    for (const int page : named.pages()) {
        const QString name = Model()->FindSection(page)->GetName();
        ASSERT_TRUE(main.menu("section_row" + QString::number(page), "list_row_menu_delete")) << name.toStdString();
        QPointer<QMessageBox> box = OpenMessageBox();
        ASSERT_TRUE(box) << name.toStdString();
        auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name.toStdString();
        EXPECT_EQ(label->text(), QString::fromUtf8("确定删除") + name + "?");
        EXPECT_EQ(CountRedPixels(label->grab().toImage()), 0) << name.toStdString();
        box->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000));
        EXPECT_TRUE(Model()->FindSection(page)) << name.toStdString();
    }
}

// The tip that shows a page's whole name, under the mouse, shows it as text.
TEST(MainView, APagesNameTipShowsItAsPlainText)
{
    MainView main;
    MarkupNamedPages named;
    ASSERT_TRUE(named.start(main));
    for (const int page : named.pages()) {
        const QString name = Model()->FindSection(page)->GetName();
        QQuickItem *row = main.item("section_row" + QString::number(page));
        ASSERT_TRUE(row);
        auto *title = row->findChild<QQuickItem *>("name");
        auto *tip = row->findChild<QObject *>("name_tip");
        ASSERT_TRUE(title && tip);
        const QPoint over = title->mapToScene(QPointF(4, title->height() / 2)).toPoint();
        QTest::mouseMove(main.screen->window(), over - QPoint(0, 1));
        QTest::mouseMove(main.screen->window(), over);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }, 10000)) << name.toStdString();
        auto *shown = tip->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->property("text").toString(), name);
        const QRect area = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())).toAlignedRect();
        ASSERT_FALSE(area.isEmpty());
        EXPECT_EQ(CountRedPixels(main.screen->window()->grabWindow().copy(area)), 0) << name.toStdString();
        QTest::mouseMove(main.screen->window(), QPoint(1, 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tip->property("visible").toBool(); }, 10000));
    }
}

TEST(MainView, AddsRenamesAndDeletesNotebooksSectionsAndPagesAsTheUserAnswers)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("rows", 2, 2); }));
    main.call("openCourse", course->GetId());
    ASSERT_TRUE(main.showSectionPanel());
    QuestionRecorder questions;
    Bridge *bridge = AppManager::GetInstance()->GetBridge();
    const int chapter_id = main.view->property("current_chapter_id").toInt();
    const QList<int> pages = IdsOf(bridge->getSections(course->GetId(), chapter_id));
    ASSERT_EQ(pages.size(), 2);

    // Pages: cancelled, then confirmed; the row goes with the page.
    const QString page_row = "section_row" + QString::number(pages.at(1));
    ASSERT_TRUE(main.menu(page_row, "list_row_menu_delete"));
    ASSERT_EQ(questions.confirmations.size(), 1u);
    EXPECT_EQ(questions.confirmations.front().first.title, QString::fromUtf8("删除页面"));
    EXPECT_EQ(questions.confirmations.front().first.text,
        QString::fromUtf8("确定删除") + Model()->FindSection(pages.at(1))->GetName() + "?");
    questions.answer(false);
    EXPECT_TRUE(Model()->FindSection(pages.at(1)));
    EXPECT_EQ(main.intOf("section_list", "count"), 2);
    ASSERT_TRUE(main.menu(page_row, "list_row_menu_delete"));
    questions.answer(true);
    EXPECT_FALSE(Model()->FindSection(pages.at(1)));
    EXPECT_EQ(main.intOf("section_list", "count"), 1);

    // A section that still has pages: refused with the reason before
    // anything is asked; the row stays.
    const QString chapter_row = "chapter_item" + QString::number(chapter_id);
    ASSERT_TRUE(main.menu(chapter_row, "list_row_menu_delete"));
    EXPECT_TRUE(questions.confirmations.empty());
    ASSERT_EQ(questions.notices.size(), 1);
    EXPECT_EQ(questions.notices.back().text, silk::LanguageGet("chapter_not_empty"));
    EXPECT_TRUE(course->FindChapter(chapter_id));
    EXPECT_EQ(main.intOf("chapter_list", "count"), 2);

    // Renaming through the dialog: a cancel keeps the name, an answer shows.
    const QString old_name = course->FindChapter(chapter_id)->GetName();
    questions.rename_answer = std::nullopt;
    ASSERT_TRUE(main.menu(chapter_row, "list_row_menu_rename"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.renames.size() == 1; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(course->FindChapter(chapter_id)->GetName(), old_name);
    EXPECT_EQ(main.item(chapter_row)->findChild<QQuickItem *>("name")->property("text").toString(), old_name);
    questions.rename_answer = QString::fromUtf8("新分区名");
    ASSERT_TRUE(main.menu(chapter_row, "list_row_menu_rename"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.renames.size() == 2; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(course->FindChapter(chapter_id)->GetName(), QString::fromUtf8("新分区名"));
    EXPECT_EQ(main.item(chapter_row)->findChild<QQuickItem *>("name")->property("text").toString(),
        QString::fromUtf8("新分区名"));
    questions.rename_answer = QString::fromUtf8("新页面名");
    ASSERT_TRUE(main.menu("section_row" + QString::number(pages.at(0)), "list_row_menu_rename"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.renames.size() == 3; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(Model()->FindSection(pages.at(0))->GetName(), QString::fromUtf8("新页面名"));

    // Adding: a page at the top, current; a section at the top; a notebook
    // at the end of the notebook list.
    ASSERT_TRUE(main.screen->click("add_section_bar"));
    EXPECT_EQ(main.intOf("section_list", "count"), 2);
    EXPECT_EQ(main.intOf("section_list", "currentIndex"), 0);
    ASSERT_TRUE(main.screen->click("add_chapter_bar"));
    EXPECT_EQ(main.intOf("chapter_list", "count"), 3);
    EXPECT_EQ(main.intOf("chapter_list", "currentIndex"), 0);
    EXPECT_EQ(course->GetChapters(true).size(), 3u);
    const int courses_before = static_cast<int>(Model()->GetCourses().size());
    ASSERT_TRUE(main.screen->click("chapter_title_bar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.item("add_course_bar")->isVisible(); }, 2000));
    ASSERT_TRUE(main.screen->click("add_course_bar"));
    EXPECT_EQ(static_cast<int>(Model()->GetCourses().size()), courses_before + 1);
    EXPECT_EQ(main.intOf("course_list", "count"), courses_before + 1);
    EXPECT_EQ(main.intOf("course_list", "currentIndex"), courses_before);

    // Notebooks: the new empty one is deleted once confirmed; one with
    // sections is refused and keeps its row.
    Course *added = Model()->GetCourses().back();
    ASSERT_TRUE(main.menu("course_item" + QString::number(added->GetId()), "list_row_menu_delete"));
    EXPECT_EQ(questions.confirmations.front().first.title, QString::fromUtf8("删除笔记本"));
    questions.answer(false);
    EXPECT_EQ(main.intOf("course_list", "count"), courses_before + 1);
    // The row menu took the focus from the title bar, which closed the list.
    ASSERT_TRUE(main.openNotebookList());
    ASSERT_TRUE(main.menu("course_item" + QString::number(added->GetId()), "list_row_menu_delete"));
    questions.answer(true);
    EXPECT_EQ(static_cast<int>(Model()->GetCourses().size()), courses_before);
    EXPECT_EQ(main.intOf("course_list", "count"), courses_before);
    ASSERT_TRUE(main.openNotebookList());
    ASSERT_TRUE(main.menu("course_item" + QString::number(course->GetId()), "list_row_menu_delete"));
    EXPECT_TRUE(questions.confirmations.empty());
    ASSERT_EQ(questions.notices.size(), 2);
    EXPECT_EQ(questions.notices.back().text, silk::LanguageGet("course_not_empty"));
    EXPECT_TRUE(Model()->FindCourse(course->GetId()));
    EXPECT_EQ(main.intOf("course_list", "count"), courses_before);
}

TEST(MainView, SearchShowsHitsOfEveryKindWhileTypedAndOpensThemByKeys)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] {
        course = AddCourse("zebra", 1, 1);
        Section *page = course->GetChapters(true).at(0)->GetSections(true).at(0);
        page->SetContent("# title\n\nonly the text says quokka");
    }));
    ASSERT_TRUE(main.screen->type("search_input", "quokka"));
    ASSERT_TRUE(main.item("search_list")->isVisible());
    EXPECT_FALSE(main.item("section_list")->isVisible());
    ASSERT_EQ(main.intOf("search_list", "count"), 1);
    EXPECT_EQ(main.intOf("search_item0", "kind"), 4);
    main.screen->screenshot("mainview_search");

    // A page found by its text opens in a window of its own, titled with
    // its path.
    main.screen->keyClick(Qt::Key_Return);
    QQuickWindow *page_window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page_window = WindowNamed("standalone_window")) != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page_window->title() == "zebra/zebra-c0/zebra-p0"; }, 5000))
        << page_window->title().toStdString();
    QPointer<QQuickWindow> closing = page_window;
    QMetaObject::invokeMethod(page_window, "dismiss");
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    ASSERT_TRUE(main.active());
    ASSERT_TRUE(main.screen->type("search_input", "quokka"));

    // Escape clears the text and the page list is back.
    main.screen->keyClick(Qt::Key_Escape);
    EXPECT_FALSE(main.item("search_list")->isVisible());
    EXPECT_TRUE(main.item("section_list")->isVisible());

    // A notebook hit and a section hit: Down, Up and Return; a notebook or
    // section opens in the main view.
    ASSERT_TRUE(main.screen->type("search_input", "zebra"));
    const int hits = main.intOf("search_list", "count");
    ASSERT_GE(hits, 2);
    EXPECT_EQ(main.intOf("search_list", "currentIndex"), 0);
    for (int i = 0; i < hits + 2; ++i)
        main.screen->keyClick(Qt::Key_Down);
    EXPECT_EQ(main.intOf("search_list", "currentIndex"), hits - 1);
    for (int i = 0; i < hits + 2; ++i)
        main.screen->keyClick(Qt::Key_Up);
    EXPECT_EQ(main.intOf("search_list", "currentIndex"), 0);
    int notebook_row = -1;
    for (int i = 0; i < hits; ++i) {
        if (main.intOf("search_item" + QString::number(i), "kind") == 1)
            notebook_row = i;
    }
    ASSERT_GE(notebook_row, 0);
    for (int i = 0; i < notebook_row; ++i)
        main.screen->keyClick(Qt::Key_Down);
    main.screen->keyClick(Qt::Key_Return);
    EXPECT_EQ(main.view->property("current_course_id").toInt(), course->GetId());
    // The box lost the focus: the results went, the text stays.
    EXPECT_FALSE(main.item("search_list")->isVisible());
    EXPECT_EQ(main.item("search_input")->property("text").toString(), "zebra");
}

// The text of the named child of a list row (its "name" or "count").
QString RowText(const MainView &main, const QString &row, const char *child)
{
    QQuickItem *item = main.item(row);
    QQuickItem *part = item ? item->findChild<QQuickItem *>(QLatin1String(child)) : nullptr;
    return part ? part->property("text").toString() : QString();
}

int OpenPageId()
{
    return AppManager::GetInstance()->GetNoteContext()->getCurrentSectionId();
}

// Deleting the open page stores what was typed into it and opens the page
// that takes its place (the one above, for the last row); with no page left
// none is open and the editor takes no typing.
TEST(MainView, DeletingTheOpenPageOpensItsNeighbourAndLosesNothingTyped)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("deleting", 1, 3); }));
    main.call("openCourse", course->GetId());
    QuestionRecorder questions;
    const int chapter_id = main.view->property("current_chapter_id").toInt();
    const QList<int> pages = IdsOf(AppManager::GetInstance()->GetBridge()->getSections(course->GetId(), chapter_id));
    ASSERT_EQ(pages.size(), 3);
    const auto row = [](int page) { return "section_row" + QString::number(page); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.item(row(pages.at(2))); }, 5000));
    ASSERT_TRUE(main.screen->click(row(pages.at(1))));
    ASSERT_EQ(OpenPageId(), pages.at(1));
    Section *middle = Model()->FindSection(pages.at(1));
    QQuickItem *edit = main.item("edit_markdown");
    ASSERT_TRUE(main.screen->type("edit_markdown", "typed before the delete"));

    ASSERT_TRUE(main.menu(row(pages.at(1)), "list_row_menu_delete"));
    questions.answer(true);
    EXPECT_FALSE(Model()->FindSection(pages.at(1)));
    EXPECT_TRUE(middle->GetContent().contains("typed before the delete")) << middle->GetContent().toStdString();
    EXPECT_EQ(OpenPageId(), pages.at(2));
    EXPECT_EQ(main.view->property("current_section_id").toInt(), pages.at(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.item(row(pages.at(1))); }, 5000));
    EXPECT_EQ(main.intOf("section_list", "currentIndex"), 1);
    EXPECT_FALSE(edit->property("text").toString().contains("typed before the delete"));
    ASSERT_TRUE(main.screen->type("edit_markdown", "typed after"));
    main.screen->keyClick(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Model()->FindSection(pages.at(2))->GetContent().contains("typed after"));

    // The last row: the one above opens.
    ASSERT_TRUE(main.menu(row(pages.at(2)), "list_row_menu_delete"));
    questions.answer(true);
    EXPECT_EQ(OpenPageId(), pages.at(0));
    EXPECT_TRUE(edit->isEnabled());
    // None left: no page, and typing reaches nothing.
    ASSERT_TRUE(main.menu(row(pages.at(0)), "list_row_menu_delete"));
    questions.answer(true);
    EXPECT_EQ(OpenPageId(), 0);
    EXPECT_EQ(main.intOf("section_list", "count"), 0);
    EXPECT_FALSE(edit->isEnabled());
    main.screen->click("edit_markdown");
    for (const QChar c : QStringLiteral("nowhere"))
        main.screen->keyClick(c.toUpper().unicode());
    EXPECT_FALSE(edit->property("text").toString().contains("nowhere"));
}

// "添加页面" right after "添加分区" adds the page to the new section; the
// page counts of the section rows follow adds and deletes, and a renamed
// notebook shows its name in the header at once.
TEST(MainView, APageAddedAfterASectionGoesIntoItAndCountsAndNamesFollow)
{
    MainView main;
    Course *course = nullptr;
    ASSERT_TRUE(main.start([&] { course = AddCourse("counting", 1, 2); }));
    main.call("openCourse", course->GetId());
    ASSERT_TRUE(main.showSectionPanel());
    QuestionRecorder questions;
    Chapter *first = course->GetChapters(true).at(0);
    const QString first_row = "chapter_item" + QString::number(first->GetId());
    EXPECT_EQ(RowText(main, first_row, "count"), "2");
    ASSERT_TRUE(main.screen->click("add_section_bar"));
    EXPECT_EQ(RowText(main, first_row, "count"), "3");

    ASSERT_TRUE(main.screen->click("add_chapter_bar"));
    ASSERT_EQ(course->GetChapters(true).size(), 2u);
    Chapter *added = course->GetChapters(true).at(0) == first ? course->GetChapters(true).at(1)
                                                              : course->GetChapters(true).at(0);
    const QString added_row = "chapter_item" + QString::number(added->GetId());
    EXPECT_EQ(main.view->property("current_chapter_id").toInt(), added->GetId());
    EXPECT_EQ(main.intOf("section_list", "count"), 0);
    ASSERT_TRUE(main.screen->click("add_section_bar"));
    ASSERT_EQ(added->ListedSections().size(), 1u);
    EXPECT_EQ(first->ListedSections().size(), 3u);
    EXPECT_EQ(main.intOf("section_list", "count"), 1);
    EXPECT_EQ(OpenPageId(), static_cast<int>(added->ListedSections().front()->GetId()));
    EXPECT_EQ(RowText(main, added_row, "count"), "1");
    EXPECT_EQ(RowText(main, first_row, "count"), "3");

    ASSERT_TRUE(main.menu("section_row" + QString::number(OpenPageId()), "list_row_menu_delete"));
    questions.answer(true);
    EXPECT_EQ(RowText(main, added_row, "count"), "0");

    questions.rename_answer = QString::fromUtf8("改名的笔记本");
    ASSERT_TRUE(main.openNotebookList());
    ASSERT_TRUE(main.menu("course_item" + QString::number(course->GetId()), "list_row_menu_rename"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.renames.size() == 1; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(main.item("chapter_title_name")->property("text").toString(), QString::fromUtf8("改名的笔记本"));
}

} // namespace
} // namespace pennaro::test
