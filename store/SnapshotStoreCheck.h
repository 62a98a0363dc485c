// Whether the file a snapshot names still holds the store the snapshot was
// taken of. A snapshot carries no copy of the store, only where its parts lay,
// so the check reads what the restored state points at. It asks no more than
// a damaged store gave the scan that made the snapshot: one readable folder
// heap, one record that still starts a heap.
#pragma once

#include <cstdint>

class PstClass;
struct DeepScanRecord;

// The index state of a Standard (1) or Advanced (2) run, restored into `store`
// with its file open: true when the property context of a folder the tree
// would show reads through the restored maps, tried from the root folder and
// the top folders down (in Advanced runs also below "Lost & Found"). A
// Standard run also needs the magic at the header's offset, all its own scan
// asked of the header. True as well when the nodes name no such folder: there
// is nothing to read and nothing the tree would show. Other modes build no
// tree and are not checked.
bool IndexStateMatchesStore(PstClass& store, std::uint32_t recoveryMode);

// Whether the record's offset, within the store's file, holds the signature of
// a property context's heap once decoded as the record's summary is read.
bool DeepRecordHoldsHeap(PstClass& store, const DeepScanRecord& record);
