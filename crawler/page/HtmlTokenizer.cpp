// SPDX-License-Identifier: GPL-3.0-or-later
// Each In... function is one state of the HTML standard's tokenizer: it looks at the byte
// at the current position only, consumes it or leaves it for the next state (the standard's
// "reconsume"), and names the next state. States that keep most bytes to themselves (text,
// names, values, comments, raw text) take the whole run of such bytes at once, with memchr
// or a table of byte classes, as consuming them one by one would. Nothing is read twice,
// so the scan is linear in the page's length whatever the page holds.
#include "crawler/page/HtmlTokenizer.h"

#include <cstring>

namespace {

// The bytes that end a run of name or value bytes.
enum ByteClass : unsigned char { WhiteSpace = 1, Solidus = 2, GreaterThan = 4, EqualsSign = 8 };

struct ByteClasses {
    unsigned char of[256];
};

constexpr ByteClasses MakeByteClasses()
{
    ByteClasses classes{};
    for (const char space : "\t\n\f\r ")
        if (space != '\0')
            classes.of[static_cast<unsigned char>(space)] = WhiteSpace;
    classes.of[static_cast<unsigned char>('/')] = Solidus;
    classes.of[static_cast<unsigned char>('>')] = GreaterThan;
    classes.of[static_cast<unsigned char>('=')] = EqualsSign;
    return classes;
}

constexpr ByteClasses byteClasses = MakeByteClasses();

constexpr unsigned char TagNameEnds = WhiteSpace | Solidus | GreaterThan;
constexpr unsigned char AttributeNameEnds = TagNameEnds | EqualsSign;
constexpr unsigned char UnquotedValueEnds = WhiteSpace | GreaterThan;

bool IsWhiteSpace(unsigned char c)
{
    return byteClasses.of[c] & WhiteSpace;
}

bool IsAsciiAlpha(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsMarkup(unsigned char c)
{
    return IsAsciiAlpha(c) || c == '!' || c == '/' || c == '?';
}

// Where the run of bytes from from on that stay in a state ends: at the first byte of a
// class in ends.
int RunEnd(const char* page, int from, int length, unsigned char ends)
{
    while (from < length && !(byteClasses.of[static_cast<unsigned char>(page[from])] & ends))
        ++from;
    return from;
}

bool SameName(const HtmlName& a, const HtmlName& b)
{
    return EqualsIgnoringAsciiCase(std::string_view(a.bytes, static_cast<std::size_t>(a.length)),
                                   std::string_view(b.bytes, static_cast<std::size_t>(b.length)));
}

}  // namespace

HtmlTokenizer::HtmlTokenizer(const char* page, int length)
    : page_(page), length_(length > 0 ? length : 0), token_{}
{
}

// Runs the step of the current state on the byte at the current position until a step
// gives a token.
bool HtmlTokenizer::Next()
{
    emitted_ = false;
    while (!emitted_) {
        if (position_ >= length_) {
            if (state_ == State::Ended)
                return false;
            EndOfPage();
            continue;
        }
        const unsigned char c = CurrentByte();
        switch (state_) {
        case State::Data: InData(); break;
        case State::TagOpen: InTagOpen(c); break;
        case State::EndTagOpen: InEndTagOpen(c); break;
        case State::TagName: InTagName(); break;
        case State::BeforeAttributeName: InBeforeAttributeName(c); break;
        case State::AttributeName: InAttributeName(); break;
        case State::AfterAttributeName: InAfterAttributeName(c); break;
        case State::BeforeAttributeValue: InBeforeAttributeValue(c); break;
        case State::AttributeValueDoubleQuoted: InAttributeValueQuoted('"'); break;
        case State::AttributeValueSingleQuoted: InAttributeValueQuoted('\''); break;
        case State::AttributeValueUnquoted: InAttributeValueUnquoted(); break;
        case State::AfterAttributeValueQuoted: InAfterAttributeValueQuoted(c); break;
        case State::SelfClosingStartTag: InSelfClosingStartTag(c); break;
        case State::MarkupDeclarationOpen: InMarkupDeclarationOpen(c); break;
        case State::MarkupDeclarationDash: InMarkupDeclarationDash(c); break;
        case State::CommentStart: InCommentStart(c); break;
        case State::CommentStartDash: InCommentStartDash(c); break;
        case State::Comment: InComment(); break;
        case State::CommentEndDash: InCommentEndDash(c); break;
        case State::CommentEnd: InCommentEnd(c); break;
        case State::CommentEndBang: InCommentEndBang(c); break;
        case State::BogusComment: InBogusComment(); break;
        case State::RawText: InRawText(); break;
        case State::RawTextLessThanSign: InRawTextLessThanSign(c); break;
        case State::RawTextEndTagOpen: InRawTextEndTagOpen(c); break;
        case State::RawTextEndTagName: InRawTextEndTagName(c); break;
        case State::ScriptEscapeStart: InScriptEscapeStart(c); break;
        case State::ScriptEscapeStartDash: InScriptEscapeStartDash(c); break;
        case State::ScriptEscaped: InScriptEscaped(); break;
        case State::ScriptEscapedDash: InScriptEscapedDash(c); break;
        case State::ScriptEscapedDashDash: InScriptEscapedDashDash(c); break;
        case State::ScriptEscapedLessThanSign: InScriptEscapedLessThanSign(c); break;
        case State::ScriptDoubleEscapeName: InScriptDoubleEscapeName(c); break;
        case State::Ended: return false;
        }
    }
    return true;
}

// Text still open at the end is given, "</" included; a tag, comment or raw text the page
// ends in is not.
void HtmlTokenizer::EndOfPage()
{
    const bool inText = state_ == State::Data || state_ == State::EndTagOpen;
    state_ = State::Ended;
    if (inText)
        EmitTextBefore(length_);
}

// A "<" followed by anything but a letter, "!", "/" or "?" is text: the tag open state
// would give it back to this state at once, so it is taken here. The text in front of the
// "<" that begins markup is given on its own.
void HtmlTokenizer::InData()
{
    for (;;) {
        const void* lessThan =
            std::memchr(page_ + position_, '<', static_cast<size_t>(length_ - position_));
        if (!lessThan) {
            position_ = length_;
            return;
        }
        position_ = static_cast<int>(static_cast<const char*>(lessThan) - page_) + 1;
        if (position_ < length_ && StartsMarkup(CurrentByte()))
            break;
    }
    markupStart_ = position_ - 1;
    state_ = State::TagOpen;
    EmitTextBefore(markupStart_);
}

void HtmlTokenizer::InTagOpen(unsigned char c)
{
    if (c == '!') {
        Consume(State::MarkupDeclarationOpen);
    } else if (c == '/') {
        Consume(State::EndTagOpen);
    } else if (c == '?') {
        Reconsume(State::BogusComment);
    } else {
        BeginTag(HtmlTokenKind::StartTag);
        Reconsume(State::TagName);
    }
}

void HtmlTokenizer::InEndTagOpen(unsigned char c)
{
    if (IsAsciiAlpha(c)) {
        BeginTag(HtmlTokenKind::EndTag);
        Reconsume(State::TagName);
    } else if (c == '>') {
        CloseMarkup();
    } else {
        Reconsume(State::BogusComment);
    }
}

// The name states take the run of bytes that stays in them at once, then the byte that
// leaves.
void HtmlTokenizer::InTagName()
{
    const int end = RunEnd(page_, position_, length_, TagNameEnds);
    token_.name.length += end - position_;
    position_ = end;
    if (end == length_)
        return;
    const unsigned char c = static_cast<unsigned char>(page_[end]);
    if (IsWhiteSpace(c))
        Consume(State::BeforeAttributeName);
    else if (c == '/')
        Consume(State::SelfClosingStartTag);
    else
        EmitTag();
}

void HtmlTokenizer::InBeforeAttributeName(unsigned char c)
{
    if (IsWhiteSpace(c)) {
        ++position_;
    } else if (c == '/' || c == '>') {
        Reconsume(State::AfterAttributeName);
    } else if (c == '=') {
        BeginAttribute();
        if (attribute_)
            attribute_->name.length = 1;
        Consume(State::AttributeName);
    } else {
        BeginAttribute();
        Reconsume(State::AttributeName);
    }
}

void HtmlTokenizer::InAttributeName()
{
    const int end = RunEnd(page_, position_, length_, AttributeNameEnds);
    if (attribute_)
        attribute_->name.length += end - position_;
    position_ = end;
    if (end == length_)
        return;
    EndAttributeName();
    if (page_[end] == '=')
        Consume(State::BeforeAttributeValue);
    else
        Reconsume(State::AfterAttributeName);
}

void HtmlTokenizer::InAfterAttributeName(unsigned char c)
{
    if (IsWhiteSpace(c)) {
        ++position_;
    } else if (c == '/') {
        Consume(State::SelfClosingStartTag);
    } else if (c == '=') {
        Consume(State::BeforeAttributeValue);
    } else if (c == '>') {
        EmitTag();
    } else {
        BeginAttribute();
        Reconsume(State::AttributeName);
    }
}

void HtmlTokenizer::InBeforeAttributeValue(unsigned char c)
{
    if (IsWhiteSpace(c)) {
        ++position_;
    } else if (c == '"' || c == '\'') {
        Consume(c == '"' ? State::AttributeValueDoubleQuoted : State::AttributeValueSingleQuoted);
        BeginValue();
    } else if (c == '>') {
        EmitTag();
    } else {
        BeginValue();
        Reconsume(State::AttributeValueUnquoted);
    }
}

void HtmlTokenizer::InAttributeValueQuoted(char quote)
{
    if (SkipTo(quote)) {
        EndValue();
        Consume(State::AfterAttributeValueQuoted);
    }
}

void HtmlTokenizer::InAttributeValueUnquoted()
{
    position_ = RunEnd(page_, position_, length_, UnquotedValueEnds);
    if (position_ == length_)
        return;
    EndValue();
    if (IsWhiteSpace(static_cast<unsigned char>(page_[position_])))
        Consume(State::BeforeAttributeName);
    else
        EmitTag();
}

void HtmlTokenizer::InAfterAttributeValueQuoted(unsigned char c)
{
    if (IsWhiteSpace(c)) {
        Consume(State::BeforeAttributeName);
    } else if (c == '/') {
        Consume(State::SelfClosingStartTag);
    } else if (c == '>') {
        EmitTag();
    } else {
        Reconsume(State::BeforeAttributeName);
    }
}

void HtmlTokenizer::InSelfClosingStartTag(unsigned char c)
{
    if (c == '>')
        EmitTag();
    else
        Reconsume(State::BeforeAttributeName);
}

// "<!--" opens a comment; every other "<!" (a doctype, CDATA in HTML) and "<?" is a bogus
// comment, which the first ">" ends.
void HtmlTokenizer::InMarkupDeclarationOpen(unsigned char c)
{
    if (c == '-')
        Consume(State::MarkupDeclarationDash);
    else
        Reconsume(State::BogusComment);
}

void HtmlTokenizer::InMarkupDeclarationDash(unsigned char c)
{
    if (c == '-')
        Consume(State::CommentStart);
    else
        Reconsume(State::BogusComment);
}

// "<!-->" and "<!--->" are whole comments.
void HtmlTokenizer::InCommentStart(unsigned char c)
{
    if (c == '-') {
        Consume(State::CommentStartDash);
    } else if (c == '>') {
        CloseMarkup();
    } else {
        Reconsume(State::Comment);
    }
}

void HtmlTokenizer::InCommentStartDash(unsigned char c)
{
    if (c == '-') {
        Consume(State::CommentEnd);
    } else if (c == '>') {
        CloseMarkup();
    } else {
        Reconsume(State::Comment);
    }
}

// The standard's comment less-than-sign states only report a nested "<!--"; they never
// move a comment's end, so "-" is the one byte that leaves this state.
void HtmlTokenizer::InComment()
{
    if (SkipTo('-'))
        Consume(State::CommentEndDash);
}

void HtmlTokenizer::InCommentEndDash(unsigned char c)
{
    if (c == '-')
        Consume(State::CommentEnd);
    else
        Reconsume(State::Comment);
}

void HtmlTokenizer::InCommentEnd(unsigned char c)
{
    if (c == '>') {
        CloseMarkup();
    } else if (c == '!') {
        Consume(State::CommentEndBang);
    } else if (c == '-') {
        ++position_;
    } else {
        Reconsume(State::Comment);
    }
}

// "--!>" ends a comment too.
void HtmlTokenizer::InCommentEndBang(unsigned char c)
{
    if (c == '-') {
        Consume(State::CommentEndDash);
    } else if (c == '>') {
        CloseMarkup();
    } else {
        Reconsume(State::Comment);
    }
}

void HtmlTokenizer::InBogusComment()
{
    if (SkipTo('>')) {
        CloseMarkup();
    }
}

// The contents of script and style run to "</script" or "</style", in any letter case,
// followed by white space, "/" or ">"; the end tag is then read as any other. A script's
// "<!--" can hide such an end tag (the escape states below).
void HtmlTokenizer::InRawText()
{
    if (SkipTo('<'))
        Consume(State::RawTextLessThanSign);
}

void HtmlTokenizer::InRawTextLessThanSign(unsigned char c)
{
    if (c == '/') {
        rawTextMatched_ = 0;
        Consume(State::RawTextEndTagOpen);
    } else if (c == '!' && std::strcmp(rawTextEnd_, "script") == 0) {
        Consume(State::ScriptEscapeStart);
    } else {
        Reconsume(State::RawText);
    }
}

void HtmlTokenizer::InRawTextEndTagOpen(unsigned char c)
{
    Reconsume(IsAsciiAlpha(c) ? State::RawTextEndTagName : RawTextBack());
}

void HtmlTokenizer::InRawTextEndTagName(unsigned char c)
{
    const bool wholeName = rawTextEnd_[rawTextMatched_] == '\0';
    if (wholeName && (IsWhiteSpace(c) || c == '/' || c == '>')) {
        BeginTag(HtmlTokenKind::EndTag);
        token_.name = HtmlName{page_ + position_ - rawTextMatched_, rawTextMatched_};
        Reconsume(State::TagName);
    } else if (IsAsciiAlpha(c) && LowerCaseAscii(static_cast<char>(c)) == rawTextEnd_[rawTextMatched_]) {
        ++rawTextMatched_;
        ++position_;
    } else {
        Reconsume(RawTextBack());
    }
}

// A failed end tag leaves the script in the state it interrupted.
HtmlTokenizer::State HtmlTokenizer::RawTextBack() const
{
    return scriptEscaped_ ? State::ScriptEscaped : State::RawText;
}

// A script's "<!--" escapes it: a "<script" inside hides the next "</script" (double
// escaped), until a "</script" ends that, or "-->" ends both.
void HtmlTokenizer::InScriptEscapeStart(unsigned char c)
{
    if (c == '-')
        Consume(State::ScriptEscapeStartDash);
    else
        Reconsume(State::RawText);
}

void HtmlTokenizer::InScriptEscapeStartDash(unsigned char c)
{
    if (c == '-') {
        scriptEscaped_ = true;
        scriptDoubleEscaped_ = false;
        Consume(State::ScriptEscapedDashDash);
    } else {
        Reconsume(State::RawText);
    }
}

void HtmlTokenizer::InScriptEscaped()
{
    while (position_ < length_ && page_[position_] != '-' && page_[position_] != '<')
        ++position_;
    if (position_ < length_)
        Consume(page_[position_] == '-' ? State::ScriptEscapedDash : State::ScriptEscapedLessThanSign);
}

void HtmlTokenizer::InScriptEscapedDash(unsigned char c)
{
    if (c == '-')
        Consume(State::ScriptEscapedDashDash);
    else
        Reconsume(State::ScriptEscaped);
}

void HtmlTokenizer::InScriptEscapedDashDash(unsigned char c)
{
    if (c == '-') {
        ++position_;
    } else if (c == '>') {
        scriptEscaped_ = false;
        scriptDoubleEscaped_ = false;
        Consume(State::RawText);
    } else {
        Reconsume(State::ScriptEscaped);
    }
}

void HtmlTokenizer::InScriptEscapedLessThanSign(unsigned char c)
{
    if (c == '/' && !scriptDoubleEscaped_) {
        rawTextMatched_ = 0;
        Consume(State::RawTextEndTagOpen);
    } else if (c == '/' || (IsAsciiAlpha(c) && !scriptDoubleEscaped_)) {
        if (c == '/')
            ++position_;
        escapeNameStart_ = position_;
        state_ = State::ScriptDoubleEscapeName;
    } else {
        Reconsume(State::ScriptEscaped);
    }
}

// The letters after "<" in an escaped script, or after "</" in a double escaped one: the
// name "script" followed by white space, "/" or ">" switches between the two.
void HtmlTokenizer::InScriptDoubleEscapeName(unsigned char c)
{
    if (IsAsciiAlpha(c)) {
        ++position_;
        return;
    }
    if (IsWhiteSpace(c) || c == '/' || c == '>') {
        if (HtmlName{page_ + escapeNameStart_, position_ - escapeNameStart_}.Is("script"))
            scriptDoubleEscaped_ = !scriptDoubleEscaped_;
        Consume(State::ScriptEscaped);
    } else {
        Reconsume(State::ScriptEscaped);
    }
}

unsigned char HtmlTokenizer::CurrentByte() const
{
    return static_cast<unsigned char>(page_[position_]);
}

void HtmlTokenizer::Consume(State next)
{
    ++position_;
    state_ = next;
}

void HtmlTokenizer::Reconsume(State next)
{
    state_ = next;
}

// Moves to the next wanted byte and returns true, or to the end of the page.
bool HtmlTokenizer::SkipTo(char wanted)
{
    const void* found =
        std::memchr(page_ + position_, wanted, static_cast<size_t>(length_ - position_));
    position_ = found ? static_cast<int>(static_cast<const char*>(found) - page_) : length_;
    return found != nullptr;
}

bool HtmlTokenizer::EmitTextBefore(int end)
{
    if (end <= textStart_)
        return false;
    token_.kind = HtmlTokenKind::Text;
    token_.text = PageSpan{textStart_, end - textStart_};
    textStart_ = end;
    emitted_ = true;
    return true;
}

void HtmlTokenizer::BeginTag(HtmlTokenKind kind)
{
    token_.kind = kind;
    token_.name = HtmlName{page_ + position_, 0};
    token_.attributeCount = 0;
    attribute_ = nullptr;
    attributeOpen_ = false;
}

// Consumes the ">" and gives the tag. The contents of script and style come next.
void HtmlTokenizer::EmitTag()
{
    KeepAttribute();
    CloseMarkup();
    emitted_ = true;
    if (token_.kind == HtmlTokenKind::EndTag) {
        token_.attributeCount = 0;
        return;
    }
    const char* rawTextElement = token_.name.Is("script") ? "script"
                                 : token_.name.Is("style") ? "style"
                                                           : nullptr;
    if (rawTextElement) {
        rawTextEnd_ = rawTextElement;
        scriptEscaped_ = false;
        scriptDoubleEscaped_ = false;
        state_ = State::RawText;
    }
}

// Consumes the ">" that ends markup; text may begin after it.
void HtmlTokenizer::CloseMarkup()
{
    Consume(State::Data);
    textStart_ = position_;
}

void HtmlTokenizer::BeginAttribute()
{
    KeepAttribute();
    attributeOpen_ = true;
    attribute_ = token_.attributeCount < HtmlAttributeCapacity
                     ? &token_.attributes[token_.attributeCount]
                     : nullptr;
    if (attribute_) {
        attribute_->name = HtmlName{page_ + position_, 0};
        attribute_->value = PageSpan{position_, 0};
    }
}

// A name the tag already has drops the later attribute, as the standard says.
void HtmlTokenizer::EndAttributeName()
{
    if (!attribute_)
        return;
    for (int i = 0; i < token_.attributeCount; ++i)
        if (SameName(token_.attributes[i].name, attribute_->name)) {
            attribute_ = nullptr;
            return;
        }
}

void HtmlTokenizer::KeepAttribute()
{
    if (attributeOpen_ && attribute_)
        ++token_.attributeCount;
    attributeOpen_ = false;
    attribute_ = nullptr;
}

void HtmlTokenizer::BeginValue()
{
    if (attribute_)
        attribute_->value.start = position_;
}

void HtmlTokenizer::EndValue()
{
    if (attribute_)
        attribute_->value.length = position_ - attribute_->value.start;
}
