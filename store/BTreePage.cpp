#include "store/BTreePage.h"

#include <algorithm>

#include "store/ByteOrder.h"

BTreePageTail ParsePageTail(const BTreePageLayout& layout, const std::uint8_t* tail) {
  BTreePageTail t;
  if (layout.wideCount) {
    t.count = GetLe16(tail);
    t.maxCount = GetLe16(tail + 2);
  } else {
    t.count = tail[0];
    t.maxCount = tail[1];
  }
  t.level = tail[layout.levelInTail];
  t.type = tail[layout.typeInTail];
  return t;
}

std::uint64_t BranchChildOffset(const BTreePageLayout& layout, const std::uint8_t* entry) {
  return layout.ansi ? GetLe32(entry + 8) : GetLe64(entry + 16);
}

std::uint64_t PageTrailerBid(const BTreePageLayout& layout, const std::uint8_t* page) {
  const std::uint8_t* at = page + layout.tailOffset + layout.pageBidInTail;
  return layout.ansi ? GetLe32(at) : GetLe64(at);
}

NodeLeafEntry ParseNodeLeafEntry(const BTreePageLayout& layout, const std::uint8_t* e) {
  if (layout.ansi) return {GetLe32(e), GetLe32(e + 4), GetLe32(e + 8), GetLe32(e + 12)};
  return {GetLe64(e), GetLe64(e + 8), GetLe64(e + 16), GetLe32(e + 24)};
}

BlockRecord ParseBlockLeafEntry(const BTreePageLayout& layout, const std::uint8_t* e) {
  BlockRecord record;
  if (layout.ansi) {
    record.bid = GetLe32(e);
    record.offset = GetLe32(e + 4);
    record.size = GetLe16(e + 8);
    record.refCount = GetLe16(e + 10);
  } else {
    record.bid = GetLe64(e);
    record.offset = GetLe64(e + 8);
    record.size = GetLe16(e + 16);
    record.refCount = GetLe16(e + 18);
    std::copy_n(e + 20, 4, record.trailing);
  }
  return record;
}
