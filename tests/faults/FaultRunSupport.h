// The three runs the application makes over a store (Standard, Advanced,
// Deep), then every item read as the grid, the flat record and the EML writer
// read it, split into steps. Each step notes the reads it made and what it
// produced, so that a test can fail a read inside one step, or damage the
// bytes one step read, and compare every other step with an intact run.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mime/MimeBoundary.h"
#include "platform/AppCore.h"
#include "platform/MessageBox.h"
#include "store/Pst32Class.h"
#include "tests/fixtures/FaultyByteSource.h"

namespace faultrun {

namespace fs = std::filesystem;
using fixtures::FaultyByteSource;
using fixtures::ReadCall;

// Picks which of RunStandard, RunAdvanced or RunDeep the runner's Execute calls.
enum class RunKind { Standard, Advanced, Deep };

// Gives the name used in test names and failure messages; any value that is neither Standard nor
// Advanced gives "Deep".
inline const char* RunName(RunKind kind) {
  return kind == RunKind::Standard ? "Standard" : kind == RunKind::Advanced ? "Advanced" : "Deep";
}

// Store steps build what the whole store rests on (header, indexes, name map,
// folder tree); losing one may cost everything after it. Item steps read one
// item and must cost nothing else.
enum class StepKind { Store, Item };

// One named piece of a run. The tests compare its output text with the same step of an intact run.
struct Step {
  std::string name;
  StepKind kind = StepKind::Store;
  std::string output;
  // Do sets firstCall to Calls() + 1 before the body and lastCall to Calls() after it. If 7 reads
  // came before and the body makes none, the step holds 8..7, and MadeCall is false for every
  // read.
  std::uint64_t firstCall = 0;  // the reads of the step are firstCall..lastCall (none when first > last)
  std::uint64_t lastCall = 0;
  bool failed = false;   // returned its failure value
  bool escaped = false;  // an exception left the store's code

  // Both ends are inclusive.
  bool MadeCall(std::uint64_t call) const { return firstCall <= call && call <= lastCall; }
};

// The steps are kept in the order they ran. calls is the source's read count when the run ended.
struct RunRecord {
  std::vector<Step> steps;
  std::uint64_t calls = 0;
  bool storeLoaded = false;  // every store step succeeded

  // Returns the first step with that name, or null when the run stopped before reaching it.
  const Step* Find(const std::string& name) const {
    for (const Step& s : steps) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
  // Step read ranges never overlap, so at most one step matches. A read made outside every step
  // gives null.
  const Step* StepOfCall(std::uint64_t call) const {
    for (const Step& s : steps) {
      if (s.MadeCall(call)) return &s;
    }
    return nullptr;
  }
};

struct RunSettings {
  bool ansi = false;
  // Also passed to ReadHeader, ScanPagesForIndexes and DeepScanForItems.
  std::uint8_t choice = 1;  // the encryption choice the user confirmed
  fs::path dir;             // spill file and written items
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins every summary field with '|', so a change in any one field changes the compared text. A
// null summary gives "(none)".
inline std::string SummaryText(const MessageSummary* s) {
  if (!s) return "(none)";
  return s->displayTo.ToUtf8() + "|" + s->sender.ToUtf8() + "|" + s->subject.ToUtf8() + "|" +
         std::to_string(s->hasAttachment) + "|" + s->messageClass.ToUtf8() + "|" + s->importance.ToUtf8() + "|" +
         s->creationTime.ToUtf8() + "|" + s->modificationTime.ToUtf8() + "|" + s->deliveryTime.ToUtf8() + "|" +
         s->submitTime.ToUtf8() + "|" + s->messageFlags.ToUtf8();
}

// Runs the steps of one run over a source, recording each.
class StepRunner {
 public:
  // The raw source pointer is taken before the source moves into the store, so read counts stay
  // visible. File type 1 is set for ANSI stores and 2 otherwise.
  StepRunner(RunKind kind, std::unique_ptr<FaultyByteSource> source, const RunSettings& settings)
      : m_kind(kind), m_settings(settings), m_source(source.get()) {
    m_store = settings.ansi ? std::unique_ptr<PstClass>(new Pst32Class) : std::make_unique<PstClass>();
    m_store->m_nFileType = settings.ansi ? 1 : 2;
    m_store->m_nEncryption = settings.choice;
    m_store->OpenStoreSource(std::move(source));
  }

  // The static initialiser installs the message-box handler once per process; it answers IDOK, so
  // no dialog waits during a run. The process-running flag is 1 for the run and 0 after it. The
  // record is moved out, so each runner serves one Execute.
  RunRecord Execute() {
    static const bool quiet = (SetMessageBoxHandler([](const CString&, const CString&, UINT) { return IDOK; }), true);
    (void)quiet;
    AppCore().SetProcessRunning(1);
    switch (m_kind) {
      case RunKind::Standard: RunStandard(); break;
      case RunKind::Advanced: RunAdvanced(); break;
      case RunKind::Deep: RunDeep(); break;
    }
    AppCore().SetProcessRunning(0);
    m_run.calls = m_source->Calls();
    return std::move(m_run);
  }

 private:
  // Counts the reads the body makes and records its result. An exception derived from
  // std::exception marks the step both failed and escaped and keeps its message as output. Returns
  // true only when the step succeeded, and every run stops at its first failed store step.
  template <class Body>
  bool Do(const std::string& name, StepKind kind, Body body) {
    Step s;
    s.name = name;
    s.kind = kind;
    s.firstCall = m_source->Calls() + 1;
    try {
      s.failed = !body(s.output);
    } catch (const std::exception& e) {
      s.escaped = true;
      s.failed = true;
      s.output = std::string("escaped: ") + e.what();
    }
    s.lastCall = m_source->Calls();
    m_run.steps.push_back(std::move(s));
    return !m_run.steps.back().failed;
  }

  // Not a step, so a failure here ends the run without a record. The spill file lives in the
  // test's folder.
  bool OpenSpill() {
    const fs::path spill = m_settings.dir / "spill.txt";
    return m_store->m_spillFile.Open(spill.string(), CFile::modeCreate | CFile::modeReadWrite);
  }

  // Always succeeds. The damage test compares its output instead of the bytes it read.
  bool FindBase() {
    return Do("base offset", StepKind::Store, [&](std::string& out) {
      m_store->m_baseOffset = m_store->FindAdjustmentFactor();
      out = std::to_string(m_store->m_baseOffset);
      return true;
    });
  }

  // Shared by the Standard and Advanced runs. The name map fails only on -1. The tree step always
  // succeeds, and its output lists nid:parent pairs, so any change in the tree shows.
  bool NameMapAndTree() {
    if (!Do("name map", StepKind::Store, [&](std::string& out) {
          const int result = m_store->LoadNamedPropertyMap();
          out = std::to_string(result);
          return result != -1;
        })) {
      return false;
    }
    return Do("folder tree", StepKind::Store, [&](std::string& out) {
      m_store->m_nodes = m_store->BuildFolderTree();
      for (const NodeEntry& n : m_store->m_nodes) out += std::to_string(n.nid) + ":" + std::to_string(n.parentNid) + " ";
      return true;
    });
  }

  // The steps run in order: base offset, header, node index, spill, block index, name map, folder
  // tree, then the items. storeLoaded is set only once every store step has passed.
  void RunStandard() {
    if (!FindBase()) return;
    PstClass& store = *m_store;
    if (!Do("header", StepKind::Store, [&](std::string&) { return store.ReadHeader(m_settings.choice) == 1; })) return;
    if (!Do("node index", StepKind::Store, [&](std::string& out) {
          const int result = store.LoadNodeBTree();
          out = std::to_string(store.m_nodes.size());
          return result == 1;
        })) {
      return;
    }
    if (!OpenSpill()) return;
    if (!Do("block index", StepKind::Store, [&](std::string& out) {
          const int result = store.LoadBlockBTree();
          out = std::to_string(store.m_blockMap.size());
          return result == 1;
        })) {
      return;
    }
    if (!NameMapAndTree()) return;
    m_run.storeLoaded = true;
    ReadItems();
  }

  // A page scan stands in for the header and both index steps. After the tree, the missing blocks
  // are collected and then searched for.
  void RunAdvanced() {
    if (!FindBase()) return;
    PstClass& store = *m_store;
    if (!OpenSpill()) return;
    if (!Do("page scan", StepKind::Store, [&](std::string& out) {
          const int result = store.ScanPagesForIndexes(m_settings.choice);
          out = std::to_string(store.m_nodes.size()) + " " + std::to_string(store.m_blockMap.size());
          return result == 1;
        })) {
      return;
    }
    if (!NameMapAndTree()) return;
    if (!Do("collect missing", StepKind::Store, [&](std::string& out) {
          const int result = store.CollectMissingBlocks();
          out = std::to_string(store.m_missingBlocks.size());
          return result == 1;
        })) {
      return;
    }
    if (!Do("search missing", StepKind::Store, [&](std::string&) { return store.ScanForMissingBlocks() == 1; })) return;
    m_run.storeLoaded = true;
    ReadItems();
  }

  // There is no base offset, name map or tree. Each heap found by the byte scan becomes an item
  // step named by its offset.
  void RunDeep() {
    PstClass& store = *m_store;
    std::vector<DeepScanRecord> records;
    if (!Do("byte scan", StepKind::Store, [&](std::string& out) {
          records = store.DeepScanForItems(m_settings.choice);
          for (const DeepScanRecord& r : records) out += std::to_string(r.heapOffset) + "+" + std::to_string(r.heapLength) + " ";
          return true;
        })) {
      return;
    }
    m_run.storeLoaded = true;
    for (const DeepScanRecord& r : records) {
      Do("heap at " + std::to_string(r.heapOffset), StepKind::Item, [&](std::string& out) {
        out = SummaryText(store.ReadSummaryAtOffset(r.heapOffset, r.heapLength));
        return true;
      });
    }
  }

  // Every folder's name, and every message's grid row and EML file.
  void ReadItems() {
    PstClass& store = *m_store;
    std::vector<std::uint64_t> folders, messages;
    for (const NodeEntry& n : store.m_nodes) {
      // Nids of type 0x02 are read as folders and those of type 0x04 as messages; others are
      // skipped.
      const int type = PstClass::GetNidType(n.nid);
      if (type == 0x02) folders.push_back(n.nid);
      if (type == 0x04) messages.push_back(n.nid);
    }
    // All folders are read before any message, so step order, and so read numbering, repeats
    // between runs.
    for (const std::uint64_t nid : folders) {
      Do("folder " + std::to_string(nid), StepKind::Item, [&](std::string& out) {
        out = store.GetFolderName(nid).ToUtf8();
        return true;
      });
    }
    // One EML path is reused for every message.
    const fs::path eml = m_settings.dir / "item.eml";
    for (const std::uint64_t nid : messages) {
      Do("summary " + std::to_string(nid), StepKind::Item, [&](std::string& out) {
        out = SummaryText(store.ReadItemSummary(nid));
        return true;
      });
      // A missing record is a success with "(no record)". Seeding the boundary generator with the
      // nid makes each EML identical between runs.
      Do("item " + std::to_string(nid), StepKind::Item, [&](std::string& out) {
        MessageRecord* record = store.GetMessageRecord(nid);
        if (!record) {
          out = "(no record)";
          return true;
        }
        store.FillItemRecord(record);
        mime::SeedMimeBoundaryGenerator(static_cast<std::uint32_t>(nid));
        std::error_code ignored;
        // Removing the old file first keeps an earlier item's EML from being read as this one's.
        fs::remove(eml, ignored);
        try {
          store.SaveItemAsEml(record, CString(eml.string()), nid, 0, CString());
        } catch (...) {
          PstClass::FreeMessageRecord(record);
          throw;
        }
        PstClass::FreeMessageRecord(record);
        out = ReadWholeFile(eml);
        fs::remove(eml, ignored);
        return true;
      });
    }
  }

  RunKind m_kind;
  RunSettings m_settings;
  // Valid only while m_store lives.
  FaultyByteSource* m_source;  // owned by the store
  std::unique_ptr<PstClass> m_store;
  RunRecord m_run;
};

// Builds a runner for a single run and returns its record.
inline RunRecord Execute(RunKind kind, std::unique_ptr<FaultyByteSource> source, const RunSettings& settings) {
  return StepRunner(kind, std::move(source), settings).Execute();
}

// A fresh temporary folder per test.
class FaultTest : public ::testing::Test {
 protected:
  // Parameterised test names contain '/', which is replaced with '_'. The process id keeps folders
  // of processes running at once apart, and leftovers are removed before the folder is created.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    m_dir = fs::temp_directory_path() / ("ostrec_faults_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  // Errors are ignored, so a folder that cannot be removed does not fail the test.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }
  fs::path m_dir;
};

}  // namespace faultrun
