// The sound engine's locale-free string helpers for map, bank and file names.
#pragma once

#include <cstddef>
#include <cstdint>

int32_t SND_fn_lStriCmp(const char* A, const char* B);
char* SND_fn_lStrLwr(char* Text);
void SND_fn_vStrncpy(char* Destination, const char* Source, size_t Size);
void SND_fn_vStrncat(char* Destination, const char* Source, size_t Size);
int32_t SND_fn_lParseDecimalSnd(const char* Text);
