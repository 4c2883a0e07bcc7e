// plkc.cpp - console batch converter: a folder's matching JPEG files into one PDF.
#include "BatchConverter.h"

#include <exception>
#include <iostream>
#include <vector>

int main(int argc, char** argv) {
    try {
        std::ios::sync_with_stdio(false);
        std::cout.exceptions(std::ios::badbit | std::ios::failbit);
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        return RunPlkc(arguments, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "plkc: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "plkc: unexpected error\n";
    }
    return ExitFailed;
}
