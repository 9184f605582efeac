#pragma once

#include "heldinput.h"
#include "quicktextedit.h"
#include "render/mtextedithost.h"

#include <QImage>
#include <QTextCursor>
#include <QTimer>

#include <atomic>
#include <memory>

class BaseDocumentLayout;
class MEventContext;
class MTextEditCacheDelegate;
class QTextDocument;
class QTextDocumentFragment;
class ShortcutAdapter;

namespace silk {
class CodeLinePainter;
class TextLinePainter;
} // namespace silk

// The markdown editor item every page is edited in, QML type
// "MarkdownTextEdit" of "com.corvane" 1.0. On top of the text edit item it
// shows the block under the caret as markdown (through its MEventContext),
// runs the editor shortcuts, pastes pictures through the cache delegate,
// numbers the lines of code blocks and counts the pictures and formulas of
// the page still being rendered. It is the editor the render tree writes
// pages into (silk::MTextEditHost).
//
// A key press goes, in this order: the cache delegate (which may take it);
// paste (every paste binding); Delete at a block end (joins the blocks);
// the shortcuts; the context's pre-key hook; the text control and the
// context's post-key hook, unless a shortcut ran or handleLineKeys owns the
// key; the context's text hook; handleLineKeys.
//
// GUI thread; the loading counter may be read anywhere.
class BaseTextEdit : public QuickTextEdit, public silk::MTextEditHost
{
    Q_OBJECT

public:
    explicit BaseTextEdit(QQuickItem *parent = nullptr);
    ~BaseTextEdit() override;

    // silk::MTextEditHost; width() and font() are the item's own.
    qreal width() const override;
    QFont font() const override;
    QTextDocument *document() const override;
    MTextEditCacheDelegate *cacheDelegate() const override;
    void beginInsert() override;
    void endInsert() override;
    void increaseLoadingObject() override;
    // Below 0 the counter is logged and set back to 0; at 0 the undo and
    // redo history of the page load is dropped.
    void decreaseLoadingObject() override;
    // Repaints the whole document.
    void refresh() override;
    QObject *object() override { return this; }

    int getLoadingObject() const { return loadingObjects_.load(); }
    // While held (around the block event context's edits), the counter
    // reaching 0 keeps the undo history: a picture answered at once from the
    // cache inside such an edit would otherwise cut its undo step in half.
    void holdUndoHistory() { ++undoHistoryHolds_; }
    void releaseUndoHistory() { --undoHistoryHolds_; }
    bool isInserting() const { return inserting_; }
    MEventContext *eventContext() const { return eventContext_.get(); }
    ShortcutAdapter *shortcutAdapter() const { return shortcutAdapter_; }
    // Takes ownership and deletes the previous delegate.
    void setCacheDelegate(MTextEditCacheDelegate *delegate);
    // A new cursor on the document at the caret.
    QTextCursor textCursor() const;
    // Before a page is loaded: empties the document, sets the loading
    // counter to 0 and hides the popups the page declares.
    void resetEditor();
    // The page loader's insert: a page rendered into a scratch document goes
    // in at the end of the document, the whole page into the emptied
    // document or one slice of it after another, each as one edit, which the
    // item handles once. It records no undo step: a page just opened has
    // nothing to undo, and the loader drops the history after loading anyway.
    void insertRenderedPage(const QTextDocumentFragment &page);
    // From the start of a page load to its end: what is typed meanwhile
    // (keys and input method text) is held, and applied in order at the
    // caret on the turn of the event loop after the load ended, behind
    // whatever the load's end queued (a caret put back where it was). The
    // painters (code-line numbers) are prepared once, at the end.
    void setOpening(bool opening);
    bool isOpening() const { return opening_; }

    // Pastes the clipboard's picture, or its picture files, through the
    // cache delegate; true when at least one picture was inserted.
    bool pasteImage();
    void insertCode();
    void insertMath(const char *latex);
    void insertTable(int rows, int columns);
    // Fits top-level frames and pictures to the width.
    void fitContentToWidth(double width);

    // The code-line numbers, attached to the item.
    std::shared_ptr<silk::CodeLinePainter> codeLinePainter() const { return codeLinePainter_; }
    // A debugging aid, not attached: every block labelled with its index and
    // position as the document stands now. Attach it with addPainter.
    std::shared_ptr<silk::TextLinePainter> fillTextLinePainter();

    Q_INVOKABLE void onMathUpdate(QString latex);
    Q_INVOKABLE void onMousePositionChanged(int x, int y);
    // The language of the code block whose frame holds frame_position,
    // capitalised ("c++" -> "C++"), or "None".
    Q_INVOKABLE QString getFrameLanguage(int frame_position);
    // Stores the language, lower-cased, on that frame.
    Q_INVOKABLE void onSelectCodeLanguage(int frame_position, QString language);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

protected Q_SLOTS:
    virtual void onTextChanged();
    virtual void onLinkActivated(QString link);
    virtual void onLinkHovered(QString link);
    virtual void enterBlock(int position);
    // The clipboard text of a paste.
    virtual void pasteText(QString text);

private:
    // Fits the page to the item's width once it has loaded, when the width
    // changed while it was loading.
    void fitWhenLoaded();
    // Every QKeySequence::Paste binding and Control+V.
    static bool isPasteKey(QKeyEvent *event);
    // Keys handleLineKeys acts on: the text control must not see them.
    static bool isLineKey(QKeyEvent *event);
    void pasteFromClipboard();
    // Delete at a block end joins the next block through Backspace there;
    // false when the key is not that.
    bool joinNextBlock(QKeyEvent *event);
    void handleLineKeys(QKeyEvent *event);
    void deleteLineUnderCursor();
    void openBlockAbove();
    void openBlockBelow();
    QTextCursor frameCursor(int frame_position) const;
    QObject *findPopup(const char *name) const;
    // Holds the event while a page opens or earlier input waits; true when
    // held.
    template <typename Event> bool holdWhileOpening(Event *event);
    void applyHeldInput();
    // The painters are prepared once a page is open, not during its open.
    void preparePaintersOnceOpen();

    QTextDocument *document_ = nullptr;
    BaseDocumentLayout *layout_ = nullptr;
    ShortcutAdapter *shortcutAdapter_ = nullptr;
    std::unique_ptr<MEventContext> eventContext_;
    std::atomic<int> loadingObjects_ { 0 };
    std::unique_ptr<MTextEditCacheDelegate> cacheDelegate_;
    bool inserting_ = false;
    bool opening_ = false;
    HeldInput heldInput_;
    int undoHistoryHolds_ = 0;
    std::shared_ptr<silk::CodeLinePainter> codeLinePainter_;
    std::shared_ptr<silk::TextLinePainter> textLinePainter_;
    // The one pending fit of a width change, restarted by each change of a
    // burst, and the width it fits to.
    QTimer fitTimer_;
    double fitWidth_ = 0;
    // A width change came while the page was still loading: its frames were
    // made for the width the item had then.
    bool fitAfterLoad_ = false;
};

// A picture read from a file: as its name or content says, else tried as
// "png", "jpg", "xpm" and "jpeg"; a null image when none reads.
QImage loadImageWithFormats(QString path);
