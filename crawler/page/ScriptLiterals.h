// SPDX-License-Identifier: GPL-3.0-or-later
// The string literals of a script that name MIDI files: the links a script writes, such as
// window.open('x.mid'), location.href="song.mid" or document.write('<a href=\"a.mid\">').
// No code is run and no concatenation evaluated; the literals are only read.
#pragma once

// Room for one literal's text; the part of a longer one past it is not kept.
constexpr int ScriptLiteralSize = 16384;

// Reads the literals of script text in order. A literal is single- or double-quoted, with
// JavaScript's escapes read (\' \" \\ \/, \n and the like; \xHH and \uHHHH when they stand
// for an ASCII character, else kept as written; any other \c gives c); one that meets a line
// end unclosed is no literal. Comments (//, /* */, <!-- to the line end, --> at a line's
// start) are not read. Each literal's text is read once more for quoted strings, which give
// literals of their own after it.
class ScriptLiteralReader {
public:
    // text[0, length) stays readable and unchanged while the reader is used.
    ScriptLiteralReader(const char* text, int length) { Restart(text, length); }
    // Reads text[0, length) from its start, as a new reader would.
    void Restart(const char* text, int length);

    // The next literal whose text passes the MIDI link test and is more than a bare suffix
    // (".mid": a text that starts with "." and holds no "/"), trimmed of spaces and C0
    // controls at either end, into value (size bytes); false when there are no more. A
    // literal too long for value is passed over.
    bool Next(char* value, int size);

private:
    // The next quoted text of [*at, length) into literal, with the escapes read when code
    // is set, and comments passed over; false when there is none.
    static bool ReadQuoted(const char* text, int length, int* at, bool code, char* literal,
                           int* literalLength);

    const char* text_ = "";
    int length_ = 0;
    int position_ = 0;
    char literal_[ScriptLiteralSize];
    int literalLength_ = 0;
    int innerPosition_ = 0;
    bool innerPending_ = false;
};
