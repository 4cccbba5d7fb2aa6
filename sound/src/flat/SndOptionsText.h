// The text of the options file: lines, sections and keys (letter case ignored).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SndSplitOptionLines(const std::string& Text);
// The trimmed value of Key in Section; false when the section has no such key.
bool SndFindOptionValue(const std::vector<std::string>& Lines, const char* Section, const char* Key, std::string& Out);
// Replaces the key's line, or adds it at the end of its section (a new section at the end).
void SndSetOptionLine(std::vector<std::string>& Lines, const char* Section, const char* Key, const char* Value);
