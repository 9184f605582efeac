// md-roundtrip: loads and saves markdown files as the editor does and checks
// that each page survives (R1 fixed point, R2 structure, R3 code, R4 no loss,
// R5 structure as cmark-gfm reads it).
//
//     md-roundtrip [--verbose] [--show] [--dump] [--html] [--out DIR]
//                  [--known-failures LIST] file...
//
// Prints "PASS <path>" or "FAIL <path> R<n>: <what differs>" per file.
// --known-failures LIST names pages that cannot pass yet, one a line as
// "<path as given> <why>" ("#" starts a comment): such a page prints
// "KNOWN <path> R<n>: ..." and does not fail the run, but one that passes
// prints "NOW PASSES <path>" and does, so that the list stays true.
// --show also prints md1 (and md2 when they differ) below each line;
// --dump prints the structure of load(md0) that R2 compares, and --html the
// HTML that load(md0) exports;
// --out DIR writes md1 of each page below DIR: at the path given when that
// is relative and stays below the current directory, else under the file's
// name;
// --verbose lets the pipeline's own log lines through to stderr.
// Exit status: 0 when every file passes (or is a known failure that still
// fails), 1 otherwise or when a file cannot be read, 2 on bad usage. Needs a Qt platform;
// QT_QPA_PLATFORM=offscreen will do.

#include "roundtrip.h"
#include "roundtriphost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void PrintIndented(QTextStream &out, const QString &title, const QString &text)
{
    out << "  " << title << ":\n";
    for (const QString &line : text.split(QLatin1Char('\n')))
        out << "    |" << line << "\n";
}

QString OutputPath(const QString &directory, const QString &page)
{
    const QString clean = QDir::cleanPath(page);
    const bool below = QDir::isRelativePath(clean) && clean != QLatin1String("..")
        && !clean.startsWith(QLatin1String("../"));
    return QDir(directory).filePath(below ? clean : QFileInfo(page).fileName());
}

// The pages of a known-failures list, or false when it cannot be read.
bool ReadKnownFailures(const QString &path, QSet<QString> *pages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            pages->insert(line.section(QLatin1Char(' '), 0, 0));
    }
    return true;
}

// Writes md1 where --out asked; false (and a line saying why) on failure.
bool WriteSaved(QTextStream &out, const QString &path, const QString &md1)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(md1.toUtf8()) == md1.toUtf8().size() && file.flush())
        return true;
    out << "FAIL " << path << ": cannot write: " << file.errorString() << "\n";
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Before the application object, which has things to say itself.
    bool verbose = false;
    for (int i = 1; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
    if (!verbose)
        qInstallMessageHandler(QuietMessages);
    QGuiApplication app(argc, argv);
    QStringList files;
    bool show = false;
    bool dump = false;
    bool html = false;
    bool badUsage = false;
    QString outDirectory;
    QString knownFailuresList;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--verbose"))
            continue;
        if (argument == QLatin1String("--out") || argument == QLatin1String("--known-failures")) {
            if (i + 1 < arguments.size())
                (argument == QLatin1String("--out") ? outDirectory : knownFailuresList)
                    = arguments.at(++i);
            else
                badUsage = true;
        } else if (argument == QLatin1String("--show"))
            show = true;
        else if (argument == QLatin1String("--dump"))
            dump = true;
        else if (argument == QLatin1String("--html"))
            html = true;
        else if (argument.startsWith(QLatin1String("--")))
            badUsage = true;
        else
            files << argument;
    }
    if (files.isEmpty() || badUsage) {
        std::fprintf(stderr,
            "usage: md-roundtrip [--verbose] [--show] [--dump] [--html] [--out DIR] "
            "[--known-failures LIST] file...\n");
        return 2;
    }
    QSet<QString> knownFailures;
    if (!knownFailuresList.isEmpty() && !ReadKnownFailures(knownFailuresList, &knownFailures)) {
        std::fprintf(stderr, "md-roundtrip: cannot read %s\n", qPrintable(knownFailuresList));
        return 2;
    }
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    int failed = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out << "FAIL " << path << ": cannot read: " << file.errorString() << "\n";
            ++failed;
            continue;
        }
        // With its size: fromUtf8 of a byte array alone stops at a NUL byte.
        const QByteArray bytes = file.readAll();
        const QString md0 = QString::fromUtf8(bytes.constData(), bytes.size());
        const auto result = pennaro::roundtrip::runRoundTrip(md0);
        if (!outDirectory.isEmpty() && !WriteSaved(out, OutputPath(outDirectory, path), result.md1))
            ++failed;
        const bool known = knownFailures.contains(path);
        if (result.passed()) {
            out << (known ? "NOW PASSES " : "PASS ") << path << "\n";
            if (known)
                ++failed;
        } else {
            out << (known ? "KNOWN " : "FAIL ") << path << " R" << result.failedRule << ": "
                << result.difference << "\n";
            if (!known)
                ++failed;
        }
        if (show) {
            PrintIndented(out, QStringLiteral("md1"), result.md1);
            if (result.md2 != result.md1)
                PrintIndented(out, QStringLiteral("md2"), result.md2);
        }
        if (dump || html) {
            pennaro::roundtrip::RoundTripHost host;
            pennaro::roundtrip::loadMarkdown(md0, &host);
            if (dump) {
                PrintIndented(out, QStringLiteral("load(md0)"),
                    pennaro::roundtrip::describeStructure(host.document()).join('\n'));
            }
            if (html)
                PrintIndented(
                    out, QStringLiteral("html"), pennaro::roundtrip::exportedHtml(host.document()));
        }
        out.flush();
    }
    return failed == 0 ? 0 : 1;
}
