// dmp-tool make OLD NEW     prints the patch text from file OLD to file NEW
// dmp-tool apply PATCH TEXT prints TEXT with the patch applied
// Files are UTF-8. Exit status: 0 done, 1 a hunk did not apply,
// 2 bad usage, an unreadable file or a patch text that does not parse.
#include "diffmatchpatch.h"

#include <QFile>

#include <cstdio>

namespace {

bool ReadUtf8(const char *path, QString &out)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dmp-tool: cannot read %s\n", path);
        return false;
    }
    out = QString::fromUtf8(file.readAll());
    return true;
}

void Print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int Make(const char *oldPath, const char *newPath)
{
    QString oldText, newText;
    if (!ReadUtf8(oldPath, oldText) || !ReadUtf8(newPath, newText))
        return 2;
    const pennaro::DiffMatchPatch dmp;
    Print(dmp.patch_toText(dmp.patch_make(oldText, newText)));
    return 0;
}

int Apply(const char *patchPath, const char *textPath)
{
    QString patchText, text;
    if (!ReadUtf8(patchPath, patchText) || !ReadUtf8(textPath, text))
        return 2;
    const pennaro::DiffMatchPatch dmp;
    pennaro::PatchList patches;
    QString error;
    if (!dmp.patch_fromText(patchText, patches, &error)) {
        std::fprintf(stderr, "dmp-tool: %s\n", qPrintable(error));
        return 2;
    }
    const pennaro::PatchApplyResult result = dmp.patch_apply(patches, text);
    Print(result.text);
    return result.applied.contains(false) ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "make") == 0)
        return Make(argv[2], argv[3]);
    if (argc == 4 && qstrcmp(argv[1], "apply") == 0)
        return Apply(argv[2], argv[3]);
    std::fprintf(stderr, "usage: dmp-tool make OLD NEW | dmp-tool apply PATCH TEXT\n");
    return 2;
}
