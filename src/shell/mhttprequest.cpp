#include "mhttprequest.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

MHttpRequest::MHttpRequest(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager)
{
}

MHttpRequest::~MHttpRequest()
{
    delete manager_;
}

void MHttpRequest::getData(const QString &url, DataCallback callback)
{
    qDebug() << "[MHttpRequest] get data url:" << url;
    if (!manager_) {
        qWarning() << "[MHttpRequest] get data error:"
                   << "the request object was used already";
        callback(QByteArray());
        return;
    }
    QNetworkReply *reply = manager_->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, reply, [this, reply, callback] {
        // The callback may release this object; nothing here is used after it.
        const DataCallback done = callback;
        QByteArray body;
        if (reply->error() != QNetworkReply::NoError)
            qWarning() << "[MHttpRequest] get data error:" << reply->errorString();
        else
            body = reply->readAll();
        disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        reply->deleteLater();
        // The reply outlives the manager only through deleteLater.
        reply->setParent(nullptr);
        manager_->deleteLater();
        manager_ = nullptr;
        done(body);
    });
}
