// The two flat tables through which bytecode reaches every handler: native
// functions (token and native indices 0-4095) and conversion functions (cast
// codes 0-255), filled by static registration before the program's entry
// point, plus the core package's tables of natives bound by name.
#pragma once

#include "core/Base/CoreTypes.h"

class UObject;
struct FScriptFrame;

// Every handler: the object the expression acts on, the frame whose bytecode
// holds the operands, and where the value goes (none when it is not wanted).
// A plain function keeps dispatch one indirect call; handlers that are members
// of a class are entered through NATIVE_MEMBER_THUNK.
typedef void (*FNativeHandler)(UObject* Self, FScriptFrame& Stack, void* Result);

enum
{
	NATIVE_FUNCTION_COUNT = 4096,
	CAST_FUNCTION_COUNT = 256,
};

extern FNativeHandler GNativeFunctions[NATIVE_FUNCTION_COUNT];
extern FNativeHandler GCastFunctions[CAST_FUNCTION_COUNT];

// Both return false (the registrars keep it in a static byte). Index -1 means
// "bound by name only" and changes nothing; indices outside -1..4095 (codes
// outside -1..255) are refused and counted.
BYTE appRegisterNative(INT Index, FNativeHandler Handler);
BYTE appRegisterCast(INT Code, FNativeHandler Handler);
// How many registrations were refused for an index out of range.
INT appRefusedNativeRegistrations();

// Latent polls: the natives a state frame's LatentAction may name. The state
// code runner calls one each tick with a 4-byte float (the tick's time) as its
// result, so an index naming any other native (one whose result is wider, or
// that acts) must never reach it from a package or a saved game.
// Registers Handler at Index as a native and as a poll.
BYTE appRegisterLatentPoll(INT Index, FNativeHandler Handler);
// Whether Index names a poll that still holds its slot (0 is no poll).
UBOOL appIsLatentPoll(INT Index);

// Every slot that nothing registered holds this: reports the unknown token and
// ends the running function.
void execBadToken(UObject* Self, FScriptFrame& Stack, void* Result);

// One entry of a native symbol table; a table ends with a null name.
struct FNativeSymbol
{
	const TCHAR* Name;
	FNativeHandler Handler;
};

// The core package's lookups: the address of the handler of the first entry
// whose name equals Symbol exactly (case-sensitive), or none.
// Table 1 holds the object natives ("intUObjectexec..."), table 2 the commandlet's.
FNativeHandler* appFindCoreNativeSymbol(const TCHAR* Symbol);
FNativeHandler* appFindCoreCommandletSymbol(const TCHAR* Symbol);
// The lookup over one table (shared by the packages' lookups).
FNativeHandler* appFindNativeSymbolIn(FNativeSymbol* Table, const TCHAR* Symbol);

// Registrars: one static byte per handler, initialised before main.
#define GH_NATIVE_JOIN2(A, B) A##B
#define GH_NATIVE_JOIN(A, B) GH_NATIVE_JOIN2(A, B)
#define IMPLEMENT_NATIVE_FUNCTION(Handler, Index) \
	static BYTE GH_NATIVE_JOIN(Handler, _Registered) = appRegisterNative(Index, &Handler);
#define IMPLEMENT_LATENT_POLL(Handler, Index) \
	static BYTE GH_NATIVE_JOIN(Handler, _PollRegistered) = appRegisterLatentPoll(Index, &Handler);
#define IMPLEMENT_CAST_FUNCTION(Handler, Code) \
	static BYTE GH_NATIVE_JOIN(Handler, _CastRegistered) = appRegisterCast(Code, &Handler);

// Adapts a member handler of class T (void T::Func(FScriptFrame&, void*)) to
// the table's form; the table only ever calls it on objects of class T.
template <class T, void (T::*Func)(FScriptFrame&, void*)>
void appNativeMemberThunk(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(static_cast<T*>(Self)->*Func)(Stack, Result);
}
#define NATIVE_MEMBER_THUNK(TClass, Func) (&appNativeMemberThunk<TClass, &TClass::Func>)
