#include <string>

#include "coupling/feature.h"
#include "run/feature.h"

namespace zor {

// The version and steering cards were read before the flow model started (the pre-scan of the
// card file); the card loop only claims them, by the steering reader's own keyword table.
void STEER_CARD_KNOWN(const std::string& card, bool& found) {
  found = card == "ZOR_VERSION" || steer_card_of(card).has_value();
}

}  // namespace zor
