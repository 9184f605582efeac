// md-pagebench: times opening and saving pages as the editor does, beside
// Qt's own markdown import and export of the same text.
//
//     md-pagebench [--repetitions N] FILE...
//
// For each file, one line: "FILE bytes open_ms save_ms qt_open_ms
// qt_save_ms open_ratio save_ratio". The program and Qt take turns, N
// rounds (5 by default) of open, Qt's open, save, Qt's save, so both see the
// same load of a shared machine; the times are medians, the ratios the
// medians of each round's program / Qt. Opening includes a full layout on
// both sides. Exit status: 0, 1 when a file cannot be read, 2 on bad usage.
// Needs a Qt platform; QT_QPA_PLATFORM=offscreen will do.

#include "pagetiming.h"
#include "roundtriphost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDefaultRepetitions = 5;

void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// One round's times in milliseconds: the program's and Qt's open and save.
struct Round
{
    double open = 0, save = 0, qtOpen = 0, qtSave = 0;
};

template <typename Work> double TimeMs(Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// One round; the documents and saved texts are freed outside the clock.
Round TimeRound(const QString &markdown)
{
    using namespace pennaro::pagebench;
    Round round;
    std::unique_ptr<pennaro::roundtrip::RoundTripHost> host;
    std::unique_ptr<QTextDocument> document;
    QString saved, qtSaved;
    round.open = TimeMs([&] { host = openPage(markdown); });
    round.qtOpen = TimeMs([&] { document = qtOpenPage(markdown); });
    round.save = TimeMs([&] { saved = savePage(host->document()); });
    round.qtSave = TimeMs([&] { qtSaved = qtSavePage(document.get()); });
    return round;
}

double MedianOf(const std::vector<Round> &rounds, double (*measure)(const Round &))
{
    std::vector<double> values;
    for (const Round &round : rounds)
        values.push_back(measure(round));
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

QString Number(double value)
{
    return QString::number(value, 'f', 2);
}

// The line for one page.
QString Report(const QString &path, int bytes, const std::vector<Round> &rounds)
{
    return path + ' ' + QString::number(bytes) + ' '
        + Number(MedianOf(rounds, [](const Round &r) { return r.open; })) + ' '
        + Number(MedianOf(rounds, [](const Round &r) { return r.save; })) + ' '
        + Number(MedianOf(rounds, [](const Round &r) { return r.qtOpen; })) + ' '
        + Number(MedianOf(rounds, [](const Round &r) { return r.qtSave; })) + ' '
        + Number(MedianOf(rounds, [](const Round &r) { return r.open / r.qtOpen; })) + ' '
        + Number(MedianOf(rounds, [](const Round &r) { return r.save / r.qtSave; }));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(QuietMessages);
    QGuiApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    int repetitions = kDefaultRepetitions;
    if (files.size() >= 2 && files.first() == QLatin1String("--repetitions")) {
        repetitions = std::max(0, files.at(1).toInt());
        files = files.mid(2);
    }
    if (files.isEmpty() || repetitions == 0 || files.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: md-pagebench [--repetitions N] FILE...\n");
        return 2;
    }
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
        std::vector<Round> rounds;
        for (int i = 0; i < repetitions; ++i)
            rounds.push_back(TimeRound(markdown));
        out << Report(path, bytes.size(), rounds) << '\n';
        out.flush();
    }
    return unreadable == 0 ? 0 : 1;
}
