// The real sample stores, read in place from the shared test data: their
// paths, the list of whole stores, what their headers say, and the oracle
// tables beside them.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::string SamplePath(const std::string& relative) { return std::string(OSTREC_TESTDATA_DIR) + "/" + relative; }

// Every .pst and .ost file below the sample folder, full paths, sorted.
inline std::vector<std::string> SampleStores() {
  std::vector<std::string> stores;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(OSTREC_TESTDATA_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".pst" || ext == ".ost")) stores.push_back(entry.path().string());
  }
  std::sort(stores.begin(), stores.end());
  return stores;
}

// What a sample's header says: the class (ANSI by its version word) and its
// own encryption byte (461 in ANSI, 513 in Unicode).
struct SampleHeader {
  bool ansi = false;
  std::uint8_t crypt = 0;
};

inline SampleHeader ReadSampleHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[564] = {};
  in.read(header, sizeof header);
  SampleHeader h;
  h.ansi = header[10] == 14 || header[10] == 15;
  h.crypt = static_cast<std::uint8_t>(header[h.ansi ? 461 : 513]);
  return h;
}

// An oracle table: comment and heading lines skipped, then rows of decimal values.
inline std::vector<std::vector<std::uint64_t>> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::uint64_t>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    std::vector<std::uint64_t> row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(std::stoull(field));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace testsupport
