// Editing one text of the comment form: a comment or a category of at most
// 64 characters in a 65-byte buffer, with a cursor from 0 to its length.
// These routines only change the text and the cursor; the form shows the
// result.
#pragma once

#include <cstddef>

constexpr size_t TEXTMAX = 64;            // characters a comment or category holds
constexpr size_t TEXTBUF = TEXTMAX + 1;   // its buffer, terminator included

struct EditField {
    char* text;          // TEXTBUF bytes
    size_t cursor = 0;   // 0 .. length of text
};

// The text becomes `from` (null: empty), cut to TEXTMAX characters; the
// cursor goes after its last character.
void fieldset(EditField& f, const char* from);
// Types one character at the cursor, pushing the rest right (insert) or
// replacing the character there (overtype); false when the cursor stands
// at TEXTMAX, where nothing more goes in.
bool fieldtype(EditField& f, char c, bool insert);
void fielddelete(EditField& f);       // the character at the cursor
void fieldbackspace(EditField& f);    // the one before it
void fieldleft(EditField& f);
void fieldright(EditField& f);
void fieldwordleft(EditField& f);
void fieldwordright(EditField& f);
void fieldhome(EditField& f);
void fieldend(EditField& f);
void fielddeleteend(EditField& f);    // from the cursor to the end
// Appends a keyboard macro's text to a category: ", " first when the text
// already holds 1 to 62 characters, the whole cut to TEXTMAX; the cursor
// goes to the end.
void fieldappendmacro(EditField& f, const char* macro);
