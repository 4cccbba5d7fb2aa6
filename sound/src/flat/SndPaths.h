// The sound engine's 8-bit paths as the file layer takes them: each byte is
// one character (never sign-extended), separators and letter case as the
// file layer resolves them.
#pragma once

#include <string>

std::u16string SND_fn_szWidePathSnd(const char* Path);
// The host path the file layer resolves the path to.
std::string SND_fn_szHostPathSnd(const char* Path);
