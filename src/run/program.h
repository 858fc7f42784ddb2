// The program's run: everything main does, returning the exit status (0 normal end, 1 after a
// fatal stop), so that tests can run the program with given arguments.
#pragma once

namespace zor {

int zor_main(int argc, const char* const* argv);

}  // namespace zor
