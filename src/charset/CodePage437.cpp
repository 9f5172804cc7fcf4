/*
 * Converts text between code page 437 and Unicode with one constant 256-entry table, indexed
 * directly in one direction and searched in the other. Both decoders, Cp437FromUtf8 and
 * Cp437Fitted, run through ForEachCharacter, which splits the UTF-8 and looks each character up,
 * and they differ only in what they do with a -1. Cp437Fitted then asks a Transliteration for an
 * ASCII form; that object lives for one call and opens its iconv converter at the first character
 * that needs it.
 */
#include "charset/CodePage437.h"

#include <iconv.h>
#include <locale.h>

#include <array>

namespace charset {
namespace {

// clang-format off
constexpr std::array<char16_t, 256> UNICODE_OF = {
    u' ',    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'\u2302',
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};
// clang-format on

}  // namespace

// Codes 1 to 31 and 127 come out as their glyphs, not as controls: byte 10 gives U+25D9. Code 0
// gives a space, so the way back yields 32, not 0.
char32_t UnicodeFromCp437(unsigned char code) { return UNICODE_OF[code]; }

int Cp437FromUnicode(char32_t character) {
    if (character < 0x80) return int(character);
    // The search starts at 0x80 so that the glyphs in the lower half of the table are never
    // matched: U+263A, at index 1, gives -1, while U+00E9 is found at 0x82.
    for (int code = 0x80; code < 0x100; ++code)
        if (UNICODE_OF[code] == character) return code;
    return -1;
}

// The size of the code point picks one to four bytes; the lead byte takes the top bits and each
// later byte six more. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string Utf8FromCp437(std::string_view cp437) {
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up index the table's upper half
    // instead of turning negative.
    for (unsigned char code : cp437) AppendUtf8(out, UnicodeFromCp437(code));
    return out;
}

namespace {

// A character's nearest form in ASCII, as glibc transliterates it in a UTF-8 locale (the C locale
// has no transliteration); empty when it has none. The locale is this thread's for the call only.
class Transliteration {
public:
    Transliteration() = default;
    ~Transliteration() {
        if (converter_ != iconv_t(-1)) iconv_close(converter_);
        if (locale_ != locale_t(nullptr)) freelocale(locale_);
    }
    // A copy would close the same converter and free the same locale a second time.
    Transliteration(const Transliteration&) = delete;
    Transliteration& operator=(const Transliteration&) = delete;

    std::string of(std::string_view utf8) {
        if (!opened_) open();
        if (converter_ == iconv_t(-1)) return {};
        // Null here means that no locale was made; the thread's own then stays in force, and the
        // restore below is skipped by the same test.
        const locale_t before = locale_ != locale_t(nullptr) ? uselocale(locale_) : locale_t(nullptr);
        std::string in(utf8);
        char out[32] = {};
        char* inAt = in.data();
        std::size_t inLeft = in.size();
        char* outAt = out;
        std::size_t outLeft = sizeof out - 1;
        // Puts the converter back in its initial state, so that a failed earlier character cannot
        // affect this one.
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        // Both tests are needed: the call must not fail, and it must have used up the input. A
        // stray byte fails here and so yields the empty string.
        const bool done = iconv(converter_, &inAt, &inLeft, &outAt, &outLeft) != std::size_t(-1) && inLeft == 0;
        if (locale_ != locale_t(nullptr)) uselocale(before);
        const std::string ascii(out, std::size_t(outAt - out));
        // glibc writes "?" for a character it cannot transliterate, so a "?" in the result is read
        // as having no nearest form.
        return done && ascii.find('?') == std::string::npos ? ascii : std::string();
    }

private:
    void open() {
        // Set before anything can fail, so a failed open is not tried again for every later
        // character.
        opened_ = true;
        locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        const locale_t before = locale_ != locale_t(nullptr) ? uselocale(locale_) : locale_t(nullptr);
        converter_ = iconv_open("ASCII//TRANSLIT", "UTF-8");
        if (locale_ != locale_t(nullptr)) uselocale(before);
    }
    bool opened_ = false;
    locale_t locale_ = locale_t(nullptr);
    iconv_t converter_ = iconv_t(-1);
};

// Decodes UTF-8, handing each character (or a stray byte, as -1) with its bytes to `take`.
template <typename Take>
void ForEachCharacter(std::string_view utf8, Take take) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte from 0x80 to
        // 0xBF, which cannot start a character.
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // The last byte of the sequence must lie inside the text before the loop below may read
        // it.
        bool valid = extra >= 0 && i + std::size_t(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k)
            valid = (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0xC0) == 0x80;
        if (!valid) {  // a stray continuation byte, a cut sequence, a byte of another code page
            take(-1, utf8.substr(i, 1));
            // Only one byte is skipped, so decoding picks up again at the next lead byte. A
            // three-byte sequence cut to E2 82 is therefore reported as two stray bytes.
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: five bits with one extra byte, four with two,
        // three with three. For C3 A9, C3 leaves 3, and 3 shifted by six with 0x29 added is
        // U+00E9.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        take(Cp437FromUnicode(c), utf8.substr(i, std::size_t(extra) + 1));
        i += std::size_t(extra) + 1;
    }
}

}  // namespace

std::string Cp437Fitted(std::string_view utf8, int& changed) {
    std::string out;
    Transliteration transliteration;
    ForEachCharacter(utf8, [&](int code, std::string_view bytes) {
        if (code >= 0) {
            out += char(code);
            return;
        }
        // The count is added to and never reset here, so a caller can total it over several texts
        // but must set it first.
        ++changed;
        const std::string nearest = transliteration.of(bytes);
        // The nearest form can be several characters long, so the result may hold more characters
        // than the text had.
        out += nearest.empty() ? std::string("?") : nearest;
    });
    return out;
}

std::string Cp437FromUtf8(std::string_view utf8, char missing) {
    std::string out;
    // A code of 0 counts as found and is kept as a zero byte; only -1 is dropped or replaced.
    ForEachCharacter(utf8, [&](int code, std::string_view) {
        if (code >= 0)
            out += char(code);
        else if (missing != 0)
            out += missing;
    });
    return out;
}

}  // namespace charset
