#pragma once

#include <QObject>
#include <QString>

class BaseTextEdit;
class QKeyEvent;

// An editor shortcut's action: what a bound key combination does to the
// editor item, its QObject parent. The adapter sets the action key (such as
// "shortcut.bold") and the display name when it registers the action.
// GUI thread.
class ShortcutBase : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutBase(QObject *editor);

    QString actionKey() const { return actionKey_; }
    QString displayName() const { return displayName_; }
    void setActionKey(const QString &key) { actionKey_ = key; }
    void setDisplayName(const QString &name) { displayName_ = name; }

    // Acts on the editor; the adapter accepts the event afterwards.
    virtual void run(QKeyEvent *event) = 0;

protected:
    // The parent as an editor item; null when it is none.
    BaseTextEdit *editor() const;

private:
    QString actionKey_;
    QString displayName_;
};

// Puts markers around the selection (or an empty one at the caret): the
// closing text after its end, the opening text before its start, in one
// undo step; the selected text stays selected between them. Blanks at the
// selection's ends stay outside the markers, and a code span, formula or
// link address the selection ends in is taken whole (wrapspans.h).
class ShortcutEditorWrap : public ShortcutBase
{
    Q_OBJECT
public:
    ShortcutEditorWrap(QObject *editor, const QString &opening, const QString &closing);
    void run(QKeyEvent *event) override;

private:
    QString opening_;
    QString closing_;
};

// "**" around the selection.
class ShortcutEditorBold : public ShortcutEditorWrap
{
    Q_OBJECT
public:
    explicit ShortcutEditorBold(QObject *editor);
};

// "*" around the selection.
class ShortcutEditorItalic : public ShortcutEditorWrap
{
    Q_OBJECT
public:
    explicit ShortcutEditorItalic(QObject *editor);
};

// "[link](" before and ")" after the selection.
class ShortcutEditorLink : public ShortcutEditorWrap
{
    Q_OBJECT
public:
    explicit ShortcutEditorLink(QObject *editor);
};

// "![image](" before and ")" after the selection.
class ShortcutEditorImage : public ShortcutEditorWrap
{
    Q_OBJECT
public:
    explicit ShortcutEditorImage(QObject *editor);
};

// "~~" around the selection.
class ShortcutEditorStrikeThrough : public ShortcutEditorWrap
{
    Q_OBJECT
public:
    explicit ShortcutEditorStrikeThrough(QObject *editor);
};

// An empty code block at the caret (BaseTextEdit::insertCode).
class ShortcutEditorCode : public ShortcutBase
{
    Q_OBJECT
public:
    explicit ShortcutEditorCode(QObject *editor);
    void run(QKeyEvent *event) override;
};

// Makes the caret's block a heading of the level (1 to 6), or a plain
// paragraph (0): a leading run of "#" and the blank after it is removed
// first. A "#" that is not at the block's start is text and stays.
class ShortcutEditorHeader : public ShortcutBase
{
    Q_OBJECT
public:
    ShortcutEditorHeader(QObject *editor, int level);
    int level() const { return level_; }
    void run(QKeyEvent *event) override;

private:
    int level_;
};
