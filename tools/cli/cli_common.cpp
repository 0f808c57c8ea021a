#include "tools/cli/cli_common.h"

#include <cstdio>

#include "kb/kb_loader.h"
#include "platform/codepage.h"
#include "platform/installation_dir.h"

namespace zorad::cli {

void ConsoleUi::message(MessageOwner, std::string_view caption, std::string_view text, MessageIcon) {
  std::string line = cp1252ToUtf8(text);
  shown.push_back(line);
  if (!caption.empty() && caption != " ")
    std::fprintf(stderr, "%s: %s\n", cp1252ToUtf8(caption).c_str(), line.c_str());
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

Answer ConsoleUi::question(MessageOwner owner, std::string_view caption, std::string_view text,
                           MessageIcon icon, QuestionButtons buttons) {
  message(owner, caption, text, icon);
  return buttons == QuestionButtons::okCancel ? Answer::ok : Answer::yes;
}

bool Arguments::has(const std::string& flag) const {
  for (const auto& f : flags)
    if (f == flag) return true;
  return false;
}

bool parseArguments(int argc, char** argv, int first, Arguments& out, std::string& error) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--home") {
      if (i + 1 >= argc) {
        error = "--home needs a directory";
        return false;
      }
      out.home = argv[++i];
    } else if (a.rfind("--home=", 0) == 0) {
      out.home = a.substr(7);
    } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
      out.flags.push_back(a);
    } else {
      out.positional.push_back(a);
    }
  }
  return true;
}

std::unique_ptr<LoadedSession> openSession(const Arguments& args, const char* argv0) {
  auto loaded = std::make_unique<LoadedSession>();
  auto choice = findInstallationDirectory(args.home, currentProgramPath(argv0));
  loaded->session = std::make_unique<Session>(loaded->ui, choice.directory);
  if (!startUp(*loaded->session)) {
    std::fprintf(stderr, "zorad-cli: the knowledge base in %s could not be loaded\n",
                 choice.directory.string().c_str());
    return nullptr;
  }
  return loaded;
}

}  // namespace zorad::cli
