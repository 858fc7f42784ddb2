// Option words of the sediment settings, in their fixed order: the card reader compares the
// words on the cards with them, and the sediment summary prints each setting's code through
// them, so the words and their order are part of the output.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zor {

// ---- Codes from 1: a code is the position of its word ----

inline constexpr std::array<std::string_view, 5> kTransportModel = {"NET", "A-D", "EXNER",
                                                                    "WATANABE", "LUND_TEVO"};
inline constexpr std::array<std::string_view, 5> kCapacity = {"LUND-TEVO", "VAN_RIJN", "WATANABE",
                                                              "SOULSBY", "WU"};
inline constexpr std::array<std::string_view, 4> kConcProfile = {"EXPONENTIAL", "ROUSE",
                                                                 "LUND-TEVO", "VAN_RIJN"};
// Thickness and composition input: code 0 is NONE, which no card selects by word.
inline constexpr std::array<std::string_view, 3> kThickness = {"CONSTANT", "LAYER_THICKNESS",
                                                               "LAYER_DATASET"};
inline constexpr std::array<std::string_view, 6> kComposition = {
    "D50_SIGMA",         "D16_D50_D84", "D35_D50_D90", "SIZE_CLASS_FRACTIONS",
    "FRACTIONS_DATASET", "PERCENTILES"};
inline constexpr std::array<std::string_view, 6> kAdaptTotal = {
    "CONSTANT_LENGTH",           "CONSTANT_TIME",       "SPATIAL_LENGTH",
    "CONSTANT_EROS_DEPO_LENGTH", "MAX_BED_SUSP_LENGTH", "WGHT_AVG_BED_SUSP_LENGTH"};
inline constexpr std::array<std::string_view, 8> kAdaptSus = {
    "CONSTANT_LENGTH",   "CONSTANT_TIME", "CONSTANT_ALPHA", "CONSTANT_EROS_DEPO_LENGTH",
    "ARMANINI_DISILVIO", "LIN",           "GALLAPPATTI",    "XBEACH"};
inline constexpr std::array<std::string_view, 5> kAdaptBed = {
    "CONSTANT_LENGTH", "CONSTANT_TIME", "SPATIAL_LENGTH", "CONSTANT_EROS_DEPO_LENGTH",
    "DEPTH_DEPENDANT"};

// ---- Codes from 0: NONE first ----

// Hiding and exposure (the cards select codes 0 to 3 by their leading two letters).
inline constexpr std::array<std::string_view, 6> kHidingExposure = {
    "NONE", "EGIAZAROFF", "PARKER", "WU", "ASHIDA_MICHIUE", "HAYASHI"};
// Bed-slope transport correction.
inline constexpr std::array<std::string_view, 4> kBedSlope = {"NONE", "DEY", "BAILARD", "WU"};

// ---- Cards named by the set-up's messages ----

// The cards that give size classes their diameters.
inline constexpr std::string_view kDiameterCards =
    "MULTIPLE_GRAIN_SIZES, SEDIMENT_SIZE_CLASS_DIAMETERS, SEDIMENT_SIZE_CLASS_LIMITS or a "
    "SEDIMENT_SIZE_CLASS_BEGIN block (DIAMETER or DIAMETER_LIMITS)";
// The cards that give the one class of a single-size bed its diameter and keep what other cards
// gave the class.
inline constexpr std::string_view kSingleSizeDiameterCards =
    "SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE or TRANSPORT_GRAIN_SIZE";

// The word of `code` in a table whose first word has the code `first`; "" for a code outside
// the table.
template <std::size_t N>
constexpr std::string_view sed_word(const std::array<std::string_view, N>& table, int code,
                                    int first) {
  const int k = code - first;
  return k >= 0 && k < static_cast<int>(N) ? table[static_cast<std::size_t>(k)]
                                           : std::string_view{};
}

}  // namespace zor
