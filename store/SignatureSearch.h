// Finds the store's first pages by the signature words of their trailers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// Which signature pattern a search looks for.
enum class SignaturePattern {
  SmallPages,  // 0x8484, then 0x8383 at +0x200, then 0x8080 or 0x8181 at +0x400
  LargePages,  // 0x8686, then 0x8484 at +0x1000
};

// The little-endian word at `pos`, or 0 when it reaches past the end.
std::uint16_t SignatureWordAt(std::span<const std::uint8_t> data, std::uint64_t pos);

// True when the pattern stands at `pos` of `data`; words reaching past the end never match.
bool SignatureAt(std::span<const std::uint8_t> data, std::uint64_t pos, SignaturePattern pattern);

// First position below `positionLimit` at which the pattern stands in `data`.
// `keepGoing` (optional) is asked before each position; false stops the search.
std::optional<std::uint64_t> FindSignature(std::span<const std::uint8_t> data, std::uint64_t positionLimit,
                                           SignaturePattern pattern,
                                           const std::function<bool()>& keepGoing = nullptr);
