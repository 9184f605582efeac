#include "meventcontext.h"

#include "textformat/mtextformatproperty.h"

#include <QTextDocument>

#include <algorithm>

MEventContext::MEventContext(QTextDocument *document, BaseTextEdit *editor)
    : document_(document)
    , editor_(editor)
{
}

MEventContext::~MEventContext() = default;

void MEventContext::onTextChanged(int) { }

void MEventContext::onTextInput(int, QString) { }

void MEventContext::preKeyPress(QKeyEvent *, int) { }

void MEventContext::postKeyPress(QKeyEvent *, int) { }

void MEventContext::onMousePress(int) { }

void MEventContext::onMouseMoveEvent(QMouseEvent *) { }

void MEventContext::onMouseRelease(QMouseEvent *, int) { }

void MEventContext::onBlockEnter(int) { }

void MEventContext::onKeyRelease(int) { }

QTextCursor MEventContext::cursorAt(int position)
{
    QTextCursor cursor(document_);
    cursor.setPosition(std::clamp(position, 0, document_->characterCount() - 1));
    return cursor;
}

void MEventContext::reset() { }

void MEventContext::pasteText(QString) { }

void MEventContext::insertText(int, QString) { }

void MEventContext::appendText(QString) { }

void MEventContext::setText(QString) { }

void MEventContext::replaceMathBlock(QString) { }

void MEventContext::updateCodeBlockPopupAtCursor() { }

bool MEventContext::isSourceBlock(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(silk::SourceBlockProperty);
}

void MEventContext::clearSourceMarks(QTextDocument *document, int first, int last)
{
    for (QTextBlock block = document->findBlockByNumber(first);
         block.isValid() && block.blockNumber() <= last; block = block.next()) {
        if (!isSourceBlock(block))
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.clearProperty(silk::SourceBlockProperty);
        QTextCursor(block).setBlockFormat(format);
    }
}
