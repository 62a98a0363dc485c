// Whether bytes hold a sound store header: the magic, a version of the
// store's kind and the header's CRCs. A sound header is the surest sign of
// where a store begins inside a larger file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The CRC that headers, pages and blocks carry: the reflected CRC-32 table run
// from 0 with no final inversion.
std::uint32_t StoreCrc(std::span<const std::uint8_t> bytes);

// `header` starts at the magic; too few bytes are not a sound header. ANSI
// headers (version 14 or 15) carry one CRC, Unicode headers (version 21 or
// more) two.
bool IsSoundStoreHeader(std::span<const std::uint8_t> header, bool ansi);

// The magic and a version of the store's kind, whatever the CRCs say: a
// Standard scan reads a store whose header CRCs are broken.
bool IsStoreHeaderOfKind(std::span<const std::uint8_t> header, bool ansi);
