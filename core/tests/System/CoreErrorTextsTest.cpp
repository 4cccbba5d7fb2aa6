// The core's localisation file gives a text for every key the core reports,
// with no more arguments than the code passes for it.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace
{
	// Section -> key -> text of an ini-style file.
	std::map<std::string, std::map<std::string, std::string>> ReadIni(const std::string& Text)
	{
		std::map<std::string, std::map<std::string, std::string>> Out;
		std::istringstream In(Text);
		std::string Line, Section;
		while (std::getline(In, Line))
		{
			// getline splits at LF only, so the CR of a CR LF ending is still there and would hide
			// the closing ']' of a section line.
			if (!Line.empty() && Line.back() == '\r') Line.pop_back();
			// Other lines split at their first '=', so "K=a=b" gives "a=b"; lines without one are
			// skipped. A repeated key keeps its last text, and entries ahead of any section go
			// under the empty name.
			if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']')
				Section = Line.substr(1, Line.size() - 2);
			else if (const size_t Eq = Line.find('='); Eq != std::string::npos)
				Out[Section][Line.substr(0, Eq)] = Line.substr(Eq + 1);
		}
		return Out;
	}

	// "%s" conversions in a text; -1 when it holds any other conversion.
	int Arguments(const std::string& Text)
	{
		int Count = 0;
		for (size_t i = 0; i < Text.size(); ++i)
			if (Text[i] == '%')
			{
				// Stepping over the 's' keeps the scan in line. "%s in %s" gives 2, while "%d",
				// "%%" or a '%' at the very end gives -1.
				if (i + 1 < Text.size() && Text[i + 1] == 's') ++Count, ++i;
				else return -1;
			}
		return Count;
	}
}

TEST(CoreErrorTexts, EveryKeyTheCoreUsesHasItsText)
{
	// The folder macro has to be a string literal, since the two parts are joined at compile time.
	const std::string File = GH_TEST_DATA_DIR "/../../../content/System/Core.int";
	const auto Ini = ReadIni(coretest::ReadFile(File));
	// Key and the arguments its callers pass (texts reported as "text: detail" pass none).
	const struct { const char* Section; const char* Key; int MaxArguments; } Keys[] = {
		{"Errors", "OpenFailed", 0}, {"Errors", "LinkerExists", 0}, {"Errors", "BinaryFormat", 0},
		{"Errors", "FileNotFound", 1}, {"Errors", "FilenameToPackage", 1}, {"Errors", "PackageResolveFailed", 0},
		{"Errors", "PackageNotFound", 1}, {"Errors", "FailedImportPrivate", 0}, {"Errors", "FailedImport", 0},
		{"Errors", "FailedCreate", 0}, {"Errors", "CreateAbstract", 0}, {"Errors", "CreateNotWithin", 0}, {"Errors", "ObjectNotFound", 3}, {"Errors", "LoadClassMismatch", 3},
		{"Errors", "ConfigNotFound", 1}, {"Errors", "Abstract", 2}, {"Errors", "NotPackaged", 2},
		{"Errors", "NotWithin", 4}, {"Errors", "ExportOpen", 2}, {"Errors", "NoFindImport", 1},
		{"Errors", "BadProperty", 2}, {"Errors", "SaveWarning", 0}, {"Errors", "FailedSavePrivate", 0},
		{"Errors", "WriteFailed", 0}, {"Errors", "SeekFailed", 0}, {"Errors", "UrlFailed", 0},
		{"Errors", "Critical", 0}, {"Errors", "Warning", 0}, {"Errors", "Question", 0}, {"Errors", "History", 0},
		{"Progress", "Saving", 0}, {"Progress", "Loading", 0}, {"Progress", "Closing", 0},
		{"Query", "Overwrite", 1}, {"Query", "OverwriteReadOnly", 1}, {"Errors", "Exec", 0}, {"General", "Product", 0},
	};
	for (const auto& K : Keys)
	{
		const auto Section = Ini.find(K.Section);
		// These checks stop the test, because the iterator is dereferenced right after and must
		// not be the end.
		ASSERT_NE(Section, Ini.end()) << K.Section;
		const auto Entry = Section->second.find(K.Key);
		ASSERT_NE(Entry, Section->second.end()) << K.Key;
		EXPECT_FALSE(Entry->second.empty()) << K.Key;
		const int Used = Arguments(Entry->second);
		// Needed beside the upper limit: the -1 for a foreign conversion would pass that one. A
		// text may use fewer arguments than its callers pass, but not more.
		EXPECT_GE(Used, 0) << K.Key << ": only %s conversions";
		EXPECT_LE(Used, K.MaxArguments) << K.Key;
	}
}
