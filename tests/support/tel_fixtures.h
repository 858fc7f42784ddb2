// Telescoping grid files shared by the grid and gradient tests.
#pragma once

namespace zor::test {

// A 20 m cell A with two 10 m cells B, C on its east side, a land cell D and a 10 m cell E on
// its north side (file order A B C D E; active numbers A 1, B 2, C 3, E 4; D is land):
//
//             +-----+-----+
//             | [D] | [E] |
//             +-----+-----+-----+
//             |           | [B] |
//             |    [A]    +-----+
//             |           | [C] |
//             +-----------+-----+
inline constexpr const char* kRefinedTel =
    "one refined cell\n"
    "0 0 0 5\n"
    "1 10 10 20 20   4 5  2 3  0 0  0 0     3\n"
    "2 25 15 10 10   0 0  0 0  3 0  1 0     2\n"
    "3 25  5 10 10   2 0  0 0  0 0  0 1     2\n"
    "4  5 25 10 10   0 0  5 0  1 0  0 0  -999\n"
    "5 15 25 10 10   0 0  0 0  0 1  4 0     4\n";

}  // namespace zor::test
