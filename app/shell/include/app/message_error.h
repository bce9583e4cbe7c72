// A start-up or library-loading failure shown with its own caption.
#pragma once

#include <string>
#include <utility>

class C_MessageError {
 public:
  C_MessageError(std::string caption, std::string text) : caption_(std::move(caption)), text_(std::move(text)) {}
  const std::string& Caption() const { return caption_; }
  const std::string& Text() const { return text_; }

 private:
  std::string caption_;
  std::string text_;
};
