// Fuzz entry of a whole page: markdown (the input, as UTF-8) loaded into a
// document as a page load does, saved, loaded and saved again. Any input
// must come through without a crash or a sanitizer report, and no
// character that is not markdown syntax may be lost by either save (the
// round-trip harness's no-loss rule). Control characters other than white
// space (tab, line ends, form feed) and noncharacters (U+FFFF, U+FDD0, ...)
// are no text: a page shows them as U+FFFD, so the check reads them as that
// on both sides.
//
// "--crashes-only" (libFuzzer leaves arguments with two dashes to the
// target) drops the loss check: the test command's short run looks for
// crashes and sanitizer reports, while its replay of the seed corpus and the
// long runs check the loss too.

#include "fuzzapp.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace pennaro::roundtrip;

bool g_check_loss = true;

QString LoadAndSave(const QString &markdown)
{
    RoundTripHost host;
    loadMarkdown(markdown, &host);
    return saveMarkdown(host.document());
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

void CheckNoLoss(const QString &before, const QString &after, const char *step)
{
    if (!g_check_loss)
        return;
    const QString lost = checkNoLoss(NoTextReplaced(before), NoTextReplaced(after));
    if (lost.isEmpty())
        return;
    std::fprintf(stderr, "%s: %s\n", step, qPrintable(lost));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--crashes-only") == 0)
            g_check_loss = false;
    }
    return mdfuzz::MakeApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString md0 = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString md1 = LoadAndSave(md0);
    CheckNoLoss(md0, md1, "first save");
    CheckNoLoss(md1, LoadAndSave(md1), "second save");
    // What the editor's event loop does between two page loads. Without it
    // the queue kept an entry for every answer a load had delivered (only a
    // full pass removes them) and walked them all at each load, a run slowing
    // down as it went; and every table's layout timer stayed registered.
    QCoreApplication::processEvents();
    return 0;
}
