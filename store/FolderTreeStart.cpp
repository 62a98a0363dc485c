#include "store/FolderTreeStart.h"

#include <cstdint>

namespace {

bool IsOwnParent(const NodeEntry& node) { return node.nid == static_cast<std::uint64_t>(node.parentNid); }

}  // namespace

FolderTreeStart FindFolderTreeStart(const std::vector<NodeEntry>& nodes, bool advanced) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].nid == 0 || !IsOwnParent(nodes[i])) continue;
    if (!advanced) return {i, std::nullopt};
    if (IsLink(nodes[i].firstChild, nodes.size())) return {i, std::size_t{0}};
  }
  if (!advanced) return {};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (IsOwnParent(nodes[i])) return {std::nullopt, i};
  }
  return {};
}
