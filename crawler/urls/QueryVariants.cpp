// SPDX-License-Identifier: GPL-3.0-or-later
#include "crawler/urls/QueryVariants.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

std::unordered_map<std::string, int> counted;   // by the URL up to its query

}  // namespace

bool TakeQueryVariant(const char* url)
{
    int& count = counted[std::string(url, std::strcspn(url, "?"))];
    if (count == MostQueryVariants)
        return false;
    ++count;
    return true;
}

void ForgetQueryVariants()
{
    counted.clear();
}
