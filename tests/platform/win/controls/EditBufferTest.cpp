// Editing an entry field's text: limit, caret, selection and modes.
#include <gtest/gtest.h>

#include "win/controls/EditBuffer.h"

using pm::win::controls::EditBuffer;
using pm::win::controls::EditResult;

namespace {

// The limit counts characters. The fourth key is refused whole, so neither the text nor the caret
// moves.
TEST(EditBuffer, TypingStopsAtTheLimit) {
    EditBuffer b;
    b.SetLimit(3);
    EXPECT_EQ(b.Type('a'), EditResult::Changed);
    EXPECT_EQ(b.Type('b'), EditResult::Changed);
    EXPECT_EQ(b.Type('c'), EditResult::Changed);
    EXPECT_EQ(b.Type('d'), EditResult::Overflow);
    EXPECT_EQ(b.Text(), "abc");
    EXPECT_EQ(b.Caret(), 3u);
}

TEST(EditBuffer, DefaultLimitIs32) {
    EditBuffer b;
    // The first 32 keys fill the buffer and the last 8 are refused.
    for (int i = 0; i < 40; ++i) b.Type('x');
    EXPECT_EQ(b.Text().size(), 32u);
}

TEST(EditBuffer, ReplacingASelectionAtTheLimitIsAllowed) {
    EditBuffer b;
    b.SetLimit(3);
    b.SetText("abc");
    // Anchor 1 and caret 2 select "b". Typing takes one character out before it puts one in, so
    // the length stays 3 and the full buffer still accepts the key.
    b.SetSel(1, 2);
    EXPECT_EQ(b.Type('X'), EditResult::Changed);
    EXPECT_EQ(b.Text(), "aXc");
    EXPECT_FALSE(b.HasSelection());
}

// One row of the caret table. Equal selMin and selMax mean that no selection is left; otherwise
// the caret sits at whichever end was moved.
struct MoveCase {
    const char* name;
    size_t anchor, caret;  // start
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    EditResult (*op)(EditBuffer&);
    size_t selMin, selMax, caretAfter;
};

const MoveCase kMoves[] = {
    {"left", 2, 2, [](EditBuffer& b) { return b.Left(false); }, 1, 1, 1},
    {"shift left", 2, 2, [](EditBuffer& b) { return b.Left(true); }, 1, 2, 1},
    {"right at end", 5, 5, [](EditBuffer& b) { return b.Right(false); }, 5, 5, 5},
    {"shift home", 3, 3, [](EditBuffer& b) { return b.Home(true); }, 0, 3, 0},
    {"shift end", 1, 1, [](EditBuffer& b) { return b.End(true); }, 1, 5, 5},
    {"home drops selection", 1, 4, [](EditBuffer& b) { return b.Home(false); }, 0, 0, 0},
};

TEST(EditBuffer, CaretMovesTable) {
    for (const MoveCase& c : kMoves) {
        EditBuffer b;
        b.SetText("hello");
        // The text has 5 characters, so 5 is the last valid caret position. In "shift left" the
        // anchor stays at 2 while the caret goes to 1, which gives the range 1 to 2.
        b.SetSel(c.anchor, c.caret);
        c.op(b);
        EXPECT_EQ(b.SelMin(), c.selMin) << c.name;
        EXPECT_EQ(b.SelMax(), c.selMax) << c.name;
        EXPECT_EQ(b.Caret(), c.caretAfter) << c.name;
        EXPECT_EQ(b.Text(), "hello") << c.name;
    }
}

TEST(EditBuffer, BackspaceAndDelete) {
    EditBuffer b;
    b.SetText("hello");
    b.SetSel(2, 2);
    // Takes the 'e' before the caret and leaves the caret at 1, so the Delete that follows removes
    // the first 'l'.
    EXPECT_EQ(b.Backspace(), EditResult::Changed);
    EXPECT_EQ(b.Text(), "hllo");
    EXPECT_EQ(b.Delete(), EditResult::Changed);
    EXPECT_EQ(b.Text(), "hlo");
    b.SetSel(0, 0);
    EXPECT_EQ(b.Backspace(), EditResult::Unchanged);
    b.SetSel(1, 3);
    EXPECT_EQ(b.Delete(), EditResult::Changed);
    EXPECT_EQ(b.Text(), "h");
}

TEST(EditBuffer, OverwriteModeReplacesUnderTheCaret) {
    EditBuffer b;
    b.SetLimit(4);
    b.SetText("abcd");
    b.ToggleInsertMode();
    // The buffer is full at 4 of 4, yet typing over 'b' succeeds because the length does not grow.
    b.SetSel(1, 1);
    EXPECT_EQ(b.Type('X'), EditResult::Changed);
    EXPECT_EQ(b.Text(), "aXcd");
    b.End(false);
    EXPECT_EQ(b.Type('e'), EditResult::Overflow);  // at the end it would grow past the limit
}

TEST(EditBuffer, SmallerLimitCutsAndSetTextIsCut) {
    EditBuffer b;
    b.SetText("abcdef");
    // The caret starts past the new limit, so the cut has to pull it back from 6 to 4 as well.
    b.SetSel(6, 6);
    EXPECT_EQ(b.SetLimit(4), EditResult::Changed);
    EXPECT_EQ(b.Text(), "abcd");
    EXPECT_EQ(b.Caret(), 4u);
    b.SetText("123456789");
    EXPECT_EQ(b.Text(), "1234");
}

}  // namespace
