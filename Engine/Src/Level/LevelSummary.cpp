// The level summary's stored texts and its localised title.
#include "engine/Level/LevelSummary.h"
#include "core/System/Localization.h"
#include "core/Base/Archive.h"

void ULevelSummary::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
}

void ULevelSummary::PostLoad()
{
	UObject::PostLoad();
	UObject* Package = this;
	while (Package->GetOuter()) Package = Package->GetOuter();
	// Without an outer object there is no package name to look the title up by.
	if (Package == this) return;
	FString Localised;
	LocalizeToString(TEXT("LevelInfo0"), TEXT("Title"), Localised, Package->GetName(), nullptr, 1);
	// An empty result keeps the title the summary already has.
	if (Localised.Len()) Title = Localised;
}
