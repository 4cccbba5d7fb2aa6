// ULevelSummary: the title and credits of a map, readable without loading it.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/Strings.h"

class ULevelSummary : public UObject
{
	DECLARE_CLASS(ULevelSummary, UObject, 0, Engine)

	FString Title;
	FString Author;
	FString Description;

	void Serialize(FArchive& Ar) override;
	// The localised title of the summary's package replaces the stored one.
	void PostLoad() override;
};
