// Fixed-size types, text characters and the few compiler helpers every file uses.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t  BYTE;
typedef uint16_t _WORD;
typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int8_t   SBYTE;
typedef int16_t  SWORD;
typedef int32_t  INT;
typedef int64_t  SQWORD;
typedef float    FLOAT;
typedef double   DOUBLE;
typedef uint32_t UBOOL;
typedef uintptr_t PTRINT;
typedef size_t   SIZE_T;

// Engine text is 16-bit; 8-bit text is Latin-1 (ANSICHAR).
typedef char16_t TCHAR;
typedef char     ANSICHAR;
typedef unsigned char ANSICHARU;

#define TEXT_PASTE(s) u##s
#define TEXT(s) TEXT_PASTE(s)

#ifndef ARRAY_COUNT
#define ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))
#endif

#define STRUCT_OFFSET(Struct, Member) (static_cast<INT>(__builtin_offsetof(Struct, Member)))

enum { INDEX_NONE = -1 };
enum { MAXINT = 0x7fffffff };

#define FORCEINLINE inline __attribute__((always_inline))
