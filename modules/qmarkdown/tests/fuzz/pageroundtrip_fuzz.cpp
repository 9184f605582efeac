// Fuzz entry of a whole page: markdown (the input, as UTF-8) loaded into a
// document as a page load does, saved, loaded and saved again. Any input
// must come through without a crash or a sanitizer report; no character
// that is not markdown syntax may be lost by either save (the round-trip
// harness's no-loss rule); and the first save must show what the page
// showed (the same content, as the harness describes it: a save can keep
// every character and still lose a link, show an emphasis's markers or let
// a fence take the text after it).
//
// Control characters other than white space (tab, line ends, form feed) and
// noncharacters (U+FFFF, U+FDD0, ...) are no text: a page shows them as
// U+FFFD and a save writes that. The checks read the input with them as
// U+FFFD, as every page a save wrote holds them: raw, they can only be in a
// page from elsewhere, whose first load reads "[\x01]" and "[\x02]" as two
// labels where what it shows, and what it saves, is one.
//
// "--crashes-only" (libFuzzer leaves arguments with two dashes to the
// target) drops the checks and reads the input as it is: the test command's
// short run looks for crashes and sanitizer reports, while its replay of the
// seed corpus and the long runs check the saves too.

#include "fuzzapp.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace pennaro::roundtrip;

bool g_check_saves = true;

// What a load of a page showed, and what its save wrote.
struct Saved
{
    QStringList content;
    QString markdown;
};

Saved LoadAndSave(const QString &markdown)
{
    RoundTripHost host;
    loadMarkdown(markdown, &host);
    return { describeContent(host.document()), saveMarkdown(host.document()) };
}

QString NoTextReplaced(const QString &text)
{
    QVector<uint> codes = text.toUcs4();
    for (uint &c : codes) {
        if ((QChar::category(c) == QChar::Other_Control && !QChar::isSpace(c))
            || QChar::isNonCharacter(c))
            c = QChar::ReplacementCharacter;
    }
    return QString::fromUcs4(codes.constData(), codes.size());
}

void Fail(const char *step, const QString &difference)
{
    if (difference.isEmpty())
        return;
    std::fprintf(stderr, "%s: %s\n", step, qPrintable(difference));
    std::abort();
}

void CheckNoLoss(const QString &before, const QString &after, const char *step)
{
    if (g_check_saves)
        Fail(step, checkNoLoss(NoTextReplaced(before), NoTextReplaced(after)));
}

void CheckSameContent(const Saved &before, const Saved &after, const char *step)
{
    if (g_check_saves)
        Fail(step, checkStructure(before.content, after.content));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--crashes-only") == 0)
            g_check_saves = false;
    }
    return mdfuzz::MakeApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString md0 = g_check_saves ? NoTextReplaced(input) : input;
    const Saved first = LoadAndSave(md0);
    CheckNoLoss(md0, first.markdown, "first save");
    const Saved second = LoadAndSave(first.markdown);
    CheckSameContent(first, second, "first save");
    CheckNoLoss(first.markdown, second.markdown, "second save");
    // What the editor's event loop does between two page loads. Without it
    // the queue kept an entry for every answer a load had delivered (only a
    // full pass removes them) and walked them all at each load, a run slowing
    // down as it went; and every table's layout timer stayed registered.
    QCoreApplication::processEvents();
    return 0;
}
