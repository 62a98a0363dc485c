// Writes a Unicode store of realistic items for the message benchmarks with the
// message store builder: folders of mail, contacts and appointments with
// envelopes, plain and HTML bodies (large ones in subnodes and data trees),
// recipient tables and attachments (inline, in subnode data trees, embedded
// messages). Written once into the temporary folder and reused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fixtures/ImageFile.h"
#include "tests/fixtures/MessageBuilder.h"
#include "tests/support/Noise.h"

namespace benchstore {

// Counts of what was handed to the builder plus the image's byte size; attachments counts the
// plain ones and the embedded-message ones alike.
struct MessageStoreFacts {
  std::uint64_t folders = 0;
  std::uint64_t messages = 0;
  std::uint64_t attachments = 0;
  std::uint64_t fileSize = 0;
};

// The store holds folders × messagesPerFolder messages, 10,000 with these defaults.
struct MessageStoreOptions {
  std::uint32_t folders = 40;
  std::uint32_t messagesPerFolder = 250;
};

namespace detail {

// Repeats the eight words from index seed % 8 and cuts the text to exactly `characters`; for
// example, 10 characters with seed 0 give "report mee", and 0 characters give an empty string.
inline std::u16string Words(std::size_t characters, std::uint32_t seed) {
  static const char16_t* kWords[] = {u"report ", u"meeting ", u"budget ", u"\u00e9t\u00e9 ", u"schedule ", u"\u4f1a\u8b70 ",
                                     u"invoice ", u"review "};
  std::u16string text;
  for (std::uint32_t i = seed; text.size() < characters; ++i) text += kWords[i % 8];
  text.resize(characters);
  return text;
}

}  // namespace detail

inline MessageStoreFacts WriteMessageStore(const std::filesystem::path& path, const MessageStoreOptions& options) {
  using namespace fixtures;
  MessageStoreBuilder b({.layout = Layout::Unicode, .encryption = Encryption::Permute});
  b.SetStoreRecordKey(Bytes(16, 0x42));
  MessageStoreFacts facts;
  // The three named-property ids are fetched once, before any folder, and every message reuses
  // them.
  const std::uint16_t location = b.NamedId(0x8208);
  const std::uint16_t start = b.NamedId(0x820D);
  const std::uint16_t email = b.NamedId(0x8083);
  for (std::uint32_t f = 0; f < options.folders; ++f) {
    const std::string name = "Folder " + std::to_string(f);
    const std::uint32_t folder = b.AddFolder(std::u16string(name.begin(), name.end()));
    ++facts.folders;
    for (std::uint32_t m = 0; m < options.messagesPerFolder; ++m) {
      // The seed is unique across the whole store and drives every variation below; for example,
      // folder 1, message 3 with 250 per folder gives 253.
      const std::uint32_t seed = f * options.messagesPerFolder + m;
      MessageSpec item;
      // Days stop at 28 so that every month is valid; seed 253 gives February 2, 13:13.
      const std::uint64_t time = FileTimeUtc(2020, 1 + seed % 12, 1 + seed % 28, seed % 24, seed % 60, 0);
      // Subjects run from 20 to 59 characters and bodies from 300 to 5700 in steps of 900, so some
      // bodies are much larger than others.
      item.properties = {b.Text(0x0037, u"Subject " + detail::Words(20 + seed % 40, seed)),
                         b.Text(0x0042, u"Sender Name"),
                         b.Text(0x0C1F, u"sender@example.com"),
                         b.Text(0x0E04, u"Recipient One; Recipient Two"),
                         Int32Prop(0x0017, 1),
                         Int32Prop(0x0E07, 0x11),
                         TimeProp(0x0039, time),
                         TimeProp(0x0E06, time + 600000000ULL),
                         TimeProp(0x3007, time),
                         TimeProp(0x3008, time),
                         b.Text(0x1000, detail::Words(300 + (seed % 7) * 900, seed))};
      // One message in ten is a contact, one an appointment, and the other eight are notes.
      switch (seed % 10) {
        case 0:
          item.properties.push_back(b.Text(0x001A, u"IPM.Contact"));
          item.properties.push_back(b.Text(0x3A06, u"Given"));
          item.properties.push_back(b.Text(0x3A11, u"Surname"));
          item.properties.push_back({email, 0x001F, Utf16Value(u"given@example.com")});
          break;
        case 1:
          item.properties.push_back(b.Text(0x001A, u"IPM.Appointment"));
          item.properties.push_back({location, 0x001F, Utf16Value(u"Room 12")});
          item.properties.push_back({start, 0x0040, Le64Bytes(time)});
          break;
        default:
          item.properties.push_back(b.Text(0x001A, u"IPM.Note"));
          break;
      }
      // Every third message gets a noise binary value of 2000 to 18000 bytes, in steps of 4000.
      if (seed % 3 == 0) item.properties.push_back({0x1013, 0x0102, testsupport::Noise(2000 + (seed % 5) * 4000, seed)});
      item.recipients = {{b.Text(0x3001, u"Recipient One"), Int32Prop(0x0C15, 1)},
                         {b.Text(0x3001, u"Recipient Two"), Int32Prop(0x0C15, 1)}};
      // Every fourth message gets two attachments, of 900 bytes and of 12000, 21000 or 30000
      // bytes; the data bytes and the row's size property agree.
      if (seed % 4 == 0) {
        // An inline attachment and one in a subnode data tree.
        for (const std::size_t size : {std::size_t{900}, std::size_t{12000 + (seed % 3) * 9000}}) {
          AttachmentSpec a;
          a.properties = {BinaryProp(0x3701, testsupport::Noise(size, seed + static_cast<std::uint32_t>(size))),
                          b.Text(0x3707, u"file.bin"), Int32Prop(0x3705, 1)};
          a.row = {Int32Prop(0x0E20, static_cast<std::uint32_t>(size)), b.Text(0x3707, u"file.bin"),
                   Int32Prop(0x3705, 1)};
          item.attachments.push_back(a);
          ++facts.attachments;
        }
      }
      // Every 25th message also gets an embedded message, so seeds divisible by 100 carry three
      // attachments.
      if (seed % 25 == 0) {
        MessageSpec inner;
        inner.properties = {b.Text(0x0037, u"Forwarded"), b.Text(0x001A, u"IPM.Note"), b.Text(0x1000, u"inner")};
        AttachmentSpec a;
        a.properties = {b.Text(0x3001, u"Forwarded"), Int32Prop(0x3705, 5)};
        a.row = {Int32Prop(0x0E20, 2000), b.Text(0x3001, u"Forwarded"), Int32Prop(0x3705, 5)};
        a.embedded = std::make_shared<MessageSpec>(inner);
        item.attachments.push_back(a);
        ++facts.attachments;
      }
      b.AddMessage(item, folder);
      ++facts.messages;
    }
  }
  // The whole image is built in memory after every message has been added, then written in one
  // piece.
  const BuiltStore built = b.Build();
  std::filesystem::create_directories(path.parent_path());
  WriteImageFile(path, built.image);
  facts.fileSize = built.image.size();
  return facts;
}

// The store at `path`, written only when it is missing or of another shape.
inline MessageStoreFacts EnsureMessageStore(const std::filesystem::path& path, const MessageStoreOptions& options) {
  const std::filesystem::path factsPath = path.string() + ".facts";
  MessageStoreFacts facts;
  std::uint32_t folders = 0, perFolder = 0;
  std::ifstream in(factsPath);
  // Only the folder count, the per-folder count and the file size on disk are compared against the
  // recorded facts; any mismatch, or a missing or unreadable facts file, rebuilds the store.
  if (in >> facts.folders >> facts.messages >> facts.attachments >> facts.fileSize >> folders >> perFolder &&
      folders == options.folders && perFolder == options.messagesPerFolder && std::filesystem::exists(path) &&
      std::filesystem::file_size(path) == facts.fileSize) {
    return facts;
  }
  // The facts are written only after the store, so if the store's size no longer matches the
  // recorded facts, the next call rebuilds it.
  facts = WriteMessageStore(path, options);
  std::ofstream(factsPath) << facts.folders << ' ' << facts.messages << ' ' << facts.attachments << ' '
                           << facts.fileSize << ' ' << options.folders << ' ' << options.messagesPerFolder << '\n';
  return facts;
}

}  // namespace benchstore
