// The open flow card file, shared by the card loop and every card reader.
//
// The whole file is held as lines. The card loop advances through it with card_next_line();
// a card reader that claims a card takes the values from card_current_line() (the line the
// loop has just read, from the first column), and a block reader (..._BEGIN ... ..._END)
// reads on with card_next_line(). Lines are numbered from 1, for messages that name the line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zor {

struct CardFileState {
  std::filesystem::path path;      // the card file as opened
  std::vector<std::string> lines;  // its lines, without line ends
  int current = 0;                 // number of the current line (0 before the first)
};
inline CardFileState card_file;

// Load a card file. Returns false when it cannot be opened (nothing is created).
bool card_file_open(const std::filesystem::path& path);
// Load card text held in memory (tests, and the steering pre-scan of an already read file).
void card_file_set_text(const std::filesystem::path& path, const std::string& text);
void card_file_close();

// Advance to the next line; false at the end of the file (the line is then empty). A line that
// holds an empty item or a lone slash before its comment stops the run there (list_read.h).
bool card_next_line(std::string& line);
// The current card line ("" before the first line or after the end).
const std::string& card_current_line();
int card_current_line_number();

// The same on a card file of its own (a parent run's card file, read while the flow card
// file stays where it is).
bool card_file_open(CardFileState& cf, const std::filesystem::path& path);
bool card_next_line(CardFileState& cf, std::string& line);
const std::string& card_current_line(const CardFileState& cf);

}  // namespace zor
