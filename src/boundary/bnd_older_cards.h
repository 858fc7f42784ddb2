// The single-line boundary cards and their constituent lists, read by the boundary card reader.
#pragma once

#include <string>

namespace zor {

// Claims and reads one of the single-line boundary cards (QDRIVER_CELLSTRING ...
// TIDAL_CORRECTIONS); false when the card is none of them.
bool bnd_older_cards(const std::string& card);

// The constituent lists after TIDAL_CONSTITUENTS_BEGIN and HARMONIC_BEGIN: they fill the tidal
// record whose string waits for them, or append one.
void BND_TIDAL_CONST_READ();
void BND_HARMONIC_READ();

// A constituent amplitude as written on the current card line (m, or units given later in the
// block): a tide is a water level, so one beyond the range of the levels (kBoundaryLevels) stops
// the run at the line.
void bnd_check_amplitude(float amp);
// A constituent phase as written on the current card line (degrees, or units given in the
// block): a phase is given within one turn, so one of magnitude above 360 stops the run at the
// line.
void bnd_check_phase(double phase);
// A harmonic speed as written (at most one turn a second, 1.296e6 degrees an hour, in magnitude)
// and a tide's incident angle (within one turn): a value beyond stops the run at the line.
void bnd_check_speed(double speed);
void bnd_check_incident(double direction);

}  // namespace zor
