// A recorder in place of the station's message dialogs: answers in order,
// remembers every message shown.
#pragma once

#include <fldialogs/prompts.h>

#include <deque>
#include <string>
#include <vector>

struct ShownMessage {
  WORD template_id;
  std::string title, text;
  long help;
};

struct PromptsRecorder {
  std::deque<int> answers;         // for message(): 1 OK, 2 Cancel
  std::deque<std::string> inputs;  // for input(); an empty deque cancels
  std::vector<ShownMessage> shown;
  fl::Prompts prompts;

  PromptsRecorder() {
    prompts.message = [this](WORD t, const std::string& title, const std::string& text, long help) {
      shown.push_back({t, title, text, help});
      if (answers.empty()) return 1;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
    prompts.input = [this](const std::string& title, const std::string& prompt, long help, std::string& typed) {
      shown.push_back({fl::kTemplateInput, title, prompt, help});
      if (inputs.empty()) return false;
      typed = inputs.front();
      inputs.pop_front();
      return true;
    };
    prompts.string = [](UINT id) { return "S" + std::to_string(id); };
  }
};
