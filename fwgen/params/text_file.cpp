/*
 * Loads a text file line by line, telling a read error from the normal end by badbit.
 */
#include "fwgen/params/text_file.h"

#include <cerrno>
#include <fstream>

int read_text_lines(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return errno;
    for (std::string line; std::getline(in, line);) text += line + "\n";
    return in.bad() ? errno : 0;
}
