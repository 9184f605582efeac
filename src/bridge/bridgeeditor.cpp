// The facade's page history, editing aids, find, key bindings, theme and
// the small helpers of the screens and the diagnostics page.
#include "bridge.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>

#include <private/qquickitem_p.h>
#include <private/qsgnode_p.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "backup.h"
#include "core/pathhelper.h"
#include "editor/basetextedit.h"
#include "editor/formatcode.h"
#include "editor/markdownfinder.h"
#include "editor/meventcontext.h"
#include "editor/shortcutadapter.h"
#include "notecontext.h"
#include "qmlmarkdown.h"
#include "qmlobjecttrees.h"
#include "snapinfo.h"
#include "textformat/mtextformatproperty.h"
#include "store/diff/diffhelper.h"
#include "store/diffwatcher.h"
#include "viewrecords.h"

namespace {

// The code block holding `position`; null, with a log line naming `caller`,
// for any other position: outside code the frame is the page's root frame,
// a quote or a table, which must never be copied or formatted as code.
QTextFrame *CodeFrameAt(QTextDocument *document, int position, const char *caller)
{
    if (!document)
        return nullptr;
    QTextFrame *frame = nullptr;
    if (position >= 0 && position < document->characterCount()) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        frame = cursor.currentFrame();
    }
    // Only a frame whose type property reads "blockcode" is returned; a valid position in any
    // other frame falls through to the same warning as an out-of-range one.
    if (frame && frame->frameFormat().property(silk::FrameTypeProperty).toString() == QLatin1String("blockcode"))
        return frame;
    qWarning().noquote() << "[Bridge]" << caller << "position" << position << "is in no code block; nothing done";
    return nullptr;
}

// The frame's blocks in order, each followed by a line feed.
QString FrameText(QTextFrame *frame)
{
    // Starts at the block holding the frame's first position and stops at the first block past its
    // last position, so blocks after the frame are never read.
    QString text;
    QTextDocument *document = frame->document();
    for (QTextBlock block = document->findBlock(frame->firstPosition());
         block.isValid() && block.position() <= frame->lastPosition(); block = block.next())
        text += block.text() + QLatin1Char('\n');
    // A frame with the lines "a" and "b" gives "a\nb\n"; callers trim or chop that trailing line
    // feed themselves.
    return text;
}

// The formatter's result for the code, or nothing when it failed.
std::optional<QString> FormattedCode(const QString &code)
{
    const QByteArray source = code.toUtf8();
    // The formatter is handed a scratch file path in the writable directory along with the source
    // text.
    const QByteArray scratch = PathHelper::GetWritePath(QStringLiteral("tmp_test.cpp")).toUtf8();
    char *out = nullptr;
    int length = 0;
    // A non-zero status or a null buffer both count as failure, so a successful call that yields
    // nothing is still treated as failed.
    if (FormatCode(source.constData(), scratch.constData(), &out, &length) != 0 || !out)
        return std::nullopt;
    // The buffer is copied into the QString first and only then released, so the returned text
    // owns no memory of the formatter's.
    QString formatted = QString::fromUtf8(out, length);
    std::free(out);
    return formatted;
}

int CountNodes(QSGNode *node)
{
    // Counts the node itself plus every node below it: a root with two leaf children gives 3.
    int count = 1;
    for (QSGNode *child = node->firstChild(); child; child = child->nextSibling())
        count += CountNodes(child);
    return count;
}

void PutOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

BaseTextEdit *Bridge::mainEditor() const
{
    NoteContext *context = noteContext();
    // Null when there is no note context or it has no editor view; every caller here checks for
    // that before touching the editor.
    return context && context->editor() ? context->editor()->editor() : nullptr;
}

// ---- History ------------------------------------------------------------------

QList<QObject *> Bridge::getSectionDiffs()
{
    QList<QObject *> versions;
    NoteContext *context = noteContext();
    const qint64 page_id = context ? context->getCurrentSectionId() : 0;
    pennaro::DiffWatcher *watcher = context ? context->diffWatcher() : nullptr;
    // Page id 0 means no open page, so no log is asked for; a missing watcher or log list gives an
    // empty result.
    pennaro::SectionLogList *logs = page_id && watcher ? watcher->getSectionLogs(page_id) : nullptr;
    if (!logs)
        return versions;
    // Links are patches applied one after another to the same growing text, starting from the
    // empty string, so link i's content is the page after links 1 to i.
    QString text;
    for (int i = 0; i < logs->size(); ++i) {
        const pennaro::SectionLog &link = *logs->at(i);
        bool applied = false;
        text = pennaro::DiffHelper::applyPatch(text, link.getDiff(), &applied);
        if (!applied) {
            // Every later link builds on this one: none of them would show
            // the page as it was.
            qWarning().noquote() << QStringLiteral("[Bridge] history of page %1: link %2 of %3 "
                                                   "does not apply; it and the newer links are "
                                                   "left out")
                                        .arg(page_id)
                                        .arg(i + 1)
                                        .arg(logs->size());
            break;
        }
        // A fresh log object carries the link's time, diff and checksum, plus the text rebuilt up
        // to this link.
        auto *version = new pennaro::SectionLog(link.getTime(), link.getDiff(), link.getMd5());
        version->setContent(text);
        // Prepending puts the newest version first: three links give the list [after 3, after 2,
        // after 1].
        versions.prepend(pennaro::HandToQml(version));
    }
    return versions;
}

QList<QObject *> Bridge::getSectionHistory()
{
    NoteContext *context = noteContext();
    Backup *backup = context ? context->backup() : nullptr;
    const int page_id = context ? context->getCurrentSectionId() : 0;
    // With no backup store or no open page there is nothing to ask for, and the screen gets an
    // empty list.
    if (!backup || page_id == 0)
        return {};
    return pennaro::HandToQml(backup->getSnapshots(page_id));
}

QString Bridge::readableDiff(const QString &diff)
{
    return pennaro::DiffHelper::readableDiff(diff);
}

void Bridge::restoreSectionContent(int section_id, const QString &text)
{
    NoteContext *context = noteContext();
    // Non-positive ids and a missing context are ignored without a log line, unlike the mismatch
    // below.
    if (section_id <= 0 || !context)
        return;
    // Loaded under another page's id, the text could never be saved: every
    // save of it would be refused and what is typed into it lost.
    if (section_id != context->getCurrentSectionId()) {
        qWarning() << "[Bridge] restoreSectionContent refused: page" << section_id
                   << "is not the open page" << context->getCurrentSectionId();
        return;
    }
    context->restoreOpenPage(text);
}

void Bridge::openHistory()
{
}

// ---- Copy and format ------------------------------------------------------------

bool Bridge::copyMarkdown()
{
    NoteContext *context = noteContext();
    QString markdown;
    // A non-zero status from toPlainText means the markdown could not be produced; nothing reaches
    // the clipboard and false is returned.
    if (!context || !context->editor() || context->editor()->toPlainText(&markdown) != 0)
        return false;
    // Each "<br/>" becomes two spaces and a line feed, markdown's hard line break, and each
    // ideographic space (U+3000) becomes "&emsp;", so both survive being pasted elsewhere.
    markdown.replace(QStringLiteral("<br/>"), QStringLiteral("  \n"));
    markdown.replace(QChar(0x3000), QStringLiteral("&emsp;"));
    PutOnClipboard(markdown);
    return true;
}

void Bridge::copyRawMarkdown()
{
    NoteContext *context = noteContext();
    QString markdown;
    // The same text as copyMarkdown, but without the line-break and space replacements, and with
    // no result reported.
    if (context && context->editor() && context->editor()->toPlainText(&markdown) == 0)
        PutOnClipboard(markdown);
}

void Bridge::copyFrameText(QObject *text_edit, int frame_position)
{
    auto *edit = qobject_cast<BaseTextEdit *>(text_edit);
    // A text edit that is not a BaseTextEdit, or a position outside a code block, copies nothing.
    QTextFrame *frame = edit ? CodeFrameAt(edit->document(), frame_position, "copyFrameText:") : nullptr;
    if (frame)
        PutOnClipboard(FrameText(frame).trimmed());
}

void Bridge::formatCodeText(QObject *text_edit, int frame_position)
{
    auto *edit = qobject_cast<BaseTextEdit *>(text_edit);
    QTextFrame *frame = edit ? CodeFrameAt(edit->document(), frame_position, "formatCodeText:") : nullptr;
    if (!frame)
        return;
    // The formatter gets every block of the frame, each ending in a line feed.
    std::optional<QString> formatted = FormattedCode(FrameText(frame));
    if (!formatted) {
        qWarning() << "[Bridge] formatCodeText: the code could not be formatted; it stays as it was";
        return;
    }
    // The frame's last block ends without a line feed of its own.
    if (formatted->endsWith(QLatin1Char('\n')))
        formatted->chop(1);
    QTextCursor cursor(edit->document());
    // The removal and the insertion sit in one edit block, so a single undo brings back the
    // unformatted code.
    cursor.beginEditBlock();
    cursor.setPosition(frame_position);
    // The character format at the given position is taken before the old text is removed, and the
    // new text is inserted with it, so the code keeps its look.
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(frame->firstPosition());
    // The selection runs from the frame's first to its last position, so only the frame's contents
    // are replaced, not the frame itself.
    cursor.setPosition(frame->lastPosition(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(*formatted, format);
    cursor.endEditBlock();
}

void Bridge::formatContent()
{
}

QString Bridge::markdownToPlainText(const QString &markdown)
{
    QString text = markdown;
    // Fences and "<br/>" are removed and line feeds turned into spaces: "```a\nb```" becomes "a
    // b".
    text.remove(QStringLiteral("```"));
    text.remove(QStringLiteral("<br/>"));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void Bridge::makeEditorEnterRead()
{
    BaseTextEdit *edit = mainEditor();
    if (edit && edit->eventContext())
        edit->eventContext()->enterRead();
}

void Bridge::updateTextEdit()
{
    if (BaseTextEdit *edit = mainEditor())
        edit->refresh();
}

// ---- Find in page -----------------------------------------------------------------

namespace {

MarkdownFinder *Finder(NoteContext *context)
{
    return context && context->editor() ? context->editor()->getFinder() : nullptr;
}

} // namespace

void Bridge::onFindTextChanged(const QString &text)
{
    // Each find call goes to the open editor's finder and does nothing when there is none.
    if (MarkdownFinder *finder = Finder(noteContext()))
        finder->setFindText(text);
}

void Bridge::onFindMoveUp()
{
    if (MarkdownFinder *finder = Finder(noteContext()))
        finder->moveUp();
}

void Bridge::onFindMoveDown()
{
    if (MarkdownFinder *finder = Finder(noteContext()))
        finder->moveDown();
}

void Bridge::onFinderClose()
{
    if (MarkdownFinder *finder = Finder(noteContext()))
        finder->close();
}

int Bridge::getFinderMaxIndex()
{
    MarkdownFinder *finder = Finder(noteContext());
    // With no finder both counters read 0.
    return finder ? finder->maxIndex() : 0;
}

int Bridge::getFinderSelectIndex()
{
    MarkdownFinder *finder = Finder(noteContext());
    return finder ? finder->selectIndex() : 0;
}

// ---- Key bindings -----------------------------------------------------------------

namespace {

ShortcutAdapter *Shortcuts(BaseTextEdit *edit)
{
    return edit ? edit->shortcutAdapter() : nullptr;
}

} // namespace

QString Bridge::getShortcut(const QString &action)
{
    ShortcutAdapter *shortcuts = Shortcuts(mainEditor());
    return shortcuts ? shortcuts->getShortcut(action) : QString();
}

QString Bridge::getKeysName(QObject *event)
{
    if (!event)
        return QString();
    // The key event's modifiers and key are read as properties and combined into one value, the
    // way Qt encodes a key with its modifiers.
    const int modifiers = event->property("modifiers").toInt();
    const int key = event->property("key").toInt();
    return keyCombinationName(modifiers | key, false);
}

bool Bridge::isShortcutExist(const QString &shortcut)
{
    ShortcutAdapter *shortcuts = Shortcuts(mainEditor());
    return shortcuts && !shortcuts->getActionByShortcut(shortcut).isEmpty();
}

bool Bridge::updateShortcut(const QString &action, const QString &shortcut)
{
    ShortcutAdapter *shortcuts = Shortcuts(mainEditor());
    // A text ending in "+" is a combination still being typed.
    if (!shortcuts || shortcut.endsWith(QLatin1Char('+')))
        return false;
    // Bindings are stored in lower case, so "Control+S" is kept as "control+s".
    const QString lower = shortcut.toLower();
    // A binding needs a modifier, or plain typing would trigger it.
    if (!lower.contains(QLatin1String("control")) && !lower.contains(QLatin1String("alt"))
        && !lower.contains(QLatin1String("shift")))
        return false;
    shortcuts->updateShortcut(action, lower);
    // The adapter keeps the old binding when its page cannot be written.
    return shortcuts->getShortcut(action) == lower;
}

// ---- Theme and font ---------------------------------------------------------------

void Bridge::changeTheme(const QString &theme_name)
{
    // Each app action may be unset, and then the call does nothing.
    if (actions_.app.changeTheme)
        actions_.app.changeTheme(theme_name);
}

void Bridge::onQmlThemeCreate(QObject *theme)
{
    if (actions_.app.setQmlTheme)
        actions_.app.setQmlTheme(theme);
}

void Bridge::onQmlThemeDestroy(QObject *theme)
{
    // Not the registration of whatever theme came since (a rebuilt engine's).
    if (actions_.app.releaseQmlTheme)
        actions_.app.releaseQmlTheme(theme);
}

void Bridge::setMarkdownFont(double, const QString &)
{
}

double Bridge::getMarkdownFontSize()
{
    return 0;
}

QString Bridge::getMarkdownFontFamily()
{
    return QString();
}

void Bridge::openFontSetting()
{
}

// ---- Version ----------------------------------------------------------------------

QString Bridge::getAppVersion()
{
    return QStringLiteral("1.5.3");
}

void Bridge::checkVersionWithDev(const QString &)
{
}

void Bridge::downloadVersion(QObject *, const QString &, const QString &, int)
{
    // The version service offers Windows installers over plain HTTP; on this
    // system nothing is fetched and nothing is run.
    qInfo() << "[Bridge] downloadVersion: installers are not downloaded on this system";
}

// ---- Windows, objects and diagnostics -----------------------------------------------

void Bridge::openQmlWindow(const QString &url)
{
    if (actions_.app.createStandaloneWindow)
        actions_.app.createStandaloneWindow(QUrl(QStringLiteral("qrc:/") + url));
}

QObject *Bridge::getQmlObject(const QString &name)
{
    return actions_.app.findQmlObject ? actions_.app.findQmlObject(name) : nullptr;
}

void Bridge::deleteObject(QObject *obj)
{
    // The label names this call in whatever deleteQmlMade reports.
    deleteQmlMade(obj, "deleteObject");
}

void Bridge::clearQmlCache()
{
    if (QQmlApplicationEngine *engine = actions_.app.engine ? actions_.app.engine() : nullptr)
        engine->clearComponentCache();
}

namespace {

// Each object of the engine's windows that `counts` says to count.
int CountObjects(QQmlApplicationEngine *engine, const std::function<bool(QObject *)> &counts)
{
    int total = 0;
    for (QObject *root : QmlObjectTrees(engine)) {
        // Each root is counted as well as every object below it, since findChildren searches the
        // whole tree by default.
        total += counts(root) ? 1 : 0;
        for (QObject *child : root->findChildren<QObject *>())
            total += counts(child) ? 1 : 0;
    }
    return total;
}

} // namespace

int Bridge::getQmlNodeCount()
{
    // The filter accepts every object, so this is the total object count of the engine's windows.
    return CountObjects(actions_.app.engine ? actions_.app.engine() : nullptr, [](QObject *) { return true; });
}

int Bridge::getQmlRectangleNodeCount()
{
    // Only objects whose class inherits QQuickRectangle are counted.
    return CountObjects(actions_.app.engine ? actions_.app.engine() : nullptr,
        [](QObject *object) { return object->inherits("QQuickRectangle"); });
}

int Bridge::getOsgNodeCount()
{
    // Only the window registered as "login_window" is measured; without it the count is 0.
    auto *window = qobject_cast<QQuickWindow *>(getQmlObject(QStringLiteral("login_window")));
    QQuickItem *content = window ? window->contentItem() : nullptr;
    // The node as the last sync left it; asking itemNode() would make one.
    QSGNode *node = content ? QQuickItemPrivate::get(content)->itemNodeInstance : nullptr;
    if (!node)
        return 0;
    // The walk goes up from the content item's node to the root, so the whole scene graph of that
    // window is counted, not just the content subtree.
    while (node->parent())
        node = node->parent();
    return CountNodes(node);
}

int Bridge::getFps()
{
    return 0;
}

bool Bridge::isDebug()
{
    return false;
}

QString Bridge::getDeviceType()
{
    return QStringLiteral("linux");
}

bool Bridge::isMac()
{
    // getDeviceType always answers "linux" here, so this is always false.
    return getDeviceType() == QLatin1String("mac");
}

void Bridge::vibrate(int)
{
}

void Bridge::sleep(uint ms)
{
    // QThread::msleep blocks the calling thread, so a call from the screen's thread stops all
    // drawing and input for `ms` milliseconds.
    QThread::msleep(ms);
}
