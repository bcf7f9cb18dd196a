#include "app/qt/DisplayText.h"

#include <QStringDecoder>
#include <cctype>

namespace {

struct CharsetAlias {
    const char* declared;   // lower case
    const char* decoder;
};

// windows-31j is CP932, the superset of Shift-JIS that Japanese pages are written in.
const CharsetAlias japaneseCharsets[] = {
    {"shift_jis", "windows-31j"}, {"shift-jis", "windows-31j"}, {"sjis", "windows-31j"},
    {"x-sjis", "windows-31j"},    {"windows-31j", "windows-31j"}, {"cp932", "windows-31j"},
    {"ms_kanji", "windows-31j"},  {"csshiftjis", "windows-31j"}, {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},       {"eucjp", "EUC-JP"},
};

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':';
}

// The value after "charset" at position, if an "=" follows it.
std::string DeclaredNameAt(const std::string& lowered, size_t position)
{
    size_t at = position + 7;
    while (at < lowered.size() && lowered[at] == ' ')
        ++at;
    if (at >= lowered.size() || lowered[at] != '=')
        return std::string();
    ++at;
    while (at < lowered.size() && (lowered[at] == ' ' || lowered[at] == '"' || lowered[at] == '\''))
        ++at;
    size_t end = at;
    while (end < lowered.size() && IsNameChar(lowered[end]))
        ++end;
    return lowered.substr(at, end - at);
}

}  // namespace

QByteArray JapaneseCharsetOf(const std::string& page)
{
    std::string lowered(page);
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = lowered.find("charset"); at != std::string::npos;
         at = lowered.find("charset", at + 1)) {
        const std::string name = DeclaredNameAt(lowered, at);
        if (name.empty())
            continue;
        for (const CharsetAlias& alias : japaneseCharsets)
            if (name == alias.declared)
                return QByteArray(alias.decoder);
        return QByteArray();
    }
    return QByteArray();
}

QString DecodeForDisplay(const std::string& bytes, const QByteArray& charset)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    if (!charset.isEmpty()) {
        QStringDecoder japanese(charset.constData(), QStringDecoder::Flag::Stateless);
        if (japanese.isValid())
            return japanese.decode(view);
    }
    return QString::fromLatin1(view);
}
