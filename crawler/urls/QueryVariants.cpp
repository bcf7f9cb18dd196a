// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/urls/QueryVariants.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A value as counted: "=" and its text, or "" for a piece without "=".
using CountedValue = std::string;

struct PathVariants {
    std::unordered_set<std::string> queries;
    std::unordered_map<std::string, std::unordered_set<CountedValue>> values;   // by name
};

std::unordered_map<std::string, PathVariants> counted;   // by the URL up to its query

struct QueryPiece {
    std::string_view name;
    std::string_view value;   // its "=" included; empty for none
};

void SplitQuery(std::string_view query, std::vector<QueryPiece>* pieces)
{
    pieces->clear();
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        if (!piece.empty()) {
            const std::size_t equals = piece.find('=');
            pieces->push_back({piece.substr(0, equals),
                               equals == std::string_view::npos ? std::string_view() : piece.substr(equals)});
        }
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
}

// Whether a value new to its name would be one past the limit.
bool OverflowsAName(const PathVariants& variants, const std::vector<QueryPiece>& pieces)
{
    for (const QueryPiece& piece : pieces) {
        const auto values = variants.values.find(std::string(piece.name));
        if (values != variants.values.end() &&
            values->second.size() >= static_cast<std::size_t>(MostParameterValues) &&
            values->second.count(CountedValue(piece.value)) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool TakeQueryVariant(const char* url)
{
    const char* mark = std::strchr(url, '?');
    if (!mark || mark[1] == '\0')
        return true;
    const std::string_view query(mark + 1);
    PathVariants& variants = counted[std::string(url, static_cast<std::size_t>(mark - url))];
    if (variants.queries.count(std::string(query)) != 0)
        return true;
    static std::vector<QueryPiece> pieces;
    SplitQuery(query, &pieces);
    if (variants.queries.size() >= static_cast<std::size_t>(MostQueryStrings) || OverflowsAName(variants, pieces))
        return false;
    variants.queries.emplace(query);
    for (const QueryPiece& piece : pieces)
        variants.values[std::string(piece.name)].emplace(piece.value);
    return true;
}

void ForgetQueryVariants()
{
    counted.clear();
}
