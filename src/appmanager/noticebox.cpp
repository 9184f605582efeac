/*
 * Presents notices, confirmations and text questions with Qt widgets, and each function reports
 * its result through the callback it was given. The two box functions allocate a QMessageBox on
 * the heap, open it without blocking and call back from its finished signal. The box deletes
 * itself on close. The text question instead blocks inside QInputDialog::getText. When the
 * application object is not a QApplication, each function logs and calls back at once with closed,
 * false or no answer.
 */
#include "noticebox.h"

#include <QApplication>
#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>

namespace pennaro {

void ShowNoticeBox(const Notice &notice, std::function<void()> closed)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << "[Notifier] no window for the notice:" << notice.text;
        if (closed)
            closed();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, notice.title, notice.text, QMessageBox::Ok);
    // Texts carry names from other devices and servers: shown as they are,
    // never rendered as markup (no pictures fetched, no links).
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    // With this attribute the box deletes itself once closed, so nothing else holds or frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is moved into the lambda. The connection's context is the box, so the lambda is
    // destroyed together with the box.
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    box->open();
}

void AskConfirmInBox(const Confirmation &question, ConfirmAnswer answer)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << "[Notifier] no window for the confirmation:" << question.title;
        if (answer)
            answer(false);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, question.title, question.text,
        QMessageBox::Ok | QMessageBox::Cancel);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [answer = std::move(answer)](int result) {
        if (answer)
            answer(result == QMessageBox::Ok);
    });
    box->open();
}

void AskTextInDialog(const TextQuestion &question, TextAnswer answer)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << "[Notifier] no window for the question:" << question.label;
        if (answer)
            answer(std::nullopt);
        return;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(
        nullptr, question.title, question.label, QLineEdit::Normal, question.text, &ok);
    if (answer)
        answer(ok ? std::optional<QString>(text) : std::nullopt);
}

} // namespace pennaro
