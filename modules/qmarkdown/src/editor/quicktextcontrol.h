#pragma once

#include <QClipboard>
#include <QMimeData>
#include <QRectF>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVariant>
#include <private/qinputcontrol_p.h>

class QEvent;
class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTransform;
class QuickTextControlPrivate;

// The editing engine behind the text edit item: owns the edit cursor on the
// item's document and turns key, mouse, hover, focus, input-method and
// shortcut-override events into moves, selections and edits; does undo,
// the clipboard, input-method queries and the cursor blink. It edits as Qt
// Quick's TextEdit does, except that a double click selects the word the
// word segmenter finds and that losing focus keeps the selection.
// The document is not owned. GUI thread only.
class QuickTextControl : public QInputControl
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QuickTextControl)
public:
    explicit QuickTextControl(QTextDocument *doc, QObject *parent = nullptr);
    ~QuickTextControl() override;

    QTextDocument *document() const;

    void setTextCursor(const QTextCursor &cursor);
    QTextCursor textCursor() const;

    void setTextInteractionFlags(Qt::TextInteractionFlags flags);
    Qt::TextInteractionFlags textInteractionFlags() const;

    QString toPlainText() const;
    QString toHtml() const;

    bool overwriteMode() const;
    void setOverwriteMode(bool overwrite);
    bool cursorVisible() const;
    void setCursorVisible(bool visible);
    bool cursorOn() const;
    bool hasImState() const;
    QString hoveredLink() const;
    // The preedit text of the cursor's block; empty when it has no layout.
    QString preeditText() const;
    // The link under pos, in document coordinates; empty when none.
    QString anchorAt(const QPointF &pos) const;

    bool acceptRichText() const;
    void setAcceptRichText(bool accept);
    bool wordSelectionEnabled() const;
    void setWordSelectionEnabled(bool enabled);
    bool cursorIsFocusIndicator() const;
    void setCursorIsFocusIndicator(bool indicator);

    void moveCursor(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);

    // The cursor's rectangle at its position in document coordinates, the
    // preedit text taken into account; empty for a null cursor.
    QRectF cursorRect(const QTextCursor &cursor) const;
    QRectF cursorRect() const;
    void updateCursorRectangle(bool force);

    bool canPaste() const;

    // Handles an event whose positions are in the item's coordinates, which
    // lie coordinateOffset away from the document's.
    void processEvent(QEvent *e, const QPointF &coordinateOffset = QPointF());

    virtual int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const;
    virtual QRectF blockBoundingRect(const QTextBlock &block) const;
    virtual void processEvent(QEvent *e, const QTransform &transform);
    virtual QVariant inputMethodQuery(Qt::InputMethodQuery property) const;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;
    // A new object; whoever takes it owns it (the clipboard, usually).
    virtual QMimeData *createMimeDataFromSelection() const;
    virtual bool canInsertFromMimeData(const QMimeData *source) const;
    virtual void insertFromMimeData(const QMimeData *source);

public Q_SLOTS:
    void setPlainText(const QString &text);
    void setHtml(const QString &text);

    void cut();
    void copy();
    void paste(QClipboard::Mode mode);
    void paste();

    void undo();
    void redo();
    void clear();
    void selectAll();

Q_SIGNALS:
    void textChanged();
    void preeditTextChanged();
    void contentsChange(int from, int charsRemoved, int charsAdded);
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void currentCharFormatChanged(const QTextCharFormat &format);
    void copyAvailable(bool available);
    void selectionChanged();
    void cursorPositionChanged();
    void overwriteModeChanged(bool overwriteMode);

    // The cursor needs repainting (a move without selection, a blink tick).
    void updateCursorRequest();
    // Something else needs repainting.
    void updateRequest();
    void cursorRectangleChanged();
    void linkActivated(const QString &link);
    void linkHovered(const QString &link);

protected:
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    Q_DISABLE_COPY(QuickTextControl)
    Q_PRIVATE_SLOT(d_func(), void _q_updateCurrentCharFormatAndSelection())
    Q_PRIVATE_SLOT(d_func(), void _q_updateCursorPosChanged(const QTextCursor &))
};

// The copied selection. Its formats are filled from the fragment on the first
// read, after which the fragment is dropped and the base class answers.
class QuickTextEditMimeData : public QMimeData
{
public:
    explicit QuickTextEditMimeData(const QTextDocumentFragment &fragment);

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QVariant::Type type) const override;

private:
    void setup() const;

    mutable QTextDocumentFragment fragment;
};
