// Storing a batch of 1000 free ids: one leveldb write batch, side by side with
// 1000 single writes, on a store in a temporary directory.
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "leveldbstore.h"

namespace {

// Builds `count` key/value pairs whose positions never repeat across rounds, so each iteration
// writes new keys rather than overwriting earlier ones; for example, round 2, count 1000 and i 5
// give position 1000000000000002006 and value "2006".
std::vector<std::pair<std::string, std::string>> IdEntries(int round, int count)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < count; ++i) {
        const long long position
            = 1000000000000000001LL + static_cast<long long>(round) * count + i;
        entries.emplace_back("q:section_free_id_list:r:" + std::to_string(position),
            std::to_string(position % 100000000));
    }
    return entries;
}

void BM_LeveldbPutBatchOf1000Ids(benchmark::State &state)
{
    QTemporaryDir dir;
    LeveldbStore store(QFile::encodeName(dir.filePath("bench.leveldb")));
    // The round advances once per iteration, so each batch gets a fresh block of 1000 positions.
    int round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.putBatch(IdEntries(round++, 1000)));
}
BENCHMARK(BM_LeveldbPutBatchOf1000Ids);

void BM_LeveldbPut1000IdsOneByOne(benchmark::State &state)
{
    QTemporaryDir dir;
    LeveldbStore store(QFile::encodeName(dir.filePath("bench.leveldb")));
    int round = 0;
    for (auto _ : state) {
        // Writes the same entries as the batch benchmark, but with one put call for each pair.
        for (const auto &[key, value] : IdEntries(round++, 1000))
            benchmark::DoNotOptimize(store.put(key.c_str(), value.c_str()));
    }
}
BENCHMARK(BM_LeveldbPut1000IdsOneByOne);

} // namespace
