// The PPM file reader: the description, version and entries of a flash
// file, and the phone's software version to compare them with.
//
// A PPM file is a sequence of blocks (5 bytes, a 24-bit big-endian data
// length, 1 byte, the data); the data of all blocks is one stream: "PPM"
// and a NUL, a 36-byte description, a 4-byte version, then entries of a
// 20-byte header (start, length, text, name) and length - 20 data bytes,
// up to an entry named "DUMFILE".
#pragma once

#include <kp31x/core.h>

#include <cstdio>
#include <memory>
#include <vector>

inline namespace kp31x_cb1 {

class KP31X_API C_PPMENTRY {
 public:
  virtual ~C_PPMENTRY() = default;
  DWORD start = 0;
  DWORD length = 0;
  char text[5] = {};
  char name[9] = {};
};

class KP31X_API C_31XPCIPPM : public C_COREPCIBASE {
 public:
  C_31XPCIPPM();
  ~C_31XPCIPPM() override;

  BOOL GETDATAFROMPHONE() override;
  void SETFILENAME(const char* name);
  // 1 when the file was opened and its header is valid.
  BOOL LOADDATAFROMFILE(const char* name);

  char phone_version[201] = {};
  char file_name[201] = {};
  char description[36] = {};
  char version[4] = {};
  std::vector<std::unique_ptr<C_PPMENTRY>>* entries;
  long block_start = 0;
  long block_length = 0;
  long position = 0;  // -1 after a file error

 protected:
  // The stream read and skipped across block ends; the new position, or -1
  // after a file error.
  long SAFEREAD(std::FILE* file, void* buffer, long count);
  long SAFESEEK(std::FILE* file, long offset);

 private:
  long step(std::FILE* file, BYTE* buffer, long count);
};

}  // inline namespace kp31x_cb1
