// The scan threads that Open starts, one per recovery mode. Each is given the
// main frame, runs under the busy flag and returns 1 on success, 0 on failure.
#pragma once

#include <functional>

#include "platform/CString.h"

class CMainFrame;
class PstClass;

unsigned StandardScanThreadProc(CMainFrame* frame);
unsigned AdvancedScanThreadProc(CMainFrame* frame);

// The Deep scan thread lives with the Deep scan; it installs itself here.
// Without one, a Deep run ends at once as a failed start.
using ScanThreadProc = std::function<unsigned(CMainFrame* frame)>;
ScanThreadProc SetDeepScanThreadProc(ScanThreadProc proc);
ScanThreadProc GetDeepScanThreadProc();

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
