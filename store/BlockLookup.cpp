// Finding a block's description through the block map and the spill file,
// by block id or through a node of the node vector.
#include "store/Pst32Class.h"

namespace {

BlockInfo InfoFromRecord(const BlockRecord& record, std::uint64_t nid) {
  BlockInfo info;
  info.nid = nid;
  info.bid = record.bid;
  info.offset = record.offset;
  info.size = record.size;
  info.refCount = record.refCount;
  info.valid = 1;
  return info;
}

}  // namespace

const std::uint64_t* PstClass::FindBlockRecordNumber(std::uint64_t bid) const {
  const std::uint64_t* number = m_blockMap.Find(bid);
  return number ? number : m_blockMap.Find(BlockKey(bid));
}

const BlockInfo* PstClass::LookupBlock(std::uint64_t bid) {
  m_blockInfo = BlockInfo{};
  try {
    const std::uint64_t* number = FindBlockRecordNumber(bid);
    if (!number) return nullptr;
    m_blockInfo = InfoFromRecord(ReadBlockRecord(*number), 0);
    return &m_blockInfo;
  } catch (...) {
    m_blockInfo = BlockInfo{};
    return nullptr;
  }
}

const BlockInfo* Pst32Class::LookupBlock(std::uint64_t bid) {
  m_blockInfo = BlockInfo{};
  try {
    const std::uint64_t* number = m_blockMap.Find(BlockKey(bid));
    if (!number) return nullptr;
    m_blockInfo = InfoFromRecord(ReadBlockRecord(*number), 0);
    return &m_blockInfo;
  } catch (...) {
    m_blockInfo = BlockInfo{};
    return nullptr;
  }
}

std::optional<BlockInfo> PstClass::NewNodeBlockInfo(const NodeEntry& node, std::uint64_t bid) {
  // Looked up like LookupBlock: the id as it is, then its key.
  const std::uint64_t* number = FindBlockRecordNumber(bid);
  if (!number) return std::nullopt;
  return InfoFromRecord(ReadBlockRecord(*number), node.nid);
}

std::optional<BlockInfo> PstClass::GetNodeDataBlock(std::uint64_t nid) {
  std::optional<BlockInfo> found;
  try {
    VisitNodesWithId(nid, [&](const NodeEntry& node) {
      found = NewNodeBlockInfo(node, node.dataBid);
      return found.has_value();
    });
  } catch (...) {
    return std::nullopt;
  }
  return found;
}

std::optional<BlockInfo> PstClass::GetNodeSubnodeBlock(std::uint64_t nid) {
  std::optional<BlockInfo> found;
  try {
    VisitNodesWithId(nid, [&](const NodeEntry& node) {
      if (node.subnodeBid == 0) return true;  // the first element of the id without one ends the search
      found = NewNodeBlockInfo(node, node.subnodeBid);
      return found.has_value();
    });
  } catch (...) {
    return std::nullopt;
  }
  return found;
}

std::optional<BlockInfo> PstClass::LookupNodeSubnodeBlock(std::uint64_t nid) {
  std::optional<BlockInfo> found;
  try {
    VisitNodesWithId(nid, [&](const NodeEntry& node) {
      found = NewNodeBlockInfo(node, node.subnodeBid);
      return found.has_value();
    });
  } catch (...) {
    return std::nullopt;
  }
  return found;
}
