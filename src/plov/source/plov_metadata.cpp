// The metadata text of a PLOV file: the text and double properties of the group "Metadata"
// (title, abstract, purpose, start date, topics, comments, contact profile, source and
// spatial bounds) composed into one line of nested markup elements,
//
//   <metadata><title>..</title><abstract>..</abstract><purpose>..</purpose>
//   <startdate> 6/17/2013</startdate><generictopic>..</generictopic>...
//   <profile>..</profile><source>..</source><spatial>..</spatial></metadata>
//
// with no separator between the elements. Texts read from the file are escaped so that they
// cannot break the markup.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"

namespace plov {

using namespace detail;

namespace {

std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void element(std::string& out, const char* name, const std::string& content) {
  out += '<';
  out += name;
  out += '>';
  out += content;
  out += "</";
  out += name;
  out += '>';
}

// The texts of a text property in stored order; none when it is absent or not text.
std::vector<std::string> read_texts(::hid_t loc, const char* name) {
  std::vector<std::string> texts;
  bool exists = false;
  pvDoesPropertyExist(loc, name, &exists);
  if (!exists) return texts;
  int count = 0, size = 0;
  char* buffer = nullptr;
  {
    // A property of another type is treated as absent, without leaving messages.
    ErrorSilence quiet;
    if (pvAllocReadPropertyString(loc, name, &count, &size, &buffer) < 0 || !buffer) return texts;
  }
  // The texts lie at a stride of their stored size.
  for (int i = 0; i < count; ++i) {
    const char* p = buffer + static_cast<size_t>(i) * size;
    texts.emplace_back(p, strnlen(p, static_cast<size_t>(size)));
  }
  std::free(buffer);
  return texts;
}

std::string first_text(::hid_t loc, const char* name) {
  std::vector<std::string> texts = read_texts(loc, name);
  return texts.empty() ? std::string() : escape(texts[0]);
}

// One double of a double property; false when it is absent or cannot be read as one value.
bool read_one_double(::hid_t loc, const char* name, double* value) {
  bool exists = false;
  pvDoesPropertyExist(loc, name, &exists);
  if (!exists) return false;
  ErrorSilence quiet;
  return pvReadPropertyDouble(loc, name, 1, value) >= 0;
}

std::string profile_text(::hid_t g) {
  static const char* const kFields[][2] = {
      {"address", "Address"},
      {"addresstype", "Address Type"},
      {"contactperson", "Contact Person"},
      {"contactposition", "Contact Position"},
      {"email", "Email"},
      {"fax", "Fax"},
      {"organization", "Organization"},
      {"phone", "Phone"},
  };
  std::string inner;
  for (const auto& f : kFields) element(inner, f[0], first_text(g, f[1]));
  std::string out;
  element(out, "profile", inner);
  return out;
}

std::string source_text(::hid_t g) {
  std::string inner;
  for (const auto& t : read_texts(g, "KRW Generated")) element(inner, "krwgenerated", escape(t));
  element(inner, "userdefined", first_text(g, "User Defined"));
  std::string out;
  element(out, "source", inner);
  return out;
}

// A bound with six decimals; an empty element when the bound is not stored.
std::string spatial_text(::hid_t g) {
  static const char* const kBounds[][2] = {
      {"bottombound", "Bottom Bound"},
      {"leftbound", "Left Bound"},
      {"rightbound", "Right Bound"},
      {"topbound", "Top Bound"},
  };
  std::string inner;
  for (const auto& b : kBounds) {
    double v = 0.0;
    std::string content;
    if (read_one_double(g, b[1], &v)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.6f", v);
      content = buf;
    }
    element(inner, b[0], content);
  }
  std::string out;
  element(out, "spatial", inner);
  return out;
}

// "Start Date" (a Julian day, 0 when absent) as month/day/year.
std::string start_date_text(::hid_t md) {
  double julian = 0.0;
  if (!read_one_double(md, "Start Date", &julian)) julian = 0.0;
  bool era = true;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  pvCalendarFromJulian(&era, &year, &month, &day, &hour, &minute, &second, julian);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%2d/%2d/%4d", month, day, year);
  return buf;
}

// Copies the composed text into a buffer the caller frees with std::free.
int hand_over_text(const std::string& composed, char** text) {
  if (!text) return 1;
  char* buf = static_cast<char*>(std::malloc(composed.size() + 1));
  if (!buf) return PV_ERROR_INTERNAL;
  std::memcpy(buf, composed.c_str(), composed.size() + 1);
  *text = buf;
  return 1;
}

// One of the three part texts, from the group of that name inside a Metadata group.
int part_text(hid_t metadata, const char* name, std::string (*compose)(::hid_t), char** text) {
  if (text) *text = nullptr;
  GroupId g(H5Gopen2(metadata, name, H5P_DEFAULT));
  if (!g.ok()) return static_cast<int>(g.get());
  return hand_over_text(compose(g), text);
}

}  // namespace

int pvGetMetadataText(hid_t loc, char** text) {
  if (text) *text = nullptr;
  GroupId md(H5Gopen2(loc, "Metadata", H5P_DEFAULT));
  if (!md.ok()) return static_cast<int>(md.get());

  std::string inner;
  element(inner, "title", first_text(md, "Title"));
  element(inner, "abstract", first_text(md, "Abstract"));
  element(inner, "purpose", first_text(md, "Purpose"));
  element(inner, "startdate", start_date_text(md));
  for (const auto& t : read_texts(md, "Generic Topics")) element(inner, "generictopic", escape(t));
  for (const auto& t : read_texts(md, "Generic Comments"))
    element(inner, "genericcomment", escape(t));
  // The profile, source and spatial elements are left out when their group is absent.
  struct Part {
    const char* group;
    std::string (*compose)(::hid_t);
  };
  for (const Part& p : {Part{"Profile", profile_text}, Part{"Source", source_text},
                        Part{"Spatial", spatial_text}}) {
    GroupId g(open_group_quiet(md, p.group));
    if (g.ok()) inner += p.compose(g);
  }
  std::string out;
  element(out, "metadata", inner);
  return hand_over_text(out, text);
}

int pvGetMetadataProfileText(hid_t metadata, char** text) {
  return part_text(metadata, "Profile", profile_text, text);
}

int pvGetMetadataSourceText(hid_t metadata, char** text) {
  return part_text(metadata, "Source", source_text, text);
}

int pvGetMetadataSpatialText(hid_t metadata, char** text) {
  return part_text(metadata, "Spatial", spatial_text, text);
}

}  // namespace plov
