// The single-line boundary cards and their constituent lists, read by the boundary card reader.
#pragma once

#include <string>
#include <string_view>

#include "util/card_lib.h"
#include "util/quantity.h"

namespace zor {

// Claims and reads one of the single-line boundary cards (QDRIVER_CELLSTRING ...
// TIDAL_CORRECTIONS); false when the card is none of them.
bool bnd_older_cards(const std::string& card);

// The constituent lists after TIDAL_CONSTITUENTS_BEGIN and HARMONIC_BEGIN: they fill the tidal
// record whose string waits for them, or append one.
void BND_TIDAL_CONST_READ();
void BND_HARMONIC_READ();

// A constituent amplitude in m and a phase in degrees of the current card line: an amplitude
// outside kTidalAmplitudes or a phase outside kTidalPhases stops the run at the line ("ERROR:
// Invalid amplitude <value> on card <card>", the rule, the line). The forms with a CardRef
// check a value converted from the units of a block at the block's end, naming the line kept
// (`units`: the units the value was written in).
void bnd_check_amplitude(float amp);
void bnd_check_amplitude(float amp, const CardRef& ref, std::string_view units = {});
void bnd_check_phase(double phase);
void bnd_check_phase(double phase, const CardRef& ref, std::string_view units = {});
// A harmonic speed as written (at most one turn a second, 1.296e6 degrees an hour, in magnitude)
// and a tide's incident angle (a direction, kDirections): a value beyond stops the run at the
// line.
void bnd_check_speed(double speed);
void bnd_check_incident(double direction);

}  // namespace zor
