// vrc <script.rc>... -o <out.cpp> [-I <dir>]... [--depfile <out.d>]
//
// Compiles resource scripts into one C++ file defining the module's resource
// table. Exits 1, with "file:line: error: ..." on stderr, on bad input.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "vrc.h"

namespace {

// Returns 2, so a bad command line can be told from bad input or a failed write, which both exit
// with 1.
int usage() {
  std::cerr << "usage: vrc <script.rc>... -o <out.cpp> [-I <dir>]... [--depfile <out.d>]\n";
  return 2;
}

bool write_file(const std::string& path, const std::string& text) {
  // The text goes to a temporary beside the target, then takes its name, so a write that fails
  // here leaves an earlier output as it was.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string make_escape(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> scripts, include_dirs;
  std::string out_path, dep_path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" || a == "-I" || a == "--depfile") {
      if (i + 1 >= argc) return usage();
      const std::string v = argv[++i];
      if (a == "-o")
        out_path = v;
      else if (a == "-I")
        include_dirs.push_back(v);
      else
        dep_path = v;
    } else if (a.rfind("-I", 0) == 0) {
      // The joined form: -Iinc adds "inc". -o and --depfile take their value only from the next
      // argument.
      include_dirs.push_back(a.substr(2));
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      scripts.push_back(a);
    }
  }
  if (scripts.empty() || out_path.empty()) return usage();

  vrc::Resources res;
  try {
    // Every script adds to the same Resources, in command-line order, so an id used in two scripts
    // is reported as a duplicate.
    for (const auto& s : scripts) vrc::parse(vrc::preprocess(s, include_dirs), s, include_dirs, res);
  } catch (const vrc::Error& e) {
    std::cerr << e.loc().str() << ": error: " << e.message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "vrc: " << e.what() << "\n";
    return 1;
  }
  if (!write_file(out_path, vrc::emit(res, scripts))) {
    std::cerr << "vrc: cannot write " << out_path << "\n";
    return 1;
  }
  if (!dep_path.empty()) {
    std::string deps = make_escape(out_path) + ":";
    // By now inputs holds the files named by the line markers and the bitmap and icon files the
    // parser read.
    for (const auto& f : res.inputs) deps += " \\\n  " + make_escape(f);
    if (!write_file(dep_path, deps + "\n")) {
      std::cerr << "vrc: cannot write " << dep_path << "\n";
      return 1;
    }
  }
  return 0;
}
