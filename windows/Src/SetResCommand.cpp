#include "windows/SetResCommand.h"

namespace
{
	// Digits at Text; none read gives -1.
	INT ReadNumber(const TCHAR*& Text)
	{
		while (*Text == ' ' || *Text == '\t') ++Text;
		if (*Text < '0' || *Text > '9') return -1;
		INT Value = 0;
		for (; *Text >= '0' && *Text <= '9'; ++Text)
			Value = Value > 100000 ? 100001 : Value * 10 + (*Text - '0'); // no size is that large
		return Value;
	}
}

FSetResRequest appParseSetRes(const TCHAR* Text)
{
	FSetResRequest Request;
	if (!Text) return Request;
	const INT Width = ReadNumber(Text);
	if (Width < 0 || (*Text != 'x' && *Text != 'X')) return Request;
	++Text;
	const INT Height = ReadNumber(Text);
	if (Height < 0) return Request;
	// A trailing "x" and depth is read and ignored; anything after the height is too.
	if (Width > 100000 || Height > 100000) return Request;
	Request.Width = Width;
	Request.Height = Height;
	return Request;
}
