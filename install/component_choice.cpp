// The component list: arrows move, blank or "x" toggles, ENTER accepts (with a warning when the
// choice exceeds the free space), ESC goes back.
#include "install/component_choice.h"

#include <cstdio>

#include "install/screen_drawing.h"

namespace zorad::install {
namespace {

constexpr int kBoxLeft = 10, kBoxTop = 15, kBoxRight = 70;
constexpr int kCheckColumn = 50;
constexpr std::size_t kNameWidth = 55;

long parseSize(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  long value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  return value;
}

void drawList(Screen& screen, const std::vector<Component>& components,
              const std::array<bool, kMaxComponents>& flags, int current) {
  drawDblBox(screen, kBoxLeft, kBoxTop, kBoxRight, kBoxTop + static_cast<int>(components.size()) + 1);
  for (std::size_t i = 0; i < components.size(); ++i)
    drawLine(screen, components[i].name, components[i].sizeKilobytes, static_cast<int>(i) + 1,
             flags[i], static_cast<int>(i) == current);
}

}  // namespace

std::vector<Component> readComponents(TextBuffer& sizes) {
  std::vector<Component> components;
  std::string line;
  while (components.size() < kMaxComponents) {
    int limit = kSizesLineLimit;
    if (getNextString(sizes, line, limit) != 0) break;
    Component c;
    c.sizeKilobytes = parseSize(std::string_view(line).substr(0, 6));
    if (line.size() > 7) c.name = line.substr(7, kNameWidth);
    components.push_back(std::move(c));
  }
  return components;
}

void drawLine(Screen& screen, const std::string& name, long size, int row, bool selected,
              bool highlighted) {
  char text[96];
  std::snprintf(text, sizeof text, " %-25s (~%5ldK) ", name.c_str(), size);
  std::string shown = text;
  // A long name is cut before the window's edge: a line that wrapped would push the list down.
  const auto room = static_cast<std::size_t>(screen.currentWindow().width() - 1);
  if (shown.size() > room) shown.resize(room);
  screen.gotoxy(1, row);
  screen.textattr(highlighted ? kReverseVideo : kNormalVideo);
  screen.cputs(shown);
  screen.gotoxy(kCheckColumn, row);
  screen.putch(selected ? cp437::kCheckMark : ' ');
  screen.textattr(kNormalVideo);
}

int pickSizes(Console& console, std::array<bool, kMaxComponents>& flags,
              const std::filesystem::path& sizesPath, std::uint32_t freeKilobytes) {
  TextBuffer sizes;
  if (readFile(sizesPath, sizes) != 0) return -1;
  const std::vector<Component> components = readComponents(sizes);
  const int n = static_cast<int>(components.size());
  const long long available = freeKilobytes;

  flags.fill(false);
  long long running = 0;
  for (int i = 0; i < n; ++i) {
    running += components[i].sizeKilobytes;
    flags[i] = running < available;
  }

  Screen& screen = console.screen();
  int current = 0;
  drawList(screen, components, flags, current);
  if (n > 0 && components[0].sizeKilobytes > available) return -2;

  for (;;) {
    const int k = console.getKey();
    if (k == key::kEscape) return 1;
    if (n == 0 && k != key::kEnter) continue;
    if (k == key::kUp && current > 0) {
      drawLine(screen, components[current].name, components[current].sizeKilobytes, current + 1,
               flags[current], false);
      --current;
    } else if (k == key::kDown && current < n - 1) {
      drawLine(screen, components[current].name, components[current].sizeKilobytes, current + 1,
               flags[current], false);
      ++current;
    } else if (k == ' ' || k == 'x') {
      flags[current] = !flags[current];
    } else if (k == key::kEnter) {
      long long chosen = 0;
      for (int i = 0; i < n; ++i)
        if (flags[i]) chosen += components[i].sizeKilobytes;
      if (chosen <= available) return 0;
      drawDblBox(screen, 15, 16, 65, 20);
      screen.gotoxy(2, 1);
      screen.cputs("You don't have enough free space.");
      screen.gotoxy(2, 2);
      screen.cputs("This opperation will most likely fail.");
      screen.gotoxy(2, 3);
      screen.cputs("<ENTER> to continue, any other key to re-enter.");
      if (console.getKey() == key::kEnter) return 0;
      clearArea(screen, 15, 16, 65, 20);
      drawList(screen, components, flags, current);
      continue;
    } else {
      continue;
    }
    drawLine(screen, components[current].name, components[current].sizeKilobytes, current + 1,
             flags[current], true);
  }
}

}  // namespace zorad::install
