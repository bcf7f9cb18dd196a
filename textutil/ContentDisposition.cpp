// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil/ContentDisposition.h"

#include <cstring>
#include <string>
#include <string_view>

#include "textutil/AsciiCase.h"
#include "textutil/Utf8.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One parameter: name=value, read from *at on; *at moves past its ";".
struct Parameter {
    std::string_view name;
    std::string value;
};

Parameter ReadParameter(std::string_view header, std::size_t* at)
{
    Parameter parameter;
    std::size_t i = *at;
    while (i < header.size() && IsBlank(header[i]))
        ++i;
    const std::size_t nameStart = i;
    while (i < header.size() && header[i] != '=' && header[i] != ';')
        ++i;
    std::size_t nameEnd = i;
    while (nameEnd > nameStart && IsBlank(header[nameEnd - 1]))
        --nameEnd;
    parameter.name = header.substr(nameStart, nameEnd - nameStart);
    if (i < header.size() && header[i] == '=') {
        ++i;
        while (i < header.size() && IsBlank(header[i]))
            ++i;
        if (i < header.size() && header[i] == '"') {
            for (++i; i < header.size() && header[i] != '"'; ++i) {
                if (header[i] == '\\' && i + 1 < header.size())
                    ++i;
                parameter.value += header[i];
            }
            while (i < header.size() && header[i] != ';')
                ++i;
        } else {
            const std::size_t valueStart = i;
            while (i < header.size() && header[i] != ';')
                ++i;
            std::size_t valueEnd = i;
            while (valueEnd > valueStart && IsBlank(header[valueEnd - 1]))
                --valueEnd;
            parameter.value.assign(header.substr(valueStart, valueEnd - valueStart));
        }
    }
    *at = i < header.size() ? i + 1 : i;
    return parameter;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerCaseAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// charset'language'value with %XX escapes, into UTF-8; false when it does not decode.
bool DecodeExtendedValue(const std::string& text, std::string* decoded)
{
    const std::size_t firstQuote = text.find('\'');
    const std::size_t secondQuote =
        firstQuote == std::string::npos ? std::string::npos : text.find('\'', firstQuote + 1);
    if (secondQuote == std::string::npos)
        return false;
    const std::string_view charset(text.data(), firstQuote);
    const bool latin1 = EqualsIgnoringAsciiCase(charset, "iso-8859-1");
    if (!latin1 && !EqualsIgnoringAsciiCase(charset, "utf-8"))
        return false;
    std::string bytes;
    for (std::size_t i = secondQuote + 1; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    decoded->clear();
    if (!latin1) {
        *decoded = bytes;
        return IsUtf8(bytes);
    }
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            *decoded += c;
        } else {
            *decoded += static_cast<char>(0xC0 | byte >> 6);
            *decoded += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return true;
}

}  // namespace

bool DispositionFileName(const char* header, char* name, int size)
{
    name[0] = '\0';
    const std::string_view text(header);
    std::size_t at = text.find(';');
    if (at == std::string_view::npos)
        return false;
    ++at;
    std::string plain;
    std::string extended;
    bool hasExtended = false;
    while (at < text.size()) {
        const Parameter parameter = ReadParameter(text, &at);
        if (EqualsIgnoringAsciiCase(parameter.name, "filename"))
            plain = parameter.value;
        else if (EqualsIgnoringAsciiCase(parameter.name, "filename*") && !hasExtended)
            hasExtended = DecodeExtendedValue(parameter.value, &extended);
    }
    const std::string& chosen = hasExtended ? extended : plain;
    const std::size_t separator = chosen.find_last_of("/\\");
    const std::string last = separator == std::string::npos ? chosen : chosen.substr(separator + 1);
    if (last.empty() || size <= 0 || last.find('\0') != std::string::npos)
        return false;
    const std::size_t kept = last.size() < static_cast<std::size_t>(size) - 1 ? last.size() : static_cast<std::size_t>(size) - 1;
    std::memcpy(name, last.data(), kept);
    name[kept] = '\0';
    return true;
}
