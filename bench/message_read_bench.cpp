// Reading items of a generated Unicode store of 10,000 realistic items: every
// summary of every folder, as the folder listing does, every full record with
// its attachment data, as the preview and the writers do, and every message
// written as EML with its attachments, beside a plain read of the file. Reports
// items per second. The store is generated once into the temporary folder and
// reused.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/MessageStoreGenerator.h"
#include "platform/AppCore.h"
#include "store/PstClass.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() { return benchsupport::BenchDir("ostrec_message_bench"); }

const benchstore::MessageStoreFacts& Facts() {
  static const benchstore::MessageStoreFacts facts =
      benchstore::EnsureMessageStore(BenchDir() / "messages_unicode.pst", {});
  return facts;
}

// The store opened as a Standard run leaves it: indexes, named properties, folder tree.
std::unique_ptr<PstClass> OpenStore() {
  Facts();
  AppCore().SetProcessRunning(1);
  auto store = std::make_unique<PstClass>();
  store->m_nFileType = 2;
  store->OpenStoreFile(CString((BenchDir() / "messages_unicode.pst").string()));
  store->ReadHeader(1);
  store->LoadNodeBTree();
  store->m_spillFile.Open((BenchDir() / "stdTmp.txt").string(), CFile::modeCreate | CFile::modeReadWrite);
  store->LoadBlockBTree();
  store->LoadNamedPropertyMap();
  store->LinkFolderTree();
  return store;
}

// Folders in node order, each with its message children in chain order.
std::vector<std::vector<std::uint64_t>> FolderMessages(const PstClass& store) {
  std::vector<std::vector<std::uint64_t>> folders;
  for (const NodeEntry& folder : store.m_nodes) {
    if (PstClass::GetNidType(folder.nid) != 0x02) continue;
    std::vector<std::uint64_t> messages;
    for (std::int64_t c = folder.firstChild; c != kNoLink && c >= 0 && static_cast<std::size_t>(c) < store.m_nodes.size();
         c = store.m_nodes[static_cast<std::size_t>(c)].nextSibling) {
      const std::uint64_t nid = store.m_nodes[static_cast<std::size_t>(c)].nid;
      if (PstClass::GetNidType(nid) == 0x04) messages.push_back(nid);
      if (messages.size() > store.m_nodes.size()) break;
    }
    folders.push_back(std::move(messages));
  }
  return folders;
}

void BM_EverySummaryOfEveryFolder(benchmark::State& state) {
  auto store = OpenStore();
  const auto folders = FolderMessages(*store);
  std::int64_t items = 0;
  std::uint64_t failed = 0;
  for (auto _ : state) {
    for (const auto& messages : folders) {
      for (const std::uint64_t nid : messages) {
        const MessageSummary* s = store->ReadItemSummary(nid);
        if (s->subject == CString("unknown")) ++failed;
        benchmark::DoNotOptimize(s);
        ++items;
      }
    }
  }
  if (items / static_cast<std::int64_t>(state.iterations()) != static_cast<std::int64_t>(Facts().messages) || failed) {
    state.SkipWithError("not every summary was read");
  }
  state.SetItemsProcessed(items);
  state.counters["messages"] = static_cast<double>(Facts().messages);
  state.counters["file_MB"] = static_cast<double>(Facts().fileSize) / 1e6;
}

void BM_EveryRecordWithAttachmentData(benchmark::State& state) {
  auto store = OpenStore();
  const auto folders = FolderMessages(*store);
  std::vector<std::uint8_t> buffer(0x1E00000);
  std::int64_t items = 0;
  std::uint64_t attachmentBytes = 0, attachments = 0, failed = 0;
  for (auto _ : state) {
    for (const auto& messages : folders) {
      for (const std::uint64_t nid : messages) {
        MessageRecord* record = store->GetMessageRecord(nid);
        if (!record) {
          ++failed;
          continue;
        }
        for (AttachmentRecord* a = record->attachments; a; a = a->next) {
          store->m_attachmentBuffer = buffer.data();
          store->m_attachmentCapacity = buffer.size();
          store->m_bCopyAttachmentData = 1;
          if (store->LoadAttachmentData(store->m_namedProperties.get(), a, nullptr) != 1) ++failed;
          store->m_bCopyAttachmentData = 0;
          attachmentBytes += a->dataSize;
          ++attachments;
        }
        PstClass::FreeMessageRecord(record);
        ++items;
      }
    }
  }
  store->m_attachmentBuffer = nullptr;
  store->m_attachmentCapacity = 0;
  if (items / static_cast<std::int64_t>(state.iterations()) != static_cast<std::int64_t>(Facts().messages) || failed) {
    state.SkipWithError("not every record was read");
  }
  state.SetItemsProcessed(items);
  state.counters["attachments"] = static_cast<double>(attachments / state.iterations());
  state.counters["attachment_MB"] = static_cast<double>(attachmentBytes / state.iterations()) / 1e6;
}

// The whole file read once in 1 MiB pieces: the floor of anything that reads every item.
void BM_PlainReadOfTheStore(benchmark::State& state) {
  const std::string path = (BenchDir() / "messages_unicode.pst").string();
  Facts();
  std::vector<char> buffer(std::size_t{1} << 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(benchsupport::ReadWholeFile(path, buffer));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(Facts().fileSize * state.iterations()));
  state.counters["file_MB"] = static_cast<double>(Facts().fileSize) / 1e6;
}

// Every message record read and written as EML (attachments and embedded items
// included) into a temporary folder, each file replaced by the next pass.
void BM_EveryMessageAsEml(benchmark::State& state) {
  auto store = OpenStore();
  const auto folders = FolderMessages(*store);
  const fs::path out = BenchDir() / "eml";
  fs::create_directories(out);
  std::int64_t items = 0;
  std::uint64_t failed = 0, bytes = 0;
  for (auto _ : state) {
    for (const auto& messages : folders) {
      for (const std::uint64_t nid : messages) {
        MessageRecord* record = store->GetMessageRecord(nid);
        if (!record) {
          ++failed;
          continue;
        }
        const std::string path = (out / (std::to_string(nid) + ".eml")).string();
        if (store->SaveItemAsEml(record, CString(path), nid, 0, CString()).IsEmpty()) ++failed;
        PstClass::FreeMessageRecord(record);
        ++items;
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(out)) bytes += entry.file_size();
  fs::remove_all(out);
  if (items / static_cast<std::int64_t>(state.iterations()) != static_cast<std::int64_t>(Facts().messages) || failed) {
    state.SkipWithError("not every message was written");
  }
  state.SetItemsProcessed(items);
  state.counters["per_message"] = benchmark::Counter(static_cast<double>(items),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["eml_MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_PlainReadOfTheStore)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EverySummaryOfEveryFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EveryRecordWithAttachmentData)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EveryMessageAsEml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
