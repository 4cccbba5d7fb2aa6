// Rain volumes: rain queries, the fades between weather states, the box and
// the primitive's stored vertices.
#include "engine/Level/RainVolume.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/SaveGameMode.h"
#include "engine/Level/Weather.h"
#include "engine/Level/WindEmitter.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"


IMPLEMENT_CLASS(UERainPrimitive)
IMPLEMENT_CLASS(AERainVolume)

namespace
{
	const UBOOL GRainPrimitiveInstalled = appInstallStaticClassAccessor(TEXT("UERainPrimitive"), &UERainPrimitive::StaticClass);
	const UBOOL GRainVolumeInstalled = appInstallStaticClassAccessor(TEXT("AERainVolume"), &AERainVolume::StaticClass);

	// Stored forms of a vertex by licensee version: nothing, then a long form
	// of which only u and v of its eleven words survive, then the short form.
	constexpr INT FirstStoredVertexVersion = 26;
	constexpr INT FirstShortVertexVersion = 57;
	// These are sizes in the archive, 60 and 24 bytes, and not the size of FRainVertex in memory.
	// Serialize uses them to check a vertex count against the data.
	constexpr SIZE_T LongVertexBytes = 12 + 4 + 11 * 4;
	constexpr SIZE_T ShortVertexBytes = 12 + 4 + 8;

	// Serves loading and saving alike. In the long form, saving writes zeros around u and v, and
	// loading reads all eleven words so that the next vertex starts at the right byte.
	void SerializeVertex(FArchive& Ar, FRainVertex& V)
	{
		Ar << V.X << V.Y << V.Z << V.Color;
		if (Ar.LicenseeVer() >= FirstShortVertexVersion)
		{
			Ar << V.U << V.V;
			return;
		}
		FLOAT Words[11] = {};
		Words[3] = V.U;
		Words[4] = V.V;
		for (FLOAT& W : Words) Ar << W;
		V.U = Words[3];
		V.V = Words[4];
	}

#define RAIN_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

// Loading replaces the whole list. The count is checked before memory is taken for it, and an
// error part-way empties the list, so no half-read preset is left.
void appSerializeRainPresets(FArchive& Ar, TArray<FRainPreset>& Presets)
{
	// State, spacing, scale and duration; the material's reference may take no bytes of its own.
	constexpr SIZE_T StoredBytes = 4 * 4;
	INT Count = Presets.Num();
	Ar << AR_INDEX(Count);
	if (Ar.IsLoading())
	{
		Presets.Empty();
		if (!Ar.CheckLoadCount(Count, StoredBytes, sizeof(FRainPreset))) return;
		Presets.Add(Count);
	}
	for (INT i = 0; i < Presets.Num() && !Ar.IsError(); ++i)
	{
		FRainPreset& P = Presets(i);
		Ar << P.StateId << P.Spacing << P.Material << P.Scale << P.Duration;
	}
	if (Ar.IsLoading() && Ar.IsError()) Presets.Empty();
}

// Tests a cube of 40 units around the point, in the owner's local space, against the owner's box.
// A point 15 units beyond a face therefore still counts as inside, one 25 units beyond does not.
UBOOL UERainPrimitive::ContainsPoint(const FVector& Point)
{
	if (!Owner) return 0;
	const FVector Local = Owner->GetWorldToLocalMatrix().TransformFVector(Point);
	const FBox Around(Local - FVector(20, 20, 20), Local + FVector(20, 20, 20));
	return Around.Intersect(GetRenderBoundingBox(Owner));
}

// The box comes from Owner and not from the actor passed in. Without an owner it is a default box.
FBox UERainPrimitive::GetRenderBoundingBox(const AActor* Actor)
{
	(void)Actor;
	return Owner ? Owner->LocalBox : FBox();
}

FSphere UERainPrimitive::GetRenderBoundingSphere(const AActor* Actor)
{
	const FBox Box = GetRenderBoundingBox(Actor);
	if (!Box.IsValid) return FSphere();
	const FVector Corners[2] = {Box.Min, Box.Max};
	return FSphere(Corners, 2);
}

void UERainPrimitive::Serialize(FArchive& Ar)
{
	UPrimitive::Serialize(Ar);
	Ar << Owner;
	TArray<FRainVertex>& List = Vertices.Vertices;
	const INT Version = Ar.LicenseeVer();
	// Version 40 reads 60 bytes a vertex, version 57 reads 24.
	const SIZE_T Each = Version >= FirstShortVertexVersion ? ShortVertexBytes : LongVertexBytes;
	if (Ar.IsLoading())
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
		List.Empty();
		// Before vertices were stored the count stands alone: nothing follows it.
		if (Version >= FirstStoredVertexVersion)
		{
			// A refused count returns with an empty list and leaves the revision unread.
			if (!Ar.CheckLoadCount(Count, Each, sizeof(FRainVertex))) return;
			List.Add(Count);
			for (INT i = 0; i < Count && !Ar.IsError(); ++i) SerializeVertex(Ar, List(i));
			if (Ar.IsError()) List.Empty();
		}
	}
	else
	{
		INT Count = List.Num();
		Ar << AR_INDEX(Count);
		if (Version >= FirstStoredVertexVersion)
			for (INT i = 0; i < List.Num(); ++i) SerializeVertex(Ar, List(i));
	}
	Ar << Vertices.Revision;
}

void UERainPrimitive::Destroy()
{
	Vertices.Vertices.Empty();
	UPrimitive::Destroy();
}

// A preset index of -1 means none chosen, and CurrentPreset returns null for it. The fades start
// with a tiny duration so that it is not zero before the first WeatherChanged.
void AERainVolume::StaticConstructor()
{
	const FNativeMember Members[] = {
		{RAIN_MEMBER(ExtentX), NMK_Float},
		{RAIN_MEMBER(ExtentY), NMK_Float},
		{RAIN_MEMBER(RainHeight), NMK_Float},
		{RAIN_MEMBER(FadeDistance), NMK_Float},
		{RAIN_MEMBER(FadeScale), NMK_Float},
		{RAIN_MEMBER(NearSheetGap), NMK_Float},
		{RAIN_MEMBER(ViewRange), NMK_Float},
		{RAIN_MEMBER(SheetSpacing), NMK_Float},
		{RAIN_MEMBER(SheetTextureScale), NMK_Float},
		{RAIN_MEMBER(CurrentRainPreset), NMK_Int},
		{RAIN_MEMBER(RainFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	CurrentRainPreset = -1;
	SpacingFade.Duration = ScaleFade.Duration = 1e-8f;
}

// These are the two values that WeatherChanged fades to when no preset is chosen, so rain ends as
// soon as either the scale reaches zero or the spacing reaches its stopped value.
UBOOL AERainVolume::IsRaining() const
{
	return SheetTextureScale > 0.f && SheetSpacing < static_cast<FLOAT>(RAIN_StoppedSpacing);
}

UBOOL AERainVolume::CoversPointWithRain(const FVector& Point)
{
	// Fetched before the rain test, so a query creates the primitive even while it is dry.
	UERainPrimitive* P = GetRainPrimitive();
	return IsRaining() && P && P->ContainsPoint(Point);
}

// Only the actor's location is tested, not its size.
UBOOL AERainVolume::CoversActorWithRain(AActor* Other)
{
	return Other && CoversPointWithRain(Other->Location);
}

// The pointer leads into RainPresets, so it must not be kept past a change to that array.
FRainPreset* AERainVolume::CurrentPreset()
{
	return RainPresets.IndexInRange(CurrentRainPreset) ? &RainPresets(CurrentRainPreset) : nullptr;
}

// Starts both fades towards the first preset whose StateId matches the new state; later presets
// with the same id are passed over. The fades begin at the present scale and spacing, so a change
// during a fade carries on without a jump.
void AERainVolume::WeatherChanged(const FWeatherChange* Change)
{
	if (Change)
		for (INT i = 0; i < RainPresets.Num(); ++i)
		{
			FRainPreset& P = RainPresets(i);
			if (P.StateId != Change->Preset.Id) continue;
			CurrentRainPreset = i;
			if (P.Spacing == 0.f) P.Spacing = static_cast<FLOAT>(RAIN_DefaultPresetSpacing);
			// The preset's own duration goes first, then the weather's: 0 and 4 give 4. If both
			// are zero, a tiny value keeps the duration from being zero.
			FLOAT D = P.Duration > 0.f ? P.Duration : Change->Preset.RainDuration;
			if (D == 0.f) D = 1e-8f;
			ScaleFade.Init(SheetTextureScale, P.Scale, D, Change->Preset.RainDelay);
			SpacingFade.Init(SheetSpacing, P.Spacing, D, Change->Preset.RainDelay);
			break;
		}
	// A state without a preset of its own leaves a chosen preset in force.
	if (CurrentRainPreset == -1)
	{
		// Reached with -1 only, whether Change was null or matched no preset. Once both fades are
		// done, IsRaining returns 0.
		ScaleFade.Init(SheetTextureScale, 0.f, 0.1f, 0.f);
		SpacingFade.Init(SheetSpacing, static_cast<FLOAT>(RAIN_StoppedSpacing), 0.1f, 0.f);
	}
}

UERainPrimitive* AERainVolume::GetRainPrimitive()
{
	if (!Primitive)
	{
		Primitive = ::ConstructObject<UERainPrimitive>(UERainPrimitive::StaticClass(), this);
		// ContainsPoint and the bounding box depend on this link back: without it the one returns
		// 0 and the other a default box.
		if (Primitive) Primitive->Owner = this;
	}
	return Primitive;
}

UPrimitive* AERainVolume::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	return GetRainPrimitive();
}

// The box is centred in x and y but stands on z = 0: ExtentX 300 and RainHeight 800 give x from
// -300 to 300 and z from 0 to 800. Stored vertices belong to the old box and are dropped; the next
// drawn view builds new ones.
void AERainVolume::UpdateBox()
{
	LocalBox = FBox(FVector(-ExtentX, -ExtentY, 0.f), FVector(ExtentX, ExtentY, RainHeight));
	if (Primitive) Primitive->Vertices.Vertices.Empty();
	if (!GSaveGameSerialize) ResetRenderData();
}

// The fades advance only under a weather that updates levels. Otherwise scale and spacing go
// straight to the fades' end values.
UBOOL AERainVolume::Tick(FLOAT DeltaSeconds, INT TickType)
{
	(void)TickType;
	const UWeather* Weather = LevelInfo ? LevelInfo->Weather : nullptr;
	if (Weather && (Weather->WeatherFlags & WEATHER_UpdateLevels))
	{
		SheetTextureScale = ScaleFade.Advance(DeltaSeconds);
		SheetSpacing = SpacingFade.Advance(DeltaSeconds);
	}
	else
	{
		SheetTextureScale = ScaleFade.To;
		SheetSpacing = SpacingFade.To;
	}
	return 1;
}

// Runs after the base class has taken the edited values, so the box is made from the new extents.
void AERainVolume::OnPropertiesChanged()
{
	AActor::OnPropertiesChanged();
	GetRainPrimitive();
	UpdateBox();
	if (const FRainPreset* P = CurrentPreset())
	{
		// Only the id is filled in; delay and duration keep the defaults of FWeatherChange. The
		// search goes by id, so if presets 1 and 4 share one, a chosen 4 becomes 1.
		FWeatherChange Change;
		Change.Preset.Id = P->StateId;
		WeatherChanged(&Change);
	}
	else
		WeatherChanged(nullptr);
}

// Creates the primitive and the box again from the loaded extents. An index that no longer fits
// the presets is reset to -1.
void AERainVolume::PostLoad()
{
	AActor::PostLoad();
	GetRainPrimitive();
	UpdateBox();
	// A volume stored with a preset rains with it again until the weather says otherwise.
	if (const FRainPreset* P = CurrentPreset())
	{
		FWeatherChange Change;
		Change.Preset.Id = P->StateId;
		WeatherChanged(&Change);
	}
	else
		CurrentRainPreset = -1;
}

void AERainVolume::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	appSerializeRainPresets(Ar, RainPresets);
	// Primitive and box go only to archives that neither load nor save. A loaded volume gets both
	// from PostLoad.
	if (!Ar.IsLoading() && !Ar.IsSaving()) Ar << Primitive << LocalBox;
}

void AERainVolume::Destroy()
{
	RainPresets.Empty();
	AActor::Destroy();
}
