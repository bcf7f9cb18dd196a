// SPDX-License-Identifier: GPL-3.0-or-later
// The tokenization steps of the HTML standard over a page's bytes: start tags, end tags and
// runs of text, each a view into the page. Comments, doctypes and the contents of script
// and style give nothing; a tag the page ends inside gives nothing. Bytes are never
// decoded: every byte markup turns on ("<", ">", "/", "=", "!", "-", "&", quotes, white
// space) is below 0x40, and every byte of a multi-byte Shift_JIS, EUC-JP or UTF-8
// character is 0x40 or above, so scanning bytes finds the tags that scanning characters
// would.
#pragma once

#include <cstddef>
#include <string_view>

#include "textutil/AsciiCase.h"

// A range of the page's bytes.
struct PageSpan {
    int start;
    int length;
};

// Attributes a tag keeps; those after them are read past and dropped.
constexpr int HtmlAttributeCapacity = 32;

// A tag or attribute name: a view of its bytes in the page, which compares as the
// standard's name, ASCII letters in lower case.
struct HtmlName {
    const char* bytes;
    int length;

    bool Is(std::string_view lowerCaseName) const
    {
        return EqualsIgnoringAsciiCase(std::string_view(bytes, static_cast<std::size_t>(length)),
                                       lowerCaseName);
    }
};

struct HtmlAttribute {
    HtmlName name;
    PageSpan value;   // as the page has it; character references are left for the reader
};

enum class HtmlTokenKind { StartTag, EndTag, Text };

struct HtmlToken {
    HtmlTokenKind kind;
    HtmlName name;        // tags
    HtmlAttribute attributes[HtmlAttributeCapacity];
    int attributeCount;   // start tags; an end tag's attributes are dropped
    PageSpan text;        // text

    // The first attribute of that name, or null.
    const HtmlAttribute* Find(std::string_view lowerCaseName) const
    {
        for (int i = 0; i < attributeCount; ++i)
            if (attributes[i].name.Is(lowerCaseName))
                return &attributes[i];
        return nullptr;
    }
};

class HtmlTokenizer {
public:
    // page[0, length) stays readable and unchanged while the tokenizer is used.
    HtmlTokenizer(const char* page, int length);

    // Reads on to the next token; false at the end of the page.
    bool Next();
    const HtmlToken& Token() const { return token_; }
    // Where reading goes on: after a start tag, the byte after its ">".
    int Position() const { return position_; }

private:
    enum class State {
        Data,
        TagOpen,
        EndTagOpen,
        TagName,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        AttributeValueDoubleQuoted,
        AttributeValueSingleQuoted,
        AttributeValueUnquoted,
        AfterAttributeValueQuoted,
        SelfClosingStartTag,
        MarkupDeclarationOpen,
        MarkupDeclarationDash,
        CommentStart,
        CommentStartDash,
        Comment,
        CommentEndDash,
        CommentEnd,
        CommentEndBang,
        BogusComment,
        RawText,
        RawTextLessThanSign,
        RawTextEndTagOpen,
        RawTextEndTagName,
        ScriptEscapeStart,
        ScriptEscapeStartDash,
        ScriptEscaped,
        ScriptEscapedDash,
        ScriptEscapedDashDash,
        ScriptEscapedLessThanSign,
        ScriptDoubleEscapeName,
        Ended,
    };

    // The steps, defined inline in HtmlTokenizer.cpp, so that Next's loop holds them all.
    inline void EndOfPage();

    inline void InData();
    inline void InTagOpen(unsigned char c);
    inline void InEndTagOpen(unsigned char c);
    inline void InTagName();
    inline void InBeforeAttributeName(unsigned char c);
    inline void InAttributeName();
    inline void InAfterAttributeName(unsigned char c);
    inline void InBeforeAttributeValue(unsigned char c);
    inline void InAttributeValueQuoted(char quote);
    inline void InAttributeValueUnquoted();
    inline void InAfterAttributeValueQuoted(unsigned char c);
    inline void InSelfClosingStartTag(unsigned char c);
    inline void InMarkupDeclarationOpen(unsigned char c);
    inline void InMarkupDeclarationDash(unsigned char c);
    inline void InCommentStart(unsigned char c);
    inline void InCommentStartDash(unsigned char c);
    inline void InComment();
    inline void InCommentEndDash(unsigned char c);
    inline void InCommentEnd(unsigned char c);
    inline void InCommentEndBang(unsigned char c);
    inline void InBogusComment();
    inline void InRawText();
    inline void InRawTextLessThanSign(unsigned char c);
    inline void InRawTextEndTagOpen(unsigned char c);
    inline void InRawTextEndTagName(unsigned char c);
    inline void InScriptEscapeStart(unsigned char c);
    inline void InScriptEscapeStartDash(unsigned char c);
    inline void InScriptEscaped();
    inline void InScriptEscapedDash(unsigned char c);
    inline void InScriptEscapedDashDash(unsigned char c);
    inline void InScriptEscapedLessThanSign(unsigned char c);
    inline void InScriptDoubleEscapeName(unsigned char c);
    inline State RawTextBack() const;

    inline unsigned char CurrentByte() const;
    inline void Consume(State next);
    inline void Reconsume(State next);
    inline bool SkipTo(char wanted);
    inline bool EmitTextBefore(int end);
    inline void BeginTag(HtmlTokenKind kind);
    inline void EmitTag();
    inline void CloseMarkup();
    inline void BeginAttribute();
    inline void EndAttributeName();
    inline void KeepAttribute();
    inline void BeginValue();
    inline void EndValue();

    const char* page_;
    int length_;
    int position_ = 0;
    State state_ = State::Data;
    bool emitted_ = false;
    int textStart_ = 0;     // where the text run that ends at the next markup began
    int markupStart_ = 0;   // the "<" that began the markup being read
    HtmlAttribute* attribute_ = nullptr;   // the one being read, null when it is dropped
    bool attributeOpen_ = false;
    const char* rawTextEnd_ = "";   // "script" or "style" while in their contents
    int rawTextMatched_ = 0;
    // In a script's "<!--" (escaped), and within that after a "<script" (double escaped,
    // where "</script" does not end the script); "-->" leaves both.
    bool scriptEscaped_ = false;
    bool scriptDoubleEscaped_ = false;
    int escapeNameStart_ = 0;   // the letters after "<" or "</" in an escaped script
    HtmlToken token_;
};
