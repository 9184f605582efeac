#pragma once

//
//  W A R N I N G
//  -------------
//
// This file is not part of the editor's interface: only the text edit item,
// its subclasses and its paint helpers include it. It may change from
// version to version.
//

#include "quicktextedit.h"

#include <QPointer>
#include <QSizeF>
#include <QTextCursor>
#include <private/qquickimplicitsizeitem_p_p.h>

#include <memory>

class QuickTextControl;
class QuickTextDocumentWithImageResources;

class QuickTextEditPrivate : public QQuickImplicitSizeItemPrivate
{
    Q_DECLARE_PUBLIC(QuickTextEdit)
public:
    enum UpdateType { UpdateNone, UpdateOnlyPreprocess, UpdatePaintNode };

    enum Side { Top, Left, Right, Bottom };

    // Paddings, made on the first padding write. A side reads as its own
    // value once set explicitly, else as `padding`.
    struct ExtraData
    {
        qreal padding = 0;
        qreal side[4] = { 0, 0, 0, 0 };
        bool explicitSide[4] = { false, false, false, false };
        bool implicitResize = true;
    };

    QuickTextEditPrivate();
    ~QuickTextEditPrivate() override;

    static QuickTextEditPrivate *get(QuickTextEdit *item) { return item->d_func(); }
    static const QuickTextEditPrivate *get(const QuickTextEdit *item) { return item->d_func(); }

    void init();
    // Asks for a polish and, once complete, for a new paint pass.
    void scheduleRepaint();
    void resetInputMethod();
    void updateDefaultTextOption();
    bool determineHorizontalAlignment();
    bool setHAlign(QuickTextEdit::HAlignment align, bool forceAlign = false);
    Qt::LayoutDirection textDirection(const QString &text) const;
    void createPendingCursor();
    void setInteractionFlag(Qt::TextInteractionFlag flag, bool on);
    int countLines() const;
    QTextCursor rangeCursor(int start, int end) const;

    ExtraData &extra();
    bool isImplicitResizeEnabled() const { return !extraData || extraData->implicitResize; }
    void setImplicitResizeEnabled(bool enabled);
    qreal sidePadding(Side side) const;
    void setSidePadding(Side side, qreal value, bool reset = false);

    qreal getImplicitWidth() const override;
    void mirrorChange() override;

    std::unique_ptr<ExtraData> extraData;
    QColor color;
    QColor selectionColor;
    QColor selectedTextColor;
    QSizeF contentSize;
    qreal textMargin = 0;
    qreal xoff = 0;
    qreal yoff = 0;
    QString text;
    QUrl baseUrl;
    QFont sourceFont;
    QFont font;
    QQmlComponent *cursorComponent = nullptr;
    QQuickItem *cursorItem = nullptr;
    QuickTextDocumentWithImageResources *document = nullptr;
    QuickTextControl *control = nullptr;
    QuickTextDocument *quickDocument = nullptr;
    // The layout whose updates repaint the item: the document's current one.
    QPointer<QObject> connectedLayout;
    int lastSelectionStart = 0;
    int lastSelectionEnd = 0;
    // Counted when read: counting visits every block, too much for every
    // change of the page's height (each keystroke, each slice of an open).
    mutable int lineCount = 0;
    mutable bool lineCountStale = false;
    QuickTextEdit::HAlignment hAlign = QuickTextEdit::AlignLeft;
    QuickTextEdit::VAlignment vAlign = QuickTextEdit::AlignTop;
    QuickTextEdit::TextFormat format = QuickTextEdit::PlainText;
    QuickTextEdit::WrapMode wrapMode = QuickTextEdit::NoWrap;
    QuickTextEdit::RenderType renderType;
    Qt::LayoutDirection contentDirection = Qt::LayoutDirectionAuto;
    QuickTextEdit::SelectionMode mouseSelectionMode = QuickTextEdit::SelectCharacters;
    Qt::InputMethodHints inputMethodHints = Qt::ImhNone;
    UpdateType updateType = UpdatePaintNode;
    Qt::CursorShape cursorToRestoreAfterHover = Qt::IBeamCursor;

    bool dirty : 1;
    bool richText : 1;
    bool cursorVisible : 1;
    bool cursorPending : 1;
    bool focusOnPress : 1;
    bool persistentSelection : 1;
    bool requireImplicitWidth : 1;
    bool selectByMouse : 1;
    bool canPaste : 1;
    bool canPasteValid : 1;
    bool hAlignImplicit : 1;
    bool textCached : 1;
    bool inLayout : 1;
    bool selectByKeyboard : 1;
    bool selectByKeyboardSet : 1;
    bool hadSelection : 1;
    bool textChangesHeld : 1;
    bool textChangePending : 1;
};
