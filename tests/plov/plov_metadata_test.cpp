// PLOV metadata text: the group "Metadata" composed into one line of markup elements, with
// absent members, several texts per property, escaping of file texts and unset bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::PlovFileGroupTest;

namespace {

// n texts packed at a stride of the longest + 1 bytes, as the text property writer takes them.
void write_texts(hid_t loc, const char* name, const std::vector<std::string>& texts) {
  // Holds the length of the longest text; an empty list leaves it at 0.
  size_t m = 0;
  for (const auto& t : texts) m = std::max(m, t.size());
  // Starts as all zero bytes, so shorter texts are padded and each one is terminated. For "tides"
  // and "sediment" the longest is 8, the stride 9 and the block 18 bytes, with "sediment" starting
  // at byte 9.
  std::string packed(texts.size() * (m + 1), '\0');
  // Replaces as many bytes as it inserts, so the block keeps its size and later offsets stay
  // valid.
  for (size_t i = 0; i < texts.size(); ++i) packed.replace(i * (m + 1), texts[i].size(), texts[i]);
  // Passes the longest length without the terminator, although the stride in the block is one
  // more. A fatal failure here ends only this helper, and the calling test goes on.
  ASSERT_GE(pvWritePropertyString(loc, name, static_cast<int>(texts.size()), static_cast<int>(m),
                                  packed.data()),
            0)
      << name;
}

void write_double(hid_t loc, const char* name, double v) {
  ASSERT_GE(pvWritePropertyDouble(loc, name, 1, &v, -1), 0) << name;
}

// Takes a text made by the library and frees it.
std::string take(char* text) {
  // A null pointer turns into a text that no expectation contains, so a missing result shows as a
  // plain mismatch; free accepts null.
  std::string s = text ? text : "<null>";
  std::free(text);
  return s;
}

// Groups made through group() belong to the fixture: they are noted in groups_ and closed in
// TearDown, so a test must not close them itself.
class PlovMetadataTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(create_file("meta.h5"));
  }
  // The groups are closed before the base class cleans up, because HDF5 can keep a file open as
  // long as objects in it are.
  void TearDown() override {
    for (hid_t g : groups_) pvCloseGroup(g);
    PlovFileGroupTest::TearDown();
  }
  // Uses EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns
  // a value. After a failure the test therefore goes on with whatever handle g holds.
  hid_t group(hid_t loc, const char* path) {
    hid_t g = -1;
    EXPECT_GT(pvCreateGenericGroup(loc, path, &g), 0) << path;
    groups_.push_back(g);
    return g;
  }
  // Takes the location that contains the group Metadata, not that group itself. The pointer starts
  // as null, so a call that fails without storing anything yields the placeholder from take.
  std::string metadata_text(hid_t loc, int* status = nullptr) {
    char* text = nullptr;
    int st = pvGetMetadataText(loc, &text);
    if (status) *status = st;
    return take(text);
  }

  std::vector<hid_t> groups_;
};

// Shows which absent members still appear: abstract and purpose become empty elements and the date
// falls back to day 0, while topics, comments and the three subgroups are left out.
TEST_F(PlovMetadataTest, OnlyATitleGivesEmptyTextsAndTheStartDateOfDayZero) {
  hid_t md = group(f_, "Metadata");
  write_texts(md, "Title", {"Bay survey"});
  int st = -1;
  std::string text = metadata_text(f_, &st);
  EXPECT_GE(st, 0);
  // Julian day 0 is noon of 1 January 4713 before the common era; the era is not shown.
  EXPECT_EQ(text,
            "<metadata><title>Bay survey</title><abstract></abstract><purpose></purpose>"
            "<startdate> 1/ 1/4713</startdate></metadata>");
}

// Fills every kind of member, but leaves some profile fields unset to show that they keep their
// place as empty elements.
TEST_F(PlovMetadataTest, EveryMemberInItsPlaceAndOrder) {
  hid_t md = group(f_, "Metadata");
  write_texts(md, "Title", {"Bay survey"});
  // Only the first text of a single-valued member is used, unlike the topics below, which give one
  // element per text.
  write_texts(md, "Abstract", {"Tidal flow in the bay", "second abstract is not used"});
  write_texts(md, "Purpose", {"Design"});
  // Julian days begin at noon, so the half stands for midnight. The date is printed as
  // month/day/year with blanks filling a one-digit month or day, here " 6/17/2013".
  write_double(md, "Start Date", 2456460.5);  // 17 June 2013, midnight
  write_texts(md, "Generic Topics", {"tides", "sediment"});
  write_texts(md, "Generic Comments", {"checked"});
  hid_t profile = group(md, "Profile");
  write_texts(profile, "Address", {"1 Quay Road"});
  write_texts(profile, "Contact Person", {"A. Smith"});
  write_texts(profile, "Phone", {"555-0100"});
  hid_t source = group(md, "Source");
  write_texts(source, "KRW Generated", {"one", "two", "three"});
  write_texts(source, "User Defined", {"own"});
  hid_t spatial = group(md, "Spatial");
  write_double(spatial, "Bottom Bound", -12.25);
  write_double(spatial, "Left Bound", 12.5);
  write_double(spatial, "Right Bound", 13.0);
  // A value without an exact decimal form shows the rounding: bounds are printed with six
  // decimals, so a third becomes 0.333333.
  write_double(spatial, "Top Bound", 1.0 / 3.0);

  const std::string profile_text =
      "<profile><address>1 Quay Road</address><addresstype></addresstype>"
      "<contactperson>A. Smith</contactperson><contactposition></contactposition><email></email>"
      "<fax></fax><organization></organization><phone>555-0100</phone></profile>";
  const std::string source_text =
      "<source><krwgenerated>one</krwgenerated><krwgenerated>two</krwgenerated>"
      "<krwgenerated>three</krwgenerated><userdefined>own</userdefined></source>";
  const std::string spatial_text =
      "<spatial><bottombound>-12.250000</bottombound><leftbound>12.500000</leftbound>"
      "<rightbound>13.000000</rightbound><topbound>0.333333</topbound></spatial>";
  EXPECT_EQ(metadata_text(f_),
            "<metadata><title>Bay survey</title><abstract>Tidal flow in the bay</abstract>"
            "<purpose>Design</purpose><startdate> 6/17/2013</startdate>"
            "<generictopic>tides</generictopic><generictopic>sediment</generictopic>"
            "<genericcomment>checked</genericcomment>" +
                profile_text + source_text + spatial_text + "</metadata>");

  // Each part alone, from the Metadata group.
  char* text = nullptr;
  // These calls take the Metadata group itself, whereas the whole text is asked for from its
  // parent. Each result is freed by take before the pointer is used again.
  EXPECT_GE(pvGetMetadataProfileText(md, &text), 0);
  EXPECT_EQ(take(text), profile_text);
  EXPECT_GE(pvGetMetadataSourceText(md, &text), 0);
  EXPECT_EQ(take(text), source_text);
  EXPECT_GE(pvGetMetadataSpatialText(md, &text), 0);
  EXPECT_EQ(take(text), spatial_text);
}

TEST_F(PlovMetadataTest, FileTextsCannotBreakTheMarkup) {
  hid_t md = group(f_, "Metadata");
  // Contains all five characters that have a named entity in XML. The ampersand must be replaced
  // only once, or the others would come out as &amp;lt; and the like.
  write_texts(md, "Title", {"Depth < 5 & \"deep\" > 'x'"});
  // Unescaped, this text would close its own element and open another one in the composed line.
  write_texts(md, "Generic Topics", {"</generictopic><evil>"});
  EXPECT_EQ(metadata_text(f_),
            "<metadata><title>Depth &lt; 5 &amp; &quot;deep&quot; &gt; &apos;x&apos;</title>"
            "<abstract></abstract><purpose></purpose><startdate> 1/ 1/4713</startdate>"
            "<generictopic>&lt;/generictopic&gt;&lt;evil&gt;</generictopic></metadata>");
}

TEST_F(PlovMetadataTest, PartsWithAbsentMembersStillHaveEveryElement) {
  hid_t md = group(f_, "Metadata");
  hid_t spatial = group(md, "Spatial");
  write_double(spatial, "Left Bound", 12.5);
  // The handle is not needed here, only the empty group; it is still kept in groups_ for closing.
  group(md, "Source");
  char* text = nullptr;
  EXPECT_GE(pvGetMetadataSpatialText(md, &text), 0);
  // A bound that is not stored is an empty element.
  EXPECT_EQ(take(text),
            "<spatial><bottombound></bottombound><leftbound>12.500000</leftbound>"
            "<rightbound></rightbound><topbound></topbound></spatial>");
  EXPECT_GE(pvGetMetadataSourceText(md, &text), 0);
  // An empty Source group still gives userdefined, but no krwgenerated, which appears once per
  // stored text and so not at all here.
  EXPECT_EQ(take(text), "<source><userdefined></userdefined></source>");
  // No Profile group: its part is refused, and the whole text leaves it out.
  text = reinterpret_cast<char*>(&md);
  // text holds a non-null address that was never allocated, so the null check below proves that
  // the failing call resets it. It must not be passed to take.
  EXPECT_LT(pvGetMetadataProfileText(md, &text), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(metadata_text(f_),
            "<metadata><title></title><abstract></abstract><purpose></purpose>"
            "<startdate> 1/ 1/4713</startdate><source><userdefined></userdefined></source>"
            "<spatial><bottombound></bottombound><leftbound>12.500000</leftbound>"
            "<rightbound></rightbound><topbound></topbound></spatial></metadata>");
}

TEST_F(PlovMetadataTest, ALocationWithoutMetadataGivesNoText) {
  // Any non-null address will do: it shows that a failing call sets the pointer to null and does
  // not leave it as it was.
  char* text = reinterpret_cast<char*>(&f_);
  EXPECT_LT(pvGetMetadataText(f_, &text), 0);
  EXPECT_EQ(text, nullptr);
  // A Metadata group deeper down is found from its own parent.
  hid_t site = group(f_, "Site");
  hid_t md = group(site, "Metadata");
  write_texts(md, "Title", {"Inner"});
  // The first 28 characters reach just past the title, which is enough to tell which Metadata
  // group was read.
  EXPECT_EQ(metadata_text(site).substr(0, 28), "<metadata><title>Inner</titl");
}

}  // namespace
