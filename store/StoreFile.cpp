// Opening the store file, reading its header, finding the store's base offset
// and telling the layouts apart.
#include <cstring>
#include <exception>
#include <vector>

#include "platform/AppCore.h"
#include "store/ByteOrder.h"
#include "store/Pst32Class.h"
#include "store/SignatureSearch.h"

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
    const std::uint16_t version = GetLe16(m_header + kVersionOffset);
    if (version >= 36 || encryptionChoice == 3) {
      m_b4KPages = 1;
    } else if (version >= 21) {
      m_b4KPages = 0;
    }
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
    const std::uint16_t version = GetLe16(m_header + kVersionOffset);
    if (version >= 36) {
      m_b4KPages = 1;
    } else if (version >= 21) {
      m_b4KPages = 0;
    }
    return GetLe32(m_header) == kMagic ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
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

std::int64_t PstClass::FindAdjustmentFactor() {
  try {
    const std::uint64_t length = StoreSource().GetLength();
    const bool large = m_nEncryption == 3;
    const std::uint64_t firstPos = large ? k4KDListWordPos : kUnicodeAMapWordPos;
    const SignaturePattern pattern = large ? SignaturePattern::LargePages : SignaturePattern::SmallPages;

    // The expected place first. Writers may put a data block where the third
    // page word would be, and the search would then take a later allocation
    // map for the first one, so the first two words suffice here.
    const bool inPlace =
        large ? ReadWordAt(firstPos, length) == kDensityListWord && ReadWordAt(firstPos + 0x1000, length) == kAMapWord
              : ReadWordAt(firstPos, length) == kAMapWord && ReadWordAt(firstPos + 0x200, length) == kPMapWord;
    if (inPlace) {
      m_baseOffset = 0;
      SetBaseOffsetSearch(BaseOffsetSearch::AtExpectedPlace);
      return m_baseOffset;
    }

    SearchArea area;
    if (!LoadSearchArea(*this, length, large ? kLargePageSearchLimit : kSmallPageSearchLimit, area)) {
      SetBaseOffsetSearch(BaseOffsetSearch::Failed);
      return m_baseOffset;
    }
    if (const auto hit = FindSignature(area.bytes, area.positionLimit, pattern)) {
      m_baseOffset = static_cast<std::int64_t>(*hit) - static_cast<std::int64_t>(firstPos);
      SetBaseOffsetSearch(BaseOffsetSearch::Found);
    } else {
      SetBaseOffsetSearch(BaseOffsetSearch::NotFound);
    }
    return m_baseOffset;
  } catch (const std::exception&) {
    SetBaseOffsetSearch(BaseOffsetSearch::Failed);
    return m_baseOffset;
  }
}

std::int64_t Pst32Class::FindAdjustmentFactor() {
  try {
    const std::uint64_t length = StoreSource().GetLength();
    if (ReadWordAt(kAnsiAMapWordPos, length) == kAMapWord && ReadWordAt(kAnsiAMapWordPos + 0x200, length) == kPMapWord) {
      m_baseOffset = 0;
      SetBaseOffsetSearch(BaseOffsetSearch::AtExpectedPlace);
      return m_baseOffset;
    }
    SearchArea area;
    if (!LoadSearchArea(*this, length, kSmallPageSearchLimit, area)) {
      SetBaseOffsetSearch(BaseOffsetSearch::Failed);
      return m_baseOffset;
    }
    bool stopped = false;
    const auto hit = FindSignature(area.bytes, area.positionLimit, SignaturePattern::SmallPages, [&stopped] {
      stopped = AppCore().GetProcessRunning() == 0;
      return !stopped;
    });
    if (hit) {
      m_baseOffset = static_cast<std::int64_t>(*hit) - static_cast<std::int64_t>(kAnsiAMapWordPos);
      SetBaseOffsetSearch(BaseOffsetSearch::Found);
    } else {
      SetBaseOffsetSearch(stopped ? BaseOffsetSearch::Stopped : BaseOffsetSearch::NotFound);
    }
    return m_baseOffset;
  } catch (const std::exception&) {
    SetBaseOffsetSearch(BaseOffsetSearch::Failed);
    return m_baseOffset;
  }
}
