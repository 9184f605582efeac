#pragma once

#include <QImage>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>

#include "mtextformatproperty.h"

#include <functional>
#include <memory>

class QObject;
class QTextDocument;

namespace silk {

// One typesetting request, shared by the poster and the worker.
struct MathRendererInfo
{
    QString latex;
    int size = 0; // text size in pixels
    qreal scale = 1; // display scale: the margin is 2 x scale pixels
    // "span" (a formula within text) is set in text style, anything else
    // ("block") in display style.
    QString kind;
    std::function<void(QImage)> callback;
};

// Formula pictures: typesetting on the CACHE worker, and writing the result
// into a page's document on the UI thread. Static only; the typesetter's
// font is process-wide.
class MMathRenderer
{
public:
    // Loads the typesetter's font from the formula resource directory;
    // "res" when the directory is empty. Safe on any thread.
    static void init(const QString &resourceDir);
    // init() with module option 2, once per process however many threads
    // ask; later calls return at once.
    static void initOnce();

    // Posts the typesetting of one formula of `kind` to worker thread CACHE
    // (5), at text size `size` on a display of `scale`. The callback runs
    // later on the UI thread, exactly once, with the picture or with a null
    // image on failure, also when the worker cannot take the task.
    static void queueTask(const QString &latex, int size, qreal scale, const QString &kind,
        std::function<void(QImage)> callback);

    // The worker half, run on thread CACHE: typesets the request and queues
    // its callback on the UI thread with the picture, or with a null image
    // when the source does not typeset (a warning is logged).
    static void processLatexImage(const std::shared_ptr<MathRendererInfo> &info);

    // A transparent picture of the formula drawn black, set in the style of
    // its `kind`, of its typeset size plus 2 x scale pixels on each side.
    // Null, with the reason in *error, when the source has a structural error
    // or the picture cannot be made.
    static QImage renderLatexImage(
        const QString &latex, int size, qreal scale, const QString &kind, QString *error);

    // The picture shown in place of a formula that does not typeset: its
    // source in red on transparent, with the same margin. Written with the
    // formula's properties like any formula picture, it keeps the source for
    // the save path and shows the reader what failed. UI or worker thread.
    static QImage errorImage(const QString &latex, int size, qreal scale);

    // What became of a formula's picture.
    enum class Insertion {
        Written, // the placeholder was replaced by the picture
        TextChanged, // the editor has loaded another text since: dropped
        PlaceholderGone, // the placeholder is no longer where it was: dropped
    };

    // Writes a formula's picture for the editor that asked for it, on the UI
    // thread: drops it (with a debug line) when the editor has since loaded
    // another text (its property "text_id" differs from `textId`), otherwise
    // writeFormulaImage(). Unless the text changed, the caller then lowers the
    // editor's loading counter (and refreshes it when written).
    static Insertion insertFormulaImage(const QObject *editor, QTextDocument *document,
        const QTextCharFormat &baseFormat, int offset, const QTextBlock &block, int textId,
        qint64 serial, const QString &kind, const QString &latex, const QImage &image);

    // The document half of writing a formula, on the UI thread: replaces the
    // placeholder (U+FFFC) at `offset` in `block` by the picture, named
    // "img_mathjax_<serial>", with the formula's properties. Returns false,
    // leaving the document untouched, when the placeholder is no longer
    // there.
    static bool writeFormulaImage(QTextDocument *document, const QTextCharFormat &baseFormat,
        int offset, const QTextBlock &block, qint64 serial, const QString &kind,
        const QString &latex, const QImage &image);

    // The format of a formula's placeholder: the base format carrying the
    // formula's kind and source from the start, so that a formula that never
    // typesets is still saved as itself.
    static QTextCharFormat placeholderFormat(
        const QTextCharFormat &baseFormat, const QString &kind, const QString &latex);
};

} // namespace silk
