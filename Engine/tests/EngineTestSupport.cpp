#include "EngineTestSupport.h"

#include "ObjectSystemFixture.h"

void enginetest::StartObjectSystem()
{
	coretest::StartObjectSystem();
}
