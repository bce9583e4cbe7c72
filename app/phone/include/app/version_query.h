// Asking the connected phone for its software version text, whose third line
// is the phone type: through the loaded library pair, or without one by
// opening KTX on each bus slot of ktx.ini in turn until a phone answers.
#pragma once

#include <ktx/ktx.h>

#include <plat/types.h>

#include <cstddef>

class C_PhoneInterface;

// One bus slot opened through KTX for as long as the object lives.
class C_KtxLink {
 public:
  // Fills the connection record for the bus type and opens it (KTX_INIT).
  C_KtxLink(int bus_type, int port, int unit);
  ~C_KtxLink();
  C_KtxLink(const C_KtxLink&) = delete;
  C_KtxLink& operator=(const C_KtxLink&) = delete;

  // Sends the software-version request and waits 1 s for the reply; on 0 the
  // reply's text is in the buffer (size bytes, always terminated).
  WORD RequestSoftwareVersion(char* buffer, std::size_t size);
  WORD GetStatus() const { return status_; }
  bool IsOpen() const { return open_; }
  // KTX's text of the last status, at most size-1 characters and terminated.
  void GetErrorText(char* buffer, std::size_t size);
  const KTX_CONNECTION& Connection() const { return connection_; }

 private:
  KTX_CONNECTION connection_{};
  bool open_ = false;
  char error_text_[256] = {};
  WORD status_ = KTX_NOT_INITIALIZED;
};

class C_PhoneVersionQuery {
 public:
  static constexpr std::size_t kLineSize = 16;  // 15 characters and the terminator

  C_PhoneVersionQuery();

  // 0 when the phone answered (the lines are filled), else the failure's status
  // (the type is then "NONE").
  WORD Query(C_PhoneInterface* pair);
  // Every [PRIORITY] slot of ktx.ini in turn; the KTX status of the last
  // attempt (0: a phone answered; 105 when no slot was tried).
  WORD ScanPorts();

  int GetFoundSlot() const { return found_slot_; }
  // Lines 1 to 4 of the last reply; line 3 is the phone type.
  const char* GetLine(int n) const { return lines_[n - 1]; }
  const char* GetPhoneType() const { return lines_[2]; }
  const char* GetReply() const { return reply_; }

 private:
  short found_slot_ = -1;
  char lines_[4][kLineSize] = {};
  char reply_[258] = {};
};

// Line n (from 0) of a reply: after n line feeds, blanks and carriage returns
// skipped, up to the next line feed, carriage return or the end; at most 15
// characters are kept (field holds 16 bytes).
void ExtractLine(const char* reply, int n, char* field);
