// Steering-copy runs and their cycle files, the second spectrum file and the nesting input file
// chosen in the set-up.
//
// A steering copy is one of a series of stand-alone runs, one per steering cycle, each with its
// own sim file named "<cycle>swsteer.<ext>" (for example "runs/2swsteer.sim" for cycle 2). Three
// cycle files in the working directory carry the series' state from one copy to the next:
// "wind1.dat" (wind fields used), "wave1.dat" (records of the second spectrum file used) and
// "nest1.dat" (groups of nesting point blocks used). Each holds one integer, the number of the
// last cycle run; a copy skips that many units and writes its own number. Only steering copies
// read or write them: an ordinary run neither depends on them nor leaves them behind.
#pragma once

#include <string>

namespace zor {

// The sim file's name split for the steering-copy test. The stem is the name without its last
// four characters (the extension, such as ".sim"); a steering copy's stem ends in "swsteer",
// and its cycle number is the text between the last "/" or "\" and "swsteer".
struct SteerCopyName {
  bool copy = false;  // the stem ends in "swsteer"
  int cycle = 0;      // the cycle number (0 when not a copy)
};

// True when the sim file's name is that of a steering copy (the cycle number is not read).
bool is_steer_copy_name(const std::string& simname);
// The steering-copy test and cycle number of a sim file's name; a copy whose cycle text is not
// an integer stops the run naming the sim file.
SteerCopyName steer_copy_name(const std::string& simname);

// Sets `isteer` and `iidate` from the sim file's name.
void wave_steer_copy();
// Wind cycle file of a steering copy: sets `wndcycle` and writes the copy's own cycle.
void wave_wind_cycle();
// Opens the second spectrum file (full plane with `iview` >= 2, when it exists) and reads its
// header; sets `spec2found`.
void wave_open_spec2();
// Second-file cycle of a steering copy: skips the records of the earlier cycles (starting the
// series again at its end) and writes the copy's own cycle into "wave1.dat".
void wave_spec2_cycle();
// Passes over n point blocks (value line and densities) of the second spectrum file, each
// under the rules of the case's read (a line it would refuse stops the run naming the file and
// the line); false when the file ends first.
bool wave_skip_spec2_records(long long n);
// Nesting input (`ibnd` != 0): "nest.dat" of the working directory in place of the spectrum
// file, and `nestcycle` of a steering copy from "nest1.dat".
void wave_nest_input();

// Reads the one integer of a cycle file; stops naming the file and the line when it holds none.
int read_cycle_file(const std::string& name);
// Writes n into a cycle file through a temporary file renamed into place, then shows the six
// cycle lines.
void write_cycle_file(const std::string& name, long long n);

}  // namespace zor
