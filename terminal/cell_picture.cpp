#include "terminal/cell_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "console/codepage.h"

namespace zeld {
namespace {

// A stroke pixel counts as straight when its run of one colour along an axis
// is at least this long; rings, zigzags and sloped edges have shorter runs.
constexpr int kStraightRun = 4;

// Line-drawing characters by arms (left 1, right 2, up 4, down 8).
constexpr std::array<char32_t, 16> kSingleLines = {U' ', U'╴', U'╶', U'─', U'╵', U'┘', U'└', U'┴',
                                                   U'╷', U'┐', U'┌', U'┬', U'│', U'┤', U'├', U'┼'};
// Double horizontal strokes with single vertical ones; an arm set without a
// vertical arm shows as the whole double line.
constexpr std::array<char32_t, 16> kDoubleHorizontal = {
    U' ', U'═', U'═', U'═', U'╵', U'╛', U'╘', U'╧', U'╷', U'╕', U'╒', U'╤', U'│', U'╡', U'╞', U'╪'};
constexpr std::array<char32_t, 16> kDoubleVertical = {
    U' ', U'╴', U'╶', U'─', U'║', U'╜', U'╙', U'╨', U'║', U'╖', U'╓', U'╥', U'║', U'╢', U'╟', U'╫'};
constexpr std::array<char32_t, 16> kDoubleBoth = {U' ', U'═', U'═', U'═', U'║', U'╝', U'╚', U'╩',
                                                  U'║', U'╗', U'╔', U'╦', U'║', U'╣', U'╠', U'╬'};

// Unicode braille bit of the dot in row r (0..3), column c (0..1).
constexpr std::array<unsigned, 8> kBrailleBits = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};

// The raster with the lengths of the one-colour runs through each pixel,
// printed cells left out: their glyphs are no strokes of the picture.
class RunLengths {
 public:
  explicit RunLengths(const GraphicsCanvas& canvas) : canvas_(canvas) {
    for (int row = 1; row <= kGridRows; ++row) {
      for (int column = 1; column <= kGridColumns; ++column) {
        printed_[cell_index(row, column)] = canvas.printed_cell(row, column).has_value();
      }
    }
    horizontal_.assign(kCanvasWidth * kCanvasHeight, 0);
    vertical_.assign(kCanvasWidth * kCanvasHeight, 0);
    for (int y = 0; y < kCanvasHeight; ++y) measure(0, y, 1, 0, kCanvasWidth, horizontal_);
    for (int x = 0; x < kCanvasWidth; ++x) measure(x, 0, 0, 1, kCanvasHeight, vertical_);
  }

  bool printed(int row, int column) const { return printed_[cell_index(row, column)]; }
  // The pixel's colour index, 0..15, printed cells included.
  int raw(int x, int y) const { return canvas_.pixel(x, y) & 15; }
  // The pixel's colour, or -1 inside a printed cell or outside the raster.
  int colour(int x, int y) const {
    if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight) return -1;
    if (printed(y / kCellHeight + 1, x / kCellWidth + 1)) return -1;
    return canvas_.pixel(x, y);
  }
  int horizontal(int x, int y) const { return horizontal_[pixel_index(x, y)]; }
  int vertical(int x, int y) const { return vertical_[pixel_index(x, y)]; }

 private:
  static int cell_index(int row, int column) { return (row - 1) * kGridColumns + column - 1; }
  static int pixel_index(int x, int y) { return y * kCanvasWidth + x; }

  // Walks one line of pixels and stores each run's length at its pixels.
  void measure(int x, int y, int dx, int dy, int count, std::vector<int>& lengths) const {
    int start = 0;
    for (int i = 1; i <= count; ++i) {
      const bool run_ends =
          i == count || colour(x + dx * i, y + dy * i) != colour(x + dx * start, y + dy * start);
      if (!run_ends) continue;
      for (int j = start; j < i; ++j) lengths[pixel_index(x + dx * j, y + dy * j)] = i - start;
      start = i;
    }
  }

  const GraphicsCanvas& canvas_;
  std::array<bool, kGridRows * kGridColumns> printed_{};
  std::vector<int> horizontal_;
  std::vector<int> vertical_;
};

// The pixels of one grid cell and what they hold.
class CellPixels {
 public:
  CellPixels(const RunLengths& runs, int row, int column)
      : runs_(runs), left_((column - 1) * kCellWidth), top_((row - 1) * kCellHeight) {}

  // A pixel of this cell, which is no printed cell.
  int colour(int dx, int dy) const { return runs_.raw(left_ + dx, top_ + dy); }
  int x(int dx) const { return left_ + dx; }
  int y(int dy) const { return top_ + dy; }
  const RunLengths& runs() const { return runs_; }

  // The most frequent colour.
  int dominant_colour() const {
    std::array<int, 16> counts{};
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) ++counts[colour(dx, dy)];
    }
    int best = 0;
    for (int c = 1; c < 16; ++c) {
      if (counts[c] > counts[best]) best = c;
    }
    return best;
  }

  // The colour the strokes are drawn in: of the other colours, the one most
  // often next to the dominant one (a line on a fill, not a second fill
  // behind the line); -1 when the cell holds one colour only.
  int stroke_colour(int dominant) const {
    std::array<int, 16> touching{};
    std::array<int, 16> counts{};
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        const int c = colour(dx, dy);
        if (c == dominant) continue;
        ++counts[c];
        if (next_to(dx, dy, dominant)) ++touching[c];
      }
    }
    int best = -1;
    for (int c = 0; c < 16; ++c) {
      if (counts[c] == 0) continue;
      if (best < 0 || touching[c] > touching[best] ||
          (touching[c] == touching[best] && counts[c] > counts[best])) {
        best = c;
      }
    }
    return best;
  }

 private:
  bool next_to(int dx, int dy, int colour_wanted) const {
    constexpr std::array<std::array<int, 2>, 4> kSteps = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    for (const auto& step : kSteps) {
      const int nx = dx + step[0];
      const int ny = dy + step[1];
      if (nx < 0 || ny < 0 || nx >= kCellWidth || ny >= kCellHeight) continue;
      if (colour(nx, ny) == colour_wanted) return true;
    }
    return false;
  }

  const RunLengths& runs_;
  int left_;
  int top_;
};

// The straight strokes of a cell along one axis, grouped into lines: runs of
// neighbouring pixel rows (or columns) that hold straight stroke pixels.
struct AxisLines {
  int count = 0;            // separate parallel lines
  unsigned arms = 0;        // arms toward the edges these lines cross
  bool unresolved = false;  // more parallel lines than a character can show
};

struct Offset {
  int dx = 0;
  int dy = 0;
};
using Group = std::vector<Offset>;

// The stroke pixels of one cell, and what they make: straight lines with the
// edges they cross, or dots.
class StrokeAnalysis {
 public:
  StrokeAnalysis(const CellPixels& cell, int stroke) : cell_(cell), stroke_(stroke) {
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) mask_[dy][dx] = cell.colour(dx, dy) == stroke;
    }
  }

  bool straight_horizontal(int dx, int dy) const {
    return mask_[dy][dx] && cell_.runs().horizontal(cell_.x(dx), cell_.y(dy)) >= kStraightRun;
  }
  bool straight_vertical(int dx, int dy) const {
    return mask_[dy][dx] && cell_.runs().vertical(cell_.x(dx), cell_.y(dy)) >= kStraightRun;
  }
  bool other(int dx, int dy) const {
    return mask_[dy][dx] && !straight_horizontal(dx, dy) && !straight_vertical(dx, dy);
  }

  // True when some stroke pixel lies on no straight run: a curve or slope.
  bool has_other_strokes() const {
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        if (other(dx, dy)) return true;
      }
    }
    return false;
  }

  // Of strokes that do not touch each other, a stub that only pokes in from
  // one edge without reaching the centre is left to the cell it comes from,
  // so that it does not seem joined to the others.
  void drop_stubs() {
    const std::vector<Group> groups = connected_groups();
    if (groups.size() < 2) return;
    std::vector<const Group*> stubs;
    for (const Group& group : groups) {
      if (is_stub(group)) stubs.push_back(&group);
    }
    // Parallel ends that only poke in (the last pixels of a pair of plates)
    // belong to the cell they come from.
    const bool all_short = std::all_of(groups.begin(), groups.end(),
                                       [this](const Group& group) { return is_short_stub(group); });
    if (stubs.size() == groups.size() && !all_short) return;
    for (const Group* stub : stubs) erase(*stub);
  }

  // A few pixel rows of a curve that reach over the top or bottom edge from a
  // larger part in the neighbouring cell are left to that cell: a zigzag
  // then shows whole in one row of cells instead of leaving stray dots above
  // it, and a wire that only the rim of a ring beside it touches stays a line.
  void drop_overhangs() {
    for (const Group& group : connected_groups(true)) {
      const auto [low, high] = vertical_extent(group);
      const int height = high - low + 1;
      if (height > kOverhang) continue;
      if ((low == 0 && continuation_height(group, -1) > height) ||
          (high == kCellHeight - 1 && continuation_height(group, +1) > height)) {
        erase(group);
      }
    }
  }

  bool empty() const {
    for (const auto& row : mask_) {
      for (bool set : row) {
        if (set) return false;
      }
    }
    return true;
  }

  AxisLines horizontal_lines() const {
    return lines(
        kCellHeight, kCellWidth, kArmLeft, kArmRight,
        [this](int along, int across) { return straight_horizontal(along, across); },
        [this](int across, int outside) { return reaches(outside, cell_.y(across)); });
  }

  AxisLines vertical_lines() const {
    return lines(
        kCellWidth, kCellHeight, kArmUp, kArmDown,
        [this](int along, int across) { return straight_vertical(across, along); },
        [this](int across, int outside) { return reaches(cell_.x(across), outside); });
  }

  // A dot for each 4x4 block holding a stroke pixel. Where a wire crosses
  // the cell, or a small symbol on a wire (a zigzag, a ring) lies in it, the
  // blocks are taken around the wire's pixel row instead: the wire and the
  // symbol's half above it fall on the upper middle dot row and above, its
  // half below on the lower middle one and below, so that the symbol sits
  // around the height where the line characters beside draw the wire. Stroke pixels beyond the
  // blocks at the edges join the edge rows, and the tips of the symbol that reach a few pixel rows
  // into the cell above or below (and are left out there) are taken in. Parallel bars without
  // curves (a ground symbol) keep the plain blocks, one bar to a dot row.
  unsigned braille_dots() const {
    int wire = -1;
    if (has_other_strokes()) {
      wire = wire_row();
      if (wire < 0) wire = symbol_wire_row();
    }
    unsigned dots = 0;
    auto add = [&dots, wire](int dx, int dy) { dots |= 1u << (dot_row(dy, wire) * 2 + dx / 4); };
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        if (mask_[dy][dx]) add(dx, dy);
      }
    }
    if (wire < 0) return dots;
    for (const int direction : {-1, +1}) {
      const int edge = direction < 0 ? 0 : kCellHeight - 1;
      for (int dx = 0; dx < kCellWidth; ++dx) {
        if (mask_[edge][dx] && continues_at(cell_.x(dx), cell_.y(edge) + direction)) {
          dots |= 1u << ((direction < 0 ? 0 : 3) * 2 + dx / 4);
        }
      }
      for (const Offset& p : overhang(direction)) add(p.dx, p.dy);
    }
    return dots;
  }

 private:
  static constexpr int kOverhang = 3;       // pixel rows
  static constexpr int kSymbolHeight = 12;  // pixel rows of the tallest symbol on a wire

  // The dot row of pixel row `dy` (below 0 or past the cell for pixels taken
  // in from the cells beside); `wire` is the pixel row of a wire or -1.
  static int dot_row(int dy, int wire) {
    if (wire < 0) return std::clamp(dy / 4, 0, 3);
    return std::clamp(2 + (dy - wire - 1 + 4 * kCellHeight) / 4 - kCellHeight, 0, 3);
  }

  // Whether the absolute pixel is a stroke pixel on no straight run.
  bool curve_at(int x, int y) const {
    return continues_at(x, y) && cell_.runs().horizontal(x, y) < kStraightRun &&
           cell_.runs().vertical(x, y) < kStraightRun;
  }

  // The pixel row of the wire that the small symbol in this cell lies on: of
  // the curve pixels touching the cell's own ones (the whole zigzag or
  // ring), the row where most of them meet straight horizontal strokes; -1
  // when there is none, it lies outside the cell, or the curve is too tall
  // for a symbol on a wire (the sloped edges of a triangle).
  int symbol_wire_row() const {
    const int left = cell_.x(0) - 8 * kCellWidth;
    const int top = cell_.y(0) - kCellHeight;
    const int width = 17 * kCellWidth;
    const int height = 3 * kCellHeight;
    std::vector<bool> seen(static_cast<std::size_t>(width * height), false);
    std::vector<Offset> curve;  // absolute pixels
    auto visit = [&](int x, int y) {
      if (x < left || x >= left + width || y < top || y >= top + height) return;
      const auto index = static_cast<std::size_t>((y - top) * width + (x - left));
      if (seen[index] || !curve_at(x, y)) return;
      seen[index] = true;
      curve.push_back({x, y});
    };
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        if (other(dx, dy)) visit(cell_.x(dx), cell_.y(dy));
      }
    }
    std::array<int, 3 * kCellHeight> meetings{};
    int low = kCanvasHeight;
    int high = -1;
    for (std::size_t next = 0; next < curve.size(); ++next) {
      const Offset p = curve[next];
      low = std::min(low, p.dy);
      high = std::max(high, p.dy);
      for (int ny = p.dy - 1; ny <= p.dy + 1; ++ny) {
        for (int nx = p.dx - 1; nx <= p.dx + 1; ++nx) {
          visit(nx, ny);
          if (ny >= top && ny < top + height && continues_at(nx, ny) &&
              cell_.runs().horizontal(nx, ny) >= kStraightRun) {
            ++meetings[static_cast<std::size_t>(ny - top)];
          }
        }
      }
    }
    if (high - low + 1 > kSymbolHeight) return -1;
    const auto most = std::max_element(meetings.begin(), meetings.end());
    if (*most == 0) return -1;
    const int wire = static_cast<int>(most - meetings.begin()) - kCellHeight;
    return wire >= 0 && wire < kCellHeight ? wire : -1;
  }

  // The tips of a curve in this cell that reach a few pixel rows into the
  // cell above (direction -1) or below (+1) and no further, as offsets from
  // this cell; none when the strokes there go on or the cell is printed.
  std::vector<Offset> overhang(int direction) const {
    const int edge_dy = direction < 0 ? 0 : kCellHeight - 1;
    const int left = cell_.x(0);
    const int edge_y = cell_.y(edge_dy);
    std::vector<Offset> found;  // absolute pixels
    std::array<bool, kOverhang * kCellWidth> seen{};
    bool goes_on = false;
    auto visit = [&](int x, int y) {
      if (x < left || x >= left + kCellWidth || !continues_at(x, y)) return;
      const int depth = (y - edge_y) * direction;  // 1 for the first row beyond the edge
      if (depth < 1) return;
      if (depth > kOverhang || !curve_at(x, y)) {
        goes_on = true;
        return;
      }
      const auto index = static_cast<std::size_t>((depth - 1) * kCellWidth + (x - left));
      if (seen[index]) return;
      seen[index] = true;
      found.push_back({x, y});
    };
    for (int dx = 0; dx < kCellWidth; ++dx) {
      if (!mask_[edge_dy][dx]) continue;
      for (int nx = dx - 1; nx <= dx + 1; ++nx) visit(left + nx, edge_y + direction);
    }
    for (std::size_t next = 0; next < found.size() && !goes_on; ++next) {
      const Offset p = found[next];
      for (int ny = p.dy - 1; ny <= p.dy + 1; ++ny) {
        for (int nx = p.dx - 1; nx <= p.dx + 1; ++nx) visit(nx, ny);
      }
    }
    if (goes_on) return {};
    for (Offset& p : found) p = {p.dx - left, p.dy - cell_.y(0)};
    return found;
  }

  // The pixel row of a straight horizontal stroke that leaves the cell at
  // both sides, else at one side; -1 when there is none.
  int wire_row() const {
    int one_side = -1;
    for (int dy = 0; dy < kCellHeight; ++dy) {
      const bool left =
          straight_horizontal(0, dy) && cell_.runs().colour(cell_.x(-1), cell_.y(dy)) == stroke_;
      const bool right = straight_horizontal(kCellWidth - 1, dy) &&
                         cell_.runs().colour(cell_.x(kCellWidth), cell_.y(dy)) == stroke_;
      if (left && right) return dy;
      if ((left || right) && one_side < 0) one_side = dy;
    }
    return one_side;
  }

  // Groups of touching stroke pixels; `curves_only`: of the pixels on no
  // straight run.
  std::vector<Group> connected_groups(bool curves_only = false) const {
    auto member = [this, curves_only](int dx, int dy) {
      return curves_only ? other(dx, dy) : mask_[dy][dx];
    };
    std::array<std::array<bool, kCellWidth>, kCellHeight> seen{};
    std::vector<Group> groups;
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        if (!member(dx, dy) || seen[dy][dx]) continue;
        Group group{{dx, dy}};
        seen[dy][dx] = true;
        for (std::size_t next = 0; next < group.size(); ++next) {
          const Offset p = group[next];
          for (int ny = p.dy - 1; ny <= p.dy + 1; ++ny) {
            for (int nx = p.dx - 1; nx <= p.dx + 1; ++nx) {
              if (nx < 0 || ny < 0 || nx >= kCellWidth || ny >= kCellHeight) continue;
              if (!member(nx, ny) || seen[ny][nx]) continue;
              seen[ny][nx] = true;
              group.push_back({nx, ny});
            }
          }
        }
        groups.push_back(std::move(group));
      }
    }
    return groups;
  }

  static std::pair<int, int> vertical_extent(const Group& group) {
    int low = kCellHeight;
    int high = -1;
    for (const Offset& p : group) {
      low = std::min(low, p.dy);
      high = std::max(high, p.dy);
    }
    return {low, high};
  }

  static std::pair<int, int> horizontal_extent(const Group& group) {
    int low = kCellWidth;
    int high = -1;
    for (const Offset& p : group) {
      low = std::min(low, p.dx);
      high = std::max(high, p.dx);
    }
    return {low, high};
  }

  bool is_short_stub(const Group& group) const {
    if (!is_stub(group)) return false;
    const auto [left, right] = horizontal_extent(group);
    const auto [top, bottom] = vertical_extent(group);
    return (bottom < kOverhang && right - left < kCellWidth) ||
           (top >= kCellHeight - kOverhang && right - left < kCellWidth);
  }

  // Whether a stroke at the cell's edge goes on to the pixel beyond it: a
  // stroke that runs up to a label ends at the label.
  bool reaches(int x, int y) const {
    if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight) return false;
    return continues_at(x, y) || cell_.runs().printed(y / kCellHeight + 1, x / kCellWidth + 1);
  }

  bool continues_at(int x, int y) const { return cell_.runs().colour(x, y) == stroke_; }

  bool is_stub(const Group& group) const {
    const auto [left, right] = horizontal_extent(group);
    const auto [top, bottom] = vertical_extent(group);
    unsigned crossed = 0;
    for (const Offset& p : group) {
      const int x = cell_.x(p.dx);
      const int y = cell_.y(p.dy);
      if (p.dx == 0 && continues_at(x - 1, y)) crossed |= kArmLeft;
      if (p.dx == kCellWidth - 1 && continues_at(x + 1, y)) crossed |= kArmRight;
      if (p.dy == 0 && continues_at(x, y - 1)) crossed |= kArmUp;
      if (p.dy == kCellHeight - 1 && continues_at(x, y + 1)) crossed |= kArmDown;
    }
    switch (crossed) {
      case kArmLeft:
        return right < kCellWidth / 2 - 1;
      case kArmRight:
        return left > kCellWidth / 2;
      case kArmUp:
        return bottom < kCellHeight / 2 - 1;
      case kArmDown:
        return top > kCellHeight / 2;
      default:
        return false;
    }
  }

  // How far the strokes joined to `group` reach into the cell above
  // (direction -1) or below (+1), within the same column of cells.
  int continuation_height(const Group& group, int direction) const {
    const int edge_dy = direction < 0 ? 0 : kCellHeight - 1;
    const int left = cell_.x(0);
    const int top = cell_.y(0) + direction * kCellHeight;
    std::vector<Offset> frontier;  // absolute pixels in the neighbouring cell
    std::vector<bool> seen(kCellWidth * kCellHeight, false);
    auto visit = [&](int x, int y) {
      if (x < left || x >= left + kCellWidth || y < top || y >= top + kCellHeight) return;
      const int index = (y - top) * kCellWidth + (x - left);
      if (seen[index] || !continues_at(x, y)) return;
      seen[index] = true;
      frontier.push_back({x, y});
    };
    for (const Offset& p : group) {
      if (p.dy != edge_dy) continue;
      for (int nx = p.dx - 1; nx <= p.dx + 1; ++nx) visit(cell_.x(nx), cell_.y(p.dy) + direction);
    }
    int reach = 0;
    for (std::size_t next = 0; next < frontier.size(); ++next) {
      const Offset p = frontier[next];
      reach = std::max(reach, direction < 0 ? top + kCellHeight - p.dy : p.dy - top + 1);
      for (int ny = p.dy - 1; ny <= p.dy + 1; ++ny) {
        for (int nx = p.dx - 1; nx <= p.dx + 1; ++nx) visit(nx, ny);
      }
    }
    return reach;
  }

  void erase(const Group& group) {
    for (const Offset& p : group) mask_[p.dy][p.dx] = false;
  }

  // `across_count` pixel rows (or columns) across the axis, each
  // `along_count` long. `straight(along, across)` tells a straight pixel;
  // `continues(across, outside)` whether the stroke goes on at the outside
  // coordinate (absolute, just beyond the cell) of that row.
  template <typename Straight, typename Continues>
  AxisLines lines(int across_count, int along_count, unsigned low_arm, unsigned high_arm,
                  Straight straight, Continues continues) const {
    AxisLines result;
    const int origin = low_arm == kArmLeft ? cell_.x(0) : cell_.y(0);
    bool in_line = false;
    for (int across = 0; across < across_count; ++across) {
      int first = -1;
      int last = -1;
      for (int along = 0; along < along_count; ++along) {
        if (!straight(along, across)) continue;
        if (first < 0) first = along;
        last = along;
      }
      if (first < 0) {
        in_line = false;
        continue;
      }
      if (!in_line) ++result.count;
      in_line = true;
      const bool low = first == 0 && continues(across, origin - 1);
      const bool high = last == along_count - 1 && continues(across, origin + along_count);
      if (low) result.arms |= low_arm;
      if (high) result.arms |= high_arm;
      // A stroke that crosses neither edge lies wholly inside the cell.
      if (!low && !high && last - first + 1 >= kStraightRun) result.arms |= low_arm | high_arm;
    }
    result.unresolved = result.count > 2;
    return result;
  }

  const CellPixels& cell_;
  int stroke_;
  std::array<std::array<bool, kCellWidth>, kCellHeight> mask_{};
};

char line_ascii(unsigned arms, bool double_horizontal) {
  const bool horizontal = (arms & (kArmLeft | kArmRight)) != 0;
  const bool vertical = (arms & (kArmUp | kArmDown)) != 0;
  if (horizontal && vertical) return '+';
  if (horizontal) return double_horizontal ? '=' : '-';
  return vertical ? '|' : ' ';
}

PictureCell printed_picture_cell(const PrintedCell& printed) {
  return PictureCell{cp437_to_unicode(printed.glyph), cp437_to_ascii(printed.glyph),
                     printed.foreground, 0};
}

// A drawn cell and what its neighbours need to know of it.
struct DrawnCell {
  PictureCell picture;
  bool dots = false;           // shown as braille
  bool many_parallel = false;  // three or more parallel horizontal strokes
  int horizontal_lines = 0;    // parallel horizontal strokes
};

// `force_dots`: braille even where line drawing could show the strokes.
DrawnCell drawn_cell(const RunLengths& runs, int row, int column, bool force_dots = false) {
  const CellPixels cell(runs, row, column);
  const int dominant = cell.dominant_colour();
  const int stroke = cell.stroke_colour(dominant);
  const auto background = static_cast<std::uint8_t>(dominant);
  if (stroke < 0) return DrawnCell{PictureCell{U' ', ' ', background, background}};
  const auto foreground = static_cast<std::uint8_t>(stroke);

  DrawnCell result;
  StrokeAnalysis strokes(cell, stroke);
  strokes.drop_overhangs();
  if (strokes.empty()) return DrawnCell{PictureCell{U' ', ' ', background, background}};
  if (!strokes.has_other_strokes()) {
    result.horizontal_lines = strokes.horizontal_lines().count;
    result.many_parallel = result.horizontal_lines > 2 || strokes.vertical_lines().count > 2;
    if (!result.many_parallel && !force_dots) {
      strokes.drop_stubs();
      const AxisLines horizontal = strokes.horizontal_lines();
      const AxisLines vertical = strokes.vertical_lines();
      const unsigned arms = horizontal.arms | vertical.arms;
      const bool double_horizontal = horizontal.count == 2;
      const bool double_vertical = vertical.count == 2;
      result.picture = PictureCell{line_symbol(arms, double_horizontal, double_vertical),
                                   line_ascii(arms, double_horizontal), foreground, background};
      return result;
    }
  }
  const unsigned dots = strokes.braille_dots();
  result.picture = PictureCell{braille_symbol(dots), braille_ascii(dots), foreground, background};
  result.dots = true;
  return result;
}

// Parallel bars that braille shows in one cell (a ground symbol) are shown
// in braille in the cells beside it too, where they go on, so that the
// symbol reads as one.
void spread_parallel_dots(const RunLengths& runs, std::vector<DrawnCell>& cells) {
  auto at = [&cells](int row, int column) -> DrawnCell& {
    return cells[static_cast<std::size_t>((row - 1) * kGridColumns + column - 1)];
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int row = 1; row <= kGridRows; ++row) {
      for (int column = 1; column <= kGridColumns; ++column) {
        DrawnCell& cell = at(row, column);
        if (cell.dots || cell.horizontal_lines < 2) continue;
        const bool beside_bars =
            (column > 1 && at(row, column - 1).dots && at(row, column - 1).many_parallel) ||
            (column < kGridColumns && at(row, column + 1).dots &&
             at(row, column + 1).many_parallel);
        if (!beside_bars) continue;
        cell = drawn_cell(runs, row, column, true);
        cell.many_parallel = true;
        changed = true;
      }
    }
  }
}

}  // namespace

char32_t line_symbol(unsigned arms, bool double_horizontal, bool double_vertical) {
  arms &= 15;
  if (double_horizontal && double_vertical) return kDoubleBoth[arms];
  if (double_horizontal) return kDoubleHorizontal[arms];
  if (double_vertical) return kDoubleVertical[arms];
  return kSingleLines[arms];
}

char32_t braille_symbol(unsigned dots) {
  char32_t symbol = 0x2800;
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (dots & (1u << bit)) symbol |= kBrailleBits[bit];
  }
  return symbol;
}

// The ASCII stand-in follows the dots' shape: a slope, a bar, a blob.
char braille_ascii(unsigned dots) {
  dots &= 0xFF;
  const int count = std::popcount(dots);
  if (count == 0) return ' ';
  if (count >= 7) return '#';
  int rows = 0;
  int columns = 0;
  int row_sum = 0;
  int column_sum = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(dots & (1u << bit))) continue;
    rows |= 1 << (bit / 2);
    columns |= 1 << (bit % 2);
    row_sum += bit / 2;
    column_sum += bit % 2;
  }
  if (columns != 3) {  // one column of dots
    if (std::popcount(static_cast<unsigned>(rows)) >= 3) return '|';
    if ((rows & 0b1100) == 0) return '\'';
    if ((rows & 0b0011) == 0) return '.';
    return ':';
  }
  if (std::popcount(static_cast<unsigned>(rows)) == 1) return rows == 0b1000 ? '_' : '-';
  // The sign of the covariance of row and column tells the slope.
  int covariance = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (dots & (1u << bit))
      covariance += (bit / 2 * count - row_sum) * (bit % 2 * count - column_sum);
  }
  if (covariance > 0) return '\\';
  if (covariance < 0) return '/';
  return 'o';
}

std::vector<PictureCell> picture_cells(const GraphicsCanvas& canvas) {
  const RunLengths runs(canvas);
  std::vector<DrawnCell> drawn;
  drawn.reserve(kGridRows * kGridColumns);
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      const auto printed = canvas.printed_cell(row, column);
      drawn.push_back(printed ? DrawnCell{printed_picture_cell(*printed)}
                              : drawn_cell(runs, row, column));
    }
  }
  spread_parallel_dots(runs, drawn);
  std::vector<PictureCell> cells;
  cells.reserve(drawn.size());
  for (const DrawnCell& cell : drawn) cells.push_back(cell.picture);
  return cells;
}

}  // namespace zeld
