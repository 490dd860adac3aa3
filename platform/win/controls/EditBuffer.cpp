// Editing of an entry field's text.
#include "EditBuffer.h"

namespace pm::win::controls {

EditResult EditBuffer::SetText(std::string_view text) {
    // Keeps the leading part that fits: with a limit of 32, a text of 40 characters loses its last
    // 8 and no overflow is reported.
    std::string_view kept = text.substr(0, text.size() < limit_ ? text.size() : limit_);
    // Compared before the assignment below overwrites the old text.
    bool fSame = kept == text_;
    text_.assign(kept);
    bool fMoved = anchor_ != 0 || caret_ != 0;
    anchor_ = caret_ = 0;
    if (!fSame) return EditResult::Changed;
    return fMoved ? EditResult::Moved : EditResult::Unchanged;
}

EditResult EditBuffer::SetLimit(size_t limit) {
    limit_ = limit;
    if (text_.size() <= limit_) return EditResult::Unchanged;
    text_.resize(limit_);
    // Both ends of the selection must stay within the shortened text, since later edits use them
    // as positions in it.
    if (anchor_ > limit_) anchor_ = limit_;
    if (caret_ > limit_) caret_ = limit_;
    return EditResult::Changed;
}

EditResult EditBuffer::SetSel(size_t anchor, size_t caret) {
    if (anchor > text_.size()) anchor = text_.size();
    if (caret > text_.size()) caret = text_.size();
    if (anchor == anchor_ && caret == caret_) return EditResult::Unchanged;
    anchor_ = anchor;
    caret_ = caret;
    return EditResult::Moved;
}

EditResult EditBuffer::ReplaceSelection(std::string_view with) {
    size_t lo = SelMin(), hi = SelMax();
    // Checks the length after the replacement: 30 characters with 5 selected and 8 coming in make
    // 33, over a limit of 32. Nothing has been touched yet, so the caller can raise the limit and
    // repeat the edit.
    if (text_.size() - (hi - lo) + with.size() > limit_) return EditResult::Overflow;
    if (lo == hi && with.empty()) return EditResult::Unchanged;
    text_.replace(lo, hi - lo, with);
    anchor_ = caret_ = lo + with.size();
    return EditResult::Changed;
}

EditResult EditBuffer::Type(char ch) {
    std::string_view one(&ch, 1);
    if (!HasSelection() && !fInsert_ && caret_ < text_.size()) {
        text_[caret_] = ch;  // overwrite: the length stays, so the limit holds
        anchor_ = ++caret_;
        return EditResult::Changed;
    }
    return ReplaceSelection(one);
}

EditResult EditBuffer::Backspace() {
    if (HasSelection()) return ReplaceSelection({});
    if (caret_ == 0) return EditResult::Unchanged;
    text_.erase(caret_ - 1, 1);
    anchor_ = --caret_;
    return EditResult::Changed;
}

EditResult EditBuffer::Delete() {
    if (HasSelection()) return ReplaceSelection({});
    if (caret_ >= text_.size()) return EditResult::Unchanged;
    text_.erase(caret_, 1);
    return EditResult::Changed;
}

EditResult EditBuffer::MoveTo(size_t pos, bool fExtend) {
    if (pos > text_.size()) pos = text_.size();
    // Without fExtend the anchor goes along with the caret, which drops the selection. Right may
    // ask for one position past the end; the clip above absorbs it.
    size_t anchor = fExtend ? anchor_ : pos;
    return SetSel(anchor, pos);
}

EditResult EditBuffer::Clear() { return HasSelection() ? ReplaceSelection({}) : EditResult::Unchanged; }

}  // namespace pm::win::controls
