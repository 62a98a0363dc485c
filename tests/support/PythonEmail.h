// An independent reader of written messages: what Python's standard email
// package finds in a message file, one fact per line (tests/mime/email_dump.py
// writes them, payloads in hex: see Hex).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/Hex.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// The facts of the message file; its output beside it is removed again. A
// failure of the script fails the test and the dump holds its message.
inline std::string DumpWithPython(const std::filesystem::path& message, const std::string& python = "python3") {
  const std::filesystem::path script = std::filesystem::path(OSTREC_TESTS_DIR) / "mime" / "email_dump.py";
  const std::filesystem::path out = std::filesystem::path(message.string() + ".dump");
  const std::string command =
      "'" + python + "' '" + script.string() + "' '" + message.string() + "' > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::string dump = ReadFile(out);
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  EXPECT_EQ(status, 0) << dump;
  return dump;
}

}  // namespace testsupport
