// The system's code page: the single-byte character set that every text of
// the OS/2 side is written in (window texts, file names, profile strings).
// It is code page 437; its characters below 0x80 are ASCII, those from 0x80
// up are the accented letters, symbols and box-drawing characters of the PC.
//
// The host speaks UTF-8. The conversions here are the one table both
// directions use: the font draws through it, the path mapping translates
// host names through it, the driver reads its scripts through it.
#pragma once

#include <string>
#include <string_view>

#include "os2def.h"

namespace pm::dos {

// The code page of every process of the system (DosQueryCp reports it).
constexpr ULONG kSystemCodePage = 437;

// Unicode of one character of the code page (ASCII below 0x80).
char32_t CodePageToUnicode(unsigned char ch);

// The character of the code page that shows the Unicode code point, or 0
// when the code page has none for it (NUL itself included).
unsigned char UnicodeToCodePage(char32_t cp);

// Upper case of one character of the code page: a-z and the accented small
// letters whose capital the code page has (e-acute 0x82 to E-acute 0x90);
// every other character is its own upper case.
unsigned char CodePageUpper(unsigned char ch);

// Length of the well-formed UTF-8 sequence at the start of text and its code
// point; 0 when text does not start with one (a stray continuation byte, an
// overlong form, a surrogate, a truncated sequence, a value past U+10FFFF).
size_t DecodeUtf8(std::string_view text, char32_t* cp);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// UTF-8 text into the code page. False, with out unchanged, when the text is
// not UTF-8 or holds a character the code page does not have.
bool Utf8ToCodePage(std::string_view utf8, std::string* out);

// Text of the code page as UTF-8.
std::string CodePageToUtf8(std::string_view text);

}  // namespace pm::dos
