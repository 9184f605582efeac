// Started by the language tests with a chosen LANG: prints what an empty
// stored language choice becomes under the process's system locale.
#include "language.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString stored;
    stone::Language language({ [&] { return stored; }, [&](const QString &v) { stored = v; }, {} });
    language.init();
    std::printf("choice=%s stored=%s\n", qPrintable(language.getLanguage()), qPrintable(stored));
    return 0;
}
