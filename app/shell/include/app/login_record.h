// The operator logged in.
#pragma once

#include <string>

class C_LoginRecord {
 public:
  bool IsLoggedIn() const { return logged_in_; }
  void SetLoggedIn(bool on) { logged_in_ = on; }
  const std::string& GetUserId() const { return user_id_; }
  void SetUserId(const std::string& id) { user_id_ = id; }
  const std::string& GetUserName() const { return user_name_; }
  void SetUserName(const std::string& name) { user_name_ = name; }
  // Keeps a single copy: a second save overwrites the first, so saves cannot be nested.
  void SaveState();
  // Without an earlier SaveState this leaves nobody logged in and both texts empty.
  void RestoreState();

 private:
  bool logged_in_ = false;
  std::string user_id_, user_name_;
  bool saved_logged_in_ = false;
  std::string saved_id_, saved_name_;
};
