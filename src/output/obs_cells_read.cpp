// The cell list of an observation group: the lines after its BEGIN card, one cell number at the
// start of each line, up to the group's END card (a block of the card file, CardBlock).
//
//   ELEV_OBS_CELLS_BEGIN
//   12
//   ! 55                 a comment line (a cell commented out) is passed over
//   57   ! a comment (or a word) after the cell is let be
//   ELEV_OBS_CELLS_END
//
// A line that does not begin with a cell number (a word, "sixty", or a card of a list whose
// END card is missing) stops the run naming the line, since the cells after it would not be
// observed. A number after the cell ("57 58", a list written on one line) is not read: a
// warning names the line. A decimal comma ("57,5") stops, naming the line.
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "util/card_block.h"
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
  const std::string end_card = kObsEndCard[g];
  record_input_kind("obs-cells");
  CardBlock block({end_card});
  std::vector<int> cells;
  std::string word;
  while (block.next(word)) {
    const std::string& line = card_current_line();
    int cell = 0;
    if (!list_parse(word, cell) || cell < 1)
      fatal_stop({"ERROR: Invalid cell number " + word + " in the observation cell list",
                  "  Each line of the list gives one cell number (from 1), up to its " + end_card +
                      " line",
                  card_line_place(), block.place()});
    // A decimal comma ("5,5") is no list of cells but a number written wrong: it stops.
    const std::vector<ListItem> items = list_items(line);
    // So does a units word after the cell ("5 m"): a cell number has no unit.
    if (holds_decimal_comma(items) || !units_word_left(items, 1).empty())
      line_taken_whole(line, items, 1, "Observation cell line", card_current_line_number(),
                       card_file.path.string());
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
