#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/RecordingWindow.h"
#include "textutil/ShowError.h"
#include "textutil/TextScan.h"

namespace {

const char* const TooLongMessage = "256文字以上の長さの言葉が含まれていました。";

struct FindCase {
    const char* text;
    int start;
    int end;
    std::vector<const char*> patterns;
    int found;
    int position;
};

TEST(FindFirstOf, GivesTheEarliestPositionOverAllPatterns)
{
    const FindCase cases[] = {
        {"a/b/c", 2, 5, {"/"}, 1, 3},
        {"x.html", 0, 6, {"html", ".htm"}, 1, 1},
        {"abcdef", 0, 3, {"abcd"}, 1, 0},          // a match may run past end
        {"abcdef", 0, 3, {"def"}, 0, 3},           // but may not begin at end
        {"abcdef", 0, 6, {"xyz", "q"}, 0, 6},
        {"abcdef", 4, 4, {"e"}, 0, 4},
        {"abcdef", 5, 2, {"a"}, 0, 2},
        {"abcdef", 0, 6, {}, 0, 6},
        {"abcdef", 2, 6, {""}, 1, 2},
        {"abcdef", 0, 6, {"zz", ""}, 1, 0},
        {"abc", 0, 3, {"abcd"}, 0, 3},             // a pattern longer than the rest of the text
        {"ab", 0, 2, {"b", "ab"}, 1, 0},
    };
    for (const FindCase& c : cases) {
        int position = -99;
        EXPECT_EQ(FindFirstOf(c.start, c.end, &position, c.patterns.data(),
                              static_cast<int>(c.patterns.size()), c.text),
                  c.found)
            << c.text << " from " << c.start << " to " << c.end;
        EXPECT_EQ(position, c.position) << c.text << " from " << c.start << " to " << c.end;
    }
}

// The definition, scanned naively: every pattern at every position.
int NaiveFindFirstOf(int start, int end, int* position, const std::vector<std::string>& patterns,
                     const char* text)
{
    *position = end;
    int found = 0;
    for (const std::string& pattern : patterns)
        for (int j = start; j < end; ++j) {
            size_t k = 0;
            while (k < pattern.size() && text[j + k] == pattern[k])
                ++k;
            if (k == pattern.size() && j < *position) {
                *position = j;
                found = 1;
            }
        }
    return found;
}

TEST(FindFirstOf, AgreesWithTheNaiveScanOnRandomTexts)
{
    // A small alphabet makes matches and near-matches frequent; texts long enough to cross
    // several of the scan's windows; embedded NULs as a page buffer may hold them.
    std::mt19937 random(12345);
    const char alphabet[] = {'a', 'b', 'h', '"', '\0'};
    auto randomText = [&](int length, int letters) {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % letters];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(1 + static_cast<int>(random() % 3000), 5);
        std::vector<std::string> patterns;
        const int count = static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i)
            patterns.push_back(randomText(static_cast<int>(random() % 6), 4));
        std::vector<const char*> pointers;
        for (const std::string& pattern : patterns)
            pointers.push_back(pattern.c_str());
        const int length = static_cast<int>(text.size());
        const int start = static_cast<int>(random() % (length + 1));
        const int end = static_cast<int>(random() % (length + 1));
        int expected = 0;
        int got = 0;
        const int expectedFound = NaiveFindFirstOf(start, end, &expected, patterns, text.c_str());
        ASSERT_EQ(FindFirstOf(start, end, &got, pointers.data(), count, text.c_str()),
                  expectedFound)
            << "round " << round;
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

TEST(FindFirstOf, NeverReadsPastTheTextsEnd)
{
    // The text sits at the very end of its own allocation, so a read past its NUL is
    // caught by the address sanitizer.
    const std::string content = "xxhref";
    std::vector<char> exact(content.begin(), content.end());
    exact.push_back('\0');
    const char* const patterns[] = {"href=\"", "hrefs", "f"};
    int position = 0;
    EXPECT_EQ(FindFirstOf(0, 6, &position, patterns, 2, exact.data()), 0);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(FindFirstOf(0, 6, &position, patterns, 3, exact.data()), 1);
    EXPECT_EQ(position, 5);
}

TEST(CopyRange, CopiesAnInclusiveRangeWithoutLineBreaks)
{
    RecordingWindow window;
    struct Case {
        std::string source;
        int first;
        int last;
        std::string expected;
    } cases[] = {
        {"ab\r\ncd", 0, 5, "abcd"},
        {"abcdef", 2, 3, "cd"},
        {"abcdef", 3, 2, ""},
        {"abcdef", 3, -10, ""},
        {std::string("ab\0cd", 5), 0, 4, "ab"},
        {std::string(255, 'x') + "y", 0, 254, std::string(255, 'x')},
        {std::string(300, '\n') + "z", 100, 300, "z"},
    };
    for (const Case& c : cases) {
        char destination[TextBufferSize] = "junk";
        CopyRange(c.first, c.last, c.source.data(), destination);
        EXPECT_EQ(std::string(destination), c.expected) << c.first << ".." << c.last;
    }
    EXPECT_TRUE(window.TextsSet(IDC_STATUS).empty());
}

TEST(CopyRange, RefusesARangeOf256BytesWithAStatusMessage)
{
    RecordingWindow window;
    // 256 source bytes are refused even though the line breaks would shrink them to 254.
    const std::string source = std::string(254, 'x') + "\r\n";
    char destination[TextBufferSize] = "junk";
    CopyRange(0, 255, source.c_str(), destination);
    EXPECT_STREQ(destination, "");
    EXPECT_EQ(window.TextsSet(IDC_STATUS), std::vector<std::string>{TooLongMessage});

    std::strcpy(destination, "junk");
    CopyRange(-2147483647, 2147483647, source.c_str(), destination);
    EXPECT_STREQ(destination, "");
    EXPECT_EQ(window.TextsSet(IDC_STATUS).size(), 2u);
}

TEST(LastChar, IsTheByteBeforeTheNul)
{
    EXPECT_EQ(LastChar("http://host/"), '/');
    EXPECT_EQ(LastChar("a"), 'a');
    EXPECT_EQ(LastChar(""), '\0');
}

TEST(CountOccurrences, CountsOverlappingOccurrences)
{
    EXPECT_EQ(CountOccurrences("/", "http://host/dir/"), 4);
    EXPECT_EQ(CountOccurrences("/", "/"), 1);
    EXPECT_EQ(CountOccurrences("/", ""), 0);
    EXPECT_EQ(CountOccurrences("aa", "aaaa"), 3);
    EXPECT_EQ(CountOccurrences("ab", "xyz"), 0);
}

TEST(LastPathComponent, TakesEverythingAfterTheLastSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host/dir/song.mid", "song.mid"},
        {"http://host/", ""},
        {"song.mid", "song.mid"},
        {"http://host/get.mid?id=3", "get.mid?id=3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char destination[TextBufferSize] = "junk";
        LastPathComponent(c.first, destination);
        EXPECT_STREQ(destination, c.second) << c.first;
    }
}

TEST(PadNumber, PadsWithZerosAndNeverCuts)
{
    const struct {
        int value;
        int width;
        const char* expected;
    } cases[] = {
        {0, 4, "0000"}, {7, 4, "0007"}, {12, 4, "0012"}, {9999, 4, "9999"},
        {10000, 4, "10000"}, {12345, 4, "12345"}, {-5, 4, "00-5"}, {3, 0, "3"},
    };
    for (const auto& c : cases) {
        char destination[TextBufferSize] = "junk";
        PadNumber(c.value, destination, c.width);
        EXPECT_STREQ(destination, c.expected) << c.value << " width " << c.width;
    }
}

TEST(PadNumber, StaysInsideItsBufferForAnyWidth)
{
    char destination[TextBufferSize];
    PadNumber(42, destination, 100000);
    EXPECT_EQ(std::strlen(destination), 255u);
    EXPECT_STREQ(destination + 253, "42");
}

TEST(ShowError, ShowsTheTextOfEachCode)
{
    RecordingWindow window;
    const std::pair<int, const char*> cases[] = {
        {103, "ファイルの書き込みに失敗しました。"},
        {104, "インターネットの接続に失敗しました。"},
        {105, "URLのリストが空です。URLを追加してください。"},
        {0, "エラーが起きました。"},
        {102, "エラーが起きました。"},
        {110, "エラーが起きました。"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(ShowError(c.first), 1);
        expected.push_back(c.second);
    }
    EXPECT_EQ(window.Messages(), expected);
}

}  // namespace
