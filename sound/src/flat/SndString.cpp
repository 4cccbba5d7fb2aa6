/*
 * Compares, lowers, copies and parses C strings, folding only ASCII letters so that results do not
 * depend on the locale.
 */
#include "sound/SndString.h"

#include "sound/SndCore.h"

#include <cstring>

namespace
{
// Only 'A'..'Z' fold; bytes are signed, so 0x80 and up never do.
signed char Fold(char C)
{
	const signed char S = static_cast<signed char>(C);
	return (S >= 'A' && S <= 'Z') ? static_cast<signed char>(S + 0x20) : S;
}

const char* const TruncatedText = "Could not copy entirely source into destination string.";
} // namespace

int32_t SND_fn_lStriCmp(const char* A, const char* B)
{
	for (;; ++A, ++B)
	{
		const signed char FA = Fold(*A), FB = Fold(*B);
		// Equal characters make one check for the terminator enough for both strings.
		if (FA != FB || FB == 0)
			return static_cast<int32_t>(FA) - static_cast<int32_t>(FB);
	}
}

char* SND_fn_lStrLwr(char* Text)
{
	for (char* C = Text; *C; ++C)
		*C = static_cast<char>(Fold(*C));
	return Text;
}

// Size is the whole destination buffer. With Size 4, "hello" becomes "hel" and a warning; a
// shorter source is padded with zeros.
void SND_fn_vStrncpy(char* Destination, const char* Source, size_t Size)
{
	if (Size == 0)
		return;
	const bool Truncated = Size < std::strlen(Source) + 1;
	if (Truncated)
		SND_fn_vDisplayError(SND_ERR_WARNING, TruncatedText);
	std::strncpy(Destination, Source, Size);
	if (Truncated)
		Destination[Size - 1] = 0;
}

// Size counts the whole buffer, including the text already there; a full destination is left alone
// without a warning.
void SND_fn_vStrncat(char* Destination, const char* Source, size_t Size)
{
	if (Size == 0)
		return;
	const size_t Length = strnlen(Destination, Size);
	if (Length + 1 >= Size)
		return;
	if (Size < Length + std::strlen(Source) + 1)
		SND_fn_vDisplayError(SND_ERR_WARNING, TruncatedText);
	std::strncat(Destination, Source, Size - Length - 1);
}

int32_t SND_fn_lParseDecimalSnd(const char* Text)
{
	if (!Text || !*Text)
		return 0;
	bool Negative = false;
	if (*Text == '-')
	{
		Negative = true;
		++Text;
	}
	// Unsigned arithmetic wraps on overflow and lets -2147483648 come out right. Parsing stops at
	// the first non-digit, so "12ab" gives 12.
	uint32_t Value = 0;
	for (; *Text >= '0' && *Text <= '9'; ++Text)
		Value = Value * 10u + static_cast<uint32_t>(*Text - '0');
	return static_cast<int32_t>(Negative ? 0u - Value : Value);
}
