// plkc.cpp - console batch converter: a folder's matching JPEG files into one PDF.
#include "BatchConverter.h"

#include <exception>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::cerr.tie(nullptr); // the report must not wait on a standard output that fails
    try {
        // A line that cannot be written ends the run as an error, like any other.
        std::cout.exceptions(std::ios::badbit | std::ios::failbit);
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        return RunPlkc(arguments, std::cout);
    } catch (const std::ios_base::failure&) {
        std::cerr << "plkc: cannot write to standard output\n";
    } catch (const std::exception& error) {
        std::cerr << "plkc: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "plkc: unexpected error\n";
    }
    // Nothing more is written, and the flush at exit must not throw again.
    std::cout.exceptions(std::ios::goodbit);
    return ExitFailed;
}
