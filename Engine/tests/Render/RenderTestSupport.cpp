#include "RenderTestSupport.h"

namespace rendertest
{
	UPackage* TestPackage()
	{
		enginetest::StartObjectSystem();
		static UPackage* Package = UObject::CreatePackage(nullptr, TEXT("RenderTests"));
		return Package;
	}

	TArray<BYTE> Save(UObject* Object, FRefTable& Refs)
	{
		TArray<BYTE> Bytes;
		FRefWriter Writer(Bytes, Refs);
		Object->Serialize(Writer);
		return Bytes;
	}
}
