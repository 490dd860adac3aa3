// Parser of the readable help library source (format in HelpSource.h).
#include "help/HelpSource.h"

#include <charconv>

namespace pm::help {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ParseId(std::string_view s, USHORT* id)
{
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v == 0 || v > 0xFFFF)
        return false;
    *id = USHORT(v);
    return true;
}

// Splits "word rest" at the first blank.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view s)
{
    size_t sp = s.find_first_of(" \t");
    if (sp == std::string_view::npos)
        return {s, {}};
    return {s.substr(0, sp), Trim(s.substr(sp))};
}

class SourceParser {
public:
    bool Run(std::string_view source, Library* out, std::string* error)
    {
        size_t pos = 0;
        while (pos <= source.size()) {
            size_t nl = source.find('\n', pos);
            std::string_view line = source.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            ++lineNo_;
            if (!Line(line))
                break;
            if (nl == std::string_view::npos)
                break;
            pos = nl + 1;
        }
        if (error_.empty())
            FinishPanel();
        if (error_.empty() && lib_.panels.empty())
            Error("the source defines no panel");
        if (error_.empty())
            ValidateLibrary(lib_, &error_);
        if (!error_.empty()) {
            if (error)
                *error = error_;
            return false;
        }
        *out = std::move(lib_);
        return true;
    }

private:
    bool Error(const std::string& msg)
    {
        error_ = "line " + std::to_string(lineNo_) + ": " + msg;
        return false;
    }

    bool Line(std::string_view raw)
    {
        std::string_view line = Trim(raw);
        if (!line.empty() && line.front() == '#')
            return true;
        if (!line.empty() && line.front() == '.')
            return Directive(line.substr(1));
        if (!inPanel_)
            return line.empty() ? true : Error("text outside a panel");
        if (line.empty()) {
            paragraphEnded_ = !current_.text.empty();
            return true;
        }
        if (!current_.text.empty())
            current_.text += paragraphEnded_ ? '\n' : ' ';
        current_.text.append(line);
        paragraphEnded_ = false;
        return true;
    }

    bool Directive(std::string_view d)
    {
        auto [word, rest] = SplitWord(d);
        if (word == "library") {
            if (rest.empty())
                return Error(".library needs a title");
            lib_.title = rest;
            return true;
        }
        if (word == "panel") {
            FinishPanel();
            if (!error_.empty())
                return false;
            auto [idText, name] = SplitWord(rest);
            current_ = Panel{};
            if (!ParseId(idText, &current_.id))
                return Error("'" + std::string(idText) + "' is not a panel id (1 to 65535)");
            if (name.find_first_of(" \t") != std::string_view::npos)
                return Error("a panel name is one word");
            current_.name = name;
            inPanel_ = true;
            paragraphEnded_ = false;
            panelLine_ = lineNo_;
            return true;
        }
        if (!inPanel_)
            return Error("." + std::string(word) + " outside a panel");
        if (word == "title") {
            if (rest.empty())
                return Error(".title needs a text");
            current_.title = rest;
            return true;
        }
        if (word == "link") {
            USHORT id;
            if (!ParseId(rest, &id))
                return Error("'" + std::string(rest) + "' is not a panel id (1 to 65535)");
            current_.links.push_back(id);
            return true;
        }
        return Error("unknown directive ." + std::string(word));
    }

    void FinishPanel()
    {
        if (!inPanel_)
            return;
        inPanel_ = false;
        if (current_.title.empty()) {
            lineNo_ = panelLine_;
            Error("panel " + std::to_string(current_.id) + " has no .title");
            return;
        }
        lib_.panels.push_back(std::move(current_));
    }

    Library lib_;
    Panel current_;
    bool inPanel_ = false;
    bool paragraphEnded_ = false;
    int lineNo_ = 0;
    int panelLine_ = 0;
    std::string error_;
};

}  // namespace

bool ParseHelpSource(std::string_view source, Library* out, std::string* error)
{
    SourceParser parser;
    return parser.Run(source, out, error);
}

}  // namespace pm::help
