// Loading both indexes of a large Unicode store (over 1 GB, over 200,000
// nodes), next to a plain sequential read of the same file in the same run.
// The store is generated once into the temporary folder and reused;
// OSTREC_INDEX_BENCH_NODES sets its number of nodes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/LargeStoreGenerator.h"
#include "platform/AppCore.h"
#include "store/PstClass.h"

namespace {

namespace fs = std::filesystem;
using namespace benchsupport;

fs::path BenchDir() { return benchsupport::BenchDir("ostrec_index_bench"); }

const benchstore::StoreFacts& Store() {
  static const benchstore::StoreFacts facts = [] {
    benchstore::GeneratorOptions options;
    const double nodes = EnvNumber("OSTREC_INDEX_BENCH_NODES", static_cast<double>(options.nodes));
    options.nodes = static_cast<std::uint64_t>(nodes);
    return benchstore::EnsureLargeStore(BenchDir() / "large_unicode.ost", options);
  }();
  return facts;
}

std::string StorePath() { return (BenchDir() / "large_unicode.ost").string(); }

// Seconds per plain read, measured by the first benchmark for the second's ratio.
double g_plainReadSeconds = 0;

void BM_PlainSequentialRead(benchmark::State& state) {
  const auto& facts = Store();
  std::vector<char> buffer(1 << 20);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadWholeFile(StorePath(), buffer));
    seconds += Seconds(start);
  }
  g_plainReadSeconds = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(facts.fileSize * state.iterations()));
  state.counters["file_MB"] = static_cast<double>(facts.fileSize) / 1e6;
}

void BM_LoadBothIndexes(benchmark::State& state) {
  const auto& facts = Store();
  AppCore().SetProcessRunning(1);
  const std::string spill = (BenchDir() / "stdTmp.txt").string();
  double seconds = 0;
  const double rssBefore = StatusMiB("VmRSS:");
  std::size_t nodes = 0, blocks = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto store = std::make_unique<PstClass>();
    store->OpenStoreFile(CString(StorePath()));
    store->ReadHeader(1);
    if (store->LoadNodeBTree() != 1) state.SkipWithError("node index not loaded");
    store->m_spillFile.Open(spill, CFile::modeCreate | CFile::modeReadWrite);
    if (store->LoadBlockBTree() != 1) state.SkipWithError("block index not loaded");
    nodes = store->m_nodes.size() - 1;
    blocks = store->m_blockMap.size() - 1;
    seconds += Seconds(start);
    store.reset();
  }
  if (nodes != facts.nodes || blocks != facts.blocks) state.SkipWithError("indexes incomplete");
  const double perLoad = seconds / static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["ratio_to_plain_read"] = g_plainReadSeconds > 0 ? perLoad / g_plainReadSeconds : 0;
  // The process's peak against its size before the first load: what one loaded store costs.
  state.counters["rss_before_MiB"] = rssBefore;
  state.counters["peak_rss_MiB"] = StatusMiB("VmHWM:");
  fs::remove(spill);
}

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_LoadBothIndexes)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
