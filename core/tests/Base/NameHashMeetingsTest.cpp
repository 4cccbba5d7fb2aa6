// The name table's hash is blind to more than letter case: texts that differ
// only in a byte's bit 5 outside the letters ('0' and 0x10, '[' and '{',
// '@' and '`') share a hash, and stay different names all the same, whether
// looked up alone or as a package's table brings them; their letters' case
// still does not tell names apart.
#include "core/Base/Names.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace
{
struct FMeeting
{
	const char* What;
	const char* A;
	const char* B;
};
const FMeeting GMeetings[] = {
	{"a digit and a control byte", "MeetSlot0", "MeetSlot\x10"},
	{"brackets and braces", "Meet[Gate]", "Meet{Gate}"},
	{"an at sign and a grave accent, past eight bytes", "MeetingPlace@Home", "MeetingPlace`Home"},
	{"an underscore and a delete byte", "Meet_Way", "Meet\x7FWay"},
};
}

TEST(NameHashMeetings, TextsThatShareAHashAreDifferentNamesAndCaseStillIsNot)
{
	for (const FMeeting& M : GMeetings)
	{
		SCOPED_TRACE(M.What);
		ASSERT_EQ(FName::TableHash(M.A), FName::TableHash(M.B));
		const FName A(M.A), B(M.B);
		EXPECT_NE(A.GetIndex(), B.GetIndex());
		EXPECT_STREQ(A.GetAnsiText(), M.A);
		EXPECT_STREQ(B.GetAnsiText(), M.B);
		// The table's way: both texts of one block, again and in the other case.
		ANSICHAR Texts[4][NAME_SIZE] = {};
		std::strcpy(Texts[0], M.B);
		std::strcpy(Texts[1], M.A);
		for (INT i = 0; M.A[i]; ++i) Texts[2][i] = static_cast<ANSICHAR>(std::tolower(static_cast<unsigned char>(M.A[i])));
		for (INT i = 0; M.B[i]; ++i) Texts[3][i] = static_cast<ANSICHAR>(std::toupper(static_cast<unsigned char>(M.B[i])));
		FName Out[4];
		FName::LookupMany(Texts, 4, Out);
		EXPECT_EQ(Out[0].GetIndex(), B.GetIndex());
		EXPECT_EQ(Out[1].GetIndex(), A.GetIndex());
		EXPECT_EQ(Out[2].GetIndex(), A.GetIndex());
		EXPECT_EQ(Out[3].GetIndex(), B.GetIndex());
	}
	// Names of a block not seen before, each meeting the other in its hash.
	ANSICHAR Fresh[2][NAME_SIZE] = { "MeetFresh[1]", "MeetFresh{1}" };
	FName Out[2];
	FName::LookupMany(Fresh, 2, Out);
	EXPECT_NE(Out[0].GetIndex(), Out[1].GetIndex());
	EXPECT_STREQ(Out[0].GetAnsiText(), "MeetFresh[1]");
	EXPECT_STREQ(Out[1].GetAnsiText(), "MeetFresh{1}");
}
