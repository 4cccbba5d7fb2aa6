/*
 * Two shaders that turn stored state into batches of tiles and have a UProceduralTexture draw
 * them. The rain drop shader ages a pool of drops in Tick and redraws the whole pool in Render.
 * The cleaner shader queues stamps in AddStamp and adds them to the existing picture at the next
 * Render that has a material and brushes. Tile positions are fractions of the target, 0 to 1. When
 * either Render returns 0, the texture's own Render clears the target instead.
 */
#include "engine/Render/ProceduralShaders.h"

#include "engine/Render/Material.h"
#include "engine/Render/ProceduralTexture.h"
#include "engine/Render/ScreenLine.h"

#include "core/Base/Hashes.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

#include <cmath>
#include <vector>

IMPLEMENT_CLASS(UProceduralShader)
IMPLEMENT_CLASS(URainDropShader)
IMPLEMENT_CLASS(UCleanerShader)

namespace
{
	// Joined with & rather than &&, so all three accessors are installed even if an earlier call
	// returns 0.
	const UBOOL InstalledProceduralShaders =
		appInstallStaticClassAccessor(TEXT("UProceduralShader"), &UProceduralShader::StaticClass) &
		appInstallStaticClassAccessor(TEXT("URainDropShader"), &URainDropShader::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UCleanerShader"), &UCleanerShader::StaticClass);

	// The effect's own draw: 0..1 from the 15-bit generator that is never shared with game play.
	FLOAT DropRandom() { return appFrandLocal(); }

	FScreenLine MakeTile(FLOAT X0, FLOAT Y0, FLOAT U0, FLOAT V0, FLOAT X1, FLOAT Y1, FLOAT U1, FLOAT V1)
	{
		return FScreenLine{{X0, Y0, U0, V0}, {X1, Y1, U1, V1}};
	}

	// Rounding down rather than towards zero wraps negative values into range as well: -0.25 gives
	// 0.75.
	FLOAT Fraction(FLOAT Value) { return Value - std::floor(Value); }
}

// --- Rain drops ----------------------------------------------------------------------------

void URainDropShader::StaticConstructor()
{
	RENDER_INT(LiveDrops);
	RENDER_FLOAT(LastTickTime);
	RENDER_INT(ActiveDrops);
	RENDER_INT(MaxDrops);
	RENDER_FLOAT(Lifetime);
	RENDER_FLOAT(AgeSpread);
	RENDER_FLOAT(MaxSize);
	RENDER_FLOAT(MinSize);
	RENDER_INT(Variants);
	RENDER_INT(AnimFrames);
	RENDER_OBJECT(Material, UMaterial);
}

void URainDropShader::CollectFlaggedTextures(TArray<UTexture*>& Textures) { appCollectFlaggedTexturesOf(Material, Textures); }
void URainDropShader::CollectMaterials(TArray<UMaterial*>& Materials) { appCollectMaterialsOf(Material, Materials); }

// Tick and Render both take the lifetime from here, so they agree on when a drop ends, and a zero
// or negative Lifetime cannot make Render divide by zero.
FLOAT URainDropShader::ClampedLifetime() const
{
	return Lifetime < 0.0001f ? 0.0001f : Lifetime;
}

// Serves both new slots and expired ones: the array grows with zeroed entries until Index exists,
// then every field of the drop is drawn again.
void URainDropShader::SpawnDrop(INT Index)
{
	if (Index < 0 || Index >= MAX_RAIN_DROPS) return;
	if (Drops.Num() <= Index) Drops.AddZeroed(Index + 1 - Drops.Num());
	FRainDrop& D = Drops(Index);
	// Starting ages are scattered so that drops do not all expire together. With Lifetime 2 and
	// AgeSpread 0.5, a draw of 0.5 gives age 0.75, and every drop has at least 0.5 left to live.
	D.Age = DropRandom() * (Lifetime - AgeSpread);
	D.Size = MinSize + DropRandom() * (MaxSize - MinSize);
	D.X = DropRandom();
	D.Y = DropRandom();
	const FLOAT Pick = DropRandom() * static_cast<FLOAT>(Variants);
	// A draw of exactly 1 would name the row past the last.
	const FLOAT Row = std::floor(Pick);
	// With 4 variants a draw of 0.6 gives row 2. A row that is NaN, negative, past the last or too
	// large for the integer cast becomes row 0, as does any draw when Variants is 0.
	D.Variant = Row >= static_cast<FLOAT>(Variants) || !(Row >= 0.0f) || Row > 2.0e9f ? 0 : static_cast<INT>(Row);
}

UBOOL URainDropShader::Tick(UObject* Context, FLOAT Time)
{
	// The level's weather objects would limit the wanted drops; without them the shader wants them all.
	(void)Context;
	FLOAT Delta = Time - LastTickTime;
	// A clock that stands still, runs backwards or is NaN ages nothing. LastTickTime still takes
	// the new time, so ageing resumes from there.
	if (!(Delta > 0.0f)) Delta = 0.0f;
	LastTickTime = Time;
	const FLOAT Life = ClampedLifetime();
	const INT Wanted = MaxDrops < MAX_RAIN_DROPS ? MaxDrops : static_cast<INT>(MAX_RAIN_DROPS);
	ActiveDrops = Wanted > 0 ? Wanted : 0;
	// LiveDrops is a registered property and may disagree with the array, so it is brought into
	// range before it is used as an index limit.
	if (LiveDrops < 0 || LiveDrops > Drops.Num()) LiveDrops = LiveDrops < 0 ? 0 : Drops.Num();

	// The index moves on only once slot i is settled. After a removal the slot holds the former
	// last drop, which has not been aged yet and must go through the same test.
	for (INT i = 0; i < LiveDrops;)
	{
		FRainDrop& D = Drops(i);
		D.Age += Delta;
		// The last test is true only for NaN, which would otherwise pass both comparisons and keep
		// the drop alive forever.
		if (D.Age >= Life || D.Age < -0.00000011920929f || !(D.Age == D.Age))
		{
			// A lower MaxDrops takes effect as drops expire, not at once: with 10 live and 6
			// wanted, the next four to expire are removed and later ones respawn.
			if (ActiveDrops < LiveDrops)
			{
				Drops(i) = Drops(LiveDrops - 1);
				--LiveDrops;
				continue;
			}
			SpawnDrop(i);
		}
		++i;
	}
	if (ActiveDrops > LiveDrops)
	{
		for (INT i = LiveDrops; i < ActiveDrops; ++i) SpawnDrop(i);
		LiveDrops = ActiveDrops;
	}
	return 1;
}

UBOOL URainDropShader::Render(FRenderInterface* RI, UProceduralTexture* Target)
{
	if (!Target || !Material || Drops.Num() == 0) return 0;
	const INT Frames = AnimFrames > 1 ? AnimFrames : 1;
	const INT Rows = Variants > 1 ? Variants : 1;
	const FLOAT Life = ClampedLifetime();
	const INT Live = LiveDrops < Drops.Num() ? LiveDrops : Drops.Num();
	std::vector<FScreenLine> Tiles;
	Tiles.reserve(Live > 0 ? static_cast<size_t>(Live) : 0);
	for (INT i = 0; i < Live; ++i)
	{
		const FRainDrop& D = Drops(i);
		// Age selects the animation column: with 8 frames, age 0.5 and life 2, the frame is 2 and
		// the tile spans U 0.25 to 0.375. The variant selects the row in V.
		const FLOAT Frame = std::floor(static_cast<FLOAT>(Frames) * D.Age / Life);
		const FLOAT H = Frame == Frame ? Frame : 0.0f;
		const FLOAT Half = D.Size / 2.0f;
		Tiles.push_back(MakeTile(D.X - Half, D.Y - Half, H / Frames, static_cast<FLOAT>(D.Variant) / Rows, D.X + Half, D.Y + Half, (H + 1.0f) / Frames,
			static_cast<FLOAT>(D.Variant + 1) / Rows));
	}
	Target->BeginRender(RI);
	// The target is cleared on every draw because the whole pool is drawn again; drops would
	// otherwise leave trails.
	Target->ClearTarget(RI);
	Target->DrawTiles(RI, Tiles.data(), static_cast<INT>(Tiles.size()), Material, 1, 1);
	Target->EndRender(RI);
	return 1;
}

// --- Cleaner -------------------------------------------------------------------------------

void UCleanerShader::StaticConstructor()
{
	RENDER_FLOAT(VScale);
	RENDER_FLOAT(UScale);
	RENDER_FLOAT(VOffset);
	RENDER_FLOAT(UOffset);
	UArrayProperty* Sizes = static_cast<UArrayProperty*>(
		appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("BrushSizes"), CPP_PROPERTY_OFFSET(BrushSizes), TEXT(""), 0));
	// The element property is registered with the array property as its owner, at offset 0 within
	// each element.
	appRegisterNativeProperty<UFloatProperty>(Sizes, TEXT("FloatElement"), 0, TEXT(""), 0);
	RENDER_OBJECT(Material, UMaterial);
}

void UCleanerShader::CollectFlaggedTextures(TArray<UTexture*>& Textures) { appCollectFlaggedTexturesOf(Material, Textures); }
void UCleanerShader::CollectMaterials(TArray<UMaterial*>& Materials) { appCollectMaterialsOf(Material, Materials); }

// Maps a position to a wrapped fraction of the target, with V running against Y. With scale 1 and
// no offset, X 3072 gives 1.5 and wraps to 0.5, while Y 512 gives -0.25 and wraps to 0.75.
// BrushIndex is stored unchecked; Render deals with unknown ones.
INT UCleanerShader::AddStamp(INT BrushIndex, FLOAT X, FLOAT Y, FLOAT Extra)
{
	const FLOAT U = Fraction(UOffset + UScale / 2048.0f * X);
	const FLOAT V = Fraction(-(VScale / 2048.0f * Y + VOffset));
	FCleanerStamp S;
	S.BrushIndex = BrushIndex;
	S.X = U == U ? U : 0.0f;
	S.Y = V == V ? V : 0.0f;
	S.StampExtra = Extra;
	return PendingStamps.AddItem(S);
}

UBOOL UCleanerShader::Render(FRenderInterface* RI, UProceduralTexture* Target)
{
	if (!Target) return 0;
	const INT Brushes = BrushCount();
	// With nothing to stamp, the result is 1 if the target needs no clear, which keeps the
	// picture, and 0 if it does, which makes the texture clear it. Stamps waiting for a material
	// or brushes stay queued.
	if (!Material || PendingStamps.Num() == 0 || Brushes == 0) return !Target->WantsClear();
	std::vector<FScreenLine> Tiles;
	Tiles.reserve(static_cast<size_t>(PendingStamps.Num()));
	for (INT i = 0; i < PendingStamps.Num(); ++i)
	{
		const FCleanerStamp& S = PendingStamps(i);
		const UBOOL Known = S.BrushIndex >= 0 && S.BrushIndex < Brushes;
		// BrushSizes holds width and height in pairs, so brush 3 reads entries 6 and 7. An unknown
		// brush gets a tile of no area.
		const FLOAT HalfW = Known ? UScale * BrushSizes(S.BrushIndex * 2) / 2.0f : 0.0f;
		const FLOAT HalfH = Known ? VScale * BrushSizes(S.BrushIndex * 2 + 1) / 2.0f : 0.0f;
		const FLOAT Column = static_cast<FLOAT>(S.BrushIndex);
		Tiles.push_back(MakeTile(S.X - HalfW, S.Y - HalfH, Column / Brushes, 0.0f, S.X + HalfW, S.Y + HalfH, (Column + 1.0f) / Brushes, 1.0f));
	}
	// The queue's memory is kept for the next stamps.
	PendingStamps.Reset();
	Target->BeginRender(RI);
	// Stamps build up over many draws, so the target is cleared only when it asks for it.
	if (Target->WantsClear()) Target->ClearTarget(RI);
	Target->DrawTiles(RI, Tiles.data(), static_cast<INT>(Tiles.size()), Material, 2, 0);
	Target->EndRender(RI);
	return 1;
}
