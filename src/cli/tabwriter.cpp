/*
 * Turns tab-separated text into aligned columns. AlignColumns splits the input into lines of
 * cells, measuring each cell in code points, and Formatter walks the columns recursively, one
 * recursion level per column. At each level it finds blocks of consecutive lines that have a
 * tab-terminated cell in that column. It pushes the block's widest cell plus padding onto widths
 * and recurses into the block for the next column. Lines outside any deeper block are written with
 * the widths pushed so far, which makes widths the shared stack that WriteLines reads.
 */
#include "cli/tabwriter.h"

#include "base/text.h"

namespace vorlane::cli {

namespace {

struct Cell {
  std::string text;
  size_t width = 0;
};

using Line = std::vector<Cell>;  // the last cell is the unterminated rest

struct Formatter {
  const std::vector<Line>& lines;
  size_t padding;
  std::vector<size_t> widths;
  std::string out;

  // Writes lines [line0, line1). Every cell except a line's last is padded out to widths[j]; each
  // width is at least the cell's own width plus padding, so a padded cell is always followed by at
  // least `padding` spaces.
  void WriteLines(size_t line0, size_t line1) {
    for (size_t i = line0; i < line1; ++i) {
      const Line& line = lines[i];
      for (size_t j = 0; j < line.size(); ++j) {
        const Cell& c = line[j];
        out += c.text;
        if (j + 1 < line.size() && j < widths.size())
          out.append(widths[j] > c.width ? widths[j] - c.width : 0, ' ');
      }
      out += '\n';
    }
  }

  // Each recursion level handles one column; a block is a run of consecutive
  // lines that have a terminated cell in that column.
  void Format(size_t line0, size_t line1) {
    // The column is the recursion depth. With padding 2, lines "a\tbb\tx" and "ccc\ty" form one
    // column-0 block of width 5. In column 1 only the first line has a terminated cell, so it
    // alone gets width 4 and prints "a    bb  x", while the second line prints "ccc  y".
    size_t column = widths.size();
    for (size_t i = line0; i < line1; ++i) {
      if (column + 1 >= lines[i].size()) continue;
      // The lines skipped so far have no cell in this column, so they are flushed with the outer
      // widths before the block starts.
      WriteLines(line0, i);
      line0 = i;
      size_t width = 0;
      for (; i < line1; ++i) {
        if (column + 1 >= lines[i].size()) break;
        width = std::max(width, lines[i][column].width + padding);
      }
      widths.push_back(width);
      Format(line0, i);
      widths.pop_back();
      line0 = i;
      if (i >= line1) return;
      --i;  // the loop increment re-examines line i at this column
    }
    WriteLines(line0, line1);
  }
};

}  // namespace

std::string AlignColumns(const std::string& text, size_t padding) {
  std::vector<Line> lines;
  size_t start = 0;
  // A final '\n' ends the loop below without adding an empty line.
  bool trailing_newline = !text.empty() && text.back() == '\n';
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Line line;
    size_t cell_start = start;
    // k runs up to end inclusive, so the text after the last tab becomes the line's final cell,
    // even when that text is empty.
    for (size_t k = start; k <= end; ++k) {
      if (k == end || text[k] == '\t') {
        Cell c;
        c.text = text.substr(cell_start, k - cell_start);
        c.width = text::RuneCount(c.text);
        line.push_back(std::move(c));
        cell_start = k + 1;
      }
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  Formatter f{lines, padding, {}, {}};
  f.Format(0, lines.size());
  // Every written line ends in '\n'. The last one is dropped when the input had none, so the
  // output keeps the input's ending, and empty input gives empty output.
  if (!trailing_newline && !f.out.empty()) f.out.pop_back();
  return f.out;
}

}  // namespace vorlane::cli
