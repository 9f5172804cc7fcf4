/*
 * Copies UTF-8 text byte by byte, replacing XML's special marks with entities and dropping control
 * bytes other than tab.
 */
#include "charset/XmlText.h"

namespace charset {

void AppendXmlEscaped(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is
                // signed, and would be dropped as controls.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
}

}  // namespace charset
