// Opening the store file, reading its header, finding the store's base offset
// and telling the layouts apart.
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"
#include "store/SignatureSearch.h"
#include "store/StoreHeaderCheck.h"

using namespace storelayout;

namespace {

constexpr std::uint64_t kSmallPageSearchLimit = 0x4FFC00;
constexpr std::uint64_t kLargePageSearchLimit = 0x4FF000;

bool IsAnsiVersionByte(std::uint8_t v) { return v == 14 || v == 15; }

// The bytes a signature search looks at: the whole file when it is shorter than
// the search window, else the window; and the positions it may test.
struct SearchArea {
  std::vector<std::uint8_t> bytes;
  std::uint64_t positionLimit = 0;
};

bool LoadSearchArea(PstClass& store, std::uint64_t fileLength, std::uint64_t largeFileLimit, SearchArea& area) {
  const std::uint64_t size = std::min<std::uint64_t>(fileLength, kSearchWindow);
  try {
    area.bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  store.ReadStoreAt(0, area.bytes.data(), size);
  area.positionLimit = fileLength < kSearchWindow ? fileLength : largeFileLimit;
  return true;
}

// Allocation maps of the 512-byte layouts repeat at this distance.
constexpr std::uint64_t kAMapPeriod = 0x3E000;

bool SoundHeaderAtFileStart(PstClass& store, std::uint64_t fileLength, bool ansi) {
  std::uint8_t header[kUnicodeHeaderSize] = {};
  const std::uint64_t size = std::min<std::uint64_t>(fileLength, ansi ? kAnsiHeaderSize : kUnicodeHeaderSize);
  store.ReadStoreAt(0, header, size);
  return IsSoundStoreHeader(std::span<const std::uint8_t>(header, static_cast<std::size_t>(size)), ansi);
}

// The first position of the area where a sound header of the store's kind sits.
std::optional<std::uint64_t> FindSoundHeader(const SearchArea& area, bool ansi, const std::function<bool()>& keepGoing,
                                             bool& stopped) {
  const std::span<const std::uint8_t> bytes(area.bytes);
  const std::uint64_t end = std::min<std::uint64_t>(area.positionLimit, bytes.size());
  for (std::uint64_t pos = 0; pos < end; ++pos) {
    if (keepGoing && !keepGoing()) {
      stopped = true;
      return std::nullopt;
    }
    const void* next = std::memchr(bytes.data() + pos, '!', static_cast<std::size_t>(end - pos));
    if (!next) break;
    pos = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(next) - bytes.data());
    if (IsSoundStoreHeader(bytes.subspan(static_cast<std::size_t>(pos)), ansi)) return pos;
  }
  return std::nullopt;
}

// Writers often put a data block where the search wants a B-tree page after
// the first allocation map, so its first match may be a later allocation map;
// the maps before it, one period apart, lead back to the first.
std::uint64_t FirstAllocationMapBefore(const SearchArea& area, std::uint64_t hit) {
  while (hit >= kAMapPeriod && SignatureWordAt(area.bytes, hit - kAMapPeriod) == kAMapWord) hit -= kAMapPeriod;
  return hit;
}

}  // namespace

bool PstClass::OpenStoreFile(CString path) {
  m_source.reset();
  m_storeFile.Abort();
  return m_storeFile.Open(path, CFile::modeRead | CFile::shareDenyNone);
}

void PstClass::OpenStoreSource(std::unique_ptr<ByteSource> source) {
  m_storeFile.Abort();
  m_source = std::move(source);
}

int PstClass::CloseStoreFile() {
  m_source.reset();
  if (m_storeFile.IsOpen()) m_storeFile.Abort();
  return 1;
}

std::uint64_t PstClass::ReadStoreAt(std::uint64_t fileOffset, void* buffer, std::uint64_t count) {
  return StoreSource().ReadAt(fileOffset, buffer, count);
}

std::uint16_t PstClass::ReadWordAt(std::uint64_t fileOffset, std::uint64_t fileLength) {
  // A word that reaches past the end of the file never matches a signature.
  if (fileOffset > fileLength || fileLength - fileOffset < 2) return 0;
  std::uint8_t w[2];
  ReadStoreAt(fileOffset, w, 2);
  return GetLe16(w);
}

int PstClass::ReadHeader(std::uint8_t encryptionChoice) {
  try {
    ReadStoreAt(HeaderFileOffset(), m_header, kUnicodeHeaderSize);
    if (GetLe32(m_header) != kMagic) return 0;
    // Block decoding follows the user's choice, not the header's own byte.
    m_header[kUnicodeCryptOffset] = encryptionChoice;
    m_nCryptMethod = encryptionChoice;
    SetPageFlagFromHeader(GetLe16(m_header + kVersionOffset), encryptionChoice == 3);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int Pst32Class::ReadHeader(std::uint8_t encryptionChoice) {
  try {
    ReadStoreAt(HeaderFileOffset(), m_ansiHeader, kAnsiHeaderSize);
    if (GetLe32(m_ansiHeader) != kMagic) return 0;
    m_header[kUnicodeCryptOffset] = encryptionChoice;
    m_nCryptMethod = encryptionChoice;
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int PstClass::IsValidHeader() {
  try {
    ReadStoreAt(HeaderFileOffset(), m_header, kUnicodeHeaderSize);
    m_nCryptMethod = m_header[kUnicodeCryptOffset];
    SetPageFlagFromHeader(GetLe16(m_header + kVersionOffset), false);
    return GetLe32(m_header) == kMagic ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

std::optional<std::uint16_t> PstClass::ReadHeaderVersion() {
  try {
    std::uint8_t start[kVersionOffset + 2] = {};
    ReadStoreAt(HeaderFileOffset(), start, sizeof start);
    if (GetLe32(start) != kMagic) return std::nullopt;
    return GetLe16(start + kVersionOffset);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::uint8_t PstClass::GetEncryptionType(int version) {
  // A read error means "undetermined", so the settings dialog asks the user
  // instead of the error ending the program.
  try {
    if (version == 1) {
      ReadStoreAt(HeaderFileOffset(), m_header, kUnicodeHeaderSize);
      m_nCryptMethod = m_header[kUnicodeCryptOffset];
      if (GetLe16(m_header + kVersionOffset) >= 36) return 3;
      return m_header[kUnicodeCryptOffset];
    }
    if (version == 0) {
      std::uint8_t ansi[kAnsiHeaderSize];
      ReadStoreAt(HeaderFileOffset(), ansi, kAnsiHeaderSize);
      m_nCryptMethod = ansi[kAnsiCryptOffset];
      return m_nCryptMethod;
    }
    return 4;
  } catch (const std::exception&) {
    return 4;
  }
}

int PstClass::DetectFileVersion() {
  if (m_baseOffset != 0) return -1;
  try {
    ReadStoreAt(0, m_header, kUnicodeHeaderSize);
    m_nCryptMethod = m_header[kUnicodeCryptOffset];
    if (GetLe32(m_header) != kMagic) return -1;
    const std::uint64_t length = StoreSource().GetLength();
    const std::uint8_t versionByte = m_header[kVersionOffset];
    const bool ansi = IsAnsiVersionByte(versionByte);
    const std::uint64_t amapPos = ansi ? kAnsiAMapWordPos : kUnicodeAMapWordPos;
    if (ReadWordAt(amapPos, length) == kAMapWord && ReadWordAt(amapPos + 0x200, length) == kPMapWord) {
      m_baseOffset = 0;
      return ansi ? 0 : 1;
    }

    SearchArea area;
    if (!LoadSearchArea(*this, length, kSmallPageSearchLimit, area)) return -1;
    const auto hit = FindSignature(area.bytes, area.positionLimit, SignaturePattern::SmallPages);
    if (!hit) {
      // Nothing to go by but the version word; the 4 KB layout always ends here.
      const std::uint16_t version = GetLe16(m_header + kVersionOffset);
      if (ansi) return 0;
      return version >= 21 ? 1 : -1;
    }
    const std::int64_t candidate = static_cast<std::int64_t>(*hit) -
                                   static_cast<std::int64_t>(ansi ? kAnsiAMapWordPos : kUnicodeAMapWordPos);
    m_baseOffset = candidate;
    if (candidate == 4) {  // ANSI signatures at their own places
      m_baseOffset = 0;
      return 0;
    }
    if (candidate == 0) return ansi ? 0 : 1;
    if (candidate < 0) return ansi ? 0 : 1;
    return -1;
  } catch (const std::exception&) {
    return -1;
  }
}

// The base offset, most certain sign first: a sound header at the file's
// start, the first pages' words at their places, a sound header elsewhere in
// the search window, then the first pages' words anywhere in it.
std::int64_t PstClass::FindAdjustmentFactor() {
  try {
    const std::uint64_t length = StoreSource().GetLength();
    const bool large = m_nEncryption == 3;
    const std::uint64_t firstPos = large ? k4KDListWordPos : kUnicodeAMapWordPos;
    const SignaturePattern pattern = large ? SignaturePattern::LargePages : SignaturePattern::SmallPages;
    return SearchBaseOffset(length, false, firstPos, pattern, large ? kLargePageSearchLimit : kSmallPageSearchLimit,
                            nullptr);
  } catch (const std::exception&) {
    SetBaseOffsetSearch(BaseOffsetSearch::Failed);
    return m_baseOffset;
  }
}

std::int64_t Pst32Class::FindAdjustmentFactor() {
  try {
    const std::uint64_t length = StoreSource().GetLength();
    return SearchBaseOffset(length, true, kAnsiAMapWordPos, SignaturePattern::SmallPages, kSmallPageSearchLimit,
                            [] { return AppCore().GetProcessRunning() != 0; });
  } catch (const std::exception&) {
    SetBaseOffsetSearch(BaseOffsetSearch::Failed);
    return m_baseOffset;
  }
}

std::int64_t PstClass::SearchBaseOffset(std::uint64_t length, bool ansi, std::uint64_t firstPos,
                                        SignaturePattern pattern, std::uint64_t largeFileLimit,
                                        const std::function<bool()>& keepGoing) {
  const auto settle = [this](std::int64_t base, BaseOffsetSearch outcome) {
    m_baseOffset = base;
    SetBaseOffsetSearch(outcome);
    return m_baseOffset;
  };
  if (SoundHeaderAtFileStart(*this, length, ansi)) return settle(0, BaseOffsetSearch::AtExpectedPlace);

  // A data block may stand where the third page word is looked for, so the
  // first two words suffice at the expected place.
  const bool inPlace = pattern == SignaturePattern::LargePages
                           ? ReadWordAt(firstPos, length) == kDensityListWord &&
                                 ReadWordAt(firstPos + 0x1000, length) == kAMapWord
                           : ReadWordAt(firstPos, length) == kAMapWord && ReadWordAt(firstPos + 0x200, length) == kPMapWord;
  if (inPlace) return settle(0, BaseOffsetSearch::AtExpectedPlace);

  SearchArea area;
  if (!LoadSearchArea(*this, length, largeFileLimit, area)) {
    SetBaseOffsetSearch(BaseOffsetSearch::Failed);
    return m_baseOffset;
  }
  bool stopped = false;
  if (const auto header = FindSoundHeader(area, ansi, keepGoing, stopped)) {
    return settle(static_cast<std::int64_t>(*header), BaseOffsetSearch::Found);
  }
  if (stopped) {
    SetBaseOffsetSearch(BaseOffsetSearch::Stopped);
    return m_baseOffset;
  }
  const auto hit = FindSignature(area.bytes, area.positionLimit, pattern, keepGoing ? [&stopped, &keepGoing] {
    stopped = !keepGoing();
    return !stopped;
  } : std::function<bool()>());
  if (!hit) {
    SetBaseOffsetSearch(stopped ? BaseOffsetSearch::Stopped : BaseOffsetSearch::NotFound);
    return m_baseOffset;
  }
  const std::uint64_t first = pattern == SignaturePattern::SmallPages ? FirstAllocationMapBefore(area, *hit) : *hit;
  return settle(static_cast<std::int64_t>(first) - static_cast<std::int64_t>(firstPos), BaseOffsetSearch::Found);
}
