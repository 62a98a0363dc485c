// Building the folder tree and reading every folder's name on a large
// generated Unicode store (over 200,000 nodes, a few thousand folders). The
// indexes are loaded once; each run restores the unlinked node vector.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/FolderStoreGenerator.h"
#include "platform/AppCore.h"
#include "store/PstClass.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() { return benchsupport::BenchDir("ostrec_folder_bench"); }

const benchstore::FolderStoreFacts& Facts() {
  static const benchstore::FolderStoreFacts facts = benchstore::EnsureFolderStore(BenchDir() / "folders.ost", {});
  return facts;
}

// The store with both indexes and the named-property map loaded; the node
// vector and map as the loaders left them, for restoring before each pass.
struct Loaded {
  std::unique_ptr<PstClass> store = std::make_unique<PstClass>();
  std::vector<NodeEntry> nodes;
  CompactKeyMap<std::uint32_t> nidMap;
  bool ok = false;
};

Loaded& Store() {
  static Loaded loaded = [] {
    Loaded l;
    Facts();
    AppCore().SetProcessRunning(1);
    l.store->m_nFileType = 2;
    l.store->OpenStoreFile(CString((BenchDir() / "folders.ost").string()));
    l.store->ReadHeader(1);
    const bool nodes = l.store->LoadNodeBTree() == 1;
    l.store->m_spillFile.Open((BenchDir() / "stdTmp.txt").string(), CFile::modeCreate | CFile::modeReadWrite);
    const bool blocks = l.store->LoadBlockBTree() == 1;
    l.ok = nodes && blocks && l.store->LoadNamedPropertyMap() == 1;
    l.nodes = l.store->m_nodes;
    l.nidMap = l.store->m_nidMap;
    return l;
  }();
  return loaded;
}

void BM_BuildFolderTree(benchmark::State& state) {
  Loaded& l = Store();
  if (!l.ok) state.SkipWithError("store not loaded");
  AppCore().SetProcessRunning(1);
  for (auto _ : state) {
    state.PauseTiming();
    l.store->m_nodes = l.nodes;
    l.store->m_nidMap = l.nidMap;
    l.store->m_storeRecordKey.Reset();
    state.ResumeTiming();
    l.store->LinkFolderTree();
  }
  state.counters["nodes"] = static_cast<double>(l.nodes.size());
  state.counters["record_key"] = l.store->m_storeRecordKey.length;
}

void BM_ReadEveryFolderName(benchmark::State& state) {
  Loaded& l = Store();
  if (!l.ok) state.SkipWithError("store not loaded");
  std::vector<std::uint64_t> folders;
  for (const NodeEntry& node : l.nodes) {
    if ((node.nid & 0x1F) == 0x02) folders.push_back(node.nid);
  }
  std::size_t named = 0;
  for (auto _ : state) {
    named = 0;
    for (std::uint64_t nid : folders) {
      const CString name = l.store->GetFolderName(nid);
      named += name.IsEmpty() || name == PstClass::GetNidTypeName(nid) ? 0 : 1;
    }
  }
  if (named + 1 < folders.size()) state.SkipWithError("folders without names");  // the root folder has none
  state.counters["folders"] = static_cast<double>(folders.size());
  state.counters["per_folder_us"] = benchmark::Counter(static_cast<double>(folders.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildFolderTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadEveryFolderName)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
