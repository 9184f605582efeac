#pragma once

// Shared by the model's record classes only: the database access every
// record's load and save go through.

#include <algorithm>
#include <vector>

#include <QString>
#include <QVariantList>

class SqlQuery;
class SqlConnection;

namespace pennaro {

class Resource;

namespace modelstore {

qint64 NowMs();
// Every append to or removal from a list of notebooks, sections or pages
// calls this (CourseManager::ListGeneration reads the count).
void ListChanged();
quint64 ListGeneration();
// A copy of the signed-in user's connection.
SqlConnection Db();
// Runs one write statement; logs a warning naming `source` when it fails.
bool Write(const char *source, const QString &sql, const QVariantList &values);
// Sets the times and the server id from the row.
void ReadBookkeeping(const SqlQuery &query, Resource *record);
// Sets the missing create and modify times to now; true when one was missing.
bool RepairTimes(Resource *record);
// The next id of the free-id pool with that key; 0 when it is empty.
qint64 TakeId(const QString &list_key);
// The sort id that places a new record before the listed ones: the largest
// listed sort id, at least 0, plus 1.
template <typename List> int NextSortId(const List &list)
{
    int largest = 0;
    for (const auto *record : list)
        largest = qMax(largest, record->GetSortId());
    return largest + 1;
}

// Orders records by sort id, lowest first when `ascending`; equal keys keep
// their order.
template <typename Record> void SortBySortId(std::vector<Record *> &records, bool ascending)
{
    std::stable_sort(records.begin(), records.end(), [ascending](Record *a, Record *b) {
        return ascending ? a->GetSortId() < b->GetSortId() : a->GetSortId() > b->GetSortId();
    });
}

} // namespace modelstore
} // namespace pennaro
