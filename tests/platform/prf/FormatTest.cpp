/*
 * Checks the profile file format in memory, with no profile handles involved: ParseProfile turns
 * bytes into ProfileData and SerializeProfile packs it back. Two real files pin down the exact
 * bytes, so a change of layout shows up as a difference from them, while the small profile from
 * Sample serves the tests of order and damage. The damage tests patch or cut a packed copy of that
 * sample and expect the parser to refuse it. Their fixed offsets hold only as long as the content
 * of Sample stays the same.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/prf/Fixtures.h"
#include "prf/ProfileFile.h"

using pm::prf::ParseProfile;
using pm::prf::ProfileData;
using pm::prf::SerializeProfile;
using pm::test::FixturePath;
using pm::test::ReadBytes;

namespace {

// Copies as many bytes as the view is long. A plain literal becomes a view that ends before its
// first zero, so values with a stored zero pass an explicit length: "Us\0" with 3 gives three
// bytes, without it two.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Overwrites four bytes in place, low byte first: 20 becomes 14 00 00 00. The caller must keep at
// + 3 inside the vector, as nothing is checked or grown here.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A small profile of two applications, the first with two keys.
ProfileData Sample() {
    ProfileData d;
    d.Set("App", "k1", Bytes(std::string_view("v1\0", 3)));
    d.Set("App", "k2", Bytes("\x01\x02"));
    // An empty value is still a key, so the sample also covers a value of length zero.
    d.Set("Other", "k", Bytes(""));
    return d;
}

}  // namespace

TEST(ProfileFormat, RealProfilesReadExactly) {
    REQUIRE_FIXTURE("cb2.ini");
    REQUIRE_FIXTURE("os2jobj.ini");
    ProfileData cb2;
    std::string error;
    ASSERT_TRUE(ParseProfile(ReadBytes(FixturePath("cb2.ini")), cb2, error)) << error;
    ASSERT_EQ(cb2.apps.size(), 1u);
    EXPECT_EQ(cb2.apps[0].name, "CD Boot/2");
    ASSERT_EQ(cb2.apps[0].keys.size(), 1u);
    EXPECT_EQ(cb2.apps[0].keys[0].name, "NLS");
    EXPECT_EQ(cb2.apps[0].keys[0].value, Bytes(std::string_view("Us\0", 3)));

    ProfileData jobj;
    ASSERT_TRUE(ParseProfile(ReadBytes(FixturePath("os2jobj.ini")), jobj, error)) << error;
    std::vector<std::string> apps;
    for (const auto& app : jobj.apps) apps.push_back(app.name);
    EXPECT_EQ(apps, (std::vector<std::string>{"jstreet", "anyclient", "hotjava", "jftree"}));
    const auto* cls = jobj.FindKey("jstreet", "objclass");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->value, Bytes(std::string_view("WPProgram\0", 10)));
}

TEST(ProfileFormat, RealProfilesRewriteByteForByte) {
    for (const char* name : {"cb2.ini", "os2jobj.ini"}) {
        // The skip returns from the whole test, so if the first file is missing the second is not
        // tried either.
        REQUIRE_FIXTURE(name);
        const auto image = ReadBytes(FixturePath(name));
        ProfileData data;
        std::string error;
        ASSERT_TRUE(ParseProfile(image, data, error)) << name << ": " << error;
        EXPECT_EQ(SerializeProfile(data), image) << name;
    }
}

// Written from nothing, the content of cb2.ini packs to the file OS/2 wrote.
TEST(ProfileFormat, NewProfilePacksAsOs2Does) {
    REQUIRE_FIXTURE("cb2.ini");
    ProfileData d;
    ASSERT_TRUE(d.Set("CD Boot/2", "NLS", Bytes(std::string_view("Us\0", 3))));
    EXPECT_EQ(SerializeProfile(d), ReadBytes(FixturePath("cb2.ini")));
}

TEST(ProfileFormat, OrderOfTheFileIsKeptAndNewItemsAppended) {
    ProfileData d = Sample();
    d.Set("App", "k1", Bytes("changed"));
    d.Set("Third", "a", Bytes("1"));
    // Added after "Third" but to an older application: it must land behind k2 within "App", not at
    // the end of the file. The changed k1 keeps its first place although its value grew.
    d.Set("App", "k0", Bytes("2"));
    ProfileData back;
    std::string error;
    ASSERT_TRUE(ParseProfile(SerializeProfile(d), back, error)) << error;
    std::vector<std::string> seen;
    for (const auto& app : back.apps)
        for (const auto& key : app.keys) seen.push_back(app.name + "/" + key.name);
    EXPECT_EQ(seen, (std::vector<std::string>{"App/k1", "App/k2", "App/k0", "Other/k", "Third/a"}));
    EXPECT_EQ(back.FindKey("App", "k1")->value, Bytes("changed"));
}

TEST(ProfileFormat, EmptyProfile) {
    ProfileData empty;
    const auto image = SerializeProfile(empty);
    EXPECT_EQ(image.size(), 20u);
    // Starts out filled, so the test also proves that parsing replaces the old content instead of
    // adding to it.
    ProfileData back = Sample();
    std::string error;
    ASSERT_TRUE(ParseProfile(image, back, error)) << error;
    EXPECT_TRUE(back.apps.empty());
}

TEST(ProfileFormat, ItemsBeyond65535BytesAreRefused) {
    ProfileData d;
    EXPECT_TRUE(d.Set("A", "k", std::vector<uint8_t>(0xFFFF, 7)));
    EXPECT_FALSE(d.Set("A", "k", std::vector<uint8_t>(0x10000, 7)));
    // 65535 letters and the closing zero make 65536 bytes, one more than a 16-bit length can hold.
    EXPECT_FALSE(d.Set(std::string(0xFFFF, 'a'), "k", Bytes("x"))) << "the name's zero counts";
    EXPECT_FALSE(d.Set("A", "", Bytes("x")));
    // The refused Set of 65536 bytes must leave the earlier value of 65535 in place.
    EXPECT_EQ(d.FindKey("A", "k")->value.size(), 0xFFFFu);
}

// Every kind of damage, made on the packed sample (layout: header at 0; "App"
// record at 20, name at 40; key k1 at 44, name 68, value 71; key k2 at 74...).
TEST(ProfileFormat, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = SerializeProfile(Sample());
    // A key record takes 24 bytes (44 to 68). The first-key offset 0xFFFFFFF0 used below plus 24
    // wraps to 8 in 32 bits, so a bounds check on such a sum would let it through.
    constexpr size_t kApp = 20, kKey1 = 44;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } const cases[] = {
        {"no signature", [](auto& b) { b[0] = 0; }},
        {"length field too large", [](auto& b) { Put32(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
        {"first application past the end", [](auto& b) { Put32(b, 4, static_cast<uint32_t>(b.size() + 4)); }},
        {"first application inside the header", [](auto& b) { Put32(b, 4, 8); }},
        {"application record straddling the end", [](auto& b) { Put32(b, 4, static_cast<uint32_t>(b.size() - 10)); }},
        {"application chain loops on itself", [&](auto& b) { Put32(b, kApp, kApp); }},
        {"name lengths disagree", [&](auto& b) { Put16(b, kApp + 12, 5); }},
        {"name past the end", [&](auto& b) { Put32(b, kApp + 16, static_cast<uint32_t>(b.size() - 2)); }},
        {"name without its zero", [&](auto& b) { b[40 + 3] = 'x'; }},
        {"zero inside a name", [&](auto& b) { b[40 + 1] = 0; }},
        {"first key past the end", [&](auto& b) { Put32(b, kApp + 4, 0xFFFFFFF0u); }},
        {"key chain loops back", [&](auto& b) { Put32(b, kKey1, kKey1); }},
        {"key chain runs into an application", [&](auto& b) { Put32(b, kKey1, kApp); }},
        {"value lengths disagree", [&](auto& b) { Put16(b, kKey1 + 18, 2); }},
        {"value past the end",
         [&](auto& b) {
             // Both copies of the length change together; otherwise the file would be refused
             // because they disagree, and the check against the end would go untested.
             Put16(b, kKey1 + 16, 0xFFFF);
             Put16(b, kKey1 + 18, 0xFFFF);
         }},
        {"key name lengths disagree", [&](auto& b) { Put16(b, kKey1 + 10, 9); }},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps one damage from hiding another.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        ProfileData d;
        std::string error;
        EXPECT_FALSE(ParseProfile(bad, d, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(d.apps.empty()) << c.what;
    }
}

// Cut at every length, with the header's length field made to agree, so that
// the records themselves are checked against the end.
TEST(ProfileFormat, TruncatedFilesAreRefusedAtEveryLength) {
    const std::vector<uint8_t> good = SerializeProfile(Sample());
    for (size_t n = 0; n < good.size(); ++n) {
        // A header alone that points at its own end is a whole, empty profile.
        if (n == 20) continue;
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        // Below 12 bytes the length field at 8 is not complete, so there is nothing to patch and
        // the cut alone must be enough for a refusal.
        if (n >= 12) Put32(cut, 8, static_cast<uint32_t>(n));
        ProfileData d;
        std::string error;
        EXPECT_FALSE(ParseProfile(cut, d, error)) << "cut at " << n;
    }
}
