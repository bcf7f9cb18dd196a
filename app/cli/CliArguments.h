// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of tunehound-cli and of its commands, read as Linux tools read theirs
// (getopt_long): --name=VALUE or --name VALUE, -C DIR or -CDIR, a long name cut short while
// it names one option, "--" before operands that start with "-"; -h and --help everywhere.
#pragma once

#include <string>
#include <vector>

// An option a command line may hold.
struct CliOption {
    const char* longName;    // without its "--"
    char shortName;          // 0 for none
    const char* valueName;   // null for an option that takes no value
};

struct CliArguments {
    struct Given {
        int option;          // its index in the table read against
        const char* value;   // null for an option that takes no value
    };
    std::vector<Given> given;      // in command-line order
    std::vector<char*> operands;   // in order, a null after the last
    bool help = false;
    std::string error;             // what is wrong, naming the option; empty when nothing is

    int OperandCount() const { return static_cast<int>(operands.size()) - 1; }
};

// Reads argv[1] to argv[argc - 1] (argv[0] names the command) against options. Options and
// operands come in any order, unless operandsEnd: the first operand then ends the options,
// and it and everything after it are operands.
CliArguments ReadCliArguments(int argc, char** argv, const std::vector<CliOption>& options, bool operandsEnd);

// The end of a command line that asked for help (usage on standard output, status 0) or
// was wrong ("tunehound-cli: ERROR" and usage on standard error, status 2); -1 otherwise.
int HelpOrUsageError(const CliArguments& arguments, const char* usage);

// "tunehound-cli: error" and usage on standard error; gives 2.
int UsageError(const std::string& error, const char* usage);

// A whole decimal number of 1 to most in text.
bool ReadCount(const char* text, long most, int* count);
