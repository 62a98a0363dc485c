// One message as the item grid and the item search show it: ten display texts
// and the has-attachment flag. The store keeps one (m_summary) and overwrites it
// with every summary read.
#pragma once

#include <cstdint>

#include "platform/CString.h"

struct MessageSummary {
  CString displayTo;         // 0x0E04
  CString sender;            // 0x0042, then " <" 0x0C1F ">"
  CString subject;           // 0x0037 without its prefix marker
  std::uint8_t hasAttachment = 0;  // the message has an attachment table (subnode 0x671)
  CString messageClass;      // 0x001A
  CString importance;        // "LOW", "Normal", "High"
  CString creationTime;      // 0x3007, local "%Y-%m-%d T %H:%M:%S"
  CString modificationTime;  // 0x3008
  CString deliveryTime;      // 0x0E06
  CString submitTime;        // 0x0039
  CString messageFlags;      // names of the flag bits
  // The summary could not be read: the texts hold the failure fill ("Unknown",
  // "unknown"), which a real message may carry as well, so callers test this.
  bool readFailed = false;

  void Clear();
};

// Whether a heap found by the Deep scan (or a Deep snapshot record) stays out
// of the item list: nothing to show, or one of the store's own bookkeeping
// items. The subjects compare exactly, case counting.
bool IsSkippedDeepItem(const MessageSummary& summary);

namespace summary {
constexpr const char* kUnknownTo = "Unknown";
constexpr const char* kUnknown = "unknown";
constexpr const char* kNoTime = "N/A";
constexpr const char* kInvalidTime = "Invalid DateTime";
constexpr const char* kTimeFormat = "%Y-%m-%d T %H:%M:%S";
constexpr std::uint32_t kAttachmentTableNid = 0x671;
}  // namespace summary
