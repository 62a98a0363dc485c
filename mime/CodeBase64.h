#pragma once

#include "mime/CodeBase.h"

namespace mime {

// Base64 with the standard alphabet. With line breaks on (the default) the output gets
// CR LF after every 76 characters and at its end.
class CMimeCodeBase64 : public CMimeCodeBase {
 public:
  void SetLineBreaks(bool on) { m_lineBreaks = on; }

  std::size_t GetEncodeLength() const override;
  std::size_t GetDecodeLength() const override;
  std::size_t Encode(char* output, std::size_t size) const override;
  std::size_t Decode(char* output, std::size_t size) override;

 private:
  // Whole groups and whole lines at a time, into a buffer that holds all of it.
  std::size_t EncodeWhole(char* output) const;
  // Byte by byte, into a smaller buffer: the output is cut where it fills.
  std::size_t EncodeCut(char* output, std::size_t size) const;

  bool m_lineBreaks = true;
};

}  // namespace mime
