// Reading and writing the items of the services' message bodies: texts into
// fixed buffers (cut, or refused when they do not fit) and 32-bit numbers as
// 4-byte little-endian blocks.
#pragma once

#include <cstddef>
#include <cstdint>

class clDataList;

// The text, or the empty text for none.
inline const char* TextOr(const char* Text) { return Text ? Text : ""; }
// False when the item is missing or not a text; a longer text is cut to the
// buffer and still read.
bool KVReadTextCut(const clDataList& List, uint32_t Index, char* Out, uint32_t Size);
// False when the item is missing, not a text, or does not fit the buffer.
bool KVReadTextBounded(const clDataList& List, uint32_t Index, char* Out, uint32_t Size);
// A 4-byte block read as a little-endian 32-bit number.
bool KVReadLE32(const clDataList& List, uint32_t Index, uint32_t& Out);
void KVAddLE32(clDataList& List, uint32_t Value);
// Zeroes every text and block of a body (and of its nested lists), for bodies
// that carried a secret.
void KVWipeBody(clDataList& List);
// Zeroes secret bytes in a way the compiler may not drop.
void KVWipeBytes(void* Data, size_t Size);
// Copies a text (none: the empty text) into a fixed field, cut to its size.
void KVCopyTextCut(char* Out, uint32_t Size, const char* Text);
