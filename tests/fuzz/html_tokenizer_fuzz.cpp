// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile bytes for the tokenizer, the link reader, the refresh reader, the charset prescan,
// the removal of a page's own path (its first line taken for the path), of captures' times
// and of a web archive's blocks. The first byte picks the charset titles are cut by, the
// rest is the page, read from a buffer of exactly its size so that any read past its end is
// caught. Every token must lie inside the page, and every link must fit its buffers and
// follow the white-space rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "crawler/page/HtmlTokenizer.h"
#include "crawler/page/ArchiveInserts.h"
#include "crawler/page/OwnPath.h"
#include "crawler/page/PageLinks.h"
#include "crawler/page/RefreshLink.h"
#include "textutil/CaptureUrl.h"
#include "textutil/CharsetPrescan.h"
#include "textutil/PageCharset.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsC0ControlOrSpace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool HasNewlineOrTab(const char* text)
{
    return std::strpbrk(text, "\t\r\n") != nullptr;
}

bool InPage(int start, int length, int pageLength)
{
    return start >= 0 && length >= 0 && start + length <= pageLength;
}

void CheckTokens(const char* page, int length)
{
    HtmlTokenizer tokenizer(page, length);
    int tokens = 0;
    while (tokenizer.Next()) {
        const HtmlToken& token = tokenizer.Token();
        Require(++tokens <= length);   // each token takes at least one byte of the page
        if (token.kind == HtmlTokenKind::Text) {
            Require(token.text.length > 0 && InPage(token.text.start, token.text.length, length));
            continue;
        }
        Require(InPage(static_cast<int>(token.name.bytes - page), token.name.length, length));
        Require(token.attributeCount >= 0 && token.attributeCount <= HtmlAttributeCapacity);
        for (int i = 0; i < token.attributeCount; ++i) {
            const HtmlAttribute& attribute = token.attributes[i];
            Require(InPage(static_cast<int>(attribute.name.bytes - page), attribute.name.length,
                           length));
            Require(InPage(attribute.value.start, attribute.value.length, length));
        }
    }
}

void CheckLinks(const char* page, int length, PageCharset charset)
{
    PageLinkReader reader(page, length, charset);
    PageLink link;
    int links = 0;
    while (reader.Next(&link)) {
        Require(++links <= length);
        Require(std::memchr(link.value, '\0', sizeof link.value) != nullptr);
        const size_t valueLength = std::strlen(link.value);
        Require(!HasNewlineOrTab(link.value));
        Require(valueLength == 0 || (!IsC0ControlOrSpace(link.value[0]) &&
                                     !IsC0ControlOrSpace(link.value[valueLength - 1])));
        const size_t titleLength = std::strlen(link.title);
        Require(titleLength < sizeof link.title);
        Require(!HasNewlineOrTab(link.title) && std::strstr(link.title, "  ") == nullptr);
        Require(titleLength == 0 || (link.title[0] != ' ' && link.title[titleLength - 1] != ' '));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const PageCharset charsets[] = {PageCharset::Utf8, PageCharset::ShiftJis,
                                    PageCharset::EucJp, PageCharset::SingleByte};
    const PageCharset charset = charsets[data[0] % 4];
    const int length = static_cast<int>(size - 1);
    char* page = static_cast<char*>(std::malloc(size - 1));
    std::memcpy(page, data + 1, size - 1);
    CheckTokens(page, length);
    CheckLinks(page, length, charset);
    const std::string_view whole(page, static_cast<size_t>(length));
    std::string_view refreshUrl;
    if (RefreshUrl(whole, &refreshUrl))
        Require(refreshUrl.data() >= page && refreshUrl.data() + refreshUrl.size() <= page + length);
    std::string scratch;
    const std::string_view path = whole.substr(0, whole.find('\n'));
    Require(WithoutOwnPath(whole, path.substr(0, 64), &scratch).size() <= whole.size());
    std::string captureTimesOut;
    Require(WithoutCaptureTimes(whole, &captureTimesOut).size() <= whole.size());
    std::string cut(whole);
    const size_t kept = CutArchiveInserts(cut.data(), cut.size());
    Require(kept <= cut.size() && cut.find_first_not_of('\0', kept) == std::string::npos);
    CharsetOfPage(nullptr, page, length);
    PageCharset inContent = PageCharset::Utf8;
    CharsetOfMetaContent(whole, &inContent);
    std::free(page);
    return 0;
}
