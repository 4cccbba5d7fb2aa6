// The core's printf-style formatter over 16-bit text. Arguments travel as a
// typed list, so a wrong argument type can never read the wrong bytes: %s takes
// 16-bit text (8-bit text is printed too), %hs 8-bit text, numbers print in
// the C locale whatever the process locale is.
#pragma once

#include "core/Base/CoreTypes.h"
#include <type_traits>

struct FFormatArg
{
	enum EKind : BYTE { KIND_None, KIND_Int, KIND_UInt, KIND_Double, KIND_WideText, KIND_AnsiText, KIND_Pointer };
	EKind Kind;
	union
	{
		SQWORD I;
		QWORD U;
		DOUBLE D;
		const TCHAR* W;
		const ANSICHAR* A;
		const void* P;
	};

	FFormatArg() : Kind(KIND_None), U(0) {}
	FFormatArg(bool V) : Kind(KIND_Int), I(V ? 1 : 0) {}
	FFormatArg(char16_t V) : Kind(KIND_UInt), U(V) {}
	FFormatArg(char V) : Kind(KIND_Int), I(static_cast<BYTE>(V)) {}
	FFormatArg(signed char V) : Kind(KIND_Int), I(V) {}
	FFormatArg(unsigned char V) : Kind(KIND_UInt), U(V) {}
	FFormatArg(short V) : Kind(KIND_Int), I(V) {}
	FFormatArg(unsigned short V) : Kind(KIND_UInt), U(V) {}
	FFormatArg(int V) : Kind(KIND_Int), I(V) {}
	FFormatArg(unsigned int V) : Kind(KIND_UInt), U(V) {}
	FFormatArg(long V) : Kind(KIND_Int), I(V) {}
	FFormatArg(unsigned long V) : Kind(KIND_UInt), U(V) {}
	FFormatArg(long long V) : Kind(KIND_Int), I(V) {}
	FFormatArg(unsigned long long V) : Kind(KIND_UInt), U(V) {}
	FFormatArg(float V) : Kind(KIND_Double), D(V) {}
	FFormatArg(double V) : Kind(KIND_Double), D(V) {}
	FFormatArg(const TCHAR* V) : Kind(KIND_WideText), W(V) {}
	FFormatArg(TCHAR* V) : Kind(KIND_WideText), W(V) {}
	FFormatArg(const ANSICHAR* V) : Kind(KIND_AnsiText), A(V) {}
	FFormatArg(ANSICHAR* V) : Kind(KIND_AnsiText), A(V) {}
	FFormatArg(std::nullptr_t) : Kind(KIND_Pointer), P(nullptr) {}
	template <typename T, typename = std::enable_if_t<std::is_enum_v<T>>>
	FFormatArg(T V) : Kind(KIND_Int), I(static_cast<SQWORD>(V)) {}
	template <typename T, typename = std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, TCHAR> && !std::is_same_v<std::remove_cv_t<T>, ANSICHAR>>>
	FFormatArg(T* V) : Kind(KIND_Pointer), P(V) {}
};

// Formats into Dest (DestCount characters, terminator included). Returns the
// number of characters written, or -1 when the text was cut to fit; Dest is
// always terminated when DestCount > 0.
INT appFormatArgs(TCHAR* Dest, INT DestCount, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);

template <typename... T>
inline INT appSnprintf(TCHAR* Dest, INT DestCount, const TCHAR* Fmt, const T&... Args)
{
	const FFormatArg List[sizeof...(T) + 1] = { FFormatArg(Args)..., FFormatArg() };
	return appFormatArgs(Dest, DestCount, Fmt, List, static_cast<INT>(sizeof...(T)));
}

// The classic form: the destination's size comes from its array type, so it
// cannot be overrun.
template <INT N, typename... T>
inline INT appSprintf(TCHAR (&Dest)[N], const TCHAR* Fmt, const T&... Args)
{
	return appSnprintf(Dest, N, Fmt, Args...);
}

// Formats into a thread-local scratch buffer of 4096 characters (cut to fit)
// that stays valid until the calling thread's next call.
const TCHAR* appFormatScratchArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
template <typename... T>
inline const TCHAR* appFormatScratch(const TCHAR* Fmt, const T&... Args)
{
	const FFormatArg List[sizeof...(T) + 1] = { FFormatArg(Args)..., FFormatArg() };
	return appFormatScratchArgs(Fmt, List, static_cast<INT>(sizeof...(T)));
}

// Helpers for variadic fronts elsewhere in the core: build the list once.
#define GH_FORMAT_ARGS(ArgsPack) \
	const FFormatArg FormatList_[sizeof...(ArgsPack) + 1] = { FFormatArg(ArgsPack)..., FFormatArg() }; \
	const INT FormatCount_ = static_cast<INT>(sizeof...(ArgsPack))
