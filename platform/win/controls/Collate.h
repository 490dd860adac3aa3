// The order and the case folding of text in the standard controls, for the
// 437 code page the controls work in.
//
// Sorted list box insertion compares item texts by collating weight: every
// lower-case letter weighs as its upper-case letter and every accented Latin
// letter as its plain letter, so "apple", "Apple" and "\x83pple" weigh the
// same; every other character weighs its own code. The weights are compared
// left to right; a text that is a prefix of another comes first.
#pragma once

#include <string_view>

namespace pm::win::controls {

// Collating weight of one character of code page 437.
unsigned char CollateWeight(unsigned char ch);
// <0, 0, >0 as a sorts before, with, or after b.
int CollateCompare(std::string_view a, std::string_view b);

// Upper case of one character of code page 437 (accented letters keep their
// accent: e-acute becomes E-acute).
unsigned char UpperChar(unsigned char ch);
// Equality ignoring letter case.
bool EqualNoCase(std::string_view a, std::string_view b);
// Whether text starts with prefix, ignoring case when fCase is false.
bool StartsWith(std::string_view text, std::string_view prefix, bool fCase);
// Whether text contains part, ignoring case when fCase is false.
bool Contains(std::string_view text, std::string_view part, bool fCase);

}  // namespace pm::win::controls
