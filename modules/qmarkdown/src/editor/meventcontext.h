#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class BaseTextEdit;
class QKeyEvent;
class QMouseEvent;
class QTextDocument;

// The markdown editor's block event context: the editor forwards its key,
// mouse and text events here, so that the block under the caret can be
// edited as markdown. This version keeps the editor's calls in place and
// does nothing with them yet.
//
// GUI thread; owned by its editor.
class MEventContext
{
public:
    MEventContext(QTextDocument *document, BaseTextEdit *editor);
    virtual ~MEventContext();

    // After every text change, with the caret position.
    virtual void onTextChanged(int position);
    // After committed text input.
    virtual void onTextInput(int position, QString text);
    // Before and after the editor's default key handling; either may accept
    // the event.
    virtual void preKeyPress(QKeyEvent *event, int position);
    virtual void postKeyPress(QKeyEvent *event, int position);
    virtual void onMousePress(int position);
    virtual void onMouseMoveEvent(QMouseEvent *event);
    virtual void onMouseRelease(QMouseEvent *event, int position);
    // The caret entered the block at position.
    virtual void onBlockEnter(int position);
    virtual void onKeyRelease(int position);
    // A cursor on the document at position, clamped to the document.
    virtual QTextCursor cursorAt(int position);

    // Forgets the block shown as source (the page loader, around a load).
    void reset();
    // The clipboard text of a paste.
    void pasteText(QString text);
    // Text entry for the page loader and scripts.
    void insertText(int position, QString text);
    void appendText(QString text);
    void setText(QString text);
    // The formula popup's confirmed text.
    void replaceMathBlock(QString latex);
    // On every caret move.
    void updateCodeBlockPopupAtCursor();

    // True when the block carries the source mark (SourceBlockProperty).
    static bool isSourceBlock(const QTextBlock &block);
    // Clears the source mark of blocks first..last (block numbers) that a
    // markdown insertion made: a block inherits the format of the one it
    // was split from, but rendered content is no source.
    static void clearSourceMarks(QTextDocument *document, int first, int last);

protected:
    QTextDocument *document() const { return document_; }
    BaseTextEdit *editor() const { return editor_; }

private:
    QTextDocument *document_;
    BaseTextEdit *editor_;
};
