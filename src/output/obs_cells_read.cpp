// The cell list of an observation group: the lines after its BEGIN card, one cell number at the
// start of each line, up to the group's END card.
//
//   ELEV_OBS_CELLS_BEGIN
//   12
//   57   ! a comment after the cell is let be; a second number on the line stops the run
//   ELEV_OBS_CELLS_END
#include <string>
#include <vector>

#include "base/fatal.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "util/card_file.h"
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
    if (items[0].text == end_card) break;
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
    // One cell a line: "5 6 7" would give cell 5 alone, so a number after the cell stops the
    // run naming the line.
    line_taken_whole(line, items, 1, "Observation cell line", card_current_line_number(),
                     card_file.path.string());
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
