#pragma once
// The character set of every text inside the program, code page 437, and its conversion to and
// from Unicode for the terminal, the key-script reader and the names of files.
#include <string>
#include <string_view>

namespace charset {

char32_t UnicodeFromCp437(unsigned char code);
// The code page 437 code of a Unicode character, or -1 when the code page has none. ASCII maps to
// itself; the glyphs shown for control codes 1 to 31 and 127 map back to nothing, so that typing
// them cannot produce a control key.
int Cp437FromUnicode(char32_t character);

// Decode UTF-8 into code page 437 bytes; characters without a code, and bytes that are not
// UTF-8, are dropped, or become `missing` when one is given.
std::string Cp437FromUtf8(std::string_view utf8, char missing = 0);
// The same for a text read from another program's file: a character the code page lacks is
// written in its nearest form the code page holds, as the C library transliterates it ("Ł" as
// "L", "€" as "EUR"), "?" where there is none; `changed` counts the characters so written.
std::string Cp437Fitted(std::string_view utf8, int& changed);
std::string Utf8FromCp437(std::string_view cp437);
void AppendUtf8(std::string& out, char32_t character);

}  // namespace charset
