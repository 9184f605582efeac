// Started by the save-under-kill test, which kills it at a random moment:
//   savekill_child sqlite <database> <first version>
//     saves kKillPages pages in a loop through the model's save path, on the
//     IO worker for the even pages and at once for the odd ones;
//   savekill_child settings <first version>
//     puts kKillPages values into the settings store in a loop.
// Every page or value exists with a whole version before the child prints
// "saving"; from then on each pass writes the next version of all of them.
#include "course/section.h"
#include "modeltestdb.h"
#include "note/browsermainloop.h"
#include "savekillpages.h"
#include "settingstore.h"
#include "store/sqlquery.h"
#include "store/sqlscript.h"
#include "storetestsession.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using pennaro::test::KilledPageText;
using pennaro::test::kKillPages;

void Saving()
{
    std::printf("saving\n");
    std::fflush(stdout);
}

int SavePages(const QString &path, qint64 version)
{
    SqlConnection db = SqlConnection::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("note"));
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    if (InspectNoteSchema(db) == NoteSchema::Missing) {
        QFile script(QStringLiteral(":/assets/main.sql"));
        SqlQuery query(db);
        RunSqlScript(&script, query);
    }
    pennaro::test::StoreTestSession::Get().db = db;
    BrowserMainLoop::GetInstance()->CreateThreads();
    std::vector<std::unique_ptr<pennaro::Section>> pages;
    for (int id = 1; id <= kKillPages; ++id) {
        pages.push_back(std::make_unique<pennaro::Section>(
            id, 1, QStringLiteral("page %1").arg(id), KilledPageText(id, version)));
        if (!pages.back()->Save(true))
            return 1;
    }
    Saving();
    for (;;) {
        ++version;
        for (auto &page : pages) {
            page->SetContent(KilledPageText(int(page->GetId()), version));
            if (page->GetId() % 2 == 0)
                page->SaveWithThread();
            else
                page->Save(true);
        }
        // The IO worker keeps up: the queue never holds more than one pass.
        pennaro::test::DrainIoWorker();
    }
}

int SaveSettings(qint64 version)
{
    SettingStore settings;
    settings.open();
    if (!settings.isOpen())
        return 1;
    const auto put_all = [&settings](qint64 v) {
        for (int id = 1; id <= kKillPages; ++id)
            settings.put(QStringLiteral("kill_%1").arg(id), KilledPageText(id, v));
    };
    put_all(version);
    Saving();
    for (;;)
        put_all(++version);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "sqlite") == 0)
        return SavePages(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    if (argc == 3 && std::strcmp(argv[1], "settings") == 0)
        return SaveSettings(QByteArray(argv[2]).toLongLong());
    return 2;
}
