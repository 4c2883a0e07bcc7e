// PlkcOptionTable.cpp - prints plkc's table of options for the completion test, one option a
// line: its long name, its short name (or "-"), "value" or "flag", the kind of value (none,
// text, files, words) and the words offered, separated by tabs.
#include "CommandLine.h"

#include <iostream>

int main() {
    for (const TOptionSpec& row : PlkcOptions()) {
        const char* kinds[] = {"none", "text", "files", "words"};
        std::cout << row.Name << '\t'
                  << (row.Value < 256 ? std::string(1, static_cast<char>(row.Value)) : "-") << '\t'
                  << (row.Argument.empty() ? "flag" : "value") << '\t'
                  << kinds[static_cast<int>(row.Kind)] << '\t' << row.Words << '\n';
    }
}
