// Read errors at every read of a small store, in the manner of SQLite's I/O
// error tests: for each read N of an intact run, the same run again with read
// N failing (an exception) or coming back short. The step that made read N
// may fail, cleanly; no exception leaves the store, and once the store's
// indexes and folder tree have loaded, every item that did not make read N
// reads exactly as in the intact run.
#include <gtest/gtest.h>

#include "store/ScanWindow.h"
#include "tests/faults/FaultRunSupport.h"
#include "tests/fixtures/MessageBuilder.h"

using namespace faultrun;
using fixtures::Layout;
using fixtures::ReadFault;

namespace {

using Bytes = std::vector<std::uint8_t>;

fixtures::AttachmentSpec ByValue(const fixtures::MessageStoreBuilder& b, std::u16string_view name, Bytes data,
                                 fixtures::ValuePlace place = fixtures::ValuePlace::Auto) {
  fixtures::AttachmentSpec a;
  const auto size = static_cast<std::uint32_t>(data.size());
  a.properties = {fixtures::BinaryProp(0x3701, std::move(data), place), b.Text(0x3704, name), b.Text(0x3707, name),
                  fixtures::Int32Prop(0x3705, 1)};
  a.row = {fixtures::Int32Prop(0x0E20, size), b.Text(0x3704, name), fixtures::Int32Prop(0x3705, 1)};
  return a;
}

// A folder of three items: a mail with a body in a subnode, an attachment in a
// data tree and an embedded message; a contact; a mail whose context spreads
// over a data tree.
fixtures::BuiltStore SmallStore(Layout layout) {
  fixtures::StoreOptions options;
  options.layout = layout;
  options.encryption = layout == Layout::Unicode4K ? fixtures::Encryption::None : fixtures::Encryption::Permute;
  fixtures::MessageStoreBuilder b(options);
  const std::uint32_t inbox = b.AddFolder(u"Inbox");

  std::u16string body;
  for (int i = 0; i < 2200; ++i) body += static_cast<char16_t>(u'a' + i % 26);
  fixtures::MessageSpec inner;
  inner.properties = {b.Text(0x0037, u"Inner"), b.Text(0x001A, u"IPM.Note"), b.Text(0x1000, u"inner body")};
  fixtures::AttachmentSpec embedded;
  embedded.properties = {b.Text(0x3001, u"Inner"), fixtures::Int32Prop(0x3705, 5)};
  embedded.row = {fixtures::Int32Prop(0x0E20, 1000), b.Text(0x3001, u"Inner"), fixtures::Int32Prop(0x3705, 5)};
  embedded.embedded = std::make_shared<fixtures::MessageSpec>(inner);

  fixtures::MessageSpec mail;
  mail.properties = {b.Text(0x0037, u"Lunch"), b.Text(0x001A, u"IPM.Note"), b.Text(0x0042, u"Ann"),
                     b.Text(0x0C1F, u"ann@example.com"), b.Text(0x0E04, u"Bob"), b.Text(0x1000, body),
                     fixtures::TimeProp(0x0E06, fixtures::FileTimeUtc(2021, 6, 1, 8, 0, 0)),
                     {b.NamedId(0x8580), b.Text(0, u"account").type, b.TextBytes(u"account")}};
  mail.recipients = {{b.Text(0x3001, u"Bob"), b.Text(0x3003, u"bob@example.com"), fixtures::Int32Prop(0x0C15, 1)}};
  mail.attachments = {ByValue(b, u"small.txt", Bytes{'s', 'm', 'a', 'l', 'l'}),
                      ByValue(b, u"big.bin", Bytes(12000, 7), fixtures::ValuePlace::Subnode), embedded};
  b.AddMessage(mail, inbox);

  fixtures::MessageSpec contact;
  contact.properties = {b.Text(0x001A, u"IPM.Contact"), b.Text(0x0037, u"Eve Stone"), b.Text(0x3A06, u"Eve"),
                        b.Text(0x3A11, u"Stone")};
  b.AddMessage(contact, inbox);

  fixtures::MessageSpec spread;
  spread.properties = {b.Text(0x0037, u"Spread"), b.Text(0x001A, u"IPM.Note"), b.Text(0x1000, u"short body")};
  spread.contextAsDataTree = true;
  b.AddMessage(spread, inbox);
  return b.Build();
}

std::uint8_t ChoiceFor(Layout layout) { return layout == Layout::Unicode4K ? 3 : 1; }

// What a read fault inside a step may cost.
enum class Cost {
  Anything,     // the header and the indexes: the run may stop there
  NamedValues,  // the name map: the items are still read, named values may be lost
  TheStep,      // an item: itself; a folder tree or collection step: nothing of the items
  Nothing,      // the scans read a failed piece again in small parts
};

Cost CostOf(const Step& step, ReadFault fault) {
  if (step.kind == StepKind::Item || step.name == "folder tree" || step.name == "collect missing") return Cost::TheStep;
  if (step.name == "name map") return Cost::NamedValues;
  if (step.name == "page scan" || step.name == "search missing" || step.name == "byte scan") {
    // A short read leaves zeros where the rest of a scan's piece should be.
    return fault == ReadFault::Throw ? Cost::Nothing : Cost::NamedValues;
  }
  return Cost::Anything;
}

struct Case {
  Layout layout;
  RunKind run;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(fixtures::LayoutName(info.param.layout)) + RunName(info.param.run);
}

class IoErrorTest : public FaultTest, public ::testing::WithParamInterface<Case> {};

TEST_P(IoErrorTest, AReadThatFailsCostsAtMostTheItemReadingIt) {
  const auto [layout, kind] = GetParam();
  const auto image = std::make_shared<const Bytes>(SmallStore(layout).image);
  const RunSettings settings{layout == Layout::Ansi, ChoiceFor(layout), m_dir};

  const RunRecord intact = Execute(kind, std::make_unique<FaultyByteSource>(image, 0, ReadFault::Throw), settings);
  ASSERT_TRUE(intact.storeLoaded);
  std::size_t items = 0;
  for (const Step& s : intact.steps) {
    ASSERT_FALSE(s.failed) << s.name;
    items += s.kind == StepKind::Item;
  }
  ASSERT_GT(items, (kind == RunKind::Deep && layout == Layout::Unicode4K) ? 0u : 3u);
  // The runs are repeatable, so a fault at read N meets the same read.
  const RunRecord again = Execute(kind, std::make_unique<FaultyByteSource>(image, 0, ReadFault::Throw), settings);
  ASSERT_EQ(again.calls, intact.calls);

  for (const ReadFault fault : {ReadFault::Throw, ReadFault::Short}) {
    for (std::uint64_t n = 1; n <= intact.calls; ++n) {
      const RunRecord run = Execute(kind, std::make_unique<FaultyByteSource>(image, n, fault), settings);
      const std::string where = std::string(fault == ReadFault::Throw ? "error" : "short read") + " at read " +
                                std::to_string(n) + " in " + intact.StepOfCall(n)->name;
      for (const Step& s : run.steps) EXPECT_FALSE(s.escaped) << where << ": " << s.name << ": " << s.output;
      const Step* hit = intact.StepOfCall(n);
      const Cost cost = CostOf(*hit, fault);
      if (cost == Cost::Anything) continue;
      EXPECT_TRUE(run.storeLoaded) << where;
      if (cost == Cost::NamedValues) continue;
      if (cost == Cost::Nothing) {
        ASSERT_NE(run.Find(hit->name), nullptr) << where;
        EXPECT_EQ(run.Find(hit->name)->output, hit->output) << where;
      }
      for (const Step& s : intact.steps) {
        if (s.kind != StepKind::Item || s.name == hit->name) continue;
        const Step* other = run.Find(s.name);
        ASSERT_NE(other, nullptr) << where << ": " << s.name << " not read";
        EXPECT_EQ(other->output, s.output) << where << ": " << s.name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllRuns, IoErrorTest,
                         ::testing::Values(Case{Layout::Unicode, RunKind::Standard}, Case{Layout::Ansi, RunKind::Standard},
                                           Case{Layout::Unicode4K, RunKind::Standard},
                                           Case{Layout::Unicode, RunKind::Advanced}, Case{Layout::Ansi, RunKind::Advanced},
                                           Case{Layout::Unicode4K, RunKind::Advanced},
                                           Case{Layout::Unicode, RunKind::Deep}, Case{Layout::Ansi, RunKind::Deep}),
                         CaseName);

// A store step that meets a read error either succeeds or returns its failure
// value: header and node index give up, and the run stops there.
TEST_F(FaultTest, AnIndexReadErrorStopsTheRunCleanly) {
  const auto image = std::make_shared<const Bytes>(SmallStore(Layout::Unicode).image);
  const RunSettings settings{false, 1, m_dir};
  const RunRecord intact = Execute(RunKind::Standard, std::make_unique<FaultyByteSource>(image, 0, ReadFault::Throw), settings);
  const Step* header = intact.Find("header");
  ASSERT_NE(header, nullptr);
  ASSERT_LE(header->firstCall, header->lastCall);
  const RunRecord run = Execute(RunKind::Standard, std::make_unique<FaultyByteSource>(image, header->firstCall, ReadFault::Throw),
                          settings);
  ASSERT_FALSE(run.steps.empty());
  EXPECT_EQ(run.steps.back().name, "header");
  EXPECT_TRUE(run.steps.back().failed);
  EXPECT_FALSE(run.steps.back().escaped);
  EXPECT_FALSE(run.storeLoaded);
}

// An unreadable stretch of the file costs the Deep scan only the heaps in it:
// the scan reads its piece again in small parts and goes on past the stretch.
TEST_F(FaultTest, TheByteScanGoesOnPastAnUnreadableStretch) {
  const auto image = std::make_shared<const Bytes>(SmallStore(Layout::Unicode).image);
  const RunSettings settings{false, 1, m_dir};
  const RunRecord intact = Execute(RunKind::Deep, std::make_unique<FaultyByteSource>(image, 0, ReadFault::Throw), settings);
  std::vector<std::uint64_t> heaps;
  for (const Step& s : intact.steps) {
    if (s.kind == StepKind::Item) heaps.push_back(std::stoull(s.name.substr(std::string("heap at ").size())));
  }
  ASSERT_GE(heaps.size(), 4u);
  // The stretch holds the second heap found.
  const std::uint64_t from = heaps[1] / kScanRetryPieceBytes * kScanRetryPieceBytes;
  const std::uint64_t to = from + kScanRetryPieceBytes;
  auto source = std::make_unique<FaultyByteSource>(image, 0, ReadFault::Throw);
  source->SetUnreadable(from, to);
  const RunRecord run = Execute(RunKind::Deep, std::move(source), settings);
  ASSERT_TRUE(run.storeLoaded);
  std::size_t kept = 0;
  for (const Step& s : intact.steps) {
    if (s.kind != StepKind::Item) continue;
    const std::uint64_t at = std::stoull(s.name.substr(std::string("heap at ").size()));
    const Step* found = run.Find(s.name);
    if (at >= from && at < to) {
      EXPECT_EQ(found, nullptr) << s.name;
      continue;
    }
    if (at + 8192 < from || at >= to) {
      ASSERT_NE(found, nullptr) << s.name;
      ++kept;
    }
  }
  EXPECT_GE(kept, 2u);
}

}  // namespace
