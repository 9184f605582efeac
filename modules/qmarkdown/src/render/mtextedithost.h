#pragma once

// What the render tree and its nodes need of the editor they write into. The
// editor item implements it; tests supply a plain one.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariant>

class MTextEditCacheDelegate;

class QTextDocument;

namespace silk {

class MTextEditHost
{
public:
    virtual ~MTextEditHost() = default;

    virtual qreal width() const = 0;
    virtual QFont font() const = 0;
    virtual QTextDocument *document() const = 0;
    // May be null: pictures are then downloaded every time.
    virtual MTextEditCacheDelegate *cacheDelegate() const = 0;
    // Brackets a markdown insertion; the editor ignores its own geometry
    // changes meanwhile.
    virtual void beginInsert() = 0;
    virtual void endInsert() = 0;
    // Counts pictures and formulas still being completed.
    virtual void increaseLoadingObject() = 0;
    virtual void decreaseLoadingObject() = 0;
    virtual void refresh() = 0;
    // The editor as a QObject: it carries the property "text_id" of the
    // current load, and its lifetime guards deferred completions.
    virtual QObject *object() = 0;
    // A guard on object(). A host used off the UI thread answers one made on
    // the UI thread, so that the editor may go meanwhile.
    virtual QPointer<QObject> objectGuard() { return QPointer<QObject>(object()); }

    // The editor's current "text_id"; a completion for another id writes
    // nothing.
    qint64 currentTextId() { return object()->property("text_id").toLongLong(); }
};

// A host reference that a deferred task can hold: a standalone page window
// may close, and take its editor with it, before the task runs.
class MTextEditHostGuard
{
public:
    MTextEditHostGuard() = default;
    explicit MTextEditHostGuard(MTextEditHost *host)
        : host_(host)
        , object_(host ? host->objectGuard() : QPointer<QObject>())
    {
    }

    // Null once the editor is gone.
    MTextEditHost *get() const { return object_ ? host_ : nullptr; }

private:
    MTextEditHost *host_ = nullptr;
    QPointer<QObject> object_;
};

} // namespace silk
