// Pieces of the spectrum files' reading shared by the plain records (wave_spectrum.cpp) and the
// point blocks of nesting records and of the second spectrum file (wave_spectrum_points.cpp).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "util/list_read.h"
#include "util/record_read.h"
#include "wave/wave_lib.h"

namespace zor {

// Stops the run when a date stamp cannot be held as wvdatehi (stamp / 10^5) and wvindex.
void wave_check_stamp(const RecordReader& in, double stamp);
// Stops the run when the wind speed (m/s) or wind direction (degrees) of a case record or point
// block lies beyond its quantity's range (kWindSpeeds, kDirections), or its water level (m)
// beyond what any sea can have (kWaveLargestTide), naming the file, the line and the value.
void wave_check_case_values(const RecordReader& in, double ws, double wd, double tide);
// The date stamp split at 10^5 into wvdatehi and wvindex; a stamp below 10^8 is a case number
// (wvdatehi 0, wvindex the stamp).
void wave_split_stamp(double stamp);
// The rest of the case index: no wind in a run without wind input (iprp 1); an index below
// 10^5 days is never below the case counter or the steering cycle; with `show`, the console
// line "Wave Input Index =" showing a YYYYMMDDHH stamp as its ten digits, and a blank line.
void wave_finish_index(bool show);

// Reads a density record of wvnf0 x wvnd0 values into `out` (frequency by frequency, the bins
// of each frequency together), after clearing `clear` values from `out` (the rows kept for the
// bins the preparation adds). False, printing nothing, when the end of the file cuts the record
// short (see wave_spectrum_cut); a negative density stops the run naming the file and the line.
bool wave_read_densities(RecordReader& in, float* out, std::size_t clear);
// The same for a record whose frequencies `freq` (1..wvnf0) are not yet wvfreq0: the second
// spectrum file's, read before the spectrum file's header.
bool wave_read_densities(RecordReader& in, float* out, std::size_t clear,
                         const Array1<float>& freq);
// What a density record cut short misses, for wave_spectrum_cut.
std::string wave_densities_cut();

// Stops the run at a case record that the end of its file cuts short, naming the file, the line
// it ends at and `what` is missing. The output files are closed first: the cases before the
// record stand complete.
[[noreturn]] void wave_spectrum_cut(const RecordReader& in, const std::string& what);

// Stops the run when the second spectrum file's frequencies are not those of the spectrum file
// (both headers read).
void wave_compare_spec2_frequencies();

// Sizes the point arrays for the larger of the two files' points per record (after the
// spectrum file's header, which gives the numbers of frequencies and bins).
void wave_size_point_arrays();

// Goes back to the first record of a spectrum file: skips its header record of
// `header_values` values and reads the frequency record again into wvfreq0.
void wave_rewind_spectrum(RecordReader& in, int header_values);

// The next line holding anything (blank lines are passed over); false at the end of the file.
bool wave_next_value_line(RecordReader& in, std::string& line);
// Reads the values of the value line read last (wave_next_value_line) into the targets, in
// order (at most eight), each stored as soon as it is read, as a record of that line. Returns the
// number of values the line held, up to the number of targets. A value that is not a number stops
// the run naming `what`, the file, the line and the value; a number or a units word left after the
// targets stops it naming the point's value line (record_read.h).
int wave_read_value_line(RecordReader& in, std::initializer_list<RecordTarget> targets,
                         const std::string& what);
// Reads the next value line as a point's value line of a case record (five values, or eight
// with the point's x, y and significant height, under the case's rule) into v (stamp, wind
// speed, wind direction, peak frequency, water level); false at the end of the file. For the
// point blocks a run passes over, read as a case reads them.
bool wave_pass_point_line(RecordReader& in, double (&v)[5]);

// The case record of a nesting run (first or only pass): the skip of the point blocks of
// earlier steering cycles, the first point, and with ibnd > 0 the further points of the record.
WaveRecord wave_read_nesting_record();
// The record of the second pass from the second spectrum file (open in wvspec2in).
WaveRecord wave_read_second_record();
// The second spectrum file's own frequencies (1..wvnf0; 0 past those its header gave), for
// wave_pass_spec2_block: built once for a run of skipped blocks.
Array1<float> wave_spec2_frequencies();
// Passes over point block k (1..wvspec2np) of a record of the second spectrum file under the
// rules of its read: the value line as the first point's of wave_read_second_record (k 1) or
// as a further point's, the densities read whole into `densities` (sized here to wvnf0 x
// wvnd0) and checked in the second file's own frequencies `freq` (wave_spec2_frequencies).
// A line that the read would refuse stops the run naming the file and the line. False when
// the file ends before the block's value line or inside its densities.
bool wave_pass_spec2_block(RecordReader& in, int k, const Array1<float>& freq,
                           std::vector<float>& densities);

}  // namespace zor
