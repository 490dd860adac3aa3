// The text of an entry field and what editing does to it: a limit on its
// length, the caret, the selection between an anchor and the caret, insert
// and overwrite mode. No window here: the entry field turns keys into these
// calls and notifications out of their results.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm::win::controls {

enum class EditResult {
    Unchanged,  // nothing happened
    Moved,      // the caret or the selection moved
    Changed,    // the text changed
    Overflow,   // the change would pass the text limit and was refused
};

class EditBuffer {
public:
    const std::string& Text() const { return text_; }
    size_t Limit() const { return limit_; }
    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    size_t SelMin() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t SelMax() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }
    bool InsertMode() const { return fInsert_; }

    // Replaces the whole text, cut to the limit; the caret goes to 0.
    EditResult SetText(std::string_view text);
    // A smaller limit cuts the text.
    EditResult SetLimit(size_t limit);
    // Selects from anchor to caret (each clipped to the text).
    EditResult SetSel(size_t anchor, size_t caret);
    void ToggleInsertMode() { fInsert_ = !fInsert_; }

    // A typed character: replaces the selection, or the character under the
    // caret in overwrite mode, or goes in at the caret.
    EditResult Type(char ch);
    EditResult Backspace();
    EditResult Delete();
    // Moves the caret to pos; fExtend keeps the anchor (Shift held).
    EditResult MoveTo(size_t pos, bool fExtend);
    EditResult Left(bool fExtend) { return MoveTo(caret_ > 0 ? caret_ - 1 : 0, fExtend); }
    EditResult Right(bool fExtend) { return MoveTo(caret_ + 1, fExtend); }
    EditResult Home(bool fExtend) { return MoveTo(0, fExtend); }
    EditResult End(bool fExtend) { return MoveTo(text_.size(), fExtend); }
    // Removes the selected text.
    EditResult Clear();

private:
    EditResult ReplaceSelection(std::string_view with);

    std::string text_;
    size_t limit_ = 32;  // PM's default limit
    size_t anchor_ = 0;
    size_t caret_ = 0;
    bool fInsert_ = true;
};

}  // namespace pm::win::controls
