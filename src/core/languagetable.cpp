/*
 * Holds one process-wide key/value text table behind a read-write lock. LanguageInit reads and
 * parses the whole file outside the lock, then swaps the result in under the write lock.
 * LanguageGet looks keys up under the read lock and falls back to the key itself.
 */
#include "languagetable.h"

#include "mticker.h"
#include "processhooks.h"

#include <QDebug>
#include <QFile>
#include <QMap>
#include <QReadWriteLock>
#include <QTextStream>

namespace silk {

namespace {

QReadWriteLock g_lock;
QMap<QString, QString> g_table;

QMap<QString, QString> ParseTable(const QString &text)
{
    QMap<QString, QString> table;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // eq == -1 (no '=') and eq == 0 (empty key) both skip the line; "a=b=c" gives key "a" with
        // value "b=c".
        if (eq <= 0)
            continue;
        table.insert(line.left(eq), line.mid(eq + 1));
    }
    return table;
}

} // namespace

void LanguageInit(const QString &file)
{
    const QString timer = QStringLiteral("silk::LanguageInit");
    MTicker::start(timer);
    QMap<QString, QString> table;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&in);
        stream.setCodec("UTF-8");
        table = ParseTable(stream.readAll());
    } else {
        // The empty table is still installed below, replacing any earlier one.
        pennaro::RequestAbnormalExit(QStringLiteral("error init language:") + file);
    }
    {
        QWriteLocker lock(&g_lock);
        g_table = std::move(table);
    }
    qDebug() << "LanguageInit time:" << MTicker::elapsedMs(timer);
}

QString LanguageGet(const QString &key)
{
    QReadLocker lock(&g_lock);
    const auto it = g_table.constFind(key);
    return it == g_table.constEnd() ? key : it.value();
}

} // namespace silk
