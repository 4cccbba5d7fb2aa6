/*
 * Describes a table of texture rectangles to the object system and lets script draw and read its
 * entries. StaticConstructor tells the system how one entry is laid out in memory and which
 * members hold the table. DrawEntry and the script natives then find an entry by index through
 * EntryAt and use its texture and texel values. A null from EntryAt is an ordinary answer here:
 * drawing is skipped, and the getters hand back zeros or a default-made entry.
 */
#include "gameplay/Rules/ETextureManager.h"

#include "../GameplayNatives.h"
#include "core/Base/SafeArith.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Render/Material.h"

#include <cstddef>

IMPLEMENT_CLASS(UETextureManager)

namespace
{
	// The constant is there for its initialiser, which installs the class accessor under this name
	// while static objects are set up.
	const UBOOL GTextureManagerInstalled = appInstallStaticClassAccessor(TEXT("UETextureManager"), &UETextureManager::StaticClass);
}

void UETextureManager::StaticConstructor()
{
	// The offsets follow FTextureEntry by themselves, but the kinds do not: a field whose C++ type
	// changes needs its kind changed here too.
	const FNativeMember EntryMembers[] = {
		{TEXT("Name"), static_cast<INT>(offsetof(FTextureEntry, Name)), NMK_Str},
		{TEXT("Texture"), static_cast<INT>(offsetof(FTextureEntry, Texture)), NMK_Object, 1, UMaterial::StaticClass()},
		{TEXT("U"), static_cast<INT>(offsetof(FTextureEntry, U)), NMK_Float},
		{TEXT("V"), static_cast<INT>(offsetof(FTextureEntry, V)), NMK_Float},
		{TEXT("UL"), static_cast<INT>(offsetof(FTextureEntry, UL)), NMK_Float},
		{TEXT("VL"), static_cast<INT>(offsetof(FTextureEntry, VL)), NMK_Float},
	};
	// Made before the member list, which names it as the element type of Entries. The full sizeof
	// is passed, trailing padding included, because array elements lie that far apart.
	UStruct* Entry = appMakeNativeMemberStruct(GetClass(), TEXT("TextureEntry"), EntryMembers, appNativeMemberCount(EntryMembers),
		static_cast<INT>(sizeof(FTextureEntry)));
	// A table made once by the content tool goes with its package: the HUD reads it as it was filled.
	const FNativeMember Members[] = {
		{TEXT("Entries"), CPP_PROPERTY_OFFSET(Entries), NMK_StructArray, 1, nullptr, Entry},
		{TEXT("SolidEntry"), CPP_PROPERTY_OFFSET(SolidEntry), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

INT UETextureManager::DrawEntry(UCanvas* Canvas, INT Index, FLOAT XL, FLOAT YL, FLOAT OffsetU, FLOAT OffsetV, FLOAT UL, FLOAT VL) const
{
	// The offsets are added to the entry's own corner, while the extent comes from the caller and
	// not from the entry's UL and VL. With an entry at U 64, OffsetU 16 and UL 32, the tile starts
	// at texel 80 and spans 32. Index comes back unchanged even when nothing was drawn, so it is
	// no sign of success.
	const FTextureEntry* Entry = EntryAt(Index);
	if (Canvas && Entry && Entry->Texture) Canvas->DrawTileAtPen(Entry->Texture, XL, YL, Entry->U + OffsetU, Entry->V + OffsetV, UL, VL);
	return Index;
}

namespace
{
	// The whole-texel part of one of an entry's values; 0 for no entry.
	template <FLOAT FTextureEntry::*Field> void GetEntryTexel(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		P_GET(INT, Index)
		P_FINISH
		const UETextureManager* Manager = GameplayNativeSelf<UETextureManager>(Self, Stack);
		const FTextureEntry* Entry = Manager ? Manager->EntryAt(Index) : nullptr;
		// The fraction is dropped, not rounded: a stored 31.75 reaches script as 31.
		P_RESULT(INT, Entry ? appTruncToInt(Entry->*Field) : 0)
	}
}

static void intUETextureManagerexecDrawEntry(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The reads must keep the order of the script's parameters. The canvas arrives as a plain
	// object; if it is no UCanvas, the cast below gives null and DrawEntry draws nothing.
	P_GET(UObject*, Canvas) P_GET(INT, Index) P_GET(FLOAT, XL) P_GET(FLOAT, YL) P_GET(FLOAT, OffsetU) P_GET(FLOAT, OffsetV)
	P_GET(FLOAT, UL) P_GET(FLOAT, VL)
	P_FINISH
	if (const UETextureManager* Manager = GameplayNativeSelf<UETextureManager>(Self, Stack))
		Manager->DrawEntry(Cast<UCanvas>(Canvas), Index, XL, YL, OffsetU, OffsetV, UL, VL);
}
IMPLEMENT_NATIVE_FUNCTION(intUETextureManagerexecDrawEntry, 1305)

static void intUETextureManagerexecGetEntry(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index) P_GET_REF(UObject*, Texture) P_GET_REF(FLOAT, U) P_GET_REF(FLOAT, V) P_GET_REF(FLOAT, UL) P_GET_REF(FLOAT, VL)
	P_FINISH
	const UETextureManager* Manager = GameplayNativeSelf<UETextureManager>(Self, Stack);
	// The entry is copied before any out parameter is written, so those writes cannot change a
	// value still to be read. Without a manager or an entry, script gets the values of a
	// default-made entry instead of keeping its old ones.
	const FTextureEntry Entry = Manager && Manager->EntryAt(Index) ? *Manager->EntryAt(Index) : FTextureEntry();
	Texture = Entry.Texture;
	U = Entry.U;
	V = Entry.V;
	UL = Entry.UL;
	VL = Entry.VL;
}
IMPLEMENT_NATIVE_FUNCTION(intUETextureManagerexecGetEntry, 1306)

static void intUETextureManagerexecGetEntryUL(UObject* Self, FScriptFrame& Stack, void* Result) { GetEntryTexel<&FTextureEntry::UL>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intUETextureManagerexecGetEntryUL, 1307)
static void intUETextureManagerexecGetEntryVL(UObject* Self, FScriptFrame& Stack, void* Result) { GetEntryTexel<&FTextureEntry::VL>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intUETextureManagerexecGetEntryVL, 1308)
static void intUETextureManagerexecGetEntryU(UObject* Self, FScriptFrame& Stack, void* Result) { GetEntryTexel<&FTextureEntry::U>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intUETextureManagerexecGetEntryU, 1309)
static void intUETextureManagerexecGetEntryV(UObject* Self, FScriptFrame& Stack, void* Result) { GetEntryTexel<&FTextureEntry::V>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intUETextureManagerexecGetEntryV, 1310)
