// Property-to-record mapping: the simple fields route each id through the
// field declarations (store/ItemFields.h); the rest is one dispatch over the ids
// with rules of their own. Both create the record's parts on first use. Also the
// parsers of one-off entry lists, verb streams and multi-valued strings.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "store/ByteOrder.h"
#include "store/MessageRecord.h"
#include "store/PstClass.h"
#include "store/StoredText.h"

namespace {

// ---- buffers ----

// The value's bytes as the rules see them: none when it has no data.
std::uint64_t ByteCount(const PropertyValue& v) { return v.data ? v.size : 0; }

// Always allocates at least one byte, so size 0 still gives a zeroed non-null buffer. A failed or
// oversized request throws bad_alloc instead of returning null.
std::uint8_t* NewZeroed(std::uint64_t size) {
  if (size >= static_cast<std::uint64_t>(SIZE_MAX)) throw std::bad_alloc();
  auto* p = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size ? size : 1), 1));
  if (!p) throw std::bad_alloc();
  return p;
}

// Replaces a field's buffer.
void Replace(std::uint8_t*& field, std::uint8_t* buffer) {
  // The field owns its buffer, so the old one is freed before it is replaced.
  std::free(field);
  field = buffer;
}

// Copy rule: the value's bytes followed by a terminator (store/MessageRecord.h).
void Copy(std::uint8_t*& field, const PropertyValue& v) { Replace(field, NewCopyBuffer(v.data, ByteCount(v))); }
// The size comes from ByteCount, so a value without data records size 0.
void Copy(std::uint8_t*& field, const PropertyValue& v, std::uint64_t& size) {
  Copy(field, v);
  size = ByteCount(v);
}
void Copy(std::uint8_t*& field, const PropertyValue& v, std::uint32_t& size) {
  Copy(field, v);
  // Only the low 32 bits of the byte count are kept.
  size = static_cast<std::uint32_t>(ByteCount(v));
}
void CopyWhileEmpty(std::uint8_t*& field, const PropertyValue& v) {
  // Only the first value that reaches an empty field is kept.
  if (!field) Copy(field, v);
}

// Readers take eight bytes from a time field, so a shorter value is not kept.
void CopyTime(std::uint8_t*& field, const PropertyValue& v) {
  if (ByteCount(v) >= 8) Copy(field, v);
}
void CopyTimeWhileEmpty(std::uint8_t*& field, const PropertyValue& v) {
  if (!field) CopyTime(field, v);
}

void SetI32(std::int32_t& field, const PropertyValue& v) {
  // A value shorter than 4 bytes leaves the field unchanged. The bytes are read as little-endian.
  if (ByteCount(v) >= 4) field = static_cast<std::int32_t>(GetLe32(v.data));
}

// The value's first 16 bits (fewer when it is shorter).
std::uint32_t First16(const PropertyValue& v) {
  const std::uint64_t n = ByteCount(v);
  if (n == 0) return 0;
  // A one-byte value gives that byte.
  return n >= 2 ? GetLe16(v.data) : v.data[0];
}

void SetFlag(std::int32_t& field, const PropertyValue& v) {
  // An empty value leaves the field unchanged. Any other value sets it to 1 or 0.
  if (ByteCount(v)) field = First16(v) != 0 ? 1 : 0;
}

// UTF-16 text with its terminator in a new buffer.
std::uint8_t* NewUtf16Buffer(const std::u16string& text) {
  // Allocates 2n + 2 zeroed bytes and writes each code unit little-endian, leaving the last two
  // bytes as the terminator. For example, "ab" gives 61 00 62 00 00 00.
  std::uint8_t* buffer = NewZeroed(2 * static_cast<std::uint64_t>(text.size()) + 2);
  for (std::size_t i = 0; i < text.size(); ++i) PutLe16(buffer + 2 * i, static_cast<std::uint16_t>(text[i]));
  return buffer;
}

// A record part, created on first use.
template <typename T>
T& PartOf(T*& part) {
  // The part is allocated on first access and stays in the record. Touching a part creates it even
  // when no value is then stored, which is why some cases below create a part for an empty value.
  if (!part) part = new T();
  return *part;
}

// ---- the simple fields (store/ItemFields.h) ----

using FieldRule = void (*)(MessageRecord& r, const PropertyValue& v, bool whileEmpty);

// Each field has up to four ids that always apply it and two that apply it only while the field is
// empty.
struct SimpleField {
  FieldRule apply;
  std::uint32_t ids[4];         // 0: unused
  std::uint32_t whileEmpty[2];  // 0: unused
};

// Only the copy and time kinds honour whileEmpty; the integer, flag and sized kinds always write.
#define ITEM_APPLY_COPY(p, m) \
  if (whileEmpty) CopyWhileEmpty(p.m, v); \
  else Copy(p.m, v);
#define ITEM_APPLY_Text(p, m) ITEM_APPLY_COPY(p, m)
#define ITEM_APPLY_Narrow(p, m) ITEM_APPLY_COPY(p, m)
#define ITEM_APPLY_Wide(p, m) ITEM_APPLY_COPY(p, m)
#define ITEM_APPLY_TextNotCopied(p, m) ITEM_APPLY_COPY(p, m)
#define ITEM_APPLY_Buffer(p, m) ITEM_APPLY_COPY(p, m)
#define ITEM_APPLY_Time(p, m) \
  if (whileEmpty) CopyTimeWhileEmpty(p.m, v); \
  else CopyTime(p.m, v);
#define ITEM_APPLY_I32(p, m) SetI32(p.m, v);
#define ITEM_APPLY_Flag(p, m) SetFlag(p.m, v);
// Writes the member and its companion member##Size field.
#define ITEM_APPLY_SIZED(p, m) Copy(p.m, v, p.m##Size);
#define ITEM_APPLY_SizedText64(p, m) ITEM_APPLY_SIZED(p, m)
#define ITEM_APPLY_SizedText32(p, m) ITEM_APPLY_SIZED(p, m)
#define ITEM_APPLY_SizedNarrow64(p, m) ITEM_APPLY_SIZED(p, m)
#define ITEM_APPLY_Hex64(p, m) ITEM_APPLY_SIZED(p, m)
#define ITEM_APPLY_Hex32(p, m) ITEM_APPLY_SIZED(p, m)
#define ITEM_APPLY_Blob64(p, m) ITEM_APPLY_SIZED(p, m)

// The lambda captures nothing, so it converts to a FieldRule. The part expression is evaluated
// inside the lambda, so PartOf creates the part only when the rule runs.
#define ITEM_MAP_ENTRY(part, kind, m, ids, empty)                                        \
  {[](MessageRecord& r, const PropertyValue& v, [[maybe_unused]] bool whileEmpty) {     \
     auto& p = part;                                                                     \
     ITEM_APPLY_##kind(p, m)                                                             \
   },                                                                                    \
   {ITEM_IDS ids},                                                                       \
   {ITEM_IDS empty}},
#define ITEM_MAP_ENVELOPE(kind, m, ids, empty) ITEM_MAP_ENTRY(PartOf(r.envelope), kind, m, ids, empty)
#define ITEM_MAP_CONTACT(kind, m, ids, empty) ITEM_MAP_ENTRY(PartOf(r.contact), kind, m, ids, empty)
#define ITEM_MAP_JOURNAL(kind, m, ids, empty) ITEM_MAP_ENTRY(PartOf(r.journal), kind, m, ids, empty)
#define ITEM_MAP_APPOINTMENT(kind, m, ids, empty) ITEM_MAP_ENTRY(PartOf(r.appointment), kind, m, ids, empty)
#define ITEM_MAP_RECORD(kind, m, ids, empty) ITEM_MAP_ENTRY(r, kind, m, ids, empty)
#define ITEM_MAP_FOLDER_COUNTS(kind, m, ids, empty) ITEM_MAP_ENTRY(PartOf(r.folderCounts), kind, m, ids, empty)
#define ITEM_MAP_STORE_IDS(kind, m, ids, empty) ITEM_MAP_ENTRY(PartOf(r.storeFolderIds), kind, m, ids, empty)

const SimpleField kSimpleFields[] = {
    ITEM_RECORD_FIELDS(ITEM_MAP_RECORD)
    ITEM_ENVELOPE_FIELDS(ITEM_MAP_ENVELOPE)
    ITEM_CONTACT_FIELDS(ITEM_MAP_CONTACT)
    ITEM_APPOINTMENT_FIELDS(ITEM_MAP_APPOINTMENT)
    ITEM_JOURNAL_FIELDS(ITEM_MAP_JOURNAL)
    ITEM_FOLDER_COUNT_FIELDS(ITEM_MAP_FOLDER_COUNTS)
    ITEM_STORE_ID_FIELDS(ITEM_MAP_STORE_IDS)
};

// Which field an id fills, and whether only while the field is empty.
struct FieldRoute {
  std::uint32_t id;
  FieldRule apply;
  bool whileEmpty;
};

// The route table is built on first call: every nonzero id becomes one route, and the routes are
// sorted by id for a binary search. If an id appears in two fields, only one of its routes can
// ever be found.
const FieldRoute* FindSimpleField(std::uint32_t id) {
  static const std::vector<FieldRoute> routes = [] {
    std::vector<FieldRoute> all;
    for (const SimpleField& field : kSimpleFields) {
      for (const std::uint32_t each : field.ids) {
        if (each) all.push_back({each, field.apply, false});
      }
      for (const std::uint32_t each : field.whileEmpty) {
        if (each) all.push_back({each, field.apply, true});
      }
    }
    std::sort(all.begin(), all.end(), [](const FieldRoute& a, const FieldRoute& b) { return a.id < b.id; });
    return all;
  }();
  const auto it = std::lower_bound(routes.begin(), routes.end(), id,
                                   [](const FieldRoute& route, std::uint32_t key) { return route.id < key; });
  return it != routes.end() && it->id == id ? &*it : nullptr;
}

// ---- the walk's state ----

class Mapper {
 public:
  // m_ansi is set for file type 1. m_namedList is true only when the store's named-property list
  // has at least one entry. Attachment values start at the record's current attachment.
  Mapper(PstClass& store, MessageRecord& record)
      : m_store(store), m_record(record), m_cursor(record.currentAttachment), m_ansi(store.m_nFileType == 1),
        m_namedList(store.m_namedProperties && store.m_namedProperties->head) {}

  // Each row stops at its first null slot. Marking m_newRow after every row makes the next row's
  // first attachment value move the cursor to the next attachment.
  void MapRows(PropertyRow* rows) {
    for (PropertyRow* row = rows; row; row = row->next) {
      for (std::int32_t i = 0; i < row->valueCount && static_cast<std::size_t>(i) < row->values.size(); ++i) {
        PropertyValue* value = row->values[i];
        if (!value) break;
        Map(*value);
      }
      m_newRow = true;
    }
  }

 private:
  MessageEnvelope& Env() { return PartOf(m_record.envelope); }
  FolderCounts& Counts() { return PartOf(m_record.folderCounts); }
  ContactPart& Contact() { return PartOf(m_record.contact); }
  StoreFolderIds& StoreIds() { return PartOf(m_record.storeFolderIds); }
  AppointmentPart& Appt() { return PartOf(m_record.appointment); }

  void Map(PropertyValue& v);
  bool MapItem(const PropertyValue& v);
  bool MapEnvelope(const PropertyValue& v);
  bool MapContact(const PropertyValue& v);
  bool MapAppointment(const PropertyValue& v);
  bool MapOthers(const PropertyValue& v);
  bool MapAttachment(const PropertyValue& v);

  bool MapEmailFallback(const PropertyValue& v, std::uint8_t* ContactPart::*field, unsigned which, bool whileEmpty);
  void CopyOwnEmail(std::uint8_t* ContactPart::*field, unsigned which, const PropertyValue& v);
  void MapMessageClass(const PropertyValue& v);
  void MapContainerClass(const PropertyValue& v);
  void MapSubject(const PropertyValue& v);
  void MapConversationIndex(const PropertyValue& v);
  void MapTimeZoneKey(std::uint8_t*& field, const PropertyValue& v);
  void MapRecurrence(const PropertyValue& v);
  void MapListTail(std::uint8_t*& field, const PropertyValue& v);
  AttachmentRecord* Cursor();
  void CopyAttachmentText(std::uint8_t*& field, const PropertyValue& v);

  PstClass& m_store;
  MessageRecord& m_record;
  AttachmentRecord* m_cursor;
  bool m_newRow = false;
  int m_classCount = 0;
  bool m_ansi;
  bool m_namedList;
  unsigned m_ownEmail = 0;  // e-mail fields filled by their own properties in this call
};

// The e-mail fields that raw-id fallbacks may fill.
enum EmailField : unsigned {
  // The values are bits, so they can be combined in m_ownEmail.
  kEmail1Address = 1,
  kEmail1OriginalName = 2,
  kEmail1AddressType = 4,
  kEmail2Address = 8,
  kEmail3Address = 16,
};

// Ids whose values stay in the rows for the caller.
bool PassedOver(std::uint32_t id) {
  // These ids are neither mapped nor freed, so their bytes stay readable in the rows.
  switch (id) {
    case 0xFFFFFFFF: case 0x0003: case 0x004F: case 0x0C1A: case 0x0E0A: case 0x300B: case 0x3A01:
    case 0x3A13: case 0x3A14: case 0x8085: case 0x8095: case 0x80A5: case 0x8516: case 0x8517:
      return true;
    default:
      return false;
  }
}

void Mapper::Map(PropertyValue& v) {
  // Order: passed-over ids, 0x3A12, simple-field routes, then the dispatchers in turn. The first
  // handler that claims an id ends the search.
  if (PassedOver(v.id)) return;
  if (v.id == 0x3A12) {
    // Only creates the envelope; the value's bytes are left in the row.
    Env();
    return;
  }
  if (const FieldRoute* route = FindSimpleField(v.id)) {
    route->apply(m_record, v, route->whileEmpty);
    return;
  }
  if (MapItem(v) || MapEnvelope(v) || MapContact(v) || MapAppointment(v) || MapOthers(v) || MapAttachment(v)) return;
  // Any other id: its bytes are dropped from the row.
  std::free(v.data);
  v.data = nullptr;
}

bool Mapper::MapItem(const PropertyValue& v) {
  MessageRecord& r = m_record;
  switch (v.id) {
    case 0x001A: MapMessageClass(v); return true;
    case 0x3613: MapContainerClass(v); return true;
    case 0x65E3:
      // The first byte is skipped and the next 16 are kept in a 17-byte zeroed buffer, so the key
      // ends in a zero byte. Values shorter than 17 bytes leave the old key.
      if (ByteCount(v) >= 17) {
        std::uint8_t* key = NewZeroed(17);
        std::memcpy(key, v.data + 1, 16);
        Replace(r.recordKey, key);
        r.recordKeySize = 16;
      }
      return true;
    case 0x8539: MapListTail(r.companies, v); return true;
    case 0x8054: case 0x806E: case 0x815A:
      if (ByteCount(v)) {
        // The parser returns a store member that its next call overwrites, so the entries are
        // copied into the record at once.
        const std::vector<OneOffEntry>* parsed =
            m_store.ParseOneOffEntries(v.data, static_cast<std::uint32_t>(v.size), CString("Incoming Member"));
        PartOf(r.oneOffMembers).insert(r.oneOffMembers->end(), parsed->begin(), parsed->end());
      }
      return true;
    case 0x800F: case 0x807F: case 0x81C8:
      if (ByteCount(v)) {
        const std::vector<CString>* parsed = m_store.ParseMultiValueString(v.data, static_cast<std::uint32_t>(v.size));
        PartOf(r.multiValueStrings).insert(r.multiValueStrings->end(), parsed->begin(), parsed->end());
      }
      return true;
    case 0x853A:
      if (ByteCount(v)) {
        const std::vector<CString>* parsed = m_store.ParseMultiValueUnicode(v.data, static_cast<std::uint32_t>(v.size));
        PartOf(r.multiValueUnicodeStrings).insert(r.multiValueUnicodeStrings->end(), parsed->begin(), parsed->end());
      }
      return true;
    default:
      return false;
  }
}

bool Mapper::MapEnvelope(const PropertyValue& v) {
  switch (v.id) {
    case 0x002E:  // creates the envelope only when it has bytes
      if (ByteCount(v)) SetI32(Env().originalSensitivity, v);
      return true;
    case 0x0002: {
      MessageEnvelope& e = Env();
      // A nonzero value gives 1 and zero gives -1. An empty value creates the envelope but leaves
      // the field as it was.
      if (ByteCount(v)) e.alternateRecipientAllowed = First16(v) != 0 ? 1 : -1;
      return true;
    }
    case 0x0071: MapConversationIndex(v); return true;
    case 0x0017: {
      MessageEnvelope& e = Env();
      if (ByteCount(v) >= 4) {
        SetI32(e.importance, v);
        e.hasImportance = 1;
      }
      return true;
    }
    case 0x0037: MapSubject(v); return true;
    case 0x8520: {
      MessageEnvelope& e = Env();
      if (ByteCount(v)) {
        const CString options = m_store.ParseReplyFolderList(v.data, static_cast<std::uint32_t>(v.size));
        Replace(e.votingOptions, NewUtf16Buffer(options.str()));
      }
      return true;
    }
    case 0x8101: case 0x81E8: {
      MessageEnvelope& e = Env();
      if (ByteCount(v) >= 4) {
        SetI32(e.taskStatus, v);
        e.hasTaskStatus = 1;
      }
      return true;
    }
    case 0x8102: case 0x81F6: {
      MessageEnvelope& e = Env();
      if (ByteCount(v) >= 8) std::memcpy(&e.percentComplete, v.data, sizeof e.percentComplete);
      return true;
    }
    // Three ids mean other properties when the store names no property.
    case 0x820E:
      if (m_namedList) CopyTime(Appt().endTime, v);
      else Copy(Env().taskRole, v);
      return true;
    case 0x8209:
      if (m_namedList) Copy(Appt().meetingWorkspaceUrl, v);
      else SetI32(Env().taskAcceptanceState, v);
      return true;
    case 0x8243:
      if (m_namedList) Copy(Appt().organizerAlias, v);
      else MapTimeZoneKey(Appt().startTimeZoneKey, v);
      return true;
    default:
      return false;
  }
}

bool Mapper::MapContact(const PropertyValue& v) {
  switch (v.id) {
    // A field's own property always overwrites, including a value an earlier fallback put there.
    case 0x3003: case 0x8083: CopyOwnEmail(&ContactPart::email1Address, kEmail1Address, v); return true;
    case 0x8028: case 0x8049: return MapEmailFallback(v, &ContactPart::email1Address, kEmail1Address, false);
    case 0x8084: CopyOwnEmail(&ContactPart::email1OriginalDisplayName, kEmail1OriginalName, v); return true;
    // The 0x8019 and 0x8018 fallbacks fill only an empty field. The other fallbacks overwrite one
    // another.
    case 0x8019: return MapEmailFallback(v, &ContactPart::email1OriginalDisplayName, kEmail1OriginalName, true);
    case 0x3002: case 0x8082: CopyOwnEmail(&ContactPart::email1AddressType, kEmail1AddressType, v); return true;
    case 0x8018: return MapEmailFallback(v, &ContactPart::email1AddressType, kEmail1AddressType, true);
    case 0x8093: CopyOwnEmail(&ContactPart::email2Address, kEmail2Address, v); return true;
    case 0x8027: return MapEmailFallback(v, &ContactPart::email2Address, kEmail2Address, false);
    case 0x80A3: CopyOwnEmail(&ContactPart::email3Address, kEmail3Address, v); return true;
    case 0x8026: return MapEmailFallback(v, &ContactPart::email3Address, kEmail3Address, false);
    case 0x3A4D: {
      ContactPart& c = Contact();
      if (ByteCount(v)) c.gender = First16(v);
      return true;
    }
    case 0x3A58: MapListTail(Contact().childrensNames, v); return true;
    default:
      return false;
  }
}

bool Mapper::MapAppointment(const PropertyValue& v) {
  switch (v.id) {
    // 0x8243 also fills the start key when the store names no property.
    case 0x825E: MapTimeZoneKey(Appt().startTimeZoneKey, v); return true;
    case 0x825F: case 0x82BB: MapTimeZoneKey(Appt().endTimeZoneKey, v); return true;
    case 0x8205: case 0x810C: {
      AppointmentPart& a = Appt();
      if (ByteCount(v) >= 4) {
        SetI32(a.busyStatus, v);
        a.hasBusyStatus = 1;
      }
      return true;
    }
    case 0x8216: case 0x8078: MapRecurrence(v); return true;
    default:
      return false;
  }
}

bool Mapper::MapOthers(const PropertyValue& v) {
  switch (v.id) {
    case 0x360A: {
      FolderCounts& c = Counts();
      std::uint32_t first = 0;
      // Up to the first 4 bytes are copied into a zeroed word in host byte order, so an empty
      // value gives hasSubfolders 0. The folder counts are created even then.
      std::memcpy(&first, v.data ? v.data : reinterpret_cast<const std::uint8_t*>(&first),
                  static_cast<std::size_t>(std::min<std::uint64_t>(ByteCount(v), 4)));
      c.hasSubfolders = first != 0 ? 1 : 0;
      return true;
    }
    case 0x7C07: {
      StoreFolderIds& s = StoreIds();
      // Exactly 24 bytes are kept. A longer value is cut to 24, and a shorter one leaves the old
      // value.
      if (ByteCount(v) >= 24) {
        std::uint8_t* copy = NewZeroed(24);
        std::memcpy(copy, v.data, 24);
        Replace(s.value7C07, copy);
      }
      return true;
    }
    default:
      return false;
  }
}

void Mapper::CopyOwnEmail(std::uint8_t* ContactPart::*field, unsigned which, const PropertyValue& v) {
  Copy(Contact().*field, v);
  // The bit makes every later fallback for this field in the same call leave it alone.
  m_ownEmail |= which;
}

// A raw-id fallback is the id an e-mail property has when the store's map does
// not resolve it. Once the map resolves ids, the same number is the numeric
// name of another property (0x8028 an address-book list, 0x8049 a country):
// such a value is no e-mail value and is dropped. A fallback never replaces
// what the field's own property gave, whichever came first.
bool Mapper::MapEmailFallback(const PropertyValue& v, std::uint8_t* ContactPart::*field, unsigned which,
                              bool whileEmpty) {
  // Returning false lets Map try the remaining dispatchers and, if none claims the id, free its
  // bytes. The contact part is created only after this check.
  if (v.numericName) return false;
  ContactPart& c = Contact();
  if (m_ownEmail & which) return true;
  if (whileEmpty) CopyWhileEmpty(c.*field, v);
  else Copy(c.*field, v);
  return true;
}

// The cursor moves at most once per row, at that row's first attachment value. For rows R1 and R2,
// R1's values go to the current attachment and R2's to the next one. Past the list's end, null is
// returned and further attachment values are ignored.
AttachmentRecord* Mapper::Cursor() {
  if (!m_cursor) return nullptr;
  if (m_newRow) {
    m_cursor = m_cursor->next;
    if (!m_cursor) return nullptr;
    m_newRow = false;
  }
  return m_cursor;
}

void Mapper::CopyAttachmentText(std::uint8_t*& field, const PropertyValue& v) {
  if (!ByteCount(v)) return;
  // Unicode stores keep the bytes as stored. An empty value leaves the field unchanged in both
  // store kinds.
  if (!m_ansi) {
    Copy(field, v);
    return;
  }
  // ANSI stores: 8-bit text up to its first zero byte, kept as UTF-16.
  Replace(field, NewUtf16Buffer(storedtext::FromAnsi(v.data, v.size).str()));
}

bool Mapper::MapAttachment(const PropertyValue& v) {
  switch (v.id) {
    // This switch only selects the ids that need the cursor; the field is chosen below.
    case 0x0E20: case 0x3701: case 0x3704: case 0x3705: case 0x3707: case 0x3708: case 0x370B:
    case 0x370E: case 0x3710: case 0x3712: case 0x67F2: case 0x7FFE:
      break;
    case 0x3001: {
      // The display name neither moves the cursor nor clears the new-row mark.
      if (m_cursor && !m_cursor->longFileName) CopyAttachmentText(m_cursor->longFileName, v);
      return true;
    }
    default:
      return false;
  }
  AttachmentRecord* a = Cursor();
  if (!a) return true;
  switch (v.id) {
    case 0x3704: CopyAttachmentText(a->fileName, v); break;
    case 0x3707: CopyAttachmentText(a->longFileName, v); break;
    case 0x370E: CopyAttachmentText(a->mimeTag, v); break;
    case 0x3712: CopyAttachmentText(a->contentId, v); break;
    case 0x3708: CopyAttachmentText(a->pathName, v); break;
    case 0x3705: SetI32(a->attachMethod, v); break;
    case 0x370B: SetI32(a->renderingPosition, v); break;
    case 0x3710: SetI32(a->mimeSequence, v); break;
    case 0x67F2:
      if (ByteCount(v) >= 4) a->subnodeId = GetLe32(v.data);
      break;
    case 0x7FFE:
      if (ByteCount(v)) a->hidden = v.data[0];
      break;
    case 0x0E20:
      // The 32-bit value is sign-extended. For example, bytes FF FF FF FF give 0xFFFFFFFFFFFFFFFF.
      if (ByteCount(v) >= 4) a->dataSize = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(GetLe32(v.data))));
      break;
    case 0x3701:
      if (!ByteCount(v)) {
        a->subnodeId = v.type;  // the reader leaves the subnode id there when it has no bytes
      } else {
        // The bytes as stored, in both store kinds: attachments are binary, so a
        // zero byte or a byte outside the code page is data like any other.
        Copy(a->data, v, a->dataSize);
        a->dataLength = a->dataSize;
      }
      break;
    default: break;
  }
  return true;
}

void Mapper::MapMessageClass(const PropertyValue& v) {
  // The count belongs to this Mapper, so it resets on each MapPropertiesToMessage call. 0x3613 has
  // no such limit and can still replace the class and kind.
  if (m_classCount++ > 0) return;  // only the first message class of a call counts
  Copy(m_record.messageClass, v);
  const std::uint8_t* c = m_record.messageClass;
  PstClass& s = m_store;
  std::int32_t kind = itemkind::kOther;
  // The tests run in order and the first match wins. "IPM.Note" must match the whole text; the
  // others compare only a leading number of characters. Anything else stays kOther.
  if (s.CompareTextNoCaseN("IPM.StickyNote", c, 11) == 0) kind = itemkind::kStickyNote;
  else if (s.CompareTextNoCase("IPM.Note", c) == 0) kind = itemkind::kMail;
  else if (s.CompareTextNoCaseN("IPM.Contact", c, 9) == 0) kind = itemkind::kContact;
  else if (s.CompareTextNoCaseN("REPORT.IPM.Note", c, 15) == 0) kind = itemkind::kReport;
  else if (s.CompareTextNoCaseN("IPM.Activity", c, 12) == 0) kind = itemkind::kJournal;
  else if (s.CompareTextNoCaseN("IPM.Appointment", c, 15) == 0) kind = itemkind::kAppointment;
  else if (s.CompareTextNoCaseN("IPM.Task", c, 8) == 0) kind = itemkind::kTask;
  m_record.kind = kind;
}

void Mapper::MapContainerClass(const PropertyValue& v) {
  Copy(m_record.messageClass, v);
  const std::uint8_t* c = m_record.messageClass;
  const std::uint64_t bytes = ByteCount(v);
  // The first n characters equal the literal exactly, in the store's text width.
  auto begins = [&](const char* literal, std::size_t n) {
    const std::size_t width = m_ansi ? 1 : 2;
    if (bytes < n * width) return false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint16_t ch = m_ansi ? c[k] : GetLe16(c + 2 * k);
      if (ch != static_cast<std::uint8_t>(literal[k])) return false;
    }
    return true;
  };
  std::int32_t kind = itemkind::kOther;
  if (begins("IPF.Note", 8)) kind = itemkind::kMail;
  else if (begins("IPF.Contact", 11)) kind = itemkind::kContact;
  else if (begins("IPF.Journal", 11)) kind = itemkind::kJournal;
  else if (begins("IPF.Appointment", 15)) kind = itemkind::kAppointment;
  else if (begins("IPF.StickyNote", 14)) kind = itemkind::kStickyNote;
  else if (begins("IPF.Task", 8)) kind = itemkind::kTask;
  m_record.kind = kind;
}

void Mapper::MapSubject(const PropertyValue& v) {
  MessageEnvelope& e = Env();
  // The old subject is always discarded. An empty value leaves no subject.
  delete e.subject;
  e.subject = nullptr;
  const std::uint64_t n = ByteCount(v);
  if (n == 0) return;
  e.subject = new SubjectRecord();
  const std::uint64_t start = storedtext::SubjectTextStart(v.data, n, !m_ansi);
  // A start of 0 keeps the whole value as the text. Otherwise the first two bytes are kept, and
  // the text after start goes into an (n + 2)-byte zeroed buffer, which ends in a terminator in
  // both widths. For example, n 10 and start 4 copy 6 bytes into 12.
  if (start == 0) {
    Copy(e.subject->text, v);
    return;
  }
  e.subject->firstByte = v.data[0];
  e.subject->secondByte = n >= 2 ? v.data[1] : 0;
  std::uint8_t* text = NewZeroed(n + 2);
  if (n > start) std::memcpy(text, v.data + start, static_cast<std::size_t>(n - start));
  e.subject->text = text;
}

void Mapper::MapConversationIndex(const PropertyValue& v) {
  MessageEnvelope& e = Env();
  const std::uint64_t n = ByteCount(v);
  if (!n) return;
  static const char kHex[] = "0123456789ABCDEF";
  // Each input byte becomes two hex digits, each a UTF-16 unit, so 4 bytes per input byte with no
  // terminator. For example, 0x1F gives 31 00 46 00.
  std::uint8_t* text = NewZeroed(4 * n);
  for (std::uint64_t i = 0; i < n; ++i) {
    PutLe16(text + 4 * i, static_cast<std::uint16_t>(kHex[v.data[i] >> 4]));
    PutLe16(text + 4 * i + 2, static_cast<std::uint16_t>(kHex[v.data[i] & 0xF]));
  }
  Replace(e.conversationIndexText, text);
  e.conversationIndexTextSize = 4 * n;
}

void Mapper::MapTimeZoneKey(std::uint8_t*& field, const PropertyValue& v) {
  const std::uint64_t n = ByteCount(v);
  if (n <= 8) return;
  // The 16-bit count at offset 6 gives the key's length in UTF-16 units. The key must end before
  // the value does. For example, n 20 with count 5 gives keyBytes 10 < 12 and copies bytes 8 to
  // 17, while count 6 is rejected. A rejected key leaves the field unchanged.
  const std::uint64_t keyBytes = 2 * static_cast<std::uint64_t>(GetLe16(v.data + 6));
  if (keyBytes >= n - 8) return;
  std::uint8_t* key = NewZeroed(keyBytes + 2);
  std::memcpy(key, v.data + 8, static_cast<std::size_t>(keyBytes));
  Replace(field, key);
}

void Mapper::MapListTail(std::uint8_t*& field, const PropertyValue& v) {
  const std::uint64_t n = ByteCount(v);
  if (n <= 8) return;
  // The first 8 bytes are dropped. A value of 8 bytes or less leaves the field unchanged.
  Replace(field, NewCopyBuffer(v.data + 8, n - 8));
}

void Mapper::MapRecurrence(const PropertyValue& v) {
  const std::uint64_t n = ByteCount(v);
  if (n <= 46) return;  // also the reads below stay inside 36 bytes
  const std::uint8_t* b = v.data;
  AppointmentPart& a = Appt();
  // The frequency is byte 4 and the pattern type byte 6. An unlisted frequency or pattern sets
  // only recurrenceFrequency.
  const std::uint8_t frequency = b[4];
  a.recurrenceFrequency = frequency;
  // The end rule is the byte at p; for 0x21 and 0x22 the occurrence count is the 16-bit value at p
  // + 4.
  auto endRule = [&](std::size_t p) {
    switch (b[p]) {
      case 0x21:  // ends by a date: recorded as ending after the stored number of occurrences
      case 0x22:
        a.recurrenceEndType = kRecurrenceEndsAfterCount;
        a.occurrenceCount = GetLe16(b + p + 4);
        break;
      case 0x23:
        a.recurrenceEndType = kRecurrenceNeverEnds;
        break;
      default:
        break;
    }
  };
  const std::uint8_t patternType = b[6];
  switch (frequency) {
    case 10:  // daily
      if (b[22] == 0x21 || b[22] == 0x22 || b[22] == 0x23) {
        // The stored 32-bit interval is divided by 1440, so 2880 gives 2.
        a.recurrenceInterval = GetLe32(b + 14) / 1440;
        endRule(22);
      } else if (b[22] == 0x3E) {
        a.everyWeekday = 1;
        endRule(26);
      }
      break;
    case 11:  // weekly
      a.recurrenceInterval = b[14];
      a.dayOfWeekMask = b[22];
      endRule(26);
      break;
    case 12:  // monthly
      if (patternType == 2) {
        a.recurrenceInterval = b[14];
        a.dayOrWeek = b[22];
        endRule(26);
      } else if (patternType == 3) {
        a.monthlyNth = 1;
        a.dayOfWeekMask = b[22];
        a.dayOrWeek = b[26];
        a.recurrenceInterval = b[14];
        endRule(30);
      }
      break;
    case 13:  // yearly
      if (patternType == 2) {
        a.dayOrWeek = b[22];
        a.patternWord = GetLe16(b + 10);
        endRule(26);
      } else if (patternType == 3) {
        a.yearlyNth = 1;
        a.dayOfWeekMask = b[22];
        a.dayOrWeek = b[26];
        a.patternWord = GetLe16(b + 10);
        endRule(30);
      }
      break;
    default:
      break;
  }
}

// One entry of a list: its bytes [start, end) inside the value.
struct ListItem {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The items of a multi-valued variable-size value (u32 count, u32 offsets, the
// items); only items whose bounds lie inside the value after the offset table.
std::vector<ListItem> ListItems(const std::uint8_t* bytes, std::uint64_t size) {
  // Each item runs from its offset to the next offset, and the last one to the end of the value.
  // For example, size 20, count 2 and offsets 12 and 15 give [12,15) and [15,20). An item that
  // starts inside the offset table or ends past the value is skipped.
  std::vector<ListItem> items;
  if (!bytes || size < 4) return items;
  const std::uint64_t count = GetLe32(bytes);
  if (count > (size - 4) / 4) return items;  // the offset table must fit the value
  const std::uint64_t dataStart = 4 + 4 * count;
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t start = GetLe32(bytes + 4 + 4 * k);
    const std::uint64_t end = k + 1 < count ? GetLe32(bytes + 8 + 4 * k) : size;
    if (end < start) break;  // offsets that run backwards end the list
    if (start < dataStart || end > size) continue;
    items.push_back({start, end});
  }
  return items;
}

}  // namespace

int PstClass::MapPropertiesToMessage(PropertyRow* rows, MessageRecord* record) {
  // A null record gives -1. Otherwise the result is 0, even when mapping stopped at a failed
  // allocation.
  if (!record) return -1;
  try {
    Mapper mapper(*this, *record);
    mapper.MapRows(rows);
  } catch (const std::bad_alloc&) {
    // The record keeps what was filled so far.
  }
  return 0;
}

std::vector<OneOffEntry>* PstClass::ParseOneOffEntries(const std::uint8_t* bytes, std::uint32_t size, CString label) {
  // The list is a store member that every call clears, so the returned pointer holds only the
  // latest entries.
  m_oneOffEntries.clear();
  for (const ListItem& item : ListItems(bytes, size)) {
    // Flags (4), provider id (16), version (2) and the entry's flags (2).
    std::uint64_t pos = item.start + 24;
    if (pos > item.end) continue;
    // Bit 0x8000 of the 16-bit word just before the strings selects UTF-16 instead of 8-bit
    // strings.
    const bool unicode = (GetLe16(bytes + pos - 2) & 0x8000) != 0;
    OneOffEntry entry;
    CString* fields[] = {&entry.displayName, &entry.addressType, &entry.emailAddress};
    bool complete = true;
    // A string with no terminator runs to the item's end. The entry is dropped only when the
    // position has already passed the end before a string starts.
    for (CString* field : fields) {
      if (pos > item.end) {
        complete = false;
        break;
      }
      std::uint64_t length = 0;  // bytes before the terminator or the entry's end
      if (unicode) {
        while (pos + length + 2 <= item.end && GetLe16(bytes + pos + length) != 0) length += 2;
        *field = storedtext::FromUtf16(bytes + pos, length);
        pos += length + 2;
      } else {
        while (pos + length < item.end && bytes[pos + length] != 0) ++length;
        *field = storedtext::FromAnsi(bytes + pos, length);
        pos += length + 1;
      }
    }
    if (!complete) continue;
    entry.label = label;
    m_oneOffEntries.push_back(entry);
  }
  return &m_oneOffEntries;
}

CString PstClass::ParseReplyFolderList(const std::uint8_t* bytes, std::uint32_t size) {
  CString result;
  if (!bytes || size < 4) return result;
  std::uint64_t last = 0;
  // Scans every byte offset for the last 0xFFFFFFFF marker. With none found, last stays 0 and the
  // checks apply at the value's start.
  for (std::uint64_t p = 0; p + 4 <= size; ++p) {
    if (GetLe32(bytes + p) == 0xFFFFFFFF) last = p;
  }
  if (last + 6 > size || GetLe16(bytes + last + 4) != 0x0104) return result;
  std::vector<CString> options;
  bool afterFolderReply = false;
  for (std::uint64_t pos = last + 6; pos < size;) {
    // Each name is a one-byte count of UTF-16 units followed by those units. Only names after
    // "Reply to Folder" are collected.
    const std::uint32_t count = bytes[pos++];
    std::u16string name;
    for (std::uint32_t i = 0; i < count && pos + 2 <= size; ++i, pos += 2) {
      name += static_cast<char16_t>(GetLe16(bytes + pos));
    }
    if (name.size() < count) pos = size;  // the value ended inside the name
    if (name == u"Reply to Folder") {
      afterFolderReply = true;
    } else if (afterFolderReply && !name.empty()) {
      options.emplace_back(name);
    }
  }
  // Each option stands twice in a row; keep it once.
  for (std::size_t i = 0; i + 1 < options.size();) {
    result += options[i] + ",";
    // Equal neighbours are kept once. For example, A, A, B, B gives "A,B," before the trailing
    // commas are trimmed.
    i += options[i] == options[i + 1] ? 2 : 1;
  }
  while (!result.IsEmpty() && result.GetAt(result.GetLength() - 1) == u',') result = result.Left(result.GetLength() - 1);
  return result;
}

namespace {

void ParseStrings(const std::uint8_t* bytes, std::uint32_t size, bool utf16, std::vector<CString>& out) {
  out.clear();
  // The output is always cleared first. A value of 8 bytes or less gives no strings.
  if (size <= 8) return;
  for (const ListItem& item : ListItems(bytes, size)) {
    out.push_back(storedtext::From(bytes + item.start, item.end - item.start, utf16));
  }
}

}  // namespace

std::vector<CString>* PstClass::ParseMultiValueString(const std::uint8_t* bytes, std::uint32_t size) {
  // Strings are UTF-16 unless the file type is 1. Each call overwrites the vector the returned
  // pointer points to.
  ParseStrings(bytes, size, m_nFileType != 1, m_multiValueStrings);
  return &m_multiValueStrings;
}

std::vector<CString>* PstClass::ParseMultiValueUnicode(const std::uint8_t* bytes, std::uint32_t size) {
  ParseStrings(bytes, size, true, m_multiValueUnicodeStrings);
  return &m_multiValueUnicodeStrings;
}
