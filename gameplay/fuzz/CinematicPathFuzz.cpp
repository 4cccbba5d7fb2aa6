// Fuzz entry of the cinematic path: the bytes are the spline's set-up values
// and the step of each update, then the keyframes and point lists as a map
// holds them. They must be read whole or refused whole, and the path then
// travelled to its end (or for a while) without reading outside its samples.
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"
#include "engine/Level/Actor.h"
#include "gameplay/Rules/TesseraCinInfo.h"
#include "platform/win32/Win32Layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
	plat::BoxAnswer Quiet(const char16_t*, const char16_t*, plat::BoxType) { return plat::BoxAnswer::Ok; }

	template <class T> T Take(const uint8_t* Data, size_t Size, size_t& At)
	{
		T V{};
		if (At + sizeof(T) <= Size) std::memcpy(&V, Data + At, sizeof(T));
		At += sizeof(T);
		return V;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		plat::SetDialogHook(&Quiet);
		Ready = true;
	}
	size_t At = 0;
	UTesseraCinInfo* Path = static_cast<UTesseraCinInfo*>(UObject::ConstructObject(UTesseraCinInfo::StaticClass(), GTransientPackage));
	// Small set-up values keep the spline's evaluation quick; the keyframes are not bounded.
	Path->SplineOrder = Take<uint8_t>(Data, Size, At) % 16;
	Path->SplineParam = Take<uint8_t>(Data, Size, At) % 8;
	Path->SampleCount = Take<uint8_t>(Data, Size, At);
	Path->PathFlags = Take<uint8_t>(Data, Size, At);
	const FLOAT Step = Take<FLOAT>(Data, Size, At);
	if (At < Size)
	{
		const size_t Left = Size - At < 65536 ? Size - At : 65536;
		FMemoryReader Reader(Data + At, static_cast<INT>(Left));
		Path->SerializePath(Reader);
		if (Reader.IsError() && (Path->CinKeys.Num() || Path->CinPointsA.Num() || Path->CinPointsB.Num())) std::abort();
	}
	AActor* Driven = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
	for (INT i = 0; i < 64; ++i)
		if (Path->UpdateCinematic(Driven, Step)) break;
	FBufferArchive Writer;
	Path->SerializePath(Writer);
	delete Driven;
	delete Path;
	return 0;
}
