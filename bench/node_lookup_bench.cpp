// What a folder click and a preview cost per message as stores grow: streamed
// generated stores of 200 MB, 2 GB and OSTREC_NODE_LOOKUP_STORE_GB (default 8)
// GB, opened in Standard mode as the application opens them; on the biggest
// folder, each message's name and summary as the folder listing reads them,
// and its record as the preview reads it, in microseconds per message, with
// the memory of the node vector and of its id index.
// OSTREC_NODE_LOOKUP_SAMPLE caps the messages timed per pass (the whole folder
// unless set). Not run in CI: each store is written into the temporary folder
// and deleted after its runs unless OSTREC_KEEP_NODE_LOOKUP_STORES is set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ScanStoreGenerator.h"
#include "platform/AppCore.h"
#include "store/PstClass.h"
#include "store/SiblingChain.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::EnvNumber;
using benchsupport::Seconds;

constexpr std::uint64_t kNormalFolderType = 0x02;

// One store size's store, opened, and the messages of its biggest folder in listing order.
struct OpenStore {
  benchstore::ScanStoreFacts facts;
  std::unique_ptr<PstClass> store;
  std::vector<std::uint64_t> folderMessages;
  std::uint64_t folderNid = 0;
  double openSeconds = 0;
};

fs::path SizeDir(double gigabytes) {
  return benchsupport::BenchDir("ostrec_node_lookup_bench") / (std::to_string(static_cast<long long>(gigabytes * 1000)) + "MB");
}

// The children of each folder in chain order (as the listing walks them); the longest chain.
void FindBiggestFolder(OpenStore& open) {
  const std::vector<NodeEntry>& nodes = open.store->m_nodes;
  for (const NodeEntry& folder : nodes) {
    if (PstClass::GetNidType(folder.nid) != kNormalFolderType) continue;
    std::vector<std::uint64_t> children;
    ForEachSibling(nodes, folder.firstChild, [&](std::size_t child) {
      children.push_back(nodes[child].nid);
      return true;
    });
    if (children.size() > open.folderMessages.size()) {
      open.folderMessages = std::move(children);
      open.folderNid = folder.nid;
    }
  }
}

std::map<double, OpenStore>& OpenStores() {
  static std::map<double, OpenStore> stores;
  return stores;
}

// The store of this size, written when missing and opened in Standard mode:
// header, node index, spill file and block index, named properties, folder tree.
OpenStore& StoreOfSize(double gigabytes) {
  OpenStore& open = OpenStores()[gigabytes];
  if (open.store) return open;
  const fs::path dir = SizeDir(gigabytes);
  benchstore::ScanStoreOptions options;
  options.minimumBytes = static_cast<std::uint64_t>(gigabytes * 1e9);
  open.facts = benchstore::EnsureScanStore(dir / "store.ost", options);

  AppCore().SetProcessRunning(1);
  const auto start = std::chrono::steady_clock::now();
  open.store = std::make_unique<PstClass>();
  PstClass& store = *open.store;
  store.m_nFileType = 2;
  store.m_nEncryption = 1;
  store.OpenStoreFile(CString((dir / "store.ost").string()));
  store.ReadHeader(1);
  store.LoadNodeBTree();
  store.m_spillFile.Open((dir / "stdTmp.txt").string(), CFile::modeCreate | CFile::modeReadWrite);
  store.LoadBlockBTree();
  store.LoadNamedPropertyMap();
  store.LinkFolderTree();
  open.openSeconds = Seconds(start);
  FindBiggestFolder(open);
  return open;
}

// The messages timed per pass: the whole folder, or the first OSTREC_NODE_LOOKUP_SAMPLE.
std::size_t Sampled(const OpenStore& open) {
  const double sample = EnvNumber("OSTREC_NODE_LOOKUP_SAMPLE", 0);
  const std::size_t all = open.folderMessages.size();
  return sample > 0 ? std::min(all, static_cast<std::size_t>(sample)) : all;
}

void Report(benchmark::State& state, const OpenStore& open, std::size_t timed, double seconds) {
  state.SetIterationTime(seconds);
  const double perMessage = timed ? seconds / static_cast<double>(timed) : 0;
  state.counters["us_per_message"] = perMessage * 1e6;
  state.counters["messages_timed"] = static_cast<double>(timed);
  state.counters["folder_messages"] = static_cast<double>(open.folderMessages.size());
  state.counters["whole_folder_s"] = perMessage * static_cast<double>(open.folderMessages.size());
  state.counters["nodes"] = static_cast<double>(open.store->m_nodes.size() - 1);
  state.counters["file_GB"] = static_cast<double>(open.facts.fileSize) / 1e9;
  state.counters["open_s"] = open.openSeconds;
  const double nodes = static_cast<double>(open.store->m_nodes.size());
  state.counters["id_index_MiB"] = static_cast<double>(open.store->GetNodeIdIndex().MemoryBytes()) / 1024 / 1024;
  state.counters["id_index_bytes_per_node"] = static_cast<double>(open.store->GetNodeIdIndex().MemoryBytes()) / nodes;
  state.counters["node_vector_MiB"] = static_cast<double>(open.store->m_nodes.capacity() * sizeof(NodeEntry)) / 1024 / 1024;
}

// Times `readOne` over the sampled messages of the biggest folder; `readOne`
// says whether the message read.
template <typename ReadOne>
void TimeFolderMessages(benchmark::State& state, double gigabytes, const char* failure, ReadOne readOne) {
  OpenStore& open = StoreOfSize(gigabytes);
  PstClass& store = *open.store;
  const std::size_t timed = Sampled(open);
  std::uint64_t failed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < timed; ++i) {
      if (!readOne(store, open.folderMessages[i])) ++failed;
    }
    Report(state, open, timed, Seconds(start));
  }
  if (timed == 0 || failed) state.SkipWithError(failure);
}

// The folder listing's reads of each message: its name and its summary.
void BM_FolderListing(benchmark::State& state, double gigabytes) {
  TimeFolderMessages(state, gigabytes, "the folder's summaries were not all read",
                     [](PstClass& store, std::uint64_t nid) {
                       const CString name = store.GetFolderName(nid);
                       const MessageSummary& summary = *store.ReadItemSummary(nid);
                       benchmark::DoNotOptimize(&summary);
                       return !summary.readFailed && !name.IsEmpty();
                     });
}

// The preview's read of each message's record.
void BM_RecordRead(benchmark::State& state, double gigabytes) {
  TimeFolderMessages(state, gigabytes, "the folder's records were not all read",
                     [](PstClass& store, std::uint64_t nid) {
                       MessageRecord* record = store.GetMessageRecord(nid);
                       PstClass::FreeMessageRecord(record);
                       return record != nullptr;
                     });
}

void BM_RemoveStore(benchmark::State& state, double gigabytes) {
  for (auto _ : state) {
    OpenStores().erase(gigabytes);
    if (!std::getenv("OSTREC_KEEP_NODE_LOOKUP_STORES")) fs::remove_all(SizeDir(gigabytes));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const double gigabytes : {0.2, 2.0, EnvNumber("OSTREC_NODE_LOOKUP_STORE_GB", 8.0)}) {
    const std::string size = std::to_string(static_cast<long long>(gigabytes * 1000)) + "MB";
    benchmark::RegisterBenchmark(("BM_FolderListing/" + size).c_str(), BM_FolderListing, gigabytes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_RecordRead/" + size).c_str(), BM_RecordRead, gigabytes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("BM_RemoveStore/" + size).c_str(), BM_RemoveStore, gigabytes)->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
