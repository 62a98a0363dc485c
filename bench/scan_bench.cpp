// The Advanced page scan, the missing-block search and the Deep byte scan on a
// generated store of more than 2 GB, next to a plain sequential read of the
// same file in the same run: first with the file in the page cache (the
// scans' own cost), then with the file dropped from the cache before every
// pass (the speed of the disk). The store is generated once into the temporary
// folder and reused. Peak memory is best read per scan, one benchmark per run
// (--benchmark_filter), since a process's peak covers all that ran before.
// OSTREC_SCAN_STORE_GB sets the store's least size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ScanStoreGenerator.h"
#include "platform/AppCore.h"
#include "store/PstClass.h"
#include "store/ScanWindow.h"

namespace {

namespace fs = std::filesystem;
using namespace benchsupport;

fs::path BenchDir() { return benchsupport::BenchDir("ostrec_scan_bench"); }

const benchstore::ScanStoreFacts& Facts() {
  static const benchstore::ScanStoreFacts facts = [] {
    benchstore::ScanStoreOptions options;
    const double gb = EnvNumber("OSTREC_SCAN_STORE_GB", static_cast<double>(options.minimumBytes) / 1e9);
    options.minimumBytes = static_cast<std::uint64_t>(gb * 1e9);
    return benchstore::EnsureScanStore(BenchDir() / "scan.ost", options);
  }();
  return facts;
}

std::string StorePath() { return (BenchDir() / "scan.ost").string(); }
std::string SpillPath() { return (BenchDir() / "AdvTmp.txt").string(); }

double g_plainReadSeconds = 0;

// Asks the kernel to forget the file's cached pages, so that the next read
// comes from the disk (the host may still cache it below a virtual machine).
void DropFromCache() {
  const int fd = ::open(StorePath().c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void Report(benchmark::State& state, double seconds, double rssBefore) {
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(Facts().fileSize * state.iterations()));
  state.counters["GB_per_s"] = static_cast<double>(Facts().fileSize) / perRun / 1e9;
  if (g_plainReadSeconds > 0) state.counters["share_of_plain_read"] = g_plainReadSeconds / perRun;
  state.counters["rss_before_MiB"] = rssBefore;
  state.counters["peak_rss_MiB"] = StatusMiB("VmHWM:");
}

std::unique_ptr<PstClass> OpenStore() {
  auto store = std::make_unique<PstClass>();
  store->m_nFileType = 2;
  store->m_nEncryption = 1;
  store->OpenStoreFile(CString(StorePath()));
  store->m_spillFile.Open(SpillPath(), CFile::modeCreate | CFile::modeReadWrite);
  return store;
}

// Read in the pieces the scans read in, into a buffer of the same size.
// Reads the whole file once, unmeasured, so that the cached passes find it cached.
void WarmCache() {
  std::vector<char> buffer(std::size_t{1} << 20);
  ReadWholeFile(StorePath(), buffer);
}

// state.range(0): 1 drops the file from the cache before every pass.
void BM_PlainSequentialRead(benchmark::State& state) {
  const auto& facts = Facts();
  if (!state.range(0)) WarmCache();
  double seconds = 0;
  const double rssBefore = StatusMiB("VmRSS:");
  for (auto _ : state) {
    if (state.range(0)) DropFromCache();
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(kScanChunkBytes + kScanOverlapBytes);  // as large as a scan's, and as new
    benchmark::DoNotOptimize(ReadWholeFile(StorePath(), buffer));
    seconds += Seconds(start);
  }
  g_plainReadSeconds = seconds / static_cast<double>(state.iterations());
  Report(state, seconds, rssBefore);
  state.counters["file_MB"] = static_cast<double>(facts.fileSize) / 1e6;
}

void BM_AdvancedPageScan(benchmark::State& state) {
  const auto& facts = Facts();
  AppCore().SetProcessRunning(1);
  double seconds = 0;
  const double rssBefore = StatusMiB("VmRSS:");
  std::size_t nodes = 0, blocks = 0;
  for (auto _ : state) {
    if (state.range(0)) DropFromCache();
    auto store = OpenStore();
    const auto start = std::chrono::steady_clock::now();
    if (store->ScanPagesForIndexes(1) != 1) state.SkipWithError("page scan failed");
    seconds += Seconds(start);
    nodes = store->m_nodes.size() - 1;
    blocks = store->m_blockMap.size();
  }
  if (nodes != facts.nodes || blocks != facts.blocks) state.SkipWithError("indexes incomplete");
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["blocks"] = static_cast<double>(blocks);
  Report(state, seconds, rssBefore);
}

// The search alone, after the page scan, the folder tree and the collection.
void BM_MissingBlockSearch(benchmark::State& state) {
  const auto& facts = Facts();
  AppCore().SetProcessRunning(1);
  double seconds = 0;
  const double rssBefore = StatusMiB("VmRSS:");
  std::size_t missing = 0, found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = OpenStore();
    store->ScanPagesForIndexes(1);
    store->LinkFolderTree();
    store->CollectMissingBlocks();
    missing = store->m_missingBlocks.size();
    const std::size_t before = store->m_blockMap.size();
    if (state.range(0)) DropFromCache();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (store->ScanForMissingBlocks() != 1) state.SkipWithError("search failed");
    seconds += Seconds(start);
    found = store->m_blockMap.size() - before - 1;  // less the sentinel
  }
  if (found != facts.lostBlocks) state.SkipWithError("lost blocks not all found");
  state.counters["missing"] = static_cast<double>(missing);
  state.counters["found"] = static_cast<double>(found);
  Report(state, seconds, rssBefore);
}

// The Advanced worker's store steps end to end: page scan, folder tree,
// collection, search.
void BM_AdvancedScan(benchmark::State& state) {
  AppCore().SetProcessRunning(1);
  double seconds = 0, scan = 0, tree = 0, search = 0;
  const double rssBefore = StatusMiB("VmRSS:");
  for (auto _ : state) {
    auto store = OpenStore();
    const auto start = std::chrono::steady_clock::now();
    store->ScanPagesForIndexes(1);
    const auto scanned = std::chrono::steady_clock::now();
    store->LinkFolderTree();
    store->CollectMissingBlocks();
    const auto linked = std::chrono::steady_clock::now();
    if (store->ScanForMissingBlocks() != 1) state.SkipWithError("search failed");
    seconds += Seconds(start);
    scan += std::chrono::duration<double>(scanned - start).count();
    tree += std::chrono::duration<double>(linked - scanned).count();
    search += Seconds(linked);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["page_scan_ms"] = scan / n * 1e3;
  state.counters["tree_and_collect_ms"] = tree / n * 1e3;
  state.counters["search_ms"] = search / n * 1e3;
  Report(state, seconds, rssBefore);
}

void BM_DeepScan(benchmark::State& state) {
  const auto& facts = Facts();
  AppCore().SetProcessRunning(1);
  double seconds = 0;
  const double rssBefore = StatusMiB("VmRSS:");
  std::size_t records = 0;
  for (auto _ : state) {
    if (state.range(0)) DropFromCache();
    auto store = OpenStore();
    const auto start = std::chrono::steady_clock::now();
    store->m_deepScanRecords = store->DeepScanForItems(1);
    seconds += Seconds(start);
    records = store->m_deepScanRecords.size();
  }
  if (records < facts.heaps / 2) state.SkipWithError("too few heaps found");
  state.counters["records"] = static_cast<double>(records);
  state.counters["heaps_in_file"] = static_cast<double>(facts.heaps);
  Report(state, seconds, rssBefore);
}

// Cached first, then from the disk; each scan's share is of the plain read
// that ran last before it, so of the one in the same state of the cache.
BENCHMARK(BM_PlainSequentialRead)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_AdvancedPageScan)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_AdvancedPageScan)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MissingBlockSearch)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AdvancedScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DeepScan)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainSequentialRead)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_AdvancedPageScan)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_MissingBlockSearch)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DeepScan)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
