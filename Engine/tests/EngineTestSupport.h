// Shared helpers of the engine tests: the core's test helpers (text, a
// private temporary folder) and the object system brought up once.
#pragma once

#include "CoreTestSupport.h"
#include "core/Base/Strings.h"

namespace enginetest
{
	using coretest::Narrow;
	using coretest::Wide;
	using coretest::TempDir;
	using coretest::ReadFile;
	using coretest::WriteFile;
	inline std::string Narrow(const FString& S) { return coretest::Narrow(*S); }

	// Names and the object system, once per test program.
	void StartObjectSystem();
}
