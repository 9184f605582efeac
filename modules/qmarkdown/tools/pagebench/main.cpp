// md-pagebench: times opening and saving pages as the editor does, beside
// Qt's own markdown import and export of the same text.
//
//     md-pagebench FILE...
//
// For each file, one line: "FILE bytes open_ms save_ms qt_open_ms
// qt_save_ms", each time the best of five. Opening includes a full layout
// on both sides. Exit status: 0, 1 when a file cannot be read, 2 on bad
// usage. Needs a Qt platform; QT_QPA_PLATFORM=offscreen will do.

#include "pagetiming.h"
#include "roundtriphost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int kRuns = 5;

void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The best of kRuns: `open` makes a document, `save` writes it; each is
// timed apart, and the document is freed outside the clock.
template <typename Open, typename Save>
void BestOf(Open open, Save save, double *openMs, double *saveMs)
{
    *openMs = *saveMs = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        auto page = open();
        *openMs = std::min(*openMs, clock.nsecsElapsed() / 1e6);
        clock.restart();
        const QString markdown = save(page);
        *saveMs = std::min(*saveMs, clock.nsecsElapsed() / 1e6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(QuietMessages);
    QGuiApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty() || files.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: md-pagebench FILE...\n");
        return 2;
    }
    using namespace pennaro::pagebench;
    QTextStream out(stdout);
    int unreadable = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "md-pagebench: cannot read %s: %s\n", qPrintable(path),
                qPrintable(file.errorString()));
            ++unreadable;
            continue;
        }
        const QByteArray bytes = file.readAll();
        const QString markdown = QString::fromUtf8(bytes);
        double open = 0, save = 0, qtOpen = 0, qtSave = 0;
        BestOf([&] { return openPage(markdown); },
            [](const auto &host) { return savePage(host->document()); }, &open, &save);
        BestOf([&] { return qtOpenPage(markdown); },
            [](const auto &document) { return qtSavePage(document.get()); }, &qtOpen, &qtSave);
        out << path << ' ' << bytes.size() << ' ' << QString::number(open, 'f', 2) << ' '
            << QString::number(save, 'f', 2) << ' ' << QString::number(qtOpen, 'f', 2) << ' '
            << QString::number(qtSave, 'f', 2) << '\n';
        out.flush();
    }
    return unreadable == 0 ? 0 : 1;
}
