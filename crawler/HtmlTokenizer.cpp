// Each In... function is one state of the HTML standard's tokenizer: it looks at the byte
// at the current position only, consumes it or leaves it for the next state (the standard's
// "reconsume"), and names the next state. States that keep most bytes to themselves (text,
// quoted values, comments, raw text) skip with memchr to the next byte that leaves them,
// which consumes the same bytes one by one would. Nothing is ever read twice, so the scan is
// linear in the page's length whatever the page holds.
#include "crawler/HtmlTokenizer.h"

#include <cstring>

namespace {

// The elements whose contents are text up to their end tag, never markup.
const char* const rawTextElements[] = {"script", "style"};

bool IsWhiteSpace(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsAsciiAlpha(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerCase(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

void ClearName(HtmlName* name)
{
    name->length = 0;
    name->text[0] = '\0';
}

void AppendToName(HtmlName* name, unsigned char c)
{
    if (name->length < HtmlNameSize - 1) {
        name->text[name->length] = LowerCase(c);
        name->text[name->length + 1] = '\0';
    }
    ++name->length;
}

bool SameName(const HtmlName& a, const HtmlName& b)
{
    const int kept = a.length < HtmlNameSize - 1 ? a.length : HtmlNameSize - 1;
    return a.length == b.length && std::memcmp(a.text, b.text, static_cast<size_t>(kept)) == 0;
}

}  // namespace

bool HtmlName::Is(const char* lowerCaseName) const
{
    const size_t wanted = std::strlen(lowerCaseName);
    return static_cast<size_t>(length) == wanted && wanted < HtmlNameSize &&
           std::memcmp(text, lowerCaseName, wanted) == 0;
}

const HtmlAttribute* HtmlToken::Find(const char* lowerCaseName) const
{
    for (int i = 0; i < attributeCount; ++i)
        if (attributes[i].name.Is(lowerCaseName))
            return &attributes[i];
    return nullptr;
}

HtmlTokenizer::HtmlTokenizer(const char* page, int length)
    : page_(page), length_(length > 0 ? length : 0), token_{}
{
}

bool HtmlTokenizer::Next()
{
    emitted_ = false;
    while (!emitted_) {
        if (state_ == State::Ended)
            return false;
        if (position_ < length_)
            Step(static_cast<unsigned char>(page_[position_]));
        else
            EndOfPage();
    }
    return true;
}

void HtmlTokenizer::Step(unsigned char c)
{
    switch (state_) {
    case State::Data: InData(); break;
    case State::TagOpen: InTagOpen(c); break;
    case State::EndTagOpen: InEndTagOpen(c); break;
    case State::TagName: InTagName(c); break;
    case State::BeforeAttributeName: InBeforeAttributeName(c); break;
    case State::AttributeName: InAttributeName(c); break;
    case State::AfterAttributeName: InAfterAttributeName(c); break;
    case State::BeforeAttributeValue: InBeforeAttributeValue(c); break;
    case State::AttributeValueDoubleQuoted: InAttributeValueQuoted('"'); break;
    case State::AttributeValueSingleQuoted: InAttributeValueQuoted('\''); break;
    case State::AttributeValueUnquoted: InAttributeValueUnquoted(c); break;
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
    case State::Ended: break;
    }
}

// Text still open at the end is given; a tag, comment or raw text the page ends in is not.
void HtmlTokenizer::EndOfPage()
{
    const bool inText =
        state_ == State::Data || state_ == State::TagOpen || state_ == State::EndTagOpen;
    state_ = State::Ended;
    if (inText)
        EmitTextBefore(length_);
}

void HtmlTokenizer::InData()
{
    const void* lessThan =
        std::memchr(page_ + position_, '<', static_cast<size_t>(length_ - position_));
    if (!lessThan) {
        position_ = length_;
        return;
    }
    markupStart_ = static_cast<int>(static_cast<const char*>(lessThan) - page_);
    position_ = markupStart_;
    Consume(State::TagOpen);
}

// A "<" followed by anything but a letter, "!", "/" or "?" is text. Before markup begins,
// the text in front of it is given on its own; this state then runs again on the same byte.
void HtmlTokenizer::InTagOpen(unsigned char c)
{
    if (!IsAsciiAlpha(c) && c != '!' && c != '/' && c != '?') {
        Reconsume(State::Data);
        return;
    }
    if (EmitTextBefore(markupStart_))
        return;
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
        Consume(State::Data);
        EndMarkup();
    } else {
        Reconsume(State::BogusComment);
    }
}

void HtmlTokenizer::InTagName(unsigned char c)
{
    if (IsWhiteSpace(c)) {
        Consume(State::BeforeAttributeName);
    } else if (c == '/') {
        Consume(State::SelfClosingStartTag);
    } else if (c == '>') {
        EmitTag();
    } else {
        AppendToName(&token_.name, c);
        ++position_;
    }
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
            AppendToName(&attribute_->name, c);
        Consume(State::AttributeName);
    } else {
        BeginAttribute();
        Reconsume(State::AttributeName);
    }
}

void HtmlTokenizer::InAttributeName(unsigned char c)
{
    if (IsWhiteSpace(c) || c == '/' || c == '>') {
        EndAttributeName();
        Reconsume(State::AfterAttributeName);
    } else if (c == '=') {
        EndAttributeName();
        Consume(State::BeforeAttributeValue);
    } else {
        if (attribute_)
            AppendToName(&attribute_->name, c);
        ++position_;
    }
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
    } else if (c == '"') {
        Consume(State::AttributeValueDoubleQuoted);
        BeginValue();
    } else if (c == '\'') {
        Consume(State::AttributeValueSingleQuoted);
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

void HtmlTokenizer::InAttributeValueUnquoted(unsigned char c)
{
    if (IsWhiteSpace(c)) {
        EndValue();
        Consume(State::BeforeAttributeName);
    } else if (c == '>') {
        EndValue();
        EmitTag();
    } else {
        ++position_;
    }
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
        Consume(State::Data);
        EndMarkup();
    } else {
        Reconsume(State::Comment);
    }
}

void HtmlTokenizer::InCommentStartDash(unsigned char c)
{
    if (c == '-') {
        Consume(State::CommentEnd);
    } else if (c == '>') {
        Consume(State::Data);
        EndMarkup();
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
        Consume(State::Data);
        EndMarkup();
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
        Consume(State::Data);
        EndMarkup();
    } else {
        Reconsume(State::Comment);
    }
}

void HtmlTokenizer::InBogusComment()
{
    if (SkipTo('>')) {
        Consume(State::Data);
        EndMarkup();
    }
}

// The contents of script and style run to "</script" or "</style", in any letter case,
// followed by white space, "/" or ">"; the end tag is then read as any other.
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
    } else {
        Reconsume(State::RawText);
    }
}

void HtmlTokenizer::InRawTextEndTagOpen(unsigned char c)
{
    Reconsume(IsAsciiAlpha(c) ? State::RawTextEndTagName : State::RawText);
}

void HtmlTokenizer::InRawTextEndTagName(unsigned char c)
{
    const bool wholeName = rawTextEnd_[rawTextMatched_] == '\0';
    if (wholeName && (IsWhiteSpace(c) || c == '/' || c == '>')) {
        BeginTag(HtmlTokenKind::EndTag);
        for (const char* name = rawTextEnd_; *name; ++name)
            AppendToName(&token_.name, static_cast<unsigned char>(*name));
        Reconsume(State::TagName);
    } else if (IsAsciiAlpha(c) && LowerCase(c) == rawTextEnd_[rawTextMatched_]) {
        ++rawTextMatched_;
        ++position_;
    } else {
        Reconsume(State::RawText);
    }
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
    ClearName(&token_.name);
    token_.attributeCount = 0;
    attribute_ = nullptr;
    attributeOpen_ = false;
}

// Consumes the ">" and gives the tag. The contents of script and style come next.
void HtmlTokenizer::EmitTag()
{
    KeepAttribute();
    Consume(State::Data);
    EndMarkup();
    emitted_ = true;
    if (token_.kind == HtmlTokenKind::EndTag) {
        token_.attributeCount = 0;
        return;
    }
    for (const char* rawTextElement : rawTextElements)
        if (token_.name.Is(rawTextElement)) {
            rawTextEnd_ = rawTextElement;
            state_ = State::RawText;
        }
}

void HtmlTokenizer::EndMarkup()
{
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
        ClearName(&attribute_->name);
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
