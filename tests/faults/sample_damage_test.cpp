// Seeded random damage of real sample stores: one flipped bit, one zeroed
// 512-byte page or one cut per trial. An intact Standard run, read through a
// recording source, tells which bytes the indexes and each item were read
// from; after damage that touched none of the index bytes, every item whose
// own bytes are untouched reads exactly as before. Whatever the damage, the
// Standard, Advanced and Deep runs end without an exception leaving the store
// (and, under the sanitizers, without a bad access or a leak).
#include <gtest/gtest.h>

#include <random>

#include "tests/faults/FaultRunSupport.h"
#include "tests/fixtures/ImageFile.h"

using namespace faultrun;

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Damage { BitFlip, ZeroPage, Cut };
constexpr Damage kDamages[] = {Damage::BitFlip, Damage::ZeroPage, Damage::Cut};

struct Trial {
  Damage damage;
  std::uint64_t at;
  unsigned bit = 0;  // of a bit flip
};

struct Sample {
  const char* path;
  bool ansi;
  int trials;                // per kind of damage
  std::vector<Trial> kept{};  // damage that once broke a reader, tried besides
};

const Sample kSamples[] = {
    {"go-pst/32-bit.pst", true, 12},                          // ANSI
    {"pstsdk/sample2.pst", true, 10},                         // ANSI
    {"pstsdk/sample1.pst", false, 10},                        // Unicode, a picture attached
    {"pst_to_msg/alpha-beta-gamma-delta.pst", false, 10},     // attachments and an embedded message
    // The OST; the zeroed page leaves a text of odd length.
    {"aspose-email-dotnet/Outlook_SampleOstFile.ost", false, 3, {{Damage::ZeroPage, 973180}}},
};

const char* DamageName(Damage d) {
  return d == Damage::BitFlip ? "bit flip" : d == Damage::ZeroPage ? "zeroed page" : "cut";
}

// Byte ranges [first, second).
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

bool Touches(const Ranges& ranges, std::uint64_t from, std::uint64_t to) {
  for (const auto& [a, b] : ranges) {
    if (a < to && from < b) return true;
  }
  return false;
}

Ranges RangesOf(const Step& step, const std::vector<ReadCall>& log) {
  Ranges out;
  for (const ReadCall& c : log) {
    if (step.MadeCall(c.call)) out.emplace_back(c.offset, c.offset + c.count);
  }
  return out;
}

class SampleDamageTest : public FaultTest, public ::testing::WithParamInterface<Sample> {};

TEST_P(SampleDamageTest, ItemsOfUntouchedBytesReadTheSame) {
  const Sample sample = GetParam();
  const auto intactImage =
      std::make_shared<const Bytes>(fixtures::ReadImageFile(fs::path(OSTREC_TESTDATA_DIR) / sample.path));
  ASSERT_GT(intactImage->size(), 4096u);
  const RunSettings settings{sample.ansi, 1, m_dir};

  std::vector<ReadCall> log;
  const RunRecord intact = Execute(RunKind::Standard, fixtures::RecordingByteSource(intactImage, &log), settings);
  ASSERT_TRUE(intact.storeLoaded);
  Ranges indexRanges;
  std::map<std::string, Ranges> itemRanges;
  std::size_t items = 0;
  for (const Step& s : intact.steps) {
    if (s.kind == StepKind::Item) {
      itemRanges[s.name] = RangesOf(s, log);
      ++items;
    } else if (s.name != "base offset") {  // compared by its result instead
      const Ranges r = RangesOf(s, log);
      indexRanges.insert(indexRanges.end(), r.begin(), r.end());
    }
  }
  ASSERT_GT(items, 3u);

  std::mt19937_64 random(0x5EED0000u + static_cast<std::uint32_t>(intactImage->size()));
  std::vector<Trial> trials;
  for (const Damage damage : kDamages) {
    for (int trial = 0; trial < sample.trials; ++trial) {
      const std::uint64_t at = random() % intactImage->size();
      trials.push_back({damage, at, damage == Damage::BitFlip ? static_cast<unsigned>(random() % 8) : 0u});
    }
  }
  trials.insert(trials.end(), sample.kept.begin(), sample.kept.end());

  std::size_t compared = 0;
  for (const auto& [damage, at, bit] : trials) {
    Bytes image = *intactImage;
    std::uint64_t from = at, to = at + 1;
    switch (damage) {
      case Damage::BitFlip: image[at] ^= static_cast<std::uint8_t>(1u << bit); break;
      case Damage::ZeroPage:
        from = at / 512 * 512;
        to = std::min<std::uint64_t>(from + 512, image.size());
        std::fill(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(to), 0);
        break;
      case Damage::Cut:
        to = UINT64_MAX;
        image.resize(at);
        break;
    }
    const std::string where = std::string(DamageName(damage)) + " at " + std::to_string(at);
    const auto damaged = std::make_shared<const Bytes>(std::move(image));

    for (const RunKind kind : {RunKind::Standard, RunKind::Advanced, RunKind::Deep}) {
      const RunRecord run = Execute(kind, std::make_unique<FaultyByteSource>(damaged, 0, fixtures::ReadFault::Throw),
                                    settings);
      for (const Step& s : run.steps) EXPECT_FALSE(s.escaped) << where << ": " << RunName(kind) << " " << s.name;
      if (kind != RunKind::Standard) continue;
      const Step* base = run.Find("base offset");
      if (!base || base->output != intact.Find("base offset")->output || Touches(indexRanges, from, to)) continue;
      EXPECT_TRUE(run.storeLoaded) << where;
      for (const Step& s : intact.steps) {
        if (s.kind != StepKind::Item || Touches(itemRanges[s.name], from, to)) continue;
        const Step* again = run.Find(s.name);
        ASSERT_NE(again, nullptr) << where << ": " << s.name << " not read";
        EXPECT_EQ(again->output, s.output) << where << ": " << s.name;
        ++compared;
      }
    }
  }
  // Most damage misses the indexes: the comparison ran.
  EXPECT_GT(compared, items);
}

std::string SampleName(const ::testing::TestParamInfo<Sample>& info) {
  std::string name = info.param.path;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDamageTest, ::testing::ValuesIn(kSamples), SampleName);

}  // namespace
