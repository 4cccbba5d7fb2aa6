// The script's training record: a config class of the game's own package,
// made empty by native code.
#include "ObjectSystemFixture.h"

#include "ai/Controller/TrainingData.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnClass.h"

#include <gtest/gtest.h>

namespace
{
	using TrainingDataTest = coretest::ObjectSystemTest;

	TEST_F(TrainingDataTest, TheTrainingRecordIsAConfigClassOfTheGamesPackageAndStartsEmpty)
	{
		UClass* Class = UETrainingData::StaticClass();
		ASSERT_NE(Class, nullptr);
		EXPECT_EQ(Class->GetFName(), FName(TEXT("ETrainingData")));
		EXPECT_EQ(Class->GetOuter()->GetFName(), FName(TEXT("Tessera")));
		// The flag is one bit of a mask, so it is tested alone; the config name is checked
		// separately because the flag does not tell which name is used.
		EXPECT_NE(Class->ClassFlags & CLASS_Config, 0u);
		EXPECT_EQ(Class->ConfigName, FName(TEXT("System")));
		UETrainingData* Record = ::ConstructObject<UETrainingData>(Class, GTransientPackage);
		// Nothing has written to the record since its construction, so these are its starting
		// values.
		EXPECT_EQ(Record->Value, 0);
		EXPECT_EQ(Record->Text.Len(), 0);
		EXPECT_EQ(Record->Data.Num(), 0);
	}
}
