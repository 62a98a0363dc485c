// The question "Are you sure to stop the running process?" of the Stop
// commands. Its answer belongs to the operation that was running when it was
// asked: once that operation has ended, the open question is closed, and a late
// Yes never stops an operation started after it.
#pragma once

constexpr const char* kStopQuestionText = "Are you sure to stop the running process?";

// Asks, and on Yes clears the busy flag while the operation asked about still
// runs. UI thread only.
void AskToStopRunningProcess();

// Closes the open question as if No was answered; from any thread, after the
// operation has cleared the busy flag.
void CloseStopQuestion();
