#include "schematic/cells.h"

#include <algorithm>

namespace zeld {
namespace {

enum Arm : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

struct Glyph {
  char32_t unicode = U' ';
  char ascii = ' ';
};

struct Cell {
  unsigned arms = 0;
  bool has_glyph = false;
  Glyph glyph;
};

constexpr int kMargin = 2;

Glyph line_glyph(unsigned arms) {
  static constexpr char32_t kLines[16] = {U' ', U'╴', U'╶', U'─', U'╵', U'┘', U'└', U'┴',
                                          U'╷', U'┐', U'┌', U'┬', U'│', U'┤', U'├', U'┼'};
  const bool across = (arms & (kLeft | kRight)) != 0;
  const bool upright = (arms & (kUp | kDown)) != 0;
  const char ascii = across && upright ? '+' : across ? '-' : upright ? '|' : ' ';
  return {kLines[arms & 15], ascii};
}

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code points of a UTF-8 text.
std::u32string code_points(const std::string& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    points += c;
    i += length;
  }
  return points;
}

char ascii_of(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c == U'Ω') return 'R';  // as ohms are written (4R7): not an O to read as a 0
  if (c == U'µ') return 'u';
  return '?';
}

class CellSheet {
 public:
  explicit CellSheet(const SchematicLayout& layout)
      : left_(layout.top_left.x - kMargin),
        top_(layout.top_left.y - 2 * kMargin),
        columns_(layout.bottom_right.x - left_ + kMargin + 1),
        rows_((layout.bottom_right.y - top_) / 2 + kMargin + 1),
        cells_(static_cast<std::size_t>(columns_ * rows_)) {}

  int column(int x) const { return x - left_; }
  // A point's row; a point between two rows goes to the one away from `from`.
  int row(int y, int from) const {
    const int steps = y - top_;
    if (steps % 2 == 0) return steps / 2;
    return y < from ? (steps - 1) / 2 : (steps + 1) / 2;
  }
  int row(int y) const { return row(y, y); }

  Cell* at(int column, int row) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return &cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  void arms(int column, int row, unsigned arms) {
    if (Cell* cell = at(column, row)) cell->arms |= arms;
  }
  void glyph(int column, int row, Glyph glyph) {
    if (Cell* cell = at(column, row)) {
      cell->has_glyph = true;
      cell->glyph = glyph;
    }
  }
  void text(const std::string& text, int column, int row, TextAnchor anchor) {
    const std::u32string points = code_points(text);
    const int width = static_cast<int>(points.size());
    int first = column;
    if (anchor == TextAnchor::Centre) first = column - width / 2;
    if (anchor == TextAnchor::Right) first = column - width;
    for (int i = 0; i < width; ++i) {
      const char32_t c = points[static_cast<std::size_t>(i)];
      glyph(first + i, row, {c, ascii_of(c)});
    }
  }

  void wire(GridPoint a, GridPoint b) {
    const int c1 = column(std::min(a.x, b.x));
    const int c2 = column(std::max(a.x, b.x));
    const int r1 = row(std::min(a.y, b.y));
    const int r2 = row(std::max(a.y, b.y));
    if (r1 == r2) {
      for (int c = c1; c <= c2; ++c) arms(c, r1, (c > c1 ? kLeft : 0u) | (c < c2 ? kRight : 0u));
    } else {
      for (int r = r1; r <= r2; ++r) arms(c1, r, (r > r1 ? kUp : 0u) | (r < r2 ? kDown : 0u));
    }
  }

  std::vector<std::string> rows(bool unicode) const {
    std::vector<std::string> lines;
    for (int r = 0; r < rows_; ++r) {
      std::string line;
      for (int c = 0; c < columns_; ++c) {
        const Cell& cell = cells_[static_cast<std::size_t>(r * columns_ + c)];
        const Glyph g = cell.has_glyph ? cell.glyph : line_glyph(cell.arms);
        if (unicode) {
          append_utf8(g.unicode, line);
        } else {
          line += g.ascii;
        }
      }
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    return lines;
  }

 private:
  int left_;
  int top_;
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
};

constexpr Glyph kRising{U'╱', '/'};
constexpr Glyph kFalling{U'╲', '\\'};
constexpr Glyph kAcross{U'─', '-'};

void draw_two_terminal(CellSheet& sheet, const PlacedSymbol& symbol) {
  const GridPoint p1 = pin_position(symbol, symbol_pin(symbol.kind, "1"));
  const GridPoint p2 = pin_position(symbol, symbol_pin(symbol.kind, "2"));
  const bool resistor = symbol.kind == SymbolKind::Resistor;
  if (p1.y == p2.y) {
    const int row = sheet.row(p1.y);
    const int first = sheet.column(std::min(p1.x, p2.x));
    const int last = sheet.column(std::max(p1.x, p2.x));
    const int middle = (first + last) / 2;
    for (int c = first; c <= last; ++c) {
      if (resistor && c > first && c < last) {
        sheet.glyph(c, row, (c - first) % 2 == 1 ? kRising : kFalling);
      } else if (!resistor && c == middle - 1) {
        sheet.glyph(c, row, {U'┤', '|'});
      } else if (!resistor && c == middle) {
        sheet.glyph(c, row, {U'├', '|'});
      } else {
        sheet.arms(c, row, (c > first ? kLeft : 0u) | (c < last ? kRight : 0u));
      }
    }
  } else {
    const int column = sheet.column(p1.x);
    const int first = sheet.row(std::min(p1.y, p2.y));
    const int last = sheet.row(std::max(p1.y, p2.y));
    for (int r = first; r <= last; ++r) {
      if (r == first || r == last) {
        sheet.arms(column, r, r == first ? kDown : kUp);
      } else if (resistor) {
        sheet.glyph(column, r, (r - first) % 2 == 1 ? kFalling : kRising);
      } else {
        const bool upper = r == (first + last) / 2;
        sheet.glyph(column - 1, r, kAcross);
        sheet.glyph(column, r, upper ? Glyph{U'┴', '-'} : Glyph{U'┬', '-'});
        sheet.glyph(column + 1, r, kAcross);
      }
    }
  }
}

void draw_opamp(CellSheet& sheet, const PlacedSymbol& symbol) {
  const int cx = sheet.column(symbol.at.x);
  const int cr = sheet.row(symbol.at.y);
  const char32_t upper_sign = symbol.mirrored ? U'-' : U'+';
  const char32_t lower_sign = symbol.mirrored ? U'+' : U'-';
  const int side = cx - 4;
  for (int r = cr - 2; r <= cr + 2; ++r) sheet.arms(side, r, kUp | kDown);
  sheet.glyph(side + 1, cr - 2, kFalling);
  sheet.glyph(side + 1, cr - 1, {upper_sign, static_cast<char>(upper_sign)});
  sheet.glyph(side + 2, cr - 1, kFalling);
  sheet.glyph(side + 3, cr, {U'>', '>'});
  sheet.glyph(side + 1, cr + 1, {lower_sign, static_cast<char>(lower_sign)});
  sheet.glyph(side + 2, cr + 1, kRising);
  sheet.glyph(side + 1, cr + 2, kRising);
  // The input leads join the side; the output runs from the tip to its pin.
  for (const std::string_view number : {kOpAmpNonInvertingPin, kOpAmpInvertingPin}) {
    const GridPoint pin = pin_position(symbol, symbol_pin(SymbolKind::OpAmp, number));
    sheet.wire(pin, {symbol.at.x - 4, pin.y});
  }
  const GridPoint output = pin_position(symbol, symbol_pin(SymbolKind::OpAmp, kOpAmpOutputPin));
  sheet.wire({symbol.at.x - 1, output.y}, output);
}

void draw_power(CellSheet& sheet, const PlacedSymbol& symbol) {
  const int c = sheet.column(symbol.at.x);
  const int r = sheet.row(symbol.at.y);
  if (symbol.kind == SymbolKind::Ground) {
    sheet.glyph(c - 1, r, {U'─', '='});
    sheet.glyph(c, r, {U'┴', '='});
    sheet.glyph(c + 1, r, {U'─', '='});
    sheet.glyph(c - 1, r + 1, {U'╶', ' '});
    sheet.glyph(c, r + 1, {U'─', '-'});
    sheet.glyph(c + 1, r + 1, {U'╴', ' '});
    return;
  }
  sheet.glyph(c, r, {U'o', 'o'});
  sheet.text(symbol.value_text.text, sheet.column(symbol.value_text.at.x),
             sheet.row(symbol.value_text.at.y, symbol.at.y), TextAnchor::Centre);
}

void draw_texts(CellSheet& sheet, const PlacedSymbol& symbol) {
  for (const PlacedText* text : {&symbol.reference_text, &symbol.value_text}) {
    if (text->text.empty()) continue;
    sheet.text(text->text, sheet.column(text->at.x), sheet.row(text->at.y, symbol.at.y),
               text->anchor);
  }
}

}  // namespace

std::vector<std::string> schematic_cells(const SchematicLayout& layout, bool unicode) {
  CellSheet sheet(layout);
  for (const Wire& wire : layout.wires) sheet.wire(wire.a, wire.b);
  for (const PlacedSymbol& symbol : layout.symbols) {
    if (symbol.kind == SymbolKind::Resistor || symbol.kind == SymbolKind::Capacitor) {
      draw_two_terminal(sheet, symbol);
      draw_texts(sheet, symbol);
    } else if (symbol.kind == SymbolKind::OpAmp) {
      draw_opamp(sheet, symbol);
      draw_texts(sheet, symbol);
    } else {
      draw_power(sheet, symbol);
    }
  }
  for (const NetLabel& label : layout.labels) {
    const int c = sheet.column(label.at.x);
    const int r = sheet.row(label.at.y);
    sheet.glyph(c, r, {U'o', 'o'});
    sheet.text(label.text, label.text_left ? c - 1 : c + 2, r,
               label.text_left ? TextAnchor::Right : TextAnchor::Left);
  }
  return sheet.rows(unicode);
}

}  // namespace zeld
