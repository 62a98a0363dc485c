// What the folder tests share: a store opened on a file with its indexes, its
// named-property map and its folder tree loaded, and a bounded walk of the tree.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/Pst32Class.h"
#include "tests/support/SampleStores.h"
#include "tests/support/StoreOpening.h"

namespace foldertest {

namespace fs = std::filesystem;

using testsupport::SamplePath;

struct LoadedStore {
  std::unique_ptr<PstClass> store;
  int nodeResult = -2;
  int blockResult = -2;
  int mapResult = -2;
};

class FolderTest : public testsupport::StoreRunTest {
 protected:
  FolderTest() : StoreRunTest("folder") {}

  // Runs the Standard sequence up to the folder tree: header, node index,
  // block index, named-property map, hierarchy.
  LoadedStore Load(const std::string& path, bool ansi, std::uint8_t choice) {
    LoadedStore loaded;
    loaded.store = testsupport::OpenStoreOn(path, ansi, choice);
    PstClass& store = *loaded.store;
    EXPECT_EQ(store.ReadHeader(choice), 1);
    loaded.nodeResult = store.LoadNodeBTree();
    testsupport::OpenSpill(store, m_dir / ("stdTmp" + std::to_string(m_spillCount++) + ".txt"));
    loaded.blockResult = store.LoadBlockBTree();
    loaded.mapResult = store.LoadNamedPropertyMap();
    store.m_nodes = store.BuildFolderTree();
    return loaded;
  }

  // A real sample: the class and encryption come from its header.
  LoadedStore LoadSample(const std::string& relative) {
    const std::string path = SamplePath(relative);
    const testsupport::SampleHeader header = testsupport::ReadSampleHeader(path);
    return Load(path, header.ansi, header.crypt);
  }

  int m_spillCount = 0;
};

inline bool IsFolderNid(std::uint64_t nid) { return (nid & 0x1F) == 0x02 || (nid & 0x1F) == 0x03; }

inline std::int64_t IndexOf(const PstClass& store, std::uint64_t nid) { return testsupport::NodeIndexOf(store, nid); }

// Visits `from` and everything below it, depth first, with each node's depth;
// a node met twice or a chain longer than the vector fails the test.
inline void WalkTree(const PstClass& store, std::int64_t from,
                     const std::function<void(std::int64_t index, int depth)>& visit) {
  std::vector<bool> seen(store.m_nodes.size(), false);
  std::function<void(std::int64_t, int)> go = [&](std::int64_t i, int depth) {
    if (seen[static_cast<std::size_t>(i)]) {
      ADD_FAILURE() << "node " << i << " met twice";
      return;
    }
    seen[static_cast<std::size_t>(i)] = true;
    visit(i, depth);
    for (std::int64_t c = store.m_nodes[static_cast<std::size_t>(i)].firstChild; c != kNoLink;
         c = store.m_nodes[static_cast<std::size_t>(c)].nextSibling) {
      if (c < 0 || static_cast<std::size_t>(c) >= store.m_nodes.size()) {
        ADD_FAILURE() << "link out of range";
        return;
      }
      go(c, depth + 1);
    }
  };
  go(from, 0);
}

// Folder paths below the root folder: names joined by '/'.
inline std::vector<std::string> FolderPaths(PstClass& store, std::uint64_t rootNid = 0x122) {
  std::vector<std::string> paths;
  std::vector<std::string> stack;
  const std::int64_t root = IndexOf(store, rootNid);
  if (root < 0) return paths;
  WalkTree(store, root, [&](std::int64_t i, int depth) {
    const NodeEntry& node = store.m_nodes[static_cast<std::size_t>(i)];
    if (depth == 0 || !IsFolderNid(node.nid)) return;
    stack.resize(static_cast<std::size_t>(depth - 1));
    stack.push_back(store.GetFolderName(node.nid).ToUtf8());
    std::string path;
    for (const std::string& part : stack) path += (path.empty() ? "" : "/") + part;
    paths.push_back(path);
  });
  return paths;
}

}  // namespace foldertest
