// The laser-microphone volume: made by name as a game volume, with the two
// fields the script reads, and the game volume's behaviour inherited.
#include "ObjectSystemFixture.h"

#include "patterns/Volumes/ELaserMicVolume.h"

#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnProperty.h"
#include "core/Package/StaticClassRegistry.h"

#include <gtest/gtest.h>

namespace
{
	using LaserMicVolumeTest = coretest::ObjectSystemTest;

	TEST_F(LaserMicVolumeTest, TheClassIsMadeByNameAsAGameVolumeWithItsScriptFields)
	{
		// The lookup name keeps the leading A that the class's own name, checked below as
		// "ELaserMicVolume", lacks.
		UClass* Class = appGetStaticClass(TEXT("AELaserMicVolume"));
		// Fatal on mismatch, because the checks after it dereference Class.
		ASSERT_EQ(Class, AELaserMicVolume::StaticClass());
		EXPECT_EQ(Class->GetSuperClass(), AEVolume::StaticClass());
		// Compares the whole flag word, so one flag gained or lost fails here.
		EXPECT_EQ(0x4084004u, Class->GetFlags());
		EXPECT_EQ(FName(TEXT("System")), Class->ConfigName);
		EXPECT_EQ(FString(TEXT("Tessera")), FString(Class->GetOuter()->GetName()));
		EXPECT_EQ(FString(TEXT("ELaserMicVolume")), FString(Class->GetName()));
		for (const TCHAR* Field : {TEXT("ScriptWord"), TEXT("ScriptReferences"), TEXT("PrefixName")})
			EXPECT_NE(Class->FindProperty(Field), nullptr) << appToAnsi(Field);
	}

	TEST_F(LaserMicVolumeTest, ItAnswersTheGameVolumesNamePrefixTest)
	{
		AELaserMicVolume* Volume = ::ConstructObject<AELaserMicVolume>(AELaserMicVolume::StaticClass(), GTransientPackage);
		Volume->PrefixName = FName(TEXT("LaserMicBalcony"));
		// The argument must be a prefix of PrefixName, ignoring case, not the reverse:
		// "lasermicbalc" matches, "LaserMicBalconyEast" runs past the name's end, and "Balcony"
		// occurs in it but not at its start.
		const struct
		{
			const TCHAR* Text;
			// Compared by value, so a match must return exactly 1, not just something nonzero.
			UBOOL Matches;
		} Cases[] = {
			{TEXT("LaserMic"), 1},
			{TEXT("lasermicbalc"), 1},
			{TEXT("LaserMicBalcony"), 1},
			{TEXT("LaserMicBalconyEast"), 0},
			{TEXT("Balcony"), 0},
		};
		for (const auto& C : Cases)
			EXPECT_EQ(Volume->MatchesNamePrefix(C.Text), C.Matches) << appToAnsi(C.Text);
	}
}
