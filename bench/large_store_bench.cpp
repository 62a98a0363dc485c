// A store of tens of GB (20 GB unless OSTREC_LARGE_STORE_GB says otherwise):
// a plain read of the file, the Standard open (both indexes, the named
// properties, the folder tree), the Advanced page scan and the Deep scan, each
// once, with the peak memory each one adds, per block and per node. Each run
// takes place in a child process of its own, so that its peak is its own.
// Not run in CI: it writes the store into the temporary folder, which it
// deletes at the end unless OSTREC_KEEP_LARGE_STORE is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ScanStoreGenerator.h"
#include "platform/AppCore.h"
#include "store/PstClass.h"

namespace {

namespace fs = std::filesystem;
using namespace benchsupport;

fs::path BenchDir() { return benchsupport::BenchDir("ostrec_large_store_bench"); }
std::string StorePath() { return (BenchDir() / "large.ost").string(); }
std::string SpillPath() { return (BenchDir() / "spill.txt").string(); }

std::uint64_t WantedBytes() { return static_cast<std::uint64_t>(EnvNumber("OSTREC_LARGE_STORE_GB", 20.0) * 1e9); }

const benchstore::ScanStoreFacts& Facts() {
  static const benchstore::ScanStoreFacts facts = [] {
    benchstore::ScanStoreOptions options;
    options.minimumBytes = WantedBytes();
    options.lostEvery = 400000;
    return benchstore::EnsureScanStore(StorePath(), options);
  }();
  return facts;
}

double g_plainReadSeconds = 0;

struct Measured {
  double seconds = 0;
  double addedBytes = 0;  // peak memory above what the child held when it began
  double count = 0;       // what the run found (blocks, records)
  bool ok = false;
};

// Runs `work` in a child process and returns its time, its added peak and its count.
template <typename Work>
Measured InChild(Work work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    Measured m;
    const double before = StatusMiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    m.ok = work(m.count);
    m.seconds = Seconds(start);
    m.addedBytes = (StatusMiB("VmHWM:") - before) * 1024 * 1024;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &m, sizeof m);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  Measured m;
  if (child < 0 || ::read(pipeFds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = Measured{};
  ::close(pipeFds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return m;
}

// Time, its share of the plain read, and the peak memory the run added, per
// block and per node of the store.
void Report(benchmark::State& state, const Measured& m) {
  const auto& facts = Facts();
  if (!m.ok) state.SkipWithError("the run failed or found too little");
  state.SetIterationTime(m.seconds);
  state.counters["seconds"] = m.seconds;
  if (g_plainReadSeconds > 0) state.counters["x_plain_read"] = m.seconds / g_plainReadSeconds;
  state.counters["peak_added_MiB"] = m.addedBytes / 1024 / 1024;
  state.counters["bytes_per_block"] = m.addedBytes / static_cast<double>(facts.blocks);
  state.counters["bytes_per_node"] = m.addedBytes / static_cast<double>(facts.nodes);
  state.counters["found"] = m.count;
  state.counters["file_GB"] = static_cast<double>(facts.fileSize) / 1e9;
}

std::unique_ptr<PstClass> NewStore() {
  auto store = std::make_unique<PstClass>();
  store->m_nFileType = 2;
  store->m_nEncryption = 1;
  store->OpenStoreFile(CString(StorePath()));
  return store;
}

void BM_PlainRead(benchmark::State& state) {
  const auto& facts = Facts();
  std::vector<char> buffer(std::size_t{4} << 20);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (ReadWholeFile(StorePath(), buffer) != facts.fileSize) state.SkipWithError("short read");
    seconds += Seconds(start);
  }
  g_plainReadSeconds = seconds;
  state.counters["seconds"] = seconds;
  state.counters["file_GB"] = static_cast<double>(facts.fileSize) / 1e9;
  state.counters["blocks"] = static_cast<double>(facts.blocks);
  state.counters["nodes"] = static_cast<double>(facts.nodes);
}

void BM_StandardOpen(benchmark::State& state) {
  const auto& facts = Facts();
  AppCore().SetProcessRunning(1);
  for (auto _ : state) {
    Report(state, InChild([&](double& count) {
             auto store = NewStore();
             store->ReadHeader(1);
             if (store->LoadNodeBTree() != 1) return false;
             store->m_spillFile.Open(SpillPath(), CFile::modeCreate | CFile::modeReadWrite);
             if (store->LoadBlockBTree() != 1) return false;
             store->LoadNamedPropertyMap();
             store->LinkFolderTree();
             count = static_cast<double>(store->m_blockMap.size() - 1);
             return count == static_cast<double>(facts.blocks);
           }));
  }
}

void BM_AdvancedPageScan(benchmark::State& state) {
  const auto& facts = Facts();
  AppCore().SetProcessRunning(1);
  for (auto _ : state) {
    Report(state, InChild([&](double& count) {
             auto store = NewStore();
             store->m_spillFile.Open(SpillPath(), CFile::modeCreate | CFile::modeReadWrite);
             if (store->ScanPagesForIndexes(1) != 1) return false;
             store->LinkFolderTree();
             count = static_cast<double>(store->m_blockMap.size());
             return count == static_cast<double>(facts.blocks) && store->m_nodes.size() - 1 == facts.nodes;
           }));
  }
}

void BM_DeepScan(benchmark::State& state) {
  const auto& facts = Facts();
  AppCore().SetProcessRunning(1);
  for (auto _ : state) {
    Report(state, InChild([&](double& count) {
             auto store = NewStore();
             store->m_spillFile.Open(SpillPath(), CFile::modeCreate | CFile::modeReadWrite);
             store->m_deepScanRecords = store->DeepScanForItems(1);
             count = static_cast<double>(store->m_deepScanRecords.size());
             return count >= static_cast<double>(facts.heaps / 2);
           }));
  }
}

void BM_RemoveTheStore(benchmark::State& state) {
  for (auto _ : state) {
    if (!std::getenv("OSTREC_KEEP_LARGE_STORE")) fs::remove_all(BenchDir());
  }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StandardOpen)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_AdvancedPageScan)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_DeepScan)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
// Again, with whatever the scans left in the page cache.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RemoveTheStore)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
