// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/CliArguments.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// getopt_long's value for the option at index: past every byte, so no short name is taken.
constexpr int FirstLongValue = 256;
constexpr int HelpValue = 'h';

// Leading "+" stops at the first operand; ":" tells a missing value from an unknown option.
std::string ShortOptions(const std::vector<CliOption>& options, bool operandsEnd)
{
    std::string text = operandsEnd ? "+:h" : ":h";
    for (const CliOption& option : options)
        if (option.shortName) {
            text += option.shortName;
            if (option.valueName)
                text += ':';
        }
    return text;
}

std::vector<option> LongOptions(const std::vector<CliOption>& options)
{
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i)
        table.push_back({options[i].longName, options[i].valueName ? required_argument : no_argument, nullptr,
                         FirstLongValue + static_cast<int>(i)});
    table.push_back({"help", no_argument, nullptr, HelpValue});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// The index of the option getopt_long gave as value, or -1 for none of the table's.
int OptionIndex(const std::vector<CliOption>& options, int value)
{
    if (value >= FirstLongValue && value - FirstLongValue < static_cast<int>(options.size()))
        return value - FirstLongValue;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].shortName && options[i].shortName == value)
            return static_cast<int>(i);
    return -1;
}

// The option as the command line wrote it, without any "=VALUE".
std::string Written(const char* argument)
{
    const char* equals = std::strchr(argument, '=');
    return equals && argument[1] == '-' ? std::string(argument, equals) : std::string(argument);
}

// getopt_long leaves optind past the argument it refused, unless inside a cluster of short
// options ("-xC"), where optopt names the one.
std::string RefusedOption(char** argv, int argc)
{
    if (optopt > 0 && optopt < FirstLongValue && optopt != HelpValue)
        return std::string("-") + static_cast<char>(optopt);
    const int at = optind - 1;
    return at > 0 && at < argc ? Written(argv[at]) : std::string();
}

// getopt_long refuses a long option cut short to what begins several as an unknown one.
std::string RefusalText(const std::vector<CliOption>& options, const std::string& written)
{
    if (optopt >= FirstLongValue || optopt == HelpValue)
        return "option takes no value: " + written;
    std::string meant;
    for (const CliOption& option : options)
        if (written.size() > 2 && written.compare(0, 2, "--") == 0 &&
            std::strncmp(option.longName, written.c_str() + 2, written.size() - 2) == 0)
            meant += std::string(meant.empty() ? "" : ", ") + "--" + option.longName;
    return meant.empty() ? "unknown option: " + written : "ambiguous option: " + written + " (" + meant + ")";
}

}  // namespace

CliArguments ReadCliArguments(int argc, char** argv, const std::vector<CliOption>& options, bool operandsEnd)
{
    CliArguments read;
    const std::string shortOptions = ShortOptions(options, operandsEnd);
    const std::vector<option> longOptions = LongOptions(options);
    opterr = 0;
    optind = 0;   // glibc: start afresh, as another command line may have been read before
    for (int value; (value = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
        if (value == HelpValue) {
            read.help = true;
        } else if (value == ':') {
            read.error = "option needs a value: " + RefusedOption(argv, argc);
        } else if (value == '?') {
            read.error = RefusalText(options, RefusedOption(argv, argc));
        } else {
            read.given.push_back({OptionIndex(options, value), optarg});
        }
        if (!read.error.empty())
            return read;
    }
    for (int i = optind; i < argc; ++i)
        read.operands.push_back(argv[i]);
    read.operands.push_back(nullptr);
    return read;
}

int UsageError(const std::string& error, const char* usage)
{
    std::fprintf(stderr, "tunehound-cli: %s\n", error.c_str());
    std::fputs(usage, stderr);
    return 2;
}

int HelpOrUsageError(const CliArguments& arguments, const char* usage)
{
    if (!arguments.error.empty())
        return UsageError(arguments.error, usage);
    if (arguments.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return -1;
}

bool ReadCount(const char* text, long most, int* count)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 1 || value > most)
        return false;
    *count = static_cast<int>(value);
    return true;
}
