// Writes a large permutation-encoded Unicode store (512-byte pages) for the
// scan benchmarks, front to back with large writes: messages with property
// contexts of a few sizes, every other one with an 8 KB attachment block under
// a subnode block, index leaf pages written among the blocks as a store grows,
// branch pages and the header at the end. Some children of Deleted Items have
// their blocks in the file but not in the block index, and one names a block
// that is nowhere, so that the missing-block search walks the whole file.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/fixtures/BlockEncoding.h"
#include "tests/fixtures/HeapBuilder.h"
#include "tests/fixtures/Header.h"
#include "tests/support/Noise.h"

namespace benchstore {

struct ScanStoreOptions {
  std::uint64_t minimumBytes = 2200000000ULL;  // the file is at least this long
  std::uint32_t folders = 20;
  std::uint32_t lostEvery = 40000;  // every n-th message is a deleted item the block index lost
};

struct ScanStoreFacts {
  std::uint64_t fileSize = 0;
  std::uint64_t messages = 0;
  std::uint64_t nodes = 0;        // node index entries, folders included
  std::uint64_t blocks = 0;       // block index entries
  std::uint64_t heaps = 0;        // property contexts in the file
  std::uint64_t lostBlocks = 0;   // in the file, not in the block index
};

namespace scandetail {

using namespace benchsupport;

constexpr std::uint64_t kFirstPage = 0x4800;
constexpr std::uint64_t kDeletedItems = 0x8062;
constexpr std::uint64_t kAttachmentSize = 8176;

// Leaf pages for the entries gathered since the last ones, on page boundaries.
inline void WriteLeaves(Writer& out, std::vector<Entry>& pending, std::size_t entrySize, std::uint8_t type,
                        std::uint64_t& nextPageBid, std::vector<PageRef>& leaves) {
  out.PadToPage();
  const std::size_t capacity = kPageTail / entrySize;
  std::uint8_t entries[kPageTail];
  for (std::size_t i = 0; i < pending.size(); i += capacity) {
    const std::size_t n = std::min(capacity, pending.size() - i);
    for (std::size_t k = 0; k < n; ++k) std::memcpy(entries + k * entrySize, pending[i + k].bytes, entrySize);
    leaves.push_back(WritePage(out, pending[i].key, entries, n, entrySize, 0, type, nextPageBid));
  }
  pending.clear();
}

// A message's property context with a body of `bodyChars` characters, permutation-encoded.
inline std::vector<std::uint8_t> MessageHeap(std::size_t bodyChars) {
  fixtures::PropertyContextBuilder pc;
  pc.AddString(0x001A, u"IPM.Note");
  pc.AddString(0x0037, u"Quarterly figures and the plan for the next meeting");
  pc.AddString(0x0C1A, u"Somebody Important");
  pc.AddString(0x0E04, u"Everybody");
  pc.AddString(0x1000, std::u16string(bodyChars, u'x'));
  pc.AddHeapValue(0x0E06, 0x0040, fixtures::Le64Bytes(0x01D9000000000000ULL));
  pc.AddInline(0x0E07, 0x0003, 1);
  std::vector<std::uint8_t> heap = pc.Build();
  fixtures::PermuteEncode(heap);
  return heap;
}

}  // namespace scandetail

inline ScanStoreFacts WriteScanStore(const std::string& path, const ScanStoreOptions& options) {
  using namespace scandetail;
  Writer out(path);
  out.PadTo(kFirstPage);

  ScanStoreFacts facts;
  std::vector<Entry> nodes, blocks;
  std::vector<PageRef> nodeLeaves, blockLeaves;
  std::uint64_t nextBid = 4, nextPageBid = 0x10000000001ULL, nextNidIndex = 0x800;  // above the fixed folders
  std::vector<std::uint8_t> footprint;

  auto writeBlock = [&](const std::uint8_t* data, std::uint64_t size, std::uint64_t bid, bool indexed) {
    footprint.assign(Footprint(size), 0);
    std::memcpy(footprint.data(), data, size);
    PutBlockTrailer(footprint.data() + footprint.size(), size, bid);
    const std::uint64_t ib = out.Position();
    out.Append(footprint.data(), footprint.size());
    if (indexed) {
      blocks.push_back(BlockEntry(bid, ib, size));
      ++facts.blocks;
    } else {
      ++facts.lostBlocks;
    }
  };
  auto addNode = [&](std::uint64_t nid, std::uint64_t dataBid, std::uint64_t subBid, std::uint64_t parent) {
    nodes.push_back(NodeEntry(nid, dataBid, subBid, parent));
    ++facts.nodes;
  };
  auto flushLeaves = [&] {
    WriteLeaves(out, nodes, 32, 0x81, nextPageBid, nodeLeaves);
    WriteLeaves(out, blocks, 24, 0x80, nextPageBid, blockLeaves);
  };

  // Folders: the root, the top of the personal folders, Deleted Items and some more.
  const std::vector<std::uint8_t> folderHeap = MessageHeap(8);
  std::vector<std::uint64_t> folders;
  auto addFolder = [&](std::uint64_t nid, std::uint64_t parent) {
    const std::uint64_t bid = nextBid;
    nextBid += 4;
    writeBlock(folderHeap.data(), folderHeap.size(), bid, true);
    addNode(nid, bid, 0, parent);
    ++facts.heaps;
  };
  addFolder(0x122, 0x122);
  addFolder(0x8022, 0x122);
  addFolder(kDeletedItems, 0x8022);
  for (std::uint32_t f = 0; f < options.folders; ++f) {
    const std::uint64_t nid = (nextNidIndex++ << 5) | 0x02;
    addFolder(nid, 0x8022);
    folders.push_back(nid);
  }

  const std::vector<std::uint8_t> heaps[] = {MessageHeap(150), MessageHeap(600), MessageHeap(1500), MessageHeap(3500)};
  std::vector<std::vector<std::uint8_t>> attachments;
  for (std::uint32_t i = 0; i < 32; ++i) attachments.push_back(testsupport::Noise(kAttachmentSize, i));
  std::uint8_t subnodeBlock[32] = {};
  std::uint64_t m = 0;
  while (out.Position() < options.minimumBytes) {
    const bool lost = m % options.lostEvery == options.lostEvery / 2;
    const std::vector<std::uint8_t>& heap = heaps[m % 4];
    const std::uint64_t dataBid = nextBid;
    nextBid += 4;
    writeBlock(heap.data(), heap.size(), dataBid, !lost);
    ++facts.heaps;
    std::uint64_t subBid = 0;
    if (!lost && m % 2 == 0) {
      const std::uint64_t attachmentBid = nextBid;
      nextBid += 4;
      writeBlock(attachments[m % attachments.size()].data(), kAttachmentSize, attachmentBid, true);
      subBid = nextBid | 2;
      nextBid += 4;
      PutSubnodeBlock(subnodeBlock, 0x8025, attachmentBid);
      writeBlock(subnodeBlock, sizeof subnodeBlock, subBid, true);
    }
    addNode((nextNidIndex++ << 5) | 0x04, dataBid, subBid, lost ? kDeletedItems : folders[m % folders.size()]);
    ++facts.messages;
    if (++m % 300 == 0) flushLeaves();
  }
  // A deleted item whose block is nowhere: the search never finds everything.
  addNode((nextNidIndex++ << 5) | 0x04, nextBid, 0, kDeletedItems);
  nextBid += 4;
  flushLeaves();

  out.PadToPage();
  const std::uint64_t nbtRoot = WriteBranches(out, nodeLeaves, 0x81, nextPageBid);
  const std::uint64_t bbtRoot = WriteBranches(out, blockLeaves, 0x80, nextPageBid);
  facts.fileSize = out.Position();

  fixtures::HeaderFields h;
  h.version = 23;
  h.bidNextPage = nextPageBid;
  h.bidNextBlock = nextBid;
  h.fileEof = facts.fileSize;
  h.nbtRootIb = nbtRoot;
  h.bbtRootIb = bbtRoot;
  h.cryptMethod = 1;
  const std::vector<std::uint8_t> header = fixtures::EncodeHeader(fixtures::TraitsOf(fixtures::Layout::Unicode), h);
  out.WriteAt(0, header.data(), header.size());
  out.Flush();
  return facts;
}

// The store at `path`, written only when it is missing or of another size.
inline ScanStoreFacts EnsureScanStore(const std::filesystem::path& path, const ScanStoreOptions& options) {
  const std::filesystem::path factsPath = path.string() + ".facts";
  ScanStoreFacts f;
  std::uint64_t minimum = 0;
  std::ifstream in(factsPath);
  if (in >> f.fileSize >> f.messages >> f.nodes >> f.blocks >> f.heaps >> f.lostBlocks >> minimum &&
      minimum == options.minimumBytes && std::filesystem::exists(path) &&
      std::filesystem::file_size(path) == f.fileSize) {
    return f;
  }
  std::filesystem::create_directories(path.parent_path());
  f = WriteScanStore(path.string(), options);
  std::ofstream(factsPath) << f.fileSize << ' ' << f.messages << ' ' << f.nodes << ' ' << f.blocks << ' ' << f.heaps
                           << ' ' << f.lostBlocks << ' ' << options.minimumBytes << '\n';
  return f;
}

}  // namespace benchstore
