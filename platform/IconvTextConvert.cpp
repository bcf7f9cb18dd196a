// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextConvert.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One conversion descriptor for the length of a call.
class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen())
            iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // Converts what it can of [*in, *in + *left) into out; the errno of the stop, 0 at the end.
    int Convert(char** in, std::size_t* left, std::string* out)
    {
        char buffer[256];
        while (*left > 0) {
            char* to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t result = iconv(descriptor_, in, left, &to, &room);
            out->append(buffer, static_cast<std::size_t>(to - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return errno;
        }
        char* to = buffer;
        std::size_t room = sizeof buffer;
        iconv(descriptor_, nullptr, nullptr, &to, &room);
        out->append(buffer, static_cast<std::size_t>(to - buffer));
        return 0;
    }

private:
    iconv_t descriptor_;
};

// The bytes of the UTF-8 character at text[0, left): 1 for a byte that starts none.
std::size_t Utf8CharacterLength(const char* text, std::size_t left)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                            ? 4
                                                                                         : 1;
    if (length > left)
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}


bool ConvertExactly(const char* to, const char* from, const char* bytes, std::size_t length,
                    std::string* out)
{
    Converter converter(to, from);
    if (!converter.IsOpen())
        return false;
    out->clear();
    char* in = const_cast<char*>(bytes);
    std::size_t left = length;
    return converter.Convert(&in, &left, out) == 0;
}

}  // namespace

bool DecodeToUtf8(const char* charset, const char* bytes, std::size_t length, std::string* utf8)
{
    return ConvertExactly("UTF-8", charset, bytes, length, utf8);
}

bool EncodeExactly(const char* charset, const std::string& utf8, std::string* encoded)
{
    return ConvertExactly(charset, "UTF-8", utf8.data(), utf8.size(), encoded);
}

// A character that does not convert becomes "?", and the conversion goes on after it.
bool EncodeFromUtf8(const char* charset, const std::string& utf8, std::string* encoded)
{
    Converter converter(charset, "UTF-8");
    if (!converter.IsOpen())
        return false;
    encoded->clear();
    char* in = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        const int stop = converter.Convert(&in, &left, encoded);
        if (stop == 0)
            return true;
        if (stop != EILSEQ && stop != EINVAL)
            return false;
        const std::size_t skipped = Utf8CharacterLength(in, left);
        encoded->push_back('?');
        in += skipped;
        left -= skipped;
    }
    return true;
}
