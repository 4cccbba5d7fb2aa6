// The object system for tests: names, objects and the native classes come up
// once per test program and stay up, because registered classes live for the
// whole run (a second start-up would have to re-register every class).
#pragma once

#include "core/Base/Names.h"
#include "core/Object/UnObject.h"
#include "core/System/StartUp.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

namespace coretest
{
	inline void StartObjectSystem()
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
	}

	// A test whose cases all need the object system.
	class ObjectSystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override { StartObjectSystem(); }
	};
}
