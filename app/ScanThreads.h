// The scan threads that Open starts, one per recovery mode. Each is given the
// main frame, runs under the busy flag and returns 1 on success, 0 on failure.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/CString.h"

class CMainFrame;
class PstClass;

unsigned StandardScanThreadProc(CMainFrame* frame);
unsigned AdvancedScanThreadProc(CMainFrame* frame);
// Lists the heaps the byte scan finds straight into the grid (DeepScanThread.cpp).
unsigned DeepScanThreadProc(CMainFrame* frame);

// The end of a run whose store steps failed: idle again, the abort text
// logged and shown; returns 0.
unsigned EndAbortedScan(CMainFrame* frame);

// The log line that tells a run was stopped and what it had listed by then.
CString StoppedScanLogLine(std::uint64_t folders, std::uint64_t items);

// A new store object of the class for `fileType`: 1 ANSI, anything else Unicode.
std::unique_ptr<PstClass> NewStoreForFileType(int fileType);

// The spill file of each index mode, in the temporary folder.
constexpr const char* kStandardSpillName = "stdTmp.txt";
constexpr const char* kAdvancedSpillName = "AdvTmp.txt";
// Opens the store's spill file under `name` in the temporary folder, never
// through a link; its path, or empty.
CString OpenSpillFile(PstClass& store, const char* name);

// Texts the scan threads end with.
constexpr const char* kScanAbortedText =
    "Scanning process aborted for selected OST file, select another recovery mode or change the OST file type.";
constexpr const char* kScanCompletedText =
    "Scanning process completed for selected OST file, click on folder to see recovered email items.";
constexpr const char* kDeepScanCompletedText = "Scanning process completed for selected OST file.";
// The caption over the grid once a Standard or Advanced tree is shown.
constexpr const char* kFolderTreeCaption = "Click on folder to see recovered emails.";
