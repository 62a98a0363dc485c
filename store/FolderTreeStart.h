// Where the application's folder tree starts in a linked node vector: the
// tree builder inserts from it, and a snapshot load reads what it would show.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "store/NodeEntry.h"

struct FolderTreeStart {
  // The store's root folder (its own parent): the tree's top item, with its
  // folders below it.
  std::optional<std::size_t> rootFolder;
  // Advanced runs: the node whose children "Lost & Found" shows; without a
  // root folder it also carries the top item.
  std::optional<std::size_t> lostAndFound;
};

// Standard runs take the first node other than the placeholder that is its
// own parent. Advanced runs take the first such node that has children, with
// "Lost & Found" over the placeholder; failing that, the first node that is
// its own parent, the placeholder included, carries both items.
FolderTreeStart FindFolderTreeStart(const std::vector<NodeEntry>& nodes, bool advanced);
