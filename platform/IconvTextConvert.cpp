// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextConvert.h"

#include <iconv.h>

#include <cerrno>

namespace {

const iconv_t NoDescriptor = reinterpret_cast<iconv_t>(-1);

}  // namespace

TextConverter::TextConverter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}

TextConverter::~TextConverter()
{
    if (descriptor_ != NoDescriptor)
        iconv_close(descriptor_);
}

// The descriptor is left in its initial state for the next text, whatever became of this one.
bool TextConverter::Convert(const char* bytes, std::size_t length, std::string* out)
{
    if (descriptor_ == NoDescriptor)
        return false;
    out->clear();
    char* in = const_cast<char*>(bytes);
    std::size_t left = length;
    char buffer[256];
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(descriptor_, &in, &left, &to, &room);
        out->append(buffer, static_cast<std::size_t>(to - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
    }
    char* to = buffer;
    std::size_t room = sizeof buffer;
    iconv(descriptor_, nullptr, nullptr, &to, &room);
    out->append(buffer, static_cast<std::size_t>(to - buffer));
    return true;
}

bool DecodeToUtf8(const char* charset, const char* bytes, std::size_t length, std::string* utf8)
{
    return TextConverter("UTF-8", charset).Convert(bytes, length, utf8);
}

bool EncodeExactly(const char* charset, const std::string& utf8, std::string* encoded)
{
    return TextConverter(charset, "UTF-8").Convert(utf8.data(), utf8.size(), encoded);
}
