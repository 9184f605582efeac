#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QTextBlock>
#include <QUrl>
#include <QVariant>
#include <private/qquickimplicitsizeitem_p.h>

// Complete, so that QML can read the textDocument property's type.
#include "quicktextdocument.h"

#include <memory>
#include <vector>

class QQmlComponent;
class QSGContext;
class QuickTextEditPrivate;

namespace silk {
class LogicFrame;
class QuickTextEditPainter;
class QuickTextVector;
} // namespace silk

// The Qt Quick item that shows and edits the editor's rich-text document. Its
// QML surface is that of Qt Quick's TextEdit: the same properties, signals,
// slots and methods with their documented meaning. It differs in this:
//  - every paint builds new nodes, and only for the blocks that lie in view
//    of the enclosing flickable, with painter plug-ins below, above and on
//    top of the text (addPainter);
//  - it draws no cursor of its own: the cursor is the cursorDelegate item;
//  - losing focus keeps the selection, whatever persistentSelection says;
//  - a double click selects the word the word segmenter finds;
//  - from completion on it runs a 16 ms frame ticker (logicFrame).
// The item is not registered with QML; subclasses create its private part
// and are. GUI thread, except the paint pass (see updatePaintNode).
class QuickTextEdit : public QQuickImplicitSizeItem
{
    Q_OBJECT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY selectionColorChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor NOTIFY selectedTextColorChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(HAlignment horizontalAlignment READ hAlign WRITE setHAlign RESET resetHAlign NOTIFY horizontalAlignmentChanged)
    Q_PROPERTY(HAlignment effectiveHorizontalAlignment READ effectiveHAlign NOTIFY effectiveHorizontalAlignmentChanged)
    Q_PROPERTY(VAlignment verticalAlignment READ vAlign WRITE setVAlign NOTIFY verticalAlignmentChanged)
    Q_PROPERTY(WrapMode wrapMode READ wrapMode WRITE setWrapMode NOTIFY wrapModeChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged)
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY contentSizeChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentSizeChanged)
    Q_PROPERTY(qreal paintedWidth READ contentWidth NOTIFY contentSizeChanged)
    Q_PROPERTY(qreal paintedHeight READ contentHeight NOTIFY contentSizeChanged)
    Q_PROPERTY(TextFormat textFormat READ textFormat WRITE setTextFormat NOTIFY textFormatChanged)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool cursorVisible READ isCursorVisible WRITE setCursorVisible NOTIFY cursorVisibleChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(QRectF cursorRectangle READ cursorRectangle NOTIFY cursorRectangleChanged)
    Q_PROPERTY(QQmlComponent *cursorDelegate READ cursorDelegate WRITE setCursorDelegate NOTIFY cursorDelegateChanged)
    Q_PROPERTY(bool overwriteMode READ overwriteMode WRITE setOverwriteMode NOTIFY overwriteModeChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionStartChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionEndChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedTextChanged)
    Q_PROPERTY(bool activeFocusOnPress READ focusOnPress WRITE setFocusOnPress NOTIFY activeFocusOnPressChanged)
    Q_PROPERTY(bool persistentSelection READ persistentSelection WRITE setPersistentSelection NOTIFY persistentSelectionChanged)
    Q_PROPERTY(qreal textMargin READ textMargin WRITE setTextMargin NOTIFY textMarginChanged)
    Q_PROPERTY(Qt::InputMethodHints inputMethodHints READ inputMethodHints WRITE setInputMethodHints NOTIFY inputMethodHintsChanged)
    Q_PROPERTY(bool selectByKeyboard READ selectByKeyboard WRITE setSelectByKeyboard NOTIFY selectByKeyboardChanged)
    Q_PROPERTY(bool selectByMouse READ selectByMouse WRITE setSelectByMouse NOTIFY selectByMouseChanged)
    Q_PROPERTY(SelectionMode mouseSelectionMode READ mouseSelectionMode WRITE setMouseSelectionMode NOTIFY mouseSelectionModeChanged)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool inputMethodComposing READ isInputMethodComposing NOTIFY inputMethodComposingChanged)
    Q_PROPERTY(QUrl baseUrl READ baseUrl WRITE setBaseUrl RESET resetBaseUrl NOTIFY baseUrlChanged)
    Q_PROPERTY(RenderType renderType READ renderType WRITE setRenderType NOTIFY renderTypeChanged)
    Q_PROPERTY(QuickTextDocument *textDocument READ textDocument CONSTANT FINAL)
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY linkHovered)
    Q_PROPERTY(qreal padding READ padding WRITE setPadding RESET resetPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal topPadding READ topPadding WRITE setTopPadding RESET resetTopPadding NOTIFY topPaddingChanged)
    Q_PROPERTY(qreal leftPadding READ leftPadding WRITE setLeftPadding RESET resetLeftPadding NOTIFY leftPaddingChanged)
    Q_PROPERTY(qreal rightPadding READ rightPadding WRITE setRightPadding RESET resetRightPadding NOTIFY rightPaddingChanged)
    Q_PROPERTY(qreal bottomPadding READ bottomPadding WRITE setBottomPadding RESET resetBottomPadding NOTIFY bottomPaddingChanged)
    Q_PROPERTY(QString preeditText READ preeditText NOTIFY preeditTextChanged)
    Q_PROPERTY(qreal tabStopDistance READ tabStopDistance WRITE setTabStopDistance NOTIFY tabStopDistanceChanged)

public:
    enum HAlignment { AlignLeft = Qt::AlignLeft, AlignRight = Qt::AlignRight, AlignHCenter = Qt::AlignHCenter, AlignJustify = Qt::AlignJustify };
    Q_ENUM(HAlignment)
    enum VAlignment { AlignTop = Qt::AlignTop, AlignBottom = Qt::AlignBottom, AlignVCenter = Qt::AlignVCenter };
    Q_ENUM(VAlignment)
    enum TextFormat { PlainText = Qt::PlainText, RichText = Qt::RichText, AutoText = Qt::AutoText };
    Q_ENUM(TextFormat)
    enum WrapMode { NoWrap = 0, WordWrap = 1, WrapAnywhere = 3, WrapAtWordBoundaryOrAnywhere = 4, Wrap = 4 };
    Q_ENUM(WrapMode)
    enum SelectionMode { SelectCharacters, SelectWords };
    Q_ENUM(SelectionMode)
    enum RenderType { QtRendering, NativeRendering };
    Q_ENUM(RenderType)

    ~QuickTextEdit() override;

    QString text() const;
    void setText(const QString &text);
    QColor color() const;
    void setColor(const QColor &color);
    QColor selectionColor() const;
    void setSelectionColor(const QColor &color);
    QColor selectedTextColor() const;
    void setSelectedTextColor(const QColor &color);
    QFont font() const;
    void setFont(const QFont &font);
    HAlignment hAlign() const;
    void setHAlign(HAlignment align);
    void resetHAlign();
    HAlignment effectiveHAlign() const;
    VAlignment vAlign() const;
    void setVAlign(VAlignment align);
    WrapMode wrapMode() const;
    void setWrapMode(WrapMode mode);
    int lineCount() const;
    int length() const;
    qreal contentWidth() const;
    qreal contentHeight() const;
    TextFormat textFormat() const;
    void setTextFormat(TextFormat format);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool isCursorVisible() const;
    void setCursorVisible(bool on);
    int cursorPosition() const;
    void setCursorPosition(int pos);
    QRectF cursorRectangle() const;
    QQmlComponent *cursorDelegate() const;
    void setCursorDelegate(QQmlComponent *delegate);
    bool overwriteMode() const;
    void setOverwriteMode(bool overwrite);
    int selectionStart() const;
    int selectionEnd() const;
    QString selectedText() const;
    bool focusOnPress() const;
    void setFocusOnPress(bool on);
    bool persistentSelection() const;
    void setPersistentSelection(bool on);
    qreal textMargin() const;
    void setTextMargin(qreal margin);
    Qt::InputMethodHints inputMethodHints() const;
    void setInputMethodHints(Qt::InputMethodHints hints);
    bool selectByKeyboard() const;
    void setSelectByKeyboard(bool on);
    bool selectByMouse() const;
    void setSelectByMouse(bool on);
    SelectionMode mouseSelectionMode() const;
    void setMouseSelectionMode(SelectionMode mode);
    bool canPaste() const;
    bool canUndo() const;
    bool canRedo() const;
    bool isInputMethodComposing() const;
    QUrl baseUrl() const;
    void setBaseUrl(const QUrl &url);
    void resetBaseUrl();
    RenderType renderType() const;
    void setRenderType(RenderType renderType);
    QuickTextDocument *textDocument();
    QString hoveredLink() const;
    qreal padding() const;
    void setPadding(qreal padding);
    void resetPadding();
    qreal topPadding() const;
    void setTopPadding(qreal padding);
    void resetTopPadding();
    qreal leftPadding() const;
    void setLeftPadding(qreal padding);
    void resetLeftPadding();
    qreal rightPadding() const;
    void setRightPadding(qreal padding);
    void resetRightPadding();
    qreal bottomPadding() const;
    void setBottomPadding(qreal padding);
    void resetBottomPadding();
    QString preeditText() const;
    qreal tabStopDistance() const;
    void setTabStopDistance(qreal distance);

    QRectF boundingRect() const override;
    QRectF clipRect() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery property) const override;

    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;
    Q_INVOKABLE QRectF positionToRectangle(int pos) const;
    Q_INVOKABLE int positionAt(qreal x, qreal y) const;
    Q_INVOKABLE void moveCursorSelection(int pos);
    Q_INVOKABLE void moveCursorSelection(int pos, SelectionMode mode);
    Q_INVOKABLE QString getText(int start, int end) const;
    Q_INVOKABLE QString getFormattedText(int start, int end) const;
    Q_INVOKABLE QString linkAt(qreal x, qreal y) const;

    // Painter plug-ins. The item shares each painter with whoever added it
    // and calls it on every pass from the next one on; painters are never
    // removed.
    void addPainter(std::shared_ptr<silk::QuickTextEditPainter> painter);
    // Lets every painter collect what it will draw (GUI thread).
    void preparePainters();
    // The item's 16 ms frame ticker; null before the component completes.
    silk::LogicFrame *logicFrame() const;
    // What lies in view, for painters; null before the component completes.
    const silk::QuickTextVector *textVector() const { return visibleRange.get(); }

Q_SIGNALS:
    void textChanged();
    void preeditTextChanged();
    void contentSizeChanged();
    void cursorPositionChanged();
    void cursorRectangleChanged();
    void selectionStartChanged();
    void selectionEndChanged();
    void selectedTextChanged();
    void colorChanged(const QColor &color);
    void selectionColorChanged(const QColor &color);
    void selectedTextColorChanged(const QColor &color);
    void fontChanged(const QFont &font);
    void horizontalAlignmentChanged(QuickTextEdit::HAlignment alignment);
    void verticalAlignmentChanged(QuickTextEdit::VAlignment alignment);
    void wrapModeChanged();
    // With the content's height: the count may have changed.
    void lineCountChanged();
    void textFormatChanged(QuickTextEdit::TextFormat textFormat);
    void readOnlyChanged(bool isReadOnly);
    void cursorVisibleChanged(bool isCursorVisible);
    void cursorDelegateChanged();
    void overwriteModeChanged(bool overwriteMode);
    void activeFocusOnPressChanged(bool activeFocusOnPressed);
    void persistentSelectionChanged(bool isPersistentSelection);
    void textMarginChanged(qreal textMargin);
    void selectByKeyboardChanged(bool selectByKeyboard);
    void selectByMouseChanged(bool selectByMouse);
    void mouseSelectionModeChanged(QuickTextEdit::SelectionMode mode);
    void linkActivated(const QString &link);
    void linkHovered(const QString &link);
    void canPasteChanged();
    void canUndoChanged();
    void canRedoChanged();
    void inputMethodComposingChanged();
    void effectiveHorizontalAlignmentChanged();
    void baseUrlChanged();
    void inputMethodHintsChanged();
    void renderTypeChanged();
    void editingFinished();
    void paddingChanged();
    void topPaddingChanged();
    void leftPaddingChanged();
    void rightPaddingChanged();
    void bottomPaddingChanged();
    void tabStopDistanceChanged(qreal distance);
    // The frame ticker exists from now on (emitted once, at completion).
    void logicFrameStarted();

public Q_SLOTS:
    void selectAll();
    void selectWord();
    void select(int start, int end);
    void deselect();
    bool isRightToLeft(int start, int end);
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    void insert(int position, const QString &text);
    void remove(int start, int end);
    void append(const QString &text);
    void clear();
    // Repaints every visible block (after a change the document does not
    // report, such as a format set on a frame).
    void updateWholeDocument();
    // Recomputes the content size, the line count and the text's origin.
    void updateSize();

private Q_SLOTS:
    void q_textChanged();
    void q_contentsChange(int position, int charsRemoved, int charsAdded);
    void updateSelection();
    void moveCursorDelegate();
    void createCursor();
    void q_canPasteChanged();
    void invalidateBlock(const QTextBlock &block);
    void updateCursor();
    void q_linkHovered(const QString &link);
    void q_updateAlignment();
    void triggerPreprocess();
    void connectLayout();

protected:
    QuickTextEdit(QuickTextEditPrivate &dd, QQuickItem *parent = nullptr);

    // While held, a text change only marks the text stale; the size, the
    // line count and textChanged follow once, on release. A page inserted
    // edit by edit would otherwise recount the whole document each time.
    void holdTextChanges(bool hold);

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    // The paint pass: a new node tree for the blocks in view. The scene graph
    // calls it while the GUI thread waits, often on its render thread.
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    Q_DISABLE_COPY(QuickTextEdit)
    Q_DECLARE_PRIVATE(QuickTextEdit)

    void handleFocusEvent(QFocusEvent *event);
    void handleHoverEvent(QHoverEvent *event);
    void paintBlocks(QSGNode *root, QTextBlock block, const QTextBlock &end);
    void paintFrameDecorations(QSGNode *root, const QTextBlock &first, const QTextBlock &end);
    void paintLayer(void (silk::QuickTextEditPainter::*layer)(QSGContext *, QSGNode *), QSGNode *root);

    std::vector<std::shared_ptr<silk::QuickTextEditPainter>> painters;
    std::shared_ptr<silk::QuickTextVector> visibleRange;
    std::shared_ptr<silk::LogicFrame> logicFrame_;
};
