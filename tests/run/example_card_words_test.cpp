// A word where a card value is written, on every card line of every bundled example: each number
// of each line, in turn, is turned into the word "abc", and the example's card file is read as
// the program reads it (the run mode's pre-scan of the steering cards, the input version, every
// module's defaults and the card loop). Each such line must stop the run at its card, naming the
// word and the line, rather than warn and run on a default (a bed layer's thickness of 0.5 m), or
// stop later far from the card (a tidal database node read with the grid's origin left at 0).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "run/feature_table.h"
#include "structures/feature.h"
#include "support/run_fixture.h"
#include "util/card_file.h"

namespace zor {
namespace example_words {

namespace fs = std::filesystem;

const fs::path kExamples =
    fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples";

// The word that stands where a number was written.
const std::string kWord = "abc";

// Where a number stands in a card line: its first character and its length. Items are parted
// by blanks and commas; a quoted text is passed over, and an item that begins with "!" or "#"
// ends the line's values (a comment).
struct Span {
  std::size_t at, size;
};

bool is_number(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::vector<Span> numbers_of(const std::string& line) {
  std::vector<Span> spans;
  std::size_t i = 0;
  const auto parts = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && parts(line[i])) ++i;
    if (i >= line.size() || line[i] == '!' || line[i] == '#') break;
    if (line[i] == '"' || line[i] == '\'') {
      const std::size_t close = line.find(line[i], i + 1);
      if (close == std::string::npos) break;
      i = close + 1;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && !parts(line[j])) ++j;
    if (is_number(line.substr(i, j - i))) spans.push_back({i, j - i});
    i = j;
  }
  return spans;
}

std::vector<std::string> lines_of_file(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The card lines the program reads: those up to END_PARAMETERS.
std::size_t read_lines(const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind("END_PARAMETERS", 0) == 0) return k;
  return lines.size();
}

class ExampleCardWords : public test::RunTest {
 protected:
  void TearDown() override {
    STRUCT_DEFAULTS();
    card_file_close();
    RunTest::TearDown();
  }
  // The card file read as the program reads it, up to the end of the card loop.
  void read_cards(const std::string& card) {
    test::program_start(card);
    flow_cards(flow_feature_table());
  }
};

TEST_F(ExampleCardWords, AWordForAnyNumberOfAnExampleCardLineStopsAtThatLine) {
  int cases = 0;
  std::vector<std::string> faults;
  for (const auto& e : fs::directory_iterator(kExamples)) {
    if (!e.is_directory()) continue;
    // A copy of the example: the card file names its grid, boundary and series files beside it.
    const fs::path copy = dir.path() / e.path().filename();
    fs::copy(e.path(), copy, fs::copy_options::recursive);
    for (const auto& f : fs::directory_iterator(e.path())) {
      if (f.path().extension() != ".zrcards") continue;
      const fs::path card = copy / f.path().filename();
      const std::vector<std::string> lines = lines_of_file(f.path());
      // The example as written is read without a stop.
      {
        ConsoleCapture con;
        EXPECT_NO_THROW(read_cards(card.string())) << card << "\n" << con.output();
      }
      for (std::size_t k = 0; k < read_lines(lines); ++k) {
        for (const Span& s : numbers_of(lines[k])) {
          std::vector<std::string> changed = lines;
          changed[k].replace(s.at, s.size, kWord);
          test::write_file(card.string(), joined(changed));
          ++cases;
          ConsoleCapture con;
          bool stopped = false;
          try {
            read_cards(card.string());
          } catch (const FatalStop&) {
            stopped = true;
          }
          const std::string out = con.output();
          const std::string where = fmt::format("ine {} of {}", k + 1, card.string());
          if (!stopped || out.find(kWord) == std::string::npos ||
              out.find(where) == std::string::npos)
            faults.push_back(fmt::format("{}:{}: {}  ->  {}\n{}", f.path().filename().string(),
                                         k + 1, changed[k],
                                         stopped ? "stopped elsewhere" : "read on", out));
        }
      }
      test::write_file(card.string(), joined(lines));
    }
  }
  EXPECT_GT(cases, 0) << "no card line of an example was changed";
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace example_words
}  // namespace zor
