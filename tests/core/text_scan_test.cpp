// SPDX-License-Identifier: GPL-3.0-or-later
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

// Which patterns occur in text, scanned naively: every pattern at every position.
unsigned long long NaiveMatches(const std::vector<std::string>& patterns, const std::string& text)
{
    unsigned long long found = 0;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (text.find(patterns[i]) != std::string::npos)
            found |= 1ull << i;
    return found;
}

TEST(PatternSet, FindsEachPatternAnywhere)
{
    const char* const patterns[] = {".gif", "jpg", "%", "/~", "midi", "MIDI"};
    const PatternSet set(patterns);
    EXPECT_EQ(set.FoundIn("http://host/a.gif"), 1u);
    EXPECT_EQ(set.FoundIn("http://host/jpg/x%20y.MIDI"), 0b100110u);
    EXPECT_EQ(set.FoundIn("http://host/~user/midi"), 0b11000u);
    EXPECT_EQ(set.FoundIn("http://host/a.Gif/Midi"), 0u);   // the letter case counts
    EXPECT_EQ(set.FoundIn("jp"), 0u);                       // a pattern cut by the text's end
    EXPECT_EQ(set.FoundIn(""), 0u);
}

TEST(PatternSet, AgreesWithTheNaiveScanOnRandomTexts)
{
    // A small alphabet makes matches, near-matches and shared pair buckets frequent; many
    // patterns of one and two bytes, and sets of up to 64.
    std::mt19937 random(12345);
    const char alphabet[] = {'a', 'b', 'h', '/', '.'};
    auto randomText = [&](int length) {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % sizeof alphabet];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> patterns;
        const int count = 1 + static_cast<int>(random() % 64);
        for (int i = 0; i < count; ++i)
            patterns.push_back(randomText(1 + static_cast<int>(random() % 5)));
        std::vector<const char*> pointers;
        for (const std::string& pattern : patterns)
            pointers.push_back(pattern.c_str());
        const PatternSet set(pointers.data(), count);
        const std::string text = randomText(static_cast<int>(random() % 80));
        ASSERT_EQ(set.FoundIn(text.c_str()), NaiveMatches(patterns, text)) << "round " << round;
    }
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
