// What the folder tree builder shares with the listing, the search and the
// snapshot load: the icon of a folder name and the texts it inserts.
#pragma once

#include <cstdint>

#include "app/controls/TreeTypes.h"
#include "platform/CString.h"

class PstClass;

constexpr const char* kLostAndFoundText = "Lost & Found";
constexpr int kRootFolderImage = 0;

// The tree image of a folder's final name (compared ignoring case); 10 for
// any name that is not a well-known folder.
int FolderImageForName(const CString& name);

// The classes that admit a node to a listing besides the message node type
// (exact comparisons, case counting).
bool IsListedMessageClass(const CString& messageClass);

// The node index a folder item's data designates, or -1. The data is trusted
// only when it points at an element of the current store's node vector: a
// Deep tree's item carries another vector, a snapshot's item none.
std::int64_t NodeIndexOfItemData(const PstClass* store, DWORD_PTR data);
