// The 4 KB-page flag: the rules by which the Unicode class's scans set it, and
// a snapshot load that sets it as the scan of its run did. The ANSI class's
// header read and page scan never touch it, nor does the Deep byte scan.
#include <optional>

#include "store/PstClass.h"

namespace {

constexpr std::uint32_t kStandardMode = 1;
constexpr std::uint32_t kDeepMode = 3;
constexpr std::uint8_t k4KPagesChoice = 3;

}  // namespace

void PstClass::SetPageFlagFromHeader(std::uint16_t version, bool chose4KPages) {
  if (version >= 36 || chose4KPages) {
    m_b4KPages = 1;
  } else if (version >= 21) {
    m_b4KPages = 0;
  }
}

void PstClass::SetPageFlagFromChoice(std::uint8_t choice) {
  if (choice == k4KPagesChoice) m_b4KPages = 1;
}

void PstClass::SetPageFlagAsScanned(std::uint32_t recoveryMode, std::uint8_t choice) {
  m_b4KPages = 0;
  if (m_nFileType == 1 || recoveryMode == kDeepMode) return;
  // Only the Standard scan reads the header; without its magic that scan
  // would have stopped, so the choice is all there is to go by.
  const std::optional<std::uint16_t> version =
      recoveryMode == kStandardMode ? ReadHeaderVersion() : std::nullopt;
  if (version) {
    SetPageFlagFromHeader(*version, choice == k4KPagesChoice);
  } else {
    SetPageFlagFromChoice(choice);
  }
}
