// The cell list of an observation group: the lines after its BEGIN card, one cell number at the
// start of each line, up to the group's END card.
//
//   ELEV_OBS_CELLS_BEGIN
//   12
//   57   ! a comment (or a word) after the cell is let be
//   ELEV_OBS_CELLS_END
//
// A number after the cell ("57 58", a list written on one line) is not read: a warning names
// the line.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"

namespace zor {

namespace {
const char* const kObsEndCard[kNumObsGroups + 1] = {"", "ELEV_OBS_CELLS_END", "FLOW_OBS_CELLS_END",
                                                    "Q_TRANS_OBS_CELLS_END", "BED_OBS_CELLS_END"};
}  // namespace

void OBS_CELLS_READ(int g) {
  auto& grp = out_def.obsgrp(g);
  const int begin_line = card_current_line_number();
  const std::string begin_text = card_current_line();
  const std::string end_card = kObsEndCard[g];
  record_input_kind("obs-cells");
  card_line_whole(1);
  std::vector<int> cells;
  std::string line;
  for (;;) {
    if (!card_next_line(line)) {
      fatal_stop(
          {"ERROR: The cell list that starts at line " + std::to_string(begin_line) + " of " +
               card_file.path.string(),
           "       (" + begin_text + ") has no " + end_card + " card before the end of the file."});
    }
    const auto items = list_items(line);
    if (items.empty() || items[0].text.empty()) continue;  // blank line
    if (items[0].text == end_card) {
      card_line_whole(1);
      break;
    }
    int cell = 0;
    if (!list_parse(items[0].text, cell) || cell == 0) {
      // Not a cell number: the list has ended without its END card; the line is a card.
      warn({"WARNING: " + end_card + " card missing after the cell list that starts at line " +
                std::to_string(begin_line) + " of " + card_file.path.string(),
            "         The list ends before line " + std::to_string(card_current_line_number()) +
                ": " + line});
      --card_file.current;
      break;
    }
    // One cell a line: a list of cells written on one line would observe its first cell only.
    if (const std::string left = items_left_over(items, 1); !left.empty())
      warn({"WARNING: Observation cell line " + std::to_string(card_current_line_number()) +
                " of " + card_file.path.string() + " holds more values than it takes: " + left,
            "  Each line of the list gives one cell: cell " + std::to_string(cell) +
                " is observed, the values after it are not",
            "  Line " + std::to_string(card_current_line_number()) + " of " +
                card_file.path.string() + ": " + line});
    cells.push_back(cell);
  }
  grp.ncells = static_cast<int>(cells.size());
  if (grp.ncells > 0) {
    grp.cells.resize(grp.ncells);
    grp.ids.resize(grp.ncells);
    for (int c = 1; c <= grp.ncells; ++c) {
      grp.cells(c) = cells[static_cast<std::size_t>(c - 1)];
      grp.ids(c) = grp.cells(c);
    }
    out_def.tseries = true;
  }
}

}  // namespace zor
