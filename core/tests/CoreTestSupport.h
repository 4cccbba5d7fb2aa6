// Small helpers for core tests: a private temporary folder with the XDG
// folders pointed into it, 16-bit text comparison for gtest, devices that
// record what they are told, vector comparison within a tolerance, and an
// allocator installed for a scope.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Malloc.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/Vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace coretest
{
	// The C library's allocator installed as GMalloc for a scope; a test
	// overrides what it watches or changes.
	class FScopedMalloc : public FMallocAnsi
	{
	public:
		FScopedMalloc() : Previous(GMalloc) { GMalloc = this; }
		~FScopedMalloc() override { GMalloc = Previous; }
		FScopedMalloc(const FScopedMalloc&) = delete;
		FScopedMalloc& operator=(const FScopedMalloc&) = delete;

	private:
		FMalloc* Previous;
	};

	inline std::string Narrow(const TCHAR* S)
	{
		std::string Out;
		for (; S && *S; ++S) Out += *S < 128 ? static_cast<char>(*S) : '?';
		return Out;
	}

	inline std::u16string Wide(const std::string& S)
	{
		std::u16string Out;
		for (unsigned char C : S) Out += static_cast<char16_t>(C);
		return Out;
	}

	// A fresh folder under the system's temporary folder, removed again at the end.
	class TempDir
	{
	public:
		TempDir()
		{
			char Pattern[] = "/tmp/gh3testXXXXXX";
			Path = mkdtemp(Pattern);
			std::error_code E;
			Was = std::filesystem::current_path(E);
		}
		~TempDir()
		{
			// A test that made the folder its working folder and did not leave it
			// would leave the rest of the run in a folder that no longer exists.
			std::error_code E;
			const std::string Here = std::filesystem::current_path(E).string();
			if (!E && !Was.empty() && Here.compare(0, Path.size(), Path) == 0
				&& (Here.size() == Path.size() || Here[Path.size()] == '/'))
				std::filesystem::current_path(Was, E);
			std::filesystem::remove_all(Path, E);
		}
		std::string operator/(const std::string& Name) const { return Path + "/" + Name; }
		std::string Path;

	private:
		std::filesystem::path Was;
	};

	// Points the user's data folders into a temporary folder for one test.
	class ScopedXdgHome
	{
	public:
		ScopedXdgHome()
		{
			setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
			setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
			setenv("XDG_DOCUMENTS_DIR", (Dir / "docs").c_str(), 1);
		}
		~ScopedXdgHome()
		{
			unsetenv("XDG_DATA_HOME");
			unsetenv("XDG_STATE_HOME");
			unsetenv("XDG_DOCUMENTS_DIR");
		}
		TempDir Dir;
	};

	inline std::string ReadFile(const std::string& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}

	inline void WriteFile(const std::string& Path, const std::string& Bytes)
	{
		std::ofstream Out(Path, std::ios::binary);
		Out << Bytes;
	}

	// Keeps every line a log device is told, one entry a line.
	class FCaptureLog : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* V, EName) override { Lines.push_back(Narrow(V)); }
		std::vector<std::string> Lines;
	};

	// The critical device of a running program, installed for a scope: the
	// first message is kept and unwinds, as the program's own device does.
	class FScopedUnwindingError : public FOutputDeviceError
	{
	public:
		FScopedUnwindingError() : Previous(GError) { GError = this; }
		~FScopedUnwindingError() override { GError = Previous; }
		FScopedUnwindingError(const FScopedUnwindingError&) = delete;
		FScopedUnwindingError& operator=(const FScopedUnwindingError&) = delete;
		void Serialize(const TCHAR* Msg, EName) override
		{
			Text = Narrow(Msg);
			throw FCriticalErrorUnwind();
		}
		void HandleError() override {}
		std::string Text;

	private:
		FOutputDeviceError* Previous;
	};

	// Keeps every line the user would have been told, one text ending in a newline each.
	class FRecordingFeedback : public FUserFeedbackNull
	{
	public:
		void Serialize(const TCHAR* Text, EName) override { Lines += Narrow(Text) + "\n"; }
		std::string Lines;
	};

	inline void ExpectNear(const FVector& A, const FVector& B, FLOAT Tol, const char* What)
	{
		EXPECT_NEAR(A.X, B.X, Tol) << What;
		EXPECT_NEAR(A.Y, B.Y, Tol) << What;
		EXPECT_NEAR(A.Z, B.Z, Tol) << What;
	}
}
