/*
 * Turns a path such as 400/text:OK into one window handle. The whole path is parsed before the
 * windows are listed, so a malformed part fails without a search. Each part then takes the first
 * visible match among the candidates, and that window's descendants are the candidates for the
 * next part. A part without a match ends the search: no other match of the part before is tried.
 * The text helpers also serve the steps, so windows, buttons, menu and list items are compared
 * alike.
 */
#include "WindowPaths.h"

#include <cstdlib>

#include "dos/CodePage.h"

namespace pm::driver {
namespace {

struct Part {
    enum { Id, Text, Class } kind;
    ULONG id = 0;
    std::string value;
};

bool ParsePart(const std::string& s, Part* p) {
    if (s.rfind("text:", 0) == 0) {
        p->kind = Part::Text;
        p->value = s.substr(5);
        return true;
    }
    if (s.rfind("class:", 0) == 0) {
        p->kind = Part::Class;
        p->value = s.substr(6);
        return !p->value.empty();
    }
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 reads "400" and "0x190" as the same id, and a leading 0 as octal: "010" is 8.
    // Anything left after the number, as in "40a", is refused.
    unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (*end || v > 0xFFFF) return false;
    p->kind = Part::Id;
    p->id = ULONG(v);
    return true;
}

bool Matches(const win::WindowInfo& w, const Part& p) {
    if (!w.visible) return false;
    switch (p.kind) {
    case Part::Id: return w.id == p.id;
    case Part::Text: return SameText(PlainText(w.text), p.value);
    case Part::Class: return w.className == p.value;
    }
    return false;
}

}  // namespace

std::string PlainText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') break;
        if (c != '~') out.push_back(c);
    }
    return out;
}

bool SameText(const std::string& a, const std::string& b) {
    // Upper-casing works byte for byte, so texts of different length cannot be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (pm::dos::CodePageUpper(static_cast<unsigned char>(a[i])) !=
            pm::dos::CodePageUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool FindWindowBySpec(const std::string& spec, HWND* out, std::string* error) {
    std::vector<Part> parts;
    size_t start = 0;
    // The equal case lets a '/' at the end give an empty last piece, which ParsePart refuses:
    // "400/" fails rather than meaning "400".
    while (start <= spec.size()) {
        // A text part may hold '/' itself only as its last part.
        size_t slash = spec.compare(start, 5, "text:") == 0 ? std::string::npos : spec.find('/', start);
        std::string piece = spec.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Part p;
        if (!ParsePart(piece, &p)) {
            *error = "'" + piece + "' in '" + spec + "' is not an id, text: or class: part";
            return false;
        }
        parts.push_back(p);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::vector<HWND> candidates;
    for (HWND top : win::TopLevelWindows()) {
        candidates.push_back(top);
        for (HWND d : win::Descendants(top)) candidates.push_back(d);
    }
    HWND found = NULLHANDLE;
    for (size_t i = 0; i < parts.size(); ++i) {
        found = NULLHANDLE;
        for (HWND h : candidates) {
            win::WindowInfo info;
            if (win::QueryWindowInfo(h, &info) && Matches(info, parts[i])) {
                found = h;
                break;
            }
        }
        if (!found) {
            *error = "no visible window matches '" + spec + "'" +
                     (parts.size() > 1 ? " (part " + std::to_string(i + 1) + " not found)" : "");
            return false;
        }
        candidates = win::Descendants(found);
    }
    *out = found;
    return true;
}

}  // namespace pm::driver
